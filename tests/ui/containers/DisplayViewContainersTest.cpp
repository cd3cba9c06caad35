/*
 * Unit tests for the display containers, checking what each container hands its window and when it
 * repaints. The compressor must take live pointers only for slots that exist. A drag in its window
 * must write both linked parameters as one undo step, and the container's colour must reach the
 * window. The double compressor repaints its window only on a change but repaints itself every
 * tick. The oscilloscope repaints only on request and hides its title; the granulizer is not
 * polled and layers a floor under its grains. A second group, on the test processor, reads five
 * live values from one slot and handles an output with no slot.
 */
#include "tests/ui/containers/ContainerTestSupport.h"
#include "tests/ui/containers/TestProcessorFixture.h"

#include "ui/containers/DisplayViewContainers.h"

namespace containers
{
using DisplayViewTest = ContainerTest;

TEST_F (DisplayViewTest, CompressorTakesOnlyTheSlotsThatExistAndRepaintsEveryTick)
{
    // The product's LFO meter has a slot of one float: only the first live pointer may be taken.
    CompressorViewContainer compressor (output (I::Lfo1Meter), "Comp", kernelParameter (I::Amount), kernelParameter (I::Fine));
    // Sizing alone lays the window over the body bounds, before any attach.
    compressor.setBounds (0, 0, 200, 160);
    EXPECT_EQ (compressor.window->getBounds(), compressor.getBodyBounds());
    compressor.attach (parameterState());
    // The first pointer is the start of the slot; the other four would fall past its single float.
    EXPECT_EQ (compressor.window->liveThreshold, slot (I::Lfo1Meter));
    for (auto* live : { compressor.window->liveSlope, compressor.window->liveKnee, compressor.window->liveLevel, compressor.window->liveMakeUp })
        EXPECT_EQ (live, nullptr) << "no pointer past the end of the slot";
    EXPECT_EQ (compressor.window->diagonalParameter, &host (I::Amount));
    EXPECT_EQ (compressor.window->crossParameter, &host (I::Fine));

    // The first refresh takes the current value, and the counters are installed after it so that
    // it is not counted.
    compressor.refresh();
    auto& own = RepaintCounter::install (compressor);
    auto& window = RepaintCounter::install (*compressor.window);
    struct Row
    {
        const char* name;
        float live;
        int windowRepaints;
    };
    // Each row builds on the one before: a change to -20 repaints the window once, the same -20
    // again does not, and going back to -30 repaints again.
    for (auto row : { Row { "threshold moves", -20.0f, 1 }, Row { "nothing moves", -20.0f, 0 }, Row { "moves back", -30.0f, 1 } })
    {
        SCOPED_TRACE (row.name);
        // Counts start from zero for each row.
        own.repaints = window.repaints = 0;
        slot (I::Lfo1Meter)->store (row.live);
        compressor.refresh();
        EXPECT_EQ (window.repaints, row.windowRepaints);
        // A window repaint also counts in its parent, so the container sees one repaint per tick
        // plus one for each window repaint.
        EXPECT_EQ (own.repaints, 1 + row.windowRepaints) << "the container repaints on every tick";
        EXPECT_EQ (compressor.window->threshold, row.live);
    }

    // A drag in the window moves both linked parameters as one undo step.
    const auto amountBefore = plain (I::Amount), fineBefore = plain (I::Fine);
    // Clears the history so that the only undo step left is the drag.
    forgetHistory();
    WriteCounter diagonal (host (I::Amount)), cross (host (I::Fine));
    auto& w = *compressor.window;
    // The press starts at the centre, the drag goes up and right and then down and left, and the
    // release ends at the last point.
    gui::mouseDown (w, { 0.5f * w.getWidth(), 0.5f * w.getHeight() });
    gui::mouseDrag (w, { 0.8f * w.getWidth(), 0.1f * w.getHeight() });
    gui::mouseDrag (w, { 0.3f * w.getWidth(), 0.7f * w.getHeight() });
    gui::mouseUp (w, { 0.3f * w.getWidth(), 0.7f * w.getHeight() });
    EXPECT_GT (diagonal.writes + cross.writes, 0);
    // Flushes the pending state so the drag's writes form a transaction before canUndo is asked.
    flushState();
    ASSERT_TRUE (undoManager().canUndo());
    undoManager().undo();
    EXPECT_FALSE (undoManager().canUndo()) << "one press, one undo step";
    EXPECT_EQ (plain (I::Amount), amountBefore);
    EXPECT_EQ (plain (I::Fine), fineBefore);

    // The container passes its colour on to the window's accent colour.
    compressor.setColour (juce::Colour (0xffffa600));
    EXPECT_EQ (compressor.window->accentColour, juce::Colour (0xffffa600));
}

TEST_F (DisplayViewTest, DoubleCompressorShowsTheLiveLevelAndRepaintsEveryTick)
{
    DoubleCompressorViewContainer withSlot (output (I::EnvelopeMeter), "Dual");
    // A null output: the window must get no live pointer, yet it is sized and attached like the
    // other container.
    DoubleCompressorViewContainer withoutSlot (nullptr, "None");
    for (auto* c : { &withSlot, &withoutSlot })
    {
        c->setBounds (0, 0, 200, 160);
        c->attach (parameterState());
        c->refresh();
        // The window reads the container's showLive flag through this pointer.
        EXPECT_EQ (c->window->showLevel, &c->showLive);
        EXPECT_EQ (c->window->getBounds(), c->getBodyBounds());
    }
    EXPECT_EQ (withSlot.window->liveLevel, slot (I::EnvelopeMeter));
    EXPECT_EQ (withoutSlot.window->liveLevel, nullptr);

    auto& own = RepaintCounter::install (withSlot);
    auto& window = RepaintCounter::install (*withSlot.window);
    auto& bareOwn = RepaintCounter::install (withoutSlot);
    auto& bareWindow = RepaintCounter::install (*withoutSlot.window);
    // Installing a child's counter repaints the child once, which its parent counts.
    own.repaints = window.repaints = bareOwn.repaints = bareWindow.repaints = 0;
    slot (I::EnvelopeMeter)->store (-12.0f);
    // Three ticks with the level held at -12: only the first tick sees a change.
    for (int tick = 0; tick < 3; ++tick)
    {
        withSlot.refresh();
        withoutSlot.refresh();
    }
    EXPECT_EQ (withSlot.window->level, -12.0f);
    EXPECT_EQ (window.repaints, 1) << "the window repaints once, on the change";
    // Three repaints of its own, one per tick, plus the one window repaint that the parent counts.
    EXPECT_EQ (own.repaints, 3 + 1);
    EXPECT_EQ (bareWindow.repaints, 0) << "no slot: never repainted from live data";
    EXPECT_EQ (bareOwn.repaints, 3);
    // The window's changed flag is lowered again after the tick that raised it.
    EXPECT_FALSE (withSlot.window->changed) << "each tick starts the changed flag afresh";
}

TEST_F (DisplayViewTest, OscilloscopeHasNoTitleAndGranulizerIsNotPolled)
{
    // Fixes the metrics so the layout unit u has a known value for the bounds check.
    gui::ScopedEditorMetrics metrics (495.0f);
    const auto u = getLayoutUnit();

    MultiOscilloscopeContainer scope (output (I::Lfo1Meter), "Scope");
    scope.setBounds (0, 0, 200, 120);
    EXPECT_FALSE (scope.titleLabel->isVisible()) << "the label is given but never shown";
    // The curves are inset by u at the left and right and by 2u at the top and bottom: for 200 by
    // 120, the width is 200 - 2u and the height is 120 - 4u.
    EXPECT_EQ (scope.curves->getBounds(), juce::Rectangle<int> ((int) u, (int) (2 * u), (int) (200 - 2 * u), (int) (120 - 4 * u)));
    EXPECT_TRUE (scope.polled);
    auto& scopeRepaints = RepaintCounter::install (scope);
    scope.refresh();
    // Polled, but a refresh without a request repaints nothing.
    EXPECT_EQ (scopeRepaints.repaints, 0) << "only a request repaints";
    scope.repaintRequested = true;
    // Two refreshes after one request give one repaint, because the first refresh lowers the flag.
    scope.refresh();
    scope.refresh();
    EXPECT_EQ (scopeRepaints.repaints, 1);
    EXPECT_FALSE (scope.repaintRequested);

    GranulizerViewContainer grains (output (I::Lfo1Meter), "Grains");
    // Both separator flags are raised, yet the edge probes below must find nothing drawn.
    grains.separatorFlags = { true, true };
    grains.setBounds (0, 0, 200, 120);
    EXPECT_FALSE (grains.polled);
    EXPECT_EQ (grains.background->getBounds(), grains.getBodyBounds());
    EXPECT_EQ (grains.grains->getBounds(), grains.getBodyBounds());
    // The floor sits directly below the grains in child order, so the grains draw over it.
    EXPECT_EQ (grains.getIndexOfChildComponent (grains.background.get()) + 1, grains.getIndexOfChildComponent (grains.grains.get()))
        << "the floor lies under the grains";
    // Not opaque, so the floor shows through between the grains.
    EXPECT_FALSE (grains.grains->isOpaque());
    ASSERT_EQ (grains.grains->palette.size(), 4u);
    EXPECT_EQ (grains.grains->palette[0], juce::Colour (0xffff6759));

    // The container draws nothing of its own: no separator ticks at the side edges.
    grains.background->setVisible (false);
    grains.grains->setVisible (false);
    // Rendered with no background colour, so any pixel with alpha above zero was drawn by the
    // container.
    const auto image = gui::render (grains);
    const auto drawn = [] (juce::Colour c) { return c.getAlpha() > 0; };
    // Each probe is a strip 4 pixels wide at one side edge, from below the title down to the
    // bottom.
    const auto top = (int) grains.titleHeight;
    EXPECT_EQ (gui::countPixels (image, { 0, top, 4, 120 - top }, drawn), 0);
    EXPECT_EQ (gui::countPixels (image, { 196, top, 4, 120 - top }, drawn), 0);
}

//==============================================================================
using CompressorViewTest = TestProcessorTest;

TEST_F (CompressorViewTest, FiveLiveValuesFromOneSlotShowInTheWindow)
{
    CompressorViewContainer compressor (output (T::CompressorLive), "Comp", kernelParameter (T::Threshold), kernelParameter (T::Ratio));
    // Placed at the fixture's default size and attached at once.
    placed (compressor).attach (parameterState());
    auto* p = slot (T::CompressorLive);
    auto& w = *compressor.window;
    EXPECT_EQ (w.liveThreshold, p);
    // p + 4 is the fifth float, the make-up value.
    EXPECT_EQ (w.liveMakeUp, p + 4);

    // In slot order: threshold, slope, knee, level and make-up.
    const float values[] = { -30.0f, 0.25f, 6.0f, -12.0f, 3.0f };
    for (int k = 0; k < 5; ++k)
        p[k].store (values[k]);
    compressor.refresh();
    EXPECT_EQ (w.threshold, -30.0f);
    EXPECT_EQ (w.slope, 0.25f);
    EXPECT_EQ (w.knee, 6.0f);
    EXPECT_EQ (w.level, -12.0f);
    EXPECT_EQ (w.makeUp, 3.0f);

    // No slot at all: the window gets no live pointer and the container still repaints every tick.
    CompressorViewContainer silent (output (T::SilentOutput), "Silent", kernelParameter (T::Threshold), kernelParameter (T::Ratio));
    placed (silent).attach (parameterState());
    // An output with no slot leaves the window without any live pointer.
    EXPECT_EQ (silent.window->liveThreshold, nullptr);
    auto& own = RepaintCounter::install (silent);
    own.repaints = 0;
    silent.refresh();
    silent.refresh();
    // Two ticks give two repaints, even with no live data.
    EXPECT_EQ (own.repaints, 2);
}
} // namespace containers
