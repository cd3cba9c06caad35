/*
 * Checks the GUI test helpers on a small probe component and the real processor: painting and
 * pixel probes, a snapshot round-trip, direct mouse events, message pumping, assertion capture and
 * the processor fixture's accessors.
 */
#include "GuiTestBench.h"

#include <juce_audio_basics/juce_audio_basics.h>

using gui::GuiTest;

namespace
{
// Fills itself red with a white square at (10, 10, 20, 20); counts the clicks it gets.
struct ProbeComponent : juce::Component
{
    void paint (juce::Graphics& g) override
    {
        // The 20x20 white square gives the 400 white pixels counted below.
        g.fillAll (juce::Colours::red);
        g.setColour (juce::Colours::white);
        g.fillRect (10, 10, 20, 20);
    }
    void mouseDown (const juce::MouseEvent& e) override
    {
        (e.mods.isRightButtonDown() ? rightDowns : leftDowns)++;
        lastPosition = e.position;
    }
    void mouseDrag (const juce::MouseEvent& e) override
    {
        dragged = e.mouseWasDraggedSinceMouseDown();
        lastPosition = e.position;
    }
    int leftDowns = 0, rightDowns = 0;
    bool dragged = false;
    juce::Point<float> lastPosition;
};
} // namespace

// An empty subclass, so these tests run under their own fixture name with GuiTest's checks.
class GuiTestBenchTest : public GuiTest
{
};

TEST_F (GuiTestBenchTest, PaintsHeadlessAndProbesPixels)
{
    ProbeComponent component;
    component.setSize (40, 40);
    const auto image = gui::render (component);
    ASSERT_EQ (image.getWidth(), 40);
    EXPECT_TRUE (gui::pixelNear (image, 2, 2, juce::Colours::red));
    EXPECT_TRUE (gui::pixelNear (image, 20, 20, juce::Colours::white));
    EXPECT_FALSE (gui::pixelNear (image, 20, 20, juce::Colours::red));
    // (50, 50) lies outside the 40x40 image, so this must fail through the bounds check.
    EXPECT_FALSE (gui::pixelNear (image, 50, 50, juce::Colours::red));
    EXPECT_EQ (gui::countPixels (image, [] (juce::Colour c) { return c == juce::Colours::white; }), 400);

    const auto file = gui::writeSnapshot (component, "bench_probe");
    ASSERT_TRUE (file.existsAsFile());
    // Reading the PNG back shows that the file on disk holds the rendered pixels.
    const auto reloaded = juce::ImageFileFormat::loadFrom (file);
    EXPECT_TRUE (gui::pixelNear (reloaded, 20, 20, juce::Colours::white));
}

TEST_F (GuiTestBenchTest, DeliversLeftAndRightMouseEvents)
{
    ProbeComponent component;
    component.setSize (40, 40);
    gui::mouseDown (component, { 5.0f, 6.0f });
    gui::mouseDrag (component, { 15.0f, 6.0f });
    gui::mouseUp (component, { 15.0f, 6.0f });
    gui::click (component, { 3.0f, 3.0f }, gui::Button::right);
    EXPECT_EQ (component.leftDowns, 1);
    EXPECT_EQ (component.rightDowns, 1);
    EXPECT_TRUE (component.dragged);
    // The last press, from the right click at (3, 3), set this; mouseUp is not overridden.
    EXPECT_EQ (component.lastPosition, juce::Point<float> (3.0f, 3.0f));
}

TEST_F (GuiTestBenchTest, PumpRunsAsynchronousCalls)
{
    bool ran = false;
    juce::MessageManager::callAsync ([&ran] { ran = true; });
    // The call is only queued; it runs when the pump dispatches it.
    gui::pumpMessages (10);
    EXPECT_TRUE (ran);
}

TEST_F (GuiTestBenchTest, RecordsAssertionsOfJuceHeadersAndOfOurCode)
{
    // Limits in the wrong order: JUCE asserts in its header (and carries on).
    volatile int upper = 1;
    (void) juce::jlimit (5, (int) upper, 3);
    jassertfalse;
    // Taking the entries empties the list, so TearDown does not fail this test for assertions it
    // raised on purpose.
    const auto fired = gui::takeRecordedAssertions();
    ASSERT_EQ (fired.size(), 2u);
    EXPECT_TRUE (juce::String (fired[0]).startsWith ("juce_MathsFunctions.h:"));
    EXPECT_TRUE (juce::String (fired[1]).startsWith ("GuiTestBenchTest.cpp:"));
    EXPECT_TRUE (gui::recordedAssertions().empty());
}

class ProcessorGuiTestBench : public gui::ProcessorGuiTest
{
};

TEST_F (ProcessorGuiTestBench, GivesTheRealProcessorWithItsStateAndUndo)
{
    auto* cutoff = parameterState().getParameter ("Cutoff");
    ASSERT_NE (cutoff, nullptr);
    // Opening a transaction groups the change that follows into one undo step.
    undoManager().beginNewTransaction();
    cutoff->setValueNotifyingHost (0.25f);
    EXPECT_NEAR (cutoff->getValue(), 0.25f, 1.0e-6f);
    EXPECT_EQ (&undoManager(), &processor().undoManager);
    EXPECT_EQ (&processor().parameterState, &parameterState());
}
