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

void EditorSession::pump (int milliseconds)
{
    display.wake ((unsigned long) (juce::pointer_sized_uint) mainWindow.getWindowHandle());
    auto* mm = juce::MessageManager::getInstanceWithoutCreating();
    if (mm == nullptr)
        return;

    // A millisecond at a time: a turn of the loop that takes longer was held by a message.
    const auto start = juce::Time::getMillisecondCounterHiRes();
    for (auto now = start; now - start < milliseconds;)
    {
        mm->runDispatchLoopUntil (1);
        if (plainView != nullptr)
            display.holdFocus (plainView->windowId());
        const auto after = juce::Time::getMillisecondCounterHiRes();
        longestStall = std::max (longestStall, after - now - 1.0);
        now = after;
    }
}

void EditorSession::drain()
{
    while (juce::dispatchNextMessageOnSystemQueue (true))
    {
    }
}

double EditorSession::takeLongestStall()
{
    return std::exchange (longestStall, 0.0);
}

bool EditorSession::open (juce::String& error, int settle)
{
    if (isOpen())
        return true;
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
        pump (settle);
        return true;
    }
    editor = plugin.instance->createEditorIfNeeded();
    if (editor == nullptr)
    {
        error = "the plug-in did not create its editor";
        return false;
    }
    window = std::make_unique<Window> (plugin.instance->getName(), editor);
    // The plug-in attaches its view and paints through the message loop.
    pump (settle);
    return true;
}

void EditorSession::close()
{
    plainView.reset();
    window.reset();
    editor = nullptr;
    pump (50);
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
    pump (300);
}

void EditorSession::setContentScale (float scale)
{
    if (editor == nullptr)
        return;
    // The framework's window for a hosted view passes this on as the view's content scale.
    editor->setScaleFactor (scale);
    pump (300);
}

bool EditorSession::click (float fx, float fy, bool right, int count)
{
    const auto area = editorBounds();
    if (area.isEmpty())
        return false;
    const auto ok = display.click (area.getX() + juce::roundToInt (fx * (float) area.getWidth()),
                                   area.getY() + juce::roundToInt (fy * (float) area.getHeight()), right ? 3 : 1, count);
    pump (300);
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
    const auto ok = display.drag (x, y, x + dx, y + dy);
    pump (300);
    return ok;
}

bool EditorSession::wheel (float fx, float fy, int notches)
{
    const auto area = editorBounds();
    if (area.isEmpty())
        return false;
    const auto ok = display.wheel (area.getX() + juce::roundToInt (fx * (float) area.getWidth()),
                                   area.getY() + juce::roundToInt (fy * (float) area.getHeight()), notches);
    pump (300);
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
        pump (100);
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
    const auto ok = display.drag (x (fx0), y (fy0), x (fx1), y (fy1));
    pump (300);
    return ok;
}

bool EditorSession::key (const juce::String& name)
{
    const auto ok = display.key (name.toStdString());
    pump (300);
    return ok;
}

bool EditorSession::pointAtHost()
{
    if (plainView == nullptr)
        return false;
    const auto strip = plainView->hostStripBounds();
    const auto ok = display.move (strip.getCentreX(), strip.getCentreY());
    pump (100);
    return ok;
}

juce::StringArray EditorSession::takeHostKeys()
{
    return plainView != nullptr ? plainView->takeHostKeys() : juce::StringArray();
}

bool EditorSession::screenshot (const juce::File& file, juce::String& error)
{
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
namespace
{
class PlayingTransport : public juce::AudioPlayHead
{
public:
    double sampleRate = 48000.0;
    std::atomic<juce::int64> samplePosition { 0 };

    juce::Optional<PositionInfo> getPosition() const override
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
};
} // namespace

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
