/*
 * Lets GUI tests paint, probe and click components without a display, and turns any assertion
 * raised during a test into a test failure. SetUp clears a mutex-guarded list of "file:line"
 * entries and installs a handler that appends to it; TearDown runs pending messages, removes the
 * handler and fails the test once per entry. Components are rendered into software images that the
 * probes then read. The direct mouse helpers share one record of the last press, so down, drag and
 * up events agree on where and when the press began. PointerWindow instead sends pen events
 * through a headless peer, so they reach whichever component lies under the pointer.
 */
#include "GuiTestBench.h"

#include "support/MessageLoop.h"

#include <algorithm>
#include <cstdlib>
#include <mutex>

namespace gui
{
namespace
{
// Every read or write of the list below takes this lock, so handler calls and the test's own reads
// never interleave.
std::mutex assertionLock;
std::vector<std::string> assertions;

// Keeps only the file name, not its folder: a call with "/src/ui/Knob.cpp" and 42 records
// "Knob.cpp:42".
void recordAssertion (const char* file, int line)
{
    const std::lock_guard<std::mutex> lock (assertionLock);
    assertions.push_back (juce::File::createFileWithoutCheckingPath (file).getFileName().toStdString() + ":" + std::to_string (line));
}

// The last synthetic press. Every later event carries its position, time and drag flag, so
// handlers see a consistent gesture.
struct MouseState
{
    juce::Point<float> downPosition;
    juce::Time downTime;
    bool dragged = false;
};
// One record for the whole process: a gesture begun on one component is continued by events sent
// to any other.
MouseState mouseState;

// The component is both the event's target and its originator. The click count is always 1, and
// the timestamp is taken when the event is built.
juce::MouseEvent makeEvent (juce::Component& component, juce::Point<float> position, juce::ModifierKeys mods)
{
    return juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), position, mods,
                             juce::MouseInputSource::defaultPressure, juce::MouseInputSource::defaultOrientation,
                             juce::MouseInputSource::defaultRotation, juce::MouseInputSource::defaultTiltX,
                             juce::MouseInputSource::defaultTiltY, &component, &component, juce::Time::getCurrentTime(),
                             mouseState.downPosition, mouseState.downTime, 1, mouseState.dragged);
}

// Button::right gives the right-button modifier; every other value gives the left.
juce::ModifierKeys buttonModifier (Button button)
{
    return juce::ModifierKeys (button == Button::right ? juce::ModifierKeys::rightButtonModifier
                                                       : juce::ModifierKeys::leftButtonModifier);
}
} // namespace

// The list is cleared before the handler goes in, so entries left by an earlier test cannot fail
// this one.
void GuiTest::SetUp()
{
    {
        const std::lock_guard<std::mutex> lock (assertionLock);
        assertions.clear();
    }
    cobalt::setAssertionHandler (recordAssertion);
    LayoutMetrics::reset();
}

void GuiTest::TearDown()
{
    // With 0 the loop dispatches exactly once, so assertions raised in still-queued async
    // callbacks are recorded while the handler is in place.
    pumpMessages (0);
    cobalt::setAssertionHandler (nullptr);
    LayoutMetrics::reset();
    // Reading does not clear the list; the next SetUp does.
    for (const auto& where : recordedAssertions())
        ADD_FAILURE() << "JUCE assertion failed at " << where;
}

// Returns a copy made under the lock, so the caller can iterate it while the handler keeps
// appending.
std::vector<std::string> recordedAssertions()
{
    const std::lock_guard<std::mutex> lock (assertionLock);
    return assertions;
}

// The nine saved values are listed in the same order the destructor writes them back; changing
// either side alone restores the wrong fields.
ScopedEditorMetrics::ScopedEditorMetrics (float editorHeight)
    : saved { LayoutMetrics::currentHeight, LayoutMetrics::referenceHeight, LayoutMetrics::contentFraction,
              LayoutMetrics::lineUnit,      LayoutMetrics::fontUnit,        LayoutMetrics::strokeUnit,
              LayoutMetrics::headerHeight,  LayoutMetrics::pageSelectorHeight, LayoutMetrics::stripHeight }
{
    const float h0 = referenceEditorHeight;
    // Every unit is derived from the reference height, not from editorHeight: with 330 the unit is
    // 330 / 360 ≈ 0.917, so fontUnit ≈ 18.3 and headerHeight ≈ 32.1.
    const float u = h0 / 360.0f;
    LayoutMetrics::referenceHeight = h0;
    LayoutMetrics::lineUnit = 1.5f * u;
    LayoutMetrics::fontUnit = 20.0f * u;
    LayoutMetrics::strokeUnit = 2.2f * u;
    LayoutMetrics::headerHeight = 35.0f * u;
    LayoutMetrics::pageSelectorHeight = 25.0f * u;
    LayoutMetrics::stripHeight = 0.0f;
    // Header and page selector together take 60 units, which is 55 pixels at a reference of 330.
    // That gives (330 - 55) / 330 ≈ 0.833.
    LayoutMetrics::contentFraction = (h0 - LayoutMetrics::headerHeight - LayoutMetrics::pageSelectorHeight) / h0;
    // Only this value follows the argument; layout code can compare it with referenceHeight to
    // scale.
    LayoutMetrics::currentHeight = editorHeight;
}

ScopedEditorMetrics::~ScopedEditorMetrics()
{
    LayoutMetrics::currentHeight = saved[0];
    LayoutMetrics::referenceHeight = saved[1];
    LayoutMetrics::contentFraction = saved[2];
    LayoutMetrics::lineUnit = saved[3];
    LayoutMetrics::fontUnit = saved[4];
    LayoutMetrics::strokeUnit = saved[5];
    LayoutMetrics::headerHeight = saved[6];
    LayoutMetrics::pageSelectorHeight = saved[7];
    LayoutMetrics::stripHeight = saved[8];
}

// Both sides are clamped to at least 1, so a zero-sized component still yields a valid 1x1 image.
// The image starts cleared to transparent before the background fill.
juce::Image render (juce::Component& component, juce::Colour background)
{
    juce::Image image (juce::Image::ARGB, std::max (1, component.getWidth()), std::max (1, component.getHeight()), true,
                       juce::SoftwareImageType());
    juce::Graphics g (image);
    g.fillAll (background);
    // Passing true makes JUCE ignore the component's own alpha level, so a faded component paints
    // at full opacity.
    component.paintEntireComponent (g, true);
    return image;
}

juce::Colour pixelAt (const juce::Image& image, int x, int y)
{
    return image.getPixelAt (x, y);
}

// Each of the four channels, alpha included, must be within tolerance. With 8, (255, 250, 0, 0) is
// near (255, 255, 0, 0), but (255, 240, 0, 0) is not.
bool coloursNear (juce::Colour a, juce::Colour b, int tolerance)
{
    return std::abs ((int) a.getAlpha() - (int) b.getAlpha()) <= tolerance
        && std::abs ((int) a.getRed() - (int) b.getRed()) <= tolerance
        && std::abs ((int) a.getGreen() - (int) b.getGreen()) <= tolerance
        && std::abs ((int) a.getBlue() - (int) b.getBlue()) <= tolerance;
}

::testing::AssertionResult pixelNear (const juce::Image& image, int x, int y, juce::Colour expected, int tolerance)
{
    // Checked first, so a probe outside the image gives a readable failure instead of a pixel
    // read.
    if (! image.getBounds().contains (x, y))
        return ::testing::AssertionFailure() << "(" << x << ", " << y << ") is outside the " << image.getWidth() << "x" << image.getHeight() << " image";

    const auto actual = pixelAt (image, x, y);
    if (coloursNear (actual, expected, tolerance))
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "pixel (" << x << ", " << y << ") is 0x" << actual.toDisplayString (true)
                                         << ", expected 0x" << expected.toDisplayString (true) << " within " << tolerance;
}

// Pixels are compared exactly, with no tolerance. When sizes differ the result is a's pixel count:
// a 10x10 against a 20x20 gives 100.
int differingPixels (const juce::Image& a, const juce::Image& b)
{
    if (a.getBounds() != b.getBounds())
        return a.getWidth() * a.getHeight();

    int count = 0;
    for (int y = 0; y < a.getHeight(); ++y)
        for (int x = 0; x < a.getWidth(); ++x)
            count += a.getPixelAt (x, y) != b.getPixelAt (x, y) ? 1 : 0;
    return count;
}

int countPixels (const juce::Image& image, juce::Rectangle<int> area, const std::function<bool (juce::Colour)>& predicate)
{
    int count = 0;
    // The area is clipped to the image first, so an area partly or wholly outside counts only what
    // lies inside, and an empty overlap counts 0.
    area = area.getIntersection (image.getBounds());
    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
            if (predicate (image.getPixelAt (x, y)))
                ++count;
    return count;
}

// A folder fixed at build time wins; otherwise the snapshots go under the current working
// directory.
juce::File snapshotFolder()
{
   #ifdef COBALT_SNAPSHOT_DIR
    return juce::File (COBALT_SNAPSHOT_DIR);
   #else
    return juce::File::getCurrentWorkingDirectory().getChildFile ("snapshots");
   #endif
}

juce::File writeSnapshot (const juce::Image& image, const juce::String& name)
{
    // Names may hold sub-folders ("views/filter"); tests run in parallel
    // processes, so each creates the folder its own picture goes in.
    const auto file = snapshotFolder().getChildFile (name + ".png");
    // createDirectory also makes any missing parent folders.
    file.getParentDirectory().createDirectory();
    // A FileOutputStream on an existing file appends to it, so the old picture is deleted first.
    file.deleteFile();
    juce::FileOutputStream stream (file);
    juce::PNGImageFormat png;
    // A write failure is reported but not fatal, and the file is returned either way.
    if (! stream.openedOk() || ! png.writeImageToStream (image, stream))
        ADD_FAILURE() << "could not write " << file.getFullPathName();
    return file;
}

juce::File writeSnapshot (juce::Component& component, const juce::String& name, juce::Colour background)
{
    return writeSnapshot (render (component, background), name);
}

void mouseDown (juce::Component& component, juce::Point<float> position, Button button)
{
    // Resetting the record before delivery makes this event the press that later drag and up
    // events refer to.
    mouseState = { position, juce::Time::getCurrentTime(), false };
    component.mouseDown (makeEvent (component, position, buttonModifier (button)));
}

void mouseDrag (juce::Component& component, juce::Point<float> position, Button button)
{
    // Set before delivery, so the drag handler already sees mouseWasDraggedSinceMouseDown as true.
    mouseState.dragged = true;
    component.mouseDrag (makeEvent (component, position, buttonModifier (button)));
}

void mouseUp (juce::Component& component, juce::Point<float> position, Button button)
{
    // A release carries the button that went up, as JUCE's own events do.
    component.mouseUp (makeEvent (component, position, buttonModifier (button)));
    // Cleared only after delivery, so the release handler still sees that a drag happened.
    mouseState.dragged = false;
}

// Down and up at the same point with no drag between, so the release carries a false drag flag.
void click (juce::Component& component, juce::Point<float> position, Button button)
{
    mouseDown (component, position, button);
    mouseUp (component, position, button);
}

namespace
{
// A peer that shows nothing: no native window, no painting; bounds and focus are recorded.
class HeadlessPeer : public juce::ComponentPeer
{
public:
    HeadlessPeer (juce::Component& owner, int flags) : juce::ComponentPeer (owner, flags) {}

    using juce::ComponentPeer::globalToLocal;
    using juce::ComponentPeer::localToGlobal;

    void* getNativeHandle() const override { return nullptr; }
    void setVisible (bool) override {}
    void setTitle (const juce::String&) override {}
    // The bounds are only stored; nothing is moved or shown.
    void setBounds (const juce::Rectangle<int>& newBounds, bool) override { bounds = newBounds; }
    juce::Rectangle<int> getBounds() const override { return bounds; }
    // Conversions offset by the stored position. PointerWindow places its window at (0, 0), so
    // they change nothing there.
    juce::Point<float> localToGlobal (juce::Point<float> p) override { return p + bounds.getPosition().toFloat(); }
    juce::Point<float> globalToLocal (juce::Point<float> p) override { return p - bounds.getPosition().toFloat(); }
    void setMinimised (bool) override {}
    bool isMinimised() const override { return false; }
    void setFullScreen (bool) override {}
    bool isFullScreen() const override { return false; }
    void setIcon (const juce::Image&) override {}
    // Hit-testing uses local coordinates, so the stored position is dropped and only the size
    // counts.
    bool contains (juce::Point<int> localPosition, bool) const override { return bounds.withZeroOrigin().contains (localPosition); }
    OptionalBorderSize getFrameSizeIfPresent() const override { return {}; }
    juce::BorderSize<int> getFrameSize() const override { return {}; }
    bool setAlwaysOnTop (bool) override { return false; }
    void toFront (bool) override {}
    void toBehind (juce::ComponentPeer*) override {}
    // Always reports focus, so focus-dependent code behaves as in an active window.
    bool isFocused() const override { return true; }
    void grabFocus() override {}
    void repaint (const juce::Rectangle<int>&) override {}
    void performAnyPendingRepaintsNow() override {}
    void setAlpha (float) override {}
    juce::StringArray getAvailableRenderingEngines() override { return { "Software Renderer" }; }
    void textInputRequired (juce::Point<int>, juce::TextInputTarget&) override {}

private:
    // Empty until the framework calls setBounds on the peer.
    juce::Rectangle<int> bounds;
};
} // namespace

// Overrides peer creation, so addToDesktop gets a HeadlessPeer rather than a native window.
class PointerWindow::Window : public juce::Component
{
public:
    juce::ComponentPeer* createNewPeer (int styleFlags, void*) override { return new HeadlessPeer (*this, styleFlags); }
};

// The content goes in at (0, 0) in a window of the content's size, so content and window
// coordinates are the same. The peer is created only at addToDesktop, after the content is in
// place.
PointerWindow::PointerWindow (juce::Component& contentToShow) : window (std::make_unique<Window>()), content (contentToShow)
{
    window->setBounds (0, 0, std::max (1, content.getWidth()), std::max (1, content.getHeight()));
    window->addAndMakeVisible (content);
    content.setTopLeftPosition (0, 0);
    window->addToDesktop (0);
    window->setVisible (true);
}

PointerWindow::~PointerWindow()
{
    // The peer goes first, then the content is detached rather than deleted: the caller still owns
    // it. The window itself is destroyed with the unique_ptr.
    window->removeFromDesktop();
    window->removeChildComponent (&content);
}

void PointerWindow::press (juce::Point<float> position, Button button)
{
    auto* peer = window->getPeer();
    // On failure ASSERT_NE returns from this function, and the test stops at its end.
    ASSERT_NE (peer, nullptr);
    const auto now = juce::Time::currentTimeMillis();
    // The pointer arrives, then the button goes down where it is.
    peer->handleMouseEvent (juce::MouseInputSource::InputSourceType::pen, position, juce::ModifierKeys(),
                            juce::MouseInputSource::defaultPressure, juce::MouseInputSource::defaultOrientation, now);
    peer->handleMouseEvent (juce::MouseInputSource::InputSourceType::pen, position, buttonModifier (button),
                            juce::MouseInputSource::defaultPressure, juce::MouseInputSource::defaultOrientation, now);
}

// The button argument is ignored: a release is simply an event with no buttons held.
void PointerWindow::release (juce::Point<float> position, Button)
{
    auto* peer = window->getPeer();
    ASSERT_NE (peer, nullptr);
    peer->handleMouseEvent (juce::MouseInputSource::InputSourceType::pen, position, juce::ModifierKeys(),
                            juce::MouseInputSource::defaultPressure, juce::MouseInputSource::defaultOrientation,
                            juce::Time::currentTimeMillis());
}

void PointerWindow::move (juce::Point<float> position, Button button)
{
    auto* peer = window->getPeer();
    ASSERT_NE (peer, nullptr);
    // Sent with the button still held, so after press the source treats this as a drag.
    peer->handleMouseEvent (juce::MouseInputSource::InputSourceType::pen, position, buttonModifier (button),
                            juce::MouseInputSource::defaultPressure, juce::MouseInputSource::defaultOrientation,
                            juce::Time::currentTimeMillis());
}

void PointerWindow::click (juce::Point<float> position, Button button)
{
    press (position, button);
    release (position, button);
}

juce::Component* PointerWindow::componentAt (juce::Point<float> position)
{
    // Content and window coordinates coincide, so the position can be passed to the window
    // unchanged.
    return window->getComponentAt (position);
}

void pumpMessages (int milliseconds)
{
    // Negative times are clamped to 0. Messages are always dispatched at least once; with 20 the
    // loop dispatches and sleeps 1 ms at a time until 20 ms have passed.
    const auto end = juce::Time::getMillisecondCounter() + (juce::uint32) std::max (0, milliseconds);
    for (;;)
    {
        testsupport::dispatchPendingMessages();
        if (juce::Time::getMillisecondCounter() >= end)
            break;
        juce::Thread::sleep (1);
    }
}
} // namespace gui

namespace gui
{
std::vector<std::string> takeRecordedAssertions()
{
    const std::lock_guard<std::mutex> lock (assertionLock);
    // A moved-from vector is valid but in an unspecified state, so it is cleared explicitly to
    // leave the list empty.
    auto taken = std::move (assertions);
    assertions.clear();
    return taken;
}
} // namespace gui
