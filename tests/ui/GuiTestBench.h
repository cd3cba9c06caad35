#pragma once

// The GUI test bench: headless component tests in the unit-test binary.
//
//   GuiTest                    fixture: fails the test on any assertion that
//                              fires in our UI code or the JUCE headers it uses
//                              (all of JUCE's own in a Debug build), and puts
//                              LayoutMetrics back to 1.0 after it.
//   ProcessorGuiTest           GuiTest with a real CobaltDriftProcessor
//                              (processor(), parameterState(), undoManager());
//                              ProcessorGuiTestOf<P> the same over processor type P.
//   ScopedEditorMetrics m (h)  LayoutMetrics as the product editor sets them for
//                              an editor h pixels high (reference 330); restored on exit.
//   editorSizes                the smallest, default and largest editor sizes,
//                              with scaleOf (size) = size.height / 330.
//   render (c [, background])  paints c and its children into an ARGB image of
//                              its size (transparent where nothing is drawn).
//   pixelNear (img, x, y, colour [, tolerance])
//                              assertion: every ARGB channel within tolerance
//                              (default 8: anti-aliased edges); use with EXPECT_TRUE.
//   pixelAt (img, x, y)        the unpremultiplied colour at (x, y).
//   countPixels (img, predicate) / regionHas (img, area, predicate)
//                              counting probes over an area.
//   writeSnapshot (img or component, name)
//                              <build>/snapshots/<name>.png; returns the file. Look at them.
//   mouseDown / mouseDrag / mouseUp / click (component, position [, Button::right])
//                              synthetic events from the desktop's main mouse
//                              source, delivered to the component's handlers.
//   PointerWindow w (c); w.click (position [, Button::right]); w.press / w.move / w.release
//                              c in a window of its own on a headless peer: a
//                              press and release at a position go through the
//                              peer and a pointer source to whatever component
//                              lies under the pointer, its listeners included.
//   recordedAssertions() / takeRecordedAssertions()
//                              what fired so far ("file:line"); take also forgets them.
//   pumpMessages (ms)          dispatches pending messages (async updates,
//                              callAsync, timers due) for up to ms milliseconds.
//
// No X display is needed (the binary's main holds a ScopedJuceInitialiser_GUI);
// components are never put on the desktop.

#include "platform/AssertionHook.h"
#include "processor/CobaltDriftProcessor.h"
#include "ui/lookandfeel/LayoutMetrics.h"

#include <gtest/gtest.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace gui
{
// Fails the test when a JUCE assertion fires during it; resets LayoutMetrics.
class GuiTest : public ::testing::Test
{
protected:
    void SetUp() override;
    void TearDown() override;
};

// A GuiTest with a processor of the given type (built fresh for each test),
// its parameter state and undo manager.
template <typename ProcessorType>
class ProcessorGuiTestOf : public GuiTest
{
protected:
    void SetUp() override
    {
        GuiTest::SetUp();
        processorInstance = std::make_unique<ProcessorType>();
    }

    void TearDown() override
    {
        processorInstance.reset();
        GuiTest::TearDown();
    }

    ProcessorType& processor() { return *processorInstance; }
    juce::AudioProcessorValueTreeState& parameterState() { return processorInstance->parameterState; }
    juce::UndoManager& undoManager() { return processorInstance->undoManager; }

private:
    std::unique_ptr<ProcessorType> processorInstance;
};

// A GuiTest with the product's real processor.
using ProcessorGuiTest = ProcessorGuiTestOf<CobaltDriftProcessor>;

// The assertions recorded since the running GuiTest began ("file:line").
std::vector<std::string> recordedAssertions();
// Returns the recorded assertions and forgets them (for a test that provokes one on purpose).
std::vector<std::string> takeRecordedAssertions();

struct EditorSize
{
    const char* name;
    int width, height;
};

// Smallest, default and largest editor sizes.
inline constexpr EditorSize editorSizes[] = { { "576x264", 576, 264 }, { "720x330", 720, 330 }, { "1080x495", 1080, 495 } };
inline constexpr float referenceEditorHeight = 330.0f;
inline float scaleOf (const EditorSize& size) { return (float) size.height / referenceEditorHeight; }

// Sets LayoutMetrics as the product editor does at the given height (two or
// more pages, no bottom strip); puts back the previous values on destruction.
class ScopedEditorMetrics
{
public:
    explicit ScopedEditorMetrics (float editorHeight);
    ~ScopedEditorMetrics();

private:
    float saved[9];
};

juce::Image render (juce::Component& component, juce::Colour background = juce::Colours::transparentBlack);
juce::Colour pixelAt (const juce::Image& image, int x, int y);
::testing::AssertionResult pixelNear (const juce::Image& image, int x, int y, juce::Colour expected, int tolerance = 8);
bool coloursNear (juce::Colour a, juce::Colour b, int tolerance = 8);
// How many pixels of two images differ at all; every pixel when their sizes differ.
int differingPixels (const juce::Image& a, const juce::Image& b);
int countPixels (const juce::Image& image, juce::Rectangle<int> area, const std::function<bool (juce::Colour)>& predicate);
inline int countPixels (const juce::Image& image, const std::function<bool (juce::Colour)>& predicate)
{
    return countPixels (image, image.getBounds(), predicate);
}

juce::File snapshotFolder();
juce::File writeSnapshot (const juce::Image& image, const juce::String& name);
juce::File writeSnapshot (juce::Component& component, const juce::String& name, juce::Colour background = Palette::dark);

enum class Button
{
    left,
    right
};

void mouseDown (juce::Component& component, juce::Point<float> position, Button button = Button::left);
void mouseDrag (juce::Component& component, juce::Point<float> position, Button button = Button::left);
void mouseUp (juce::Component& component, juce::Point<float> position, Button button = Button::left);
void click (juce::Component& component, juce::Point<float> position, Button button = Button::left);

// Shows a component in a window of its own without a display, so that pointer events take the
// path a real window's do: the window's peer hands them to a pointer source, which finds the
// component under the pointer and calls its handlers and then every mouse listener up its
// parents. The source is a pen whose modifier keys carry the mouse button (as a pen's barrel
// button gives a right-click): a mouse source asks the display where the cursor is, and there
// is no display (and the framework takes no touch input on this platform). The content's bounds
// are its window's; the window goes (and the content is taken out of it) with this object.
class PointerWindow
{
public:
    explicit PointerWindow (juce::Component& content);
    ~PointerWindow();

    // Positions in the content's coordinates.
    void press (juce::Point<float> position, Button button = Button::left);
    void release (juce::Point<float> position, Button button = Button::left);
    void click (juce::Point<float> position, Button button = Button::left);
    // Moves the pointer with the button held: a drag, after press.
    void move (juce::Point<float> position, Button button = Button::left);

    // The component a press at the position reaches.
    juce::Component* componentAt (juce::Point<float> position);

private:
    class Window;
    std::unique_ptr<Window> window;
    juce::Component& content;
};

void pumpMessages (int milliseconds = 20);
} // namespace gui
