/*
 * Tests how the double filter view picks which of its two filter handles a press moves, how a drag
 * writes frequency and level through that side's parameters, what its readouts say, and that
 * presses on its switches start no drag. The view is built with null parameters and then wired by
 * hand to spans and a ViewTestProcessor, the way its container would attach it, with
 * parameterState set before any drag is expected to write.
 */
#include "tests/ui/GuiTestBench.h"
#include "tests/ui/views/ViewTestSupport.h"
#include "dsp/parameters/Parameter.h"
#include "ui/containers/DoubleFilterContainer.h"
#include "ui/views/DoubleFilterView.h"

#include <gtest/gtest.h>

#include <vector>

class DoubleFilterViewTest : public gui::GuiTest
{
};

TEST_F (DoubleFilterViewTest, PressesPickTheNearerEnabledFilter)
{
    struct Row { const char* name; juce::Point<int> press; bool a, b; int chosen; };
    const std::vector<Row> rows {
        { "nearer to A", { 10, 50 }, true, true, 0 },
        { "nearer to B", { 90, 50 }, true, true, 1 },
        { "exactly between takes B", { 50, 50 }, true, true, 1 },
        { "only A enabled", { 90, 50 }, true, false, 0 },
        { "only B enabled", { 10, 50 }, false, true, 1 },
        { "neither enabled", { 10, 50 }, false, false, -1 },
    };
    for (const auto& row : rows)
    {
        SCOPED_TRACE (row.name);
        // Handle A sits at (20, 50) and B at (80, 50); the result is 0 for A, 1 for B and -1 when
        // no enabled filter can be picked.
        EXPECT_EQ (DoubleFilterView::chooseFilter (row.press, { 20, 50 }, { 80, 50 }, row.a, row.b), row.chosen);
    }

    ViewTestProcessor processor;
    DoubleFilterView view ({ nullptr, nullptr, nullptr, nullptr }, { nullptr, nullptr, nullptr, nullptr });
    // Both sides span 20 to 20000 Hz in frequency and -24 to +24 dB in level.
    view.spansA[0] = std::make_unique<ParameterSpan> (20.0f, 20000.0f, "FreqA");
    view.spansA[1] = std::make_unique<ParameterSpan> (-24.0f, 24.0f, "ResA");
    view.spansB[0] = std::make_unique<ParameterSpan> (20.0f, 20000.0f, "FreqB");
    view.spansB[1] = std::make_unique<ParameterSpan> (-24.0f, 24.0f, "ResB");
    view.hostA = { &processor.parameter ("FreqA"), &processor.parameter ("ResA"), nullptr, nullptr };
    view.hostB = { &processor.parameter ("FreqB"), &processor.parameter ("ResB"), nullptr, nullptr };
    view.parameterState = &processor.state;
    view.setSize (220, 100);

    // Both off: a press moves nothing.
    view.mouseDown (mouseEventAt (view, 30.0f, 20.0f));
    EXPECT_FALSE (view.dragging);
    // An unchanged 1000 Hz shows the press wrote nothing.
    EXPECT_FLOAT_EQ (processor.value ("FreqA"), 1000.0f);

    view.configure ("FreqB", 1000.0f);
    view.enabledA = view.enabledB = true;
    // Enabling both sides and refreshing places the handles at the live values before the press.
    view.refreshLiveValue();
    // Both handles sit at 1000 Hz, 0 dB: a tie takes B, the high-pass.
    view.mouseDown (mouseEventAt (view, (float) view.handleA.x, (float) view.handleA.y));
    EXPECT_FALSE (view.draggingA);
    // The top-left corner is the lowest frequency and the highest level: B goes to 20 Hz and +24
    // dB, while A is untouched.
    view.mouseDrag (mouseEventAt (view, 0.0f, 0.0f));
    EXPECT_NEAR (processor.value ("FreqB"), 20.0f, 0.01f);
    EXPECT_FLOAT_EQ (processor.value ("ResB"), 24.0f);
    EXPECT_FLOAT_EQ (processor.value ("FreqA"), 1000.0f);
    view.mouseUp (mouseEventAt (view, 0.0f, 0.0f));
    EXPECT_FALSE (view.dragging);
}

TEST_F (DoubleFilterViewTest, ReadoutsAndUnattachedPainting)
{
    // readoutText puts frequency and level on two lines, the level with one decimal.
    EXPECT_EQ (DoubleFilterView::readoutText (1000.0f, 3.0f), "1000 Hz\n3.0 dB");
    // A NaN frequency shows as the 12 Hz axis start, and 99 dB is limited to 24 dB.
    EXPECT_EQ (DoubleFilterView::readoutText (std::nanf (""), 99.0f), "12 Hz\n24.0 dB");
    DoubleFilterView both ({ nullptr, nullptr, nullptr, nullptr }, { nullptr, nullptr, nullptr, nullptr });
    both.setSize (330, 150);
    // Unattached: draws a flat, faint 0 dB response without reading any parameter.
    const auto unattached = both.createComponentSnapshot (both.getLocalBounds());
    // A pixel in the lower half, at (160, 120), must have been painted.
    EXPECT_GT (unattached.getPixelAt (160, 120).getAlpha(), 0);
}

TEST_F (DoubleFilterViewTest, SwitchesShowTheirTextAndPressesOnThemMoveNoFilter)
{
    gui::ScopedEditorMetrics metrics { 330.0f };
    ViewTestProcessor processor;
    Parameter frequencyA (0, "FreqA", 20.0f, 20000.0f, 1000.0f, {});
    Parameter switchA (1, "SwitchA", 0.0f, 1.0f, 1.0f, {});
    Parameter switchB (2, "SwitchB", 0.0f, 1.0f, 1.0f, {});
    // Each side's fourth parameter slot holds its switch parameter.
    DoubleFilterView view ({ &frequencyA, nullptr, nullptr, &switchA }, { nullptr, nullptr, nullptr, &switchB });
    // The switches a double filter container makes for its view.
    const auto lowPass = DoubleFilterContainer::createSwitch (&switchA, "LP");
    const auto highPass = DoubleFilterContainer::createSwitch (&switchB, "HP");
    ASSERT_NE (lowPass, nullptr);
    ASSERT_NE (highPass, nullptr);
    // Without a parameter no switch is made.
    EXPECT_EQ (DoubleFilterContainer::createSwitch (nullptr, "LP"), nullptr);
    EXPECT_FALSE (lowPass->hasTitle);
    EXPECT_FALSE (lowPass->lookAndFeel.squareBox);
    view.setSwitches (lowPass.get(), highPass.get());
    view.hostA = { &processor.parameter ("FreqA"), &processor.parameter ("ResA"), nullptr, nullptr };
    view.hostB = { &processor.parameter ("FreqB"), &processor.parameter ("ResB"), nullptr, nullptr };
    processor.set ("FreqB", 200.0f);
    processor.set ("ResA", 9.0f);
    view.enabledA = view.enabledB = true;
    view.handleColourA = view.accentColour.brighter (0.2f);
    view.handleColourB = view.accentColour.darker (0.2f);
    view.setSize (330, 150);
    gui::writeSnapshot (view, "views/double-filter");
    // The readout shows A's frequency, still 1000 Hz, with the 9 dB set on ResA.
    EXPECT_EQ (view.labelA->getText(), "1000 Hz\n9.0 dB");

    // The event comes from the switch component, so the view must see that it lies on a switch and
    // ignore it.
    view.mouseDown (mouseEventAt (*view.switchA, 5.0f, 5.0f));
    EXPECT_FALSE (view.dragging);
    EXPECT_FLOAT_EQ (processor.value ("FreqA"), 1000.0f);
}
