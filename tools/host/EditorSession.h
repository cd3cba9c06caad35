#pragma once

#include "PlainParentView.h"
#include "PluginHost.h"
#include "XDisplay.h"

#include <atomic>
#include <thread>

// The plug-in's editor opened the way a DAW opens it: the hosted instance
// creates its view, the host puts it into a top-level window of its own on the
// X display and lets the plug-in size it. Clicks go through the real pointer
// (XTest) and screenshots come from the screen itself, so they show exactly
// what the plug-in drew in its embedded window. With plainParent the view goes into a plain
// window instead, which speaks no XEmbed and keeps the keyboard focus on itself (see
// PlainParentView). Message thread.
namespace cdhost
{
class EditorSession
{
public:
    // Needs an open display (see XDisplay::isOpen).
    EditorSession (HostedPlugin& plugin, XDisplay& display, bool plainParent = false);
    ~EditorSession();

    // Creates the editor, shows its window and lets it run until it has painted and holds still
    // (see settle), or with untilStill false only until it has painted once (its displays may
    // move while audio plays); false with a message when the plug-in has none, or when the
    // window never painted (see failure).
    bool open (juce::String& error, bool untilStill = true);
    // Deletes the window and the editor, as a DAW closing the plug-in's window, and runs what
    // that left for the message loop.
    void close();
    bool isOpen() const { return window != nullptr || plainView != nullptr; }

    // The editor's size as the host sees it (its view's size), 0 x 0 when closed.
    juce::Rectangle<int> editorBounds() const;

    // The steps below wait for what they caused (see settle); those that move the pointer
    // return false when it cannot be moved.

    // Asks for a new size as a DAW resizing the window does; the plug-in's
    // constraints decide what it gets.
    void resize (int width, int height);
    // Sets the content scale of the plug-in's view (its IPlugViewContentScaleSupport), as a
    // host on a HiDPI screen does; the window takes the size the view then asks for.
    void setContentScale (float scale);
    // A click at (fx, fy) in fractions of the editor's width and height;
    // right = the secondary button; count presses in quick succession. A click at the spot of
    // the last press, with the same button, comes once the double-click time has passed since
    // that press was handled: a click of its own, never part of a multiple click. With
    // untilStill false it waits only until the window has painted once after it (see settle).
    bool click (float fx, float fy, bool right, int count = 1, bool untilStill = true);
    // A double-click with the left button at (fx, fy), fractions of the editor.
    bool doubleClick (float fx, float fy);
    // Drags with the left button from one point to another (fractions of the editor).
    bool drag (float fx0, float fy0, float fx1, float fy1);
    // Drags the editor's own resize grip (its bottom-right corner) by dx, dy pixels.
    bool dragGrip (int dx, int dy);
    // Turns the mouse wheel by notches (positive: up) with the pointer at (fx, fy), fractions of
    // the editor.
    bool wheel (float fx, float fy, int notches);
    // Moves the pointer to (fx, fy) and holds it there. With a watched area (fractions of the
    // editor; empty: none) the window runs until what the screen shows there differs from what it
    // showed before the move, at most timeoutMs, instead of settling; waitedMs tells how long
    // that took (-1: it did not change).
    bool hover (float fx, float fy, juce::Rectangle<float> watched, int timeoutMs, int& waitedMs);
    // Presses a key (an X key name) as the keyboard does.
    bool key (const juce::String& name);
    // Moves the pointer onto the host's own strip below a plain parent's view (where the
    // host's shortcuts go); false without a plain parent or when the pointer cannot move.
    bool pointAtHost();
    // The keys the host's own window took since the last call (a plain parent's only).
    juce::StringArray takeHostKeys();
    // Writes what the screen shows over the editor (clipped to the screen) as a PNG, once the
    // window has settled (see settle); false with a message when it cannot.
    bool screenshot (const juce::File& file, juce::String& error);

    // Lets the message loop run: the plug-in paints and answers events, and
    // the host reads the events of its own windows.
    void pump (int milliseconds);
    // Runs the message loop until what the steps so far caused has been handled and drawn: the
    // plug-in has handled every event sent to its window, painted what that made it paint,
    // its timers (60 Hz and faster) have run on and painted what they changed, and the
    // editor's picture held still over two rounds of that. Each round asks the plug-in's window
    // to paint a marker over (see XDisplay::placeMarker) and lasts until it has: the rounds
    // follow the plug-in's own pace, however busy the machine. With untilStill false, one
    // round. False (see failure) when the window does not paint or hold still within a
    // minute; true at once when it is closed.
    bool settle (bool untilStill = true);
    // Runs what is pending on the message loop now, without waiting for more.
    void drain();
    // Why the last step failed to settle; empty when it did not.
    const juce::String& failure() const { return settleFailure; }
    // The longest time in milliseconds the message loop was held by one message (a
    // frozen window) since the last call; taking it starts the next measurement.
    double takeLongestStall();

private:
    class Window;
    // One turn of the message loop, a millisecond long at most unless a message holds it.
    void turn();
    // One marker painted over; false when the deadline (Time::getMillisecondCounterHiRes) passed.
    bool repaintRound (double deadline);
    // The X window the editor's window lies in (the host's top-level one), 0 when closed.
    unsigned long topWindow() const;
    // Before a click at a screen point: lets the double-click time pass after the last press
    // there with the same button (1 left, 3 right) was handled.
    void awaitSeparateClick (juce::Point<int> at, int button);
    // Records a press once its step has settled.
    void pressHandled (juce::Point<int> at, int button);

    HostedPlugin& plugin;
    XDisplay& display;
    // The host's own small window, open for the whole session as a DAW's main
    // window is: what pump wakes the framework's X connection through.
    juce::Component mainWindow;
    std::unique_ptr<Window> window;
    juce::AudioProcessorEditor* editor = nullptr; // owned by window
    const bool plainParent;
    std::unique_ptr<PlainParentView> plainView;
    double longestStall = 0.0;
    juce::String settleFailure;
    // Whether the window held still at the end of the last step (nothing ran since).
    bool still = false;
    // The last press since the window opened: where on the screen, which button (0: none yet),
    // when its step had settled (Time::getMillisecondCounterHiRes).
    struct Press
    {
        juce::Point<int> at;
        int button = 0;
        double handled = 0.0;
    } lastPress;
};

// A transport playing at 120 BPM in 4/4 from sample 0; the audio thread moves samplePosition on.
class PlayingTransport : public juce::AudioPlayHead
{
public:
    double sampleRate = 48000.0;
    std::atomic<juce::int64> samplePosition { 0 };

    juce::Optional<PositionInfo> getPosition() const override;
};

// Keeps the plug-in busy from threads of its own, as a DAW playing a project
// does: one renders audio blocks with a playing transport and, with automate,
// another moves random parameters (fixed seed). They stop in the destructor.
class BackgroundLoad
{
public:
    BackgroundLoad (HostedPlugin& plugin, bool automate, int blockSize = 256);
    ~BackgroundLoad();

    // Blocks rendered and parameter changes made so far.
    long blocks() const { return blockCount.load(); }
    long changes() const { return changeCount.load(); }

private:
    HostedPlugin& plugin;
    std::shared_ptr<juce::AudioPlayHead> transport;
    std::atomic<bool> running { true };
    std::atomic<long> blockCount { 0 }, changeCount { 0 };
    std::thread audio, automation;
};

// Bytes in use on the heap of the message thread's arena (where the editor
// allocates); 0 where a sanitizer runtime that this host was not built with
// took over the allocator.
long heapInUse();
} // namespace cdhost
