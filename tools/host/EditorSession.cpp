#include "EditorSession.h"

#include <algorithm>
#include <malloc.h>
#include <utility>

#if defined(__SANITIZE_ADDRESS__)
 #include <sanitizer/allocator_interface.h>
#endif

namespace juce
{
// The framework's own: runs what is pending on the message loop; false when nothing was.
bool dispatchNextMessageOnSystemQueue (bool returnIfNoPendingMessages);
} // namespace juce

namespace cdhost
{
namespace
{
double now()
{
    return juce::Time::getMillisecondCounterHiRes();
}

// The longest a step waits for the window to paint and hold still before it fails.
constexpr double settleLimitMs = 60000.0;
// After the plug-in has handled a step's events, the message loop runs on at least this long
// before the picture counts: three ticks of the plug-in's 16 ms timers (the editor's 60 Hz
// refresh, the undo history's and the preset library's), so that what they do in answer to the
// step (a parameter's new value drawn, a favourite written and its notice shown) is part of it.
// A lower bound only: on a busy machine the rounds after it follow the plug-in's own pace.
constexpr double timerRestMs = 50.0;
// The marker's length in pixels, at the editor's top-left corner.
constexpr int markerWidth = 4;
// Presses closer than this in pixels (either way) and the double-click time are one multiple
// click to the framework.
constexpr int multipleClickDistance = 8;
} // namespace

// The plug-in's window as DAWs make it: a top-level window holding the view,
// following the size the plug-in settles on.
class EditorSession::Window : public juce::DocumentWindow
{
public:
    Window (const juce::String& title, juce::AudioProcessorEditor* content)
        : juce::DocumentWindow (title, juce::Colours::black, juce::DocumentWindow::closeButton)
    {
        setUsingNativeTitleBar (true);
        setContentOwned (content, true);
        setTopLeftPosition (0, 0);
        setVisible (true);
    }

    void closeButtonPressed() override {}
};

EditorSession::EditorSession (HostedPlugin& p, XDisplay& d, bool plain) : plugin (p), display (d), plainParent (plain)
{
    // In the screen's far corner, away from the editor.
    mainWindow.setOpaque (true);
    mainWindow.setBounds (display.screenWidth() - 4, display.screenHeight() - 4, 4, 4);
    mainWindow.addToDesktop (0);
    mainWindow.setVisible (true);
}

EditorSession::~EditorSession()
{
    close();
    mainWindow.removeFromDesktop();
}

void EditorSession::turn()
{
    auto* mm = juce::MessageManager::getInstanceWithoutCreating();
    if (mm == nullptr)
        return;

    // A millisecond at a time: a turn of the loop that takes longer was held by a message.
    const auto before = now();
    mm->runDispatchLoopUntil (1);
    longestStall = std::max (longestStall, now() - before - 1.0);
    if (plainView != nullptr)
        display.holdFocus (plainView->windowId());
}

void EditorSession::pump (int milliseconds)
{
    still = false;
    display.wake ((unsigned long) (juce::pointer_sized_uint) mainWindow.getWindowHandle());
    for (const auto start = now(); now() - start < milliseconds;)
        turn();
}

unsigned long EditorSession::topWindow() const
{
    if (plainView != nullptr)
        return plainView->windowId();
    return window != nullptr ? (unsigned long) (juce::pointer_sized_uint) window->getWindowHandle() : 0;
}

bool EditorSession::repaintRound (double deadline)
{
    display.wake ((unsigned long) (juce::pointer_sized_uint) mainWindow.getWindowHandle());
    const auto corner = [this] {
        return editorBounds().getIntersection ({ 0, 0, display.screenWidth(), display.screenHeight() }).getTopLeft();
    };
    XDisplay::Marker marker;
    // Until the window is there to be marked: it maps once it has opened.
    while (! display.placeMarker (corner().x, corner().y, markerWidth, topWindow(), marker))
    {
        if (now() > deadline)
            return false;
        turn();
    }
    while (! display.markerPaintedOver (marker))
    {
        if (now() > deadline)
            return false;
        turn();
    }
    return true;
}

bool EditorSession::settle (bool untilStill)
{
    still = false;
    if (! isOpen())
        return true;
    const auto deadline = now() + settleLimitMs;
    const auto fail = [this] (const char* why) {
        settleFailure = why;
        return false;
    };

    // The first round ends once the plug-in has handled every event the step sent before it.
    if (! repaintRound (deadline))
        return fail ("the editor's window did not paint within a minute");
    if (! untilStill)
        return true;
    const auto handled = now();
    while (now() - handled < timerRestMs)
        turn();

    // The round after the rest lets the timers' last ticks paint; from the next one on, the
    // picture must hold still from one round to the next.
    std::vector<std::uint32_t> previous, picture;
    juce::Rectangle<int> previousArea;
    for (int round = 0;; ++round)
    {
        if (! repaintRound (deadline))
            return fail ("the editor's window did not paint within a minute");
        if (round == 0)
            continue;
        const auto area = editorBounds().getIntersection ({ 0, 0, display.screenWidth(), display.screenHeight() });
        if (area.isEmpty() || ! display.grab (area.getX(), area.getY(), area.getWidth(), area.getHeight(), picture))
            return true; // nothing of it on screen to wait for
        if (round >= 2 && area == previousArea && picture == previous)
        {
            still = true;
            return true;
        }
        if (now() > deadline)
            return fail ("the editor's picture did not hold still within a minute");
        std::swap (previous, picture);
        previousArea = area;
    }
}

void EditorSession::awaitSeparateClick (juce::Point<int> at, int button)
{
    const auto near = lastPress.button == button && std::abs (at.x - lastPress.at.x) < multipleClickDistance
                      && std::abs (at.y - lastPress.at.y) < multipleClickDistance;
    // Counted from when the last press was handled, as the plug-in's own clock sees the presses.
    const auto apart = juce::MouseEvent::getDoubleClickTimeout() + 50.0;
    if (near)
        while (now() - lastPress.handled < apart)
            turn();
}

void EditorSession::pressHandled (juce::Point<int> at, int button)
{
    lastPress = { at, button, now() };
}

double EditorSession::takeLongestStall()
{
    return std::exchange (longestStall, 0.0);
}

bool EditorSession::open (juce::String& error, bool untilStill)
{
    if (isOpen())
        return true;
    lastPress = {};
    if (! plugin.instance->hasEditor())
    {
        error = "the plug-in has no editor";
        return false;
    }
    if (plainParent)
    {
        plainView = std::make_unique<PlainParentView> (plugin);
        if (! plainView->open (error))
        {
            plainView.reset();
            return false;
        }
    }
    else
    {
        editor = plugin.instance->createEditorIfNeeded();
        if (editor == nullptr)
        {
            error = "the plug-in did not create its editor";
            return false;
        }
        window = std::make_unique<Window> (plugin.instance->getName(), editor);
    }
    // The plug-in attaches its view and paints through the message loop.
    if (! settle (untilStill))
    {
        error = settleFailure;
        return false;
    }
    return true;
}

void EditorSession::close()
{
    plainView.reset();
    window.reset();
    editor = nullptr;
    lastPress = {};
    still = false;
    // What closing it posted runs now, not inside the next step.
    drain();
}

void EditorSession::drain()
{
    while (juce::dispatchNextMessageOnSystemQueue (true))
    {
    }
}

juce::Rectangle<int> EditorSession::editorBounds() const
{
    if (plainView != nullptr)
        return plainView->viewBounds();
    return editor != nullptr ? editor->getScreenBounds() : juce::Rectangle<int>();
}

void EditorSession::resize (int width, int height)
{
    if (plainView != nullptr)
        plainView->resize (width, height);
    else if (editor != nullptr)
        editor->setSize (width, height);
    else
        return;
    settle();
}

void EditorSession::setContentScale (float scale)
{
    if (editor == nullptr)
        return;
    // The framework's window for a hosted view passes this on as the view's content scale.
    editor->setScaleFactor (scale);
    settle();
}

bool EditorSession::click (float fx, float fy, bool right, int count, bool untilStill)
{
    const auto area = editorBounds();
    if (area.isEmpty())
        return false;
    const juce::Point<int> at { area.getX() + juce::roundToInt (fx * (float) area.getWidth()),
                                area.getY() + juce::roundToInt (fy * (float) area.getHeight()) };
    const auto button = right ? 3 : 1;
    awaitSeparateClick (at, button);
    const auto ok = display.click (at.x, at.y, button, count);
    settle (untilStill);
    pressHandled (at, button);
    return ok;
}

bool EditorSession::doubleClick (float fx, float fy)
{
    return click (fx, fy, false, 2);
}

bool EditorSession::dragGrip (int dx, int dy)
{
    const auto area = editorBounds();
    if (area.isEmpty())
        return false;
    // A few pixels inside the corner: on the grip at every size the editor takes.
    const auto x = area.getRight() - 4, y = area.getBottom() - 4;
    // A drag starts at once, also right after a click there (as a quick hand does).
    const auto ok = display.drag (x, y, x + dx, y + dy);
    settle();
    pressHandled ({ x, y }, 1);
    return ok;
}

bool EditorSession::wheel (float fx, float fy, int notches)
{
    const auto area = editorBounds();
    if (area.isEmpty())
        return false;
    const auto ok = display.wheel (area.getX() + juce::roundToInt (fx * (float) area.getWidth()),
                                   area.getY() + juce::roundToInt (fy * (float) area.getHeight()), notches);
    settle();
    return ok;
}

bool EditorSession::hover (float fx, float fy, juce::Rectangle<float> watched, int timeoutMs, int& waitedMs)
{
    waitedMs = -1;
    const auto area = editorBounds();
    if (area.isEmpty())
        return false;

    // The watched pixels on the screen, clipped to it.
    const auto watchedPixels = watched.isEmpty()
                                   ? juce::Rectangle<int>()
                                   : (watched.transformedBy (juce::AffineTransform::scale ((float) area.getWidth(), (float) area.getHeight()))
                                          + area.getPosition().toFloat())
                                         .toNearestInt()
                                         .getIntersection ({ 0, 0, display.screenWidth(), display.screenHeight() });
    std::vector<std::uint32_t> before, now;
    const auto grab = [&] (std::vector<std::uint32_t>& pixels) {
        return display.grab (watchedPixels.getX(), watchedPixels.getY(), watchedPixels.getWidth(), watchedPixels.getHeight(), pixels);
    };
    const bool watching = ! watchedPixels.isEmpty() && grab (before);

    if (! display.move (area.getX() + juce::roundToInt (fx * (float) area.getWidth()),
                        area.getY() + juce::roundToInt (fy * (float) area.getHeight())))
        return false;

    if (! watching)
    {
        settle();
        return true;
    }

    // Until the plug-in has drawn something new there, not for a fixed time.
    const auto start = juce::Time::getMillisecondCounter();
    for (;;)
    {
        pump (20);
        const auto elapsed = (int) (juce::Time::getMillisecondCounter() - start);
        if (grab (now) && now != before)
        {
            waitedMs = elapsed;
            return true;
        }
        if (elapsed >= timeoutMs)
            return true;
    }
}

bool EditorSession::drag (float fx0, float fy0, float fx1, float fy1)
{
    const auto area = editorBounds();
    if (area.isEmpty())
        return false;
    auto x = [&] (float f) { return area.getX() + juce::roundToInt (f * (float) area.getWidth()); };
    auto y = [&] (float f) { return area.getY() + juce::roundToInt (f * (float) area.getHeight()); };
    // A drag starts at once, also right after a click there (as a quick hand does).
    const auto ok = display.drag (x (fx0), y (fy0), x (fx1), y (fy1));
    settle();
    pressHandled ({ x (fx0), y (fy0) }, 1);
    return ok;
}

bool EditorSession::key (const juce::String& name)
{
    const auto ok = display.key (name.toStdString());
    settle();
    return ok;
}

bool EditorSession::pointAtHost()
{
    if (plainView == nullptr)
        return false;
    const auto strip = plainView->hostStripBounds();
    const auto ok = display.move (strip.getCentreX(), strip.getCentreY());
    settle();
    return ok;
}

juce::StringArray EditorSession::takeHostKeys()
{
    return plainView != nullptr ? plainView->takeHostKeys() : juce::StringArray();
}

bool EditorSession::screenshot (const juce::File& file, juce::String& error)
{
    // Right after a step that settled, the picture is the one it held still at.
    if (! still && ! settle())
    {
        error = settleFailure;
        return false;
    }
    const auto area = editorBounds().getIntersection ({ 0, 0, display.screenWidth(), display.screenHeight() });
    std::vector<std::uint32_t> pixels;
    if (area.isEmpty() || ! display.grab (area.getX(), area.getY(), area.getWidth(), area.getHeight(), pixels))
    {
        error = "nothing on screen to grab";
        return false;
    }

    juce::Image image (juce::Image::RGB, area.getWidth(), area.getHeight(), false);
    {
        const juce::Image::BitmapData data (image, juce::Image::BitmapData::writeOnly);
        for (int y = 0; y < area.getHeight(); ++y)
            for (int x = 0; x < area.getWidth(); ++x)
                data.setPixelColour (x, y, juce::Colour (pixels[(size_t) (y * area.getWidth() + x)]));
    }

    file.getParentDirectory().createDirectory();
    file.deleteFile();
    juce::FileOutputStream stream (file);
    juce::PNGImageFormat png;
    if (! stream.openedOk() || ! png.writeImageToStream (image, stream))
    {
        error = "cannot write " + file.getFullPathName();
        return false;
    }
    return true;
}

//==============================================================================
juce::Optional<juce::AudioPlayHead::PositionInfo> PlayingTransport::getPosition() const
{
    PositionInfo info;
    const auto samples = samplePosition.load();
    const double ppq = (double) samples / sampleRate * 2.0; // 120 BPM
    info.setBpm (120.0);
    info.setTimeSignature (TimeSignature { 4, 4 });
    info.setTimeInSamples (samples);
    info.setTimeInSeconds ((double) samples / sampleRate);
    info.setPpqPosition (ppq);
    info.setPpqPositionOfLastBarStart (std::floor (ppq / 4.0) * 4.0);
    info.setIsPlaying (true);
    return info;
}

BackgroundLoad::BackgroundLoad (HostedPlugin& p, bool automate, int blockSize) : plugin (p)
{
    auto playing = std::make_shared<PlayingTransport>();
    playing->sampleRate = plugin.instance->getSampleRate() > 0.0 ? plugin.instance->getSampleRate() : 48000.0;
    transport = playing;
    plugin.instance->setPlayHead (playing.get());

    audio = std::thread ([this, transport = playing.get(), blockSize] {
        auto& instance = *plugin.instance;
        const int channels = juce::jmax (instance.getTotalNumInputChannels(), instance.getTotalNumOutputChannels());
        const int block = juce::jmin (blockSize, instance.getBlockSize());
        juce::AudioBuffer<float> buffer (channels, block);
        juce::MidiBuffer midi;
        double phase = 0.0;
        while (running.load())
        {
            for (int i = 0; i < block; ++i)
            {
                phase += 110.0 / transport->sampleRate;
                phase -= std::floor (phase);
                for (int ch = 0; ch < channels; ++ch)
                    buffer.setSample (ch, i, (float) (0.3 * (2.0 * phase - 1.0)));
            }
            instance.processBlock (buffer, midi);
            midi.clear();
            transport->samplePosition += block;
            blockCount.fetch_add (1);
            std::this_thread::sleep_for (std::chrono::milliseconds (2));
        }
    });

    if (! automate)
        return;
    automation = std::thread ([this] {
        juce::Random random (20261213);
        auto parameters = plugin.instance->getParameters();
        auto* bypass = plugin.instance->getBypassParameter();
        while (running.load())
        {
            auto* p = parameters[random.nextInt (parameters.size())];
            if (p != bypass)
            {
                p->setValueNotifyingHost (random.nextFloat());
                changeCount.fetch_add (1);
            }
            std::this_thread::sleep_for (std::chrono::milliseconds (1));
        }
    });
}

BackgroundLoad::~BackgroundLoad()
{
    running = false;
    if (automation.joinable())
        automation.join();
    audio.join();
    plugin.instance->setPlayHead (nullptr);
}

long heapInUse()
{
   #if defined(__SANITIZE_ADDRESS__)
    return (long) __sanitizer_get_current_allocated_bytes();
   #else
    return (long) mallinfo2().uordblks;
   #endif
}
} // namespace cdhost
