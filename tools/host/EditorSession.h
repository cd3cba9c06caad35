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

    // Creates the editor, shows its window and lets it run for settle
    // milliseconds; false with a message when the plug-in has none.
    bool open (juce::String& error, int settle = 300);
    // Deletes the window and the editor, as a DAW closing the plug-in's window.
    void close();
    bool isOpen() const { return window != nullptr || plainView != nullptr; }

    // The editor's size as the host sees it (its view's size), 0 x 0 when closed.
    juce::Rectangle<int> editorBounds() const;
    // Asks for a new size as a DAW resizing the window does; the plug-in's
    // constraints decide what it gets.
    void resize (int width, int height);
    // Sets the content scale of the plug-in's view (its IPlugViewContentScaleSupport), as a
    // host on a HiDPI screen does; the window takes the size the view then asks for.
    void setContentScale (float scale);
    // A click at (fx, fy) in fractions of the editor's width and height;
    // right = the secondary button; count presses in quick succession. False
    // when the pointer cannot be moved.
    bool click (float fx, float fy, bool right, int count = 1);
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
    // showed before the move, at most timeoutMs; waitedMs tells how long that took (-1: it did
    // not change). False when the pointer cannot be moved.
    bool hover (float fx, float fy, juce::Rectangle<float> watched, int timeoutMs, int& waitedMs);
    // Presses a key (an X key name) as the keyboard does.
    bool key (const juce::String& name);
    // Moves the pointer onto the host's own strip below a plain parent's view (where the
    // host's shortcuts go); false without a plain parent or when the pointer cannot move.
    bool pointAtHost();
    // The keys the host's own window took since the last call (a plain parent's only).
    juce::StringArray takeHostKeys();
    // Writes what the screen shows over the editor (clipped to the screen)
    // as a PNG; false with a message when it cannot.
    bool screenshot (const juce::File& file, juce::String& error);

    // Lets the message loop run: the plug-in paints and answers events, and
    // the host reads the events of its own windows.
    void pump (int milliseconds);
    // Runs what is pending on the message loop now, without waiting for more.
    void drain();
    // The longest time in milliseconds the message loop was held by one message (a
    // frozen window) since the last call; taking it starts the next measurement.
    double takeLongestStall();

private:
    class Window;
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
