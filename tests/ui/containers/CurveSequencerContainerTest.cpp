/*
 * Tests for CurveSequencerContainer, a sixteen-step editor whose grid turns pointer positions into
 * step values and curve kinds and writes them to kernel parameters. The fixture first resets every
 * step to value 0.5 and curve 1. It then clears undo history, builds the container over the linked
 * parameters, attaches it to the parameter state and refreshes it. Parameter changes mark steps
 * for repaint, and `refresh()` pulls the new state into the steps, recomputes each step's end
 * level from the next step and advances highlight fades. Free tests cover the step shape maths
 * apart from any container.
 */
#include "tests/ui/containers/ContainerTestSupport.h"

#include "ui/containers/CurveSequencerContainer.h"

#include <cmath>

namespace containers
{
namespace
{
// The product's sequencer: Step01Value with the other fifteen values, then the sixteen curves.
std::vector<ParameterBase*> linkedSteps (const ParameterList& list, bool withCurves)
{
    // Gets stepValue(1) to stepValue(15), then optionally the sixteen curves, so the list holds 31
    // parameters with curves and 15 without. Zero-based indices map to one-based ids, as
    // `stepValue(3)` is `Step04Value`.
    std::vector<ParameterBase*> linked;
    for (int k = 1; k < 16; ++k)
        linked.push_back (list.get (I::stepValue (k)));
    if (withCurves)
        for (int k = 0; k < 16; ++k)
            linked.push_back (list.get (I::stepCurve (k)));
    return linked;
}

// Keeps only the first entry's label of each editor request, so a test can read which parameter a
// right-click asked to edit.
struct RecordingDelegate : UIContainerDelegate
{
    void showControlEditor (std::vector<ControlEditorEntry> entries) override { labels.push_back (entries.at (0).label); }
    std::vector<juce::String> labels;
};

// Fifteen evenly spaced lines at j/14 (0, 1/14, …, 1), with every field but the position
// identical, which `uniformLineAlpha` is expected to reflect.
std::vector<GridEntry> productGridEntries()
{
    std::vector<GridEntry> entries;
    for (int j = 0; j < 15; ++j)
        entries.push_back ({ (float) j / 14.0f, {}, false, 0.4f });
    return entries;
}
} // namespace

class CurveSequencerContainerTest : public ContainerTest
{
protected:
    void SetUp() override
    {
        ContainerTest::SetUp();
        // The loaded preset has steps of its own; start from the table's defaults.
        for (int k = 0; k < 16; ++k)
        {
            setPlain (I::stepValue (k), 0.5f);
            setPlain (I::stepCurve (k), 1.0f);
        }
        // Drops the reset writes from undo history, so an undo in a test can only revert that
        // test's own edits back to these defaults.
        forgetHistory();
        auto& list = *processor().kernel->parameters;
        sequencer = std::make_unique<CurveSequencerContainer> (kernelParameter (I::Step01Value), linkedSteps (list, true), "");
        // Sixteen 40-pixel columns plus two, so step widths come out whole.
        sequencer->setBounds (0, 0, 16 * 40 + 2, 300);
        sequencer->attach (parameterState());
        // Pulls the reset values into the steps before any test reads them.
        sequencer->refresh();
        grid = sequencer->grid.get();
    }

    void TearDown() override
    {
        // Destroyed before the base fixture tears down, since it is attached to that fixture's
        // parameter state.
        sequencer.reset();
        ContainerTest::TearDown();
    }

    // A point in the grid over step k (of n visible) at level (0 bottom, 1 top of the value band) or in the footer.
    juce::Point<float> over (int k, float level, int n = 16) const
    {
        // Centre of column k. With a width of 642, n = 16 and k = 2, x is 2.5 × 40.125 ≈ 100.3.
        // Level 1 gives y = 0 and level 0 gives the band's bottom.
        const auto x = ((float) k + 0.5f) * (float) grid->getWidth() / (float) n;
        return { x, (1.0f - level) * grid->bandHeight() };
    }
    juce::Point<float> footerOf (int k, int n = 16) const
    {
        // Halfway down the strip below the value band, where the curve footer sits.
        return { ((float) k + 0.5f) * (float) grid->getWidth() / (float) n, grid->bandHeight() + 0.5f * (grid->getHeight() - grid->bandHeight()) };
    }

    std::unique_ptr<CurveSequencerContainer> sequencer;
    CurveSequencerGrid* grid = nullptr;
};

TEST_F (CurveSequencerContainerTest, BuildsSixteenBoundSteps)
{
    EXPECT_FLOAT_EQ (sequencer->valueBandFraction, 0.88f);
    EXPECT_FLOAT_EQ (grid->bodyFraction, 0.88f);
    ASSERT_EQ (grid->steps.size(), 16u);
    EXPECT_EQ (sequencer->step (3).valueSource->id, "Step04Value");
    EXPECT_EQ (sequencer->step (3).curveSource->id, "Step04Curve");
    // Kind 1 and value 0.5 are the reset written in SetUp.
    EXPECT_EQ (sequencer->step (3).curveKind.load(), 1);
    EXPECT_FLOAT_EQ (sequencer->step (3).value.load(), 0.5f);

    setPlain (I::stepValue (3), 0.25f);
    setPlain (I::stepCurve (3), 3.0f);
    // A parameter change only flags the step; `refresh()` clears the flag and copies value and
    // kind in.
    EXPECT_TRUE (sequencer->step (3).needsRepaint.load());
    sequencer->refresh();
    EXPECT_FALSE (sequencer->step (3).needsRepaint.load());
    EXPECT_FLOAT_EQ (sequencer->step (3).value.load(), 0.25f);
    EXPECT_EQ (sequencer->step (3).footer->curveKind.load(), 3);
    // Step 2 ends where step 3 starts, and a kind-3 step starts at the top (see LevelsByKind),
    // hence 1.0.
    EXPECT_FLOAT_EQ (sequencer->step (2).endLevel, 1.0f) << "a kind-3 step makes the one before end at the top";

    CurveSequencerContainer valuesOnly (kernelParameter (I::Step01Value), linkedSteps (*processor().kernel->parameters, false), "");
    EXPECT_FLOAT_EQ (valuesOnly.valueBandFraction, 1.0f);
    EXPECT_EQ (valuesOnly.step (0).curveSource, nullptr);
}

TEST_F (CurveSequencerContainerTest, EndLevelChainWrapsAtTheLength)
{
    // Eight visible columns. A width of 642 would give 80.25 per column, rounded up to 81, so
    // columns never leave a gap.
    sequencer->length = 8;
    grid->visibleStepCount = 8;
    sequencer->resized();
    const auto w = grid->getWidth() / 8.0f;
    for (int i = 0; i < 16; ++i)
    {
        SCOPED_TRACE (i);
        EXPECT_EQ (sequencer->step (i).isVisible(), i < 8);
        if (i < 8)
        {
            EXPECT_EQ (sequencer->step (i).getWidth(), (int) std::ceil (w));
        }
    }

    // The chain wraps at the length: step 7 ends at step 0's value, and step 4 ends at step 5's.
    setPlain (I::stepValue (0), 0.8f);
    sequencer->refresh();
    EXPECT_FLOAT_EQ (sequencer->step (7).endLevel, 0.8f) << "step 1 ends the eighth";
    setPlain (I::stepValue (5), 0.1f);
    sequencer->refresh();
    EXPECT_FLOAT_EQ (sequencer->step (4).endLevel, 0.1f);
}

TEST_F (CurveSequencerContainerTest, StepUnderThePointerAndSnapping)
{
    grid->visibleStepCount = 8;
    // 0.6 of the width over eight columns is column 4.8, floored to 4. Points outside clamp to the
    // first or last visible column.
    EXPECT_EQ (grid->stepAt ((int) (0.6f * grid->getWidth())), 4);
    EXPECT_EQ (grid->stepAt (-5), 0);
    EXPECT_EQ (grid->stepAt (grid->getWidth() + 5), 7);
    grid->visibleStepCount = 0;
    EXPECT_EQ (grid->stepAt (grid->getWidth() - 1), 0) << "no visible steps counts as one";
    grid->visibleStepCount = 16;

    const auto band = grid->bandHeight();
    // Inverse of the grid's mapping, rounded to a whole pixel row as a mouse event would be.
    auto yOf = [band] (float level) { return (int) std::lround ((1.0f - level) * band); };
    grid->snapToGrid = true;
    // With the default entries, 0.7 snaps to the 2/3 entry and 0.125 comes out at 0.25.
    EXPECT_NEAR (grid->valueAt (yOf (0.7f)), 0.6666667f, 1e-6f);
    EXPECT_NEAR (grid->valueAt (yOf (0.125f)), 0.25f, 1e-6f) << "a tie keeps the earlier entry";

    sequencer->setGridEntries (productGridEntries());
    EXPECT_TRUE (grid->uniformLineAlpha);
    struct Row
    {
        float level, snapped;
    };
    // Entries are 1/14 ≈ 0.0714 apart. 0.03 is nearer 0, 0.05 is nearer 1/14, 0.5 lands on 7/14,
    // and 0.97 is nearer 1.
    for (auto row : { Row { 0.0f, 0.0f }, Row { 0.03f, 0.0f }, Row { 0.05f, 1.0f / 14.0f }, Row { 0.5f, 7.0f / 14.0f }, Row { 0.97f, 1.0f } })
    {
        SCOPED_TRACE (row.level);
        EXPECT_NEAR (grid->valueAt (yOf (row.level)), row.snapped, 1e-5f);
    }

    grid->snapToGrid = false;
    // Unsnapped values are clamped to 0…1 however far the pointer is outside the band.
    EXPECT_EQ (grid->valueAt (-20), 1.0f) << "above the grid writes 1";
    EXPECT_EQ (grid->valueAt ((int) band + 10), 0.0f) << "below the band writes 0";
}

TEST_F (CurveSequencerContainerTest, DraggingValuesAndFooterKinds)
{
    // Press in step 2, then drag into step 3. Each step the pointer crosses gets the level under
    // it.
    gui::mouseDown (*grid, over (2, 0.75f));
    EXPECT_NEAR (plain (I::stepValue (2)), 0.75f, 0.02f) << "a press sets the value at once";
    gui::mouseDrag (*grid, over (3, 0.25f));
    gui::mouseUp (*grid, over (3, 0.25f));
    EXPECT_NEAR (plain (I::stepValue (3)), 0.25f, 0.02f);
    flushState();
    undoManager().undo();
    // Both steps return to their reset value 0.5 after a single undo.
    EXPECT_FLOAT_EQ (plain (I::stepValue (2)), 0.5f) << "one press, one undo step for the whole drag";
    EXPECT_FLOAT_EQ (plain (I::stepValue (3)), 0.5f);

    // Clicks in the footer cycle the kind 1 -> 2 -> 3 -> 4 -> 0 -> 1.
    for (int expected : { 2, 3, 4, 0, 1 })
    {
        SCOPED_TRACE (expected);
        gui::click (*grid, footerOf (5));
        EXPECT_EQ ((int) plain (I::stepCurve (5)), expected);
    }

    // A drag along the footer copies the start step's kind to each step it enters.
    setPlain (I::stepCurve (6), 4.0f);
    // Refresh so the grid reads kind 4 for step 6 before the drag starts copying it.
    sequencer->refresh();
    gui::mouseDown (*grid, footerOf (6));
    gui::mouseDrag (*grid, footerOf (7));
    gui::mouseDrag (*grid, footerOf (8));
    gui::mouseUp (*grid, footerOf (8));
    EXPECT_EQ ((int) plain (I::stepCurve (7)), 4);
    EXPECT_EQ ((int) plain (I::stepCurve (8)), 4);
    EXPECT_EQ ((int) plain (I::stepCurve (6)), 4) << "released away from the start: the start keeps its kind";

    // Right presses belong to the container.
    gui::mouseDown (*grid, over (9, 0.9f), gui::Button::right);
    EXPECT_FLOAT_EQ (plain (I::stepValue (9)), 0.5f);
}

TEST_F (CurveSequencerContainerTest, RightClickSendsValueOrCurve)
{
    RecordingDelegate delegate;
    sequencer->delegate = &delegate;
    // `over()` and `footerOf()` give grid-local points, so they are shifted by the grid's offset
    // inside the container.
    const auto offset = grid->getPosition().toFloat();
    gui::click (*sequencer, offset + over (2, 0.5f), gui::Button::right);
    gui::click (*sequencer, offset + footerOf (2), gui::Button::right);
    // Index 2 is labelled "STEP 3". A press in the footer asks for the curve parameter rather than
    // the value.
    EXPECT_EQ (delegate.labels, (std::vector<juce::String> { "STEP 3", "STEP 3 CURVE" })) << "titled as a musician counts steps";

    CurveSequencerContainer valuesOnly (kernelParameter (I::Step01Value), linkedSteps (*processor().kernel->parameters, false), "");
    valuesOnly.setBounds (0, 0, 320, 200);
    valuesOnly.delegate = &delegate;
    // One pixel above the grid's bottom edge. With no footer this still lies in the value band, so
    // step 1's value is requested.
    gui::click (valuesOnly, valuesOnly.grid->getBounds().getBottomLeft().toFloat() + juce::Point<float> (5.0f, -1.0f), gui::Button::right);
    EXPECT_EQ (delegate.labels.back(), "STEP 1") << "without curves the whole height is the value band";
}

TEST_F (CurveSequencerContainerTest, HighlightFadesOverItsLength)
{
    auto& s = sequencer->step (4);
    s.flashLength = 3.0f;
    s.flashActive = true;
    // With a length of 3 the alpha falls by 0.8 / 3 ≈ 0.2667 per refresh until it reaches 0. The
    // flash stays active through the fifth refresh, then ends with its frame reset to 0.
    const float alphas[] = { 0.8f, 0.5333333f, 0.2666667f, 0.0f, 0.0f };
    for (auto alpha : alphas)
    {
        SCOPED_TRACE (alpha);
        EXPECT_TRUE (s.flashActive);
        sequencer->refresh();
        EXPECT_NEAR (s.flashAlpha, alpha, 1e-5f);
    }
    EXPECT_FALSE (s.flashActive);
    EXPECT_EQ (s.flashFrame, 0);

    s.flashActive = true;
    // Dimming keeps the frame counter at 0 even with the flash set active.
    sequencer->setDimmed (true);
    sequencer->refresh();
    EXPECT_EQ (s.flashFrame, 0) << "a dimmed step does not flash";
}

TEST_F (CurveSequencerContainerTest, BeatGroupColours)
{
    struct Row
    {
        float stepsPerBeat;
        int group;
    };
    // Steps per beat map to the group of steps coloured together. 0 and 16 both give the full
    // sixteen.
    for (auto row : { Row { 4.0f, 4 }, Row { 1.0f, 1 }, Row { 0.5f, 2 }, Row { 0.125f, 2 }, Row { 0.0625f, 1 }, Row { 0.0f, 16 }, Row { 16.0f, 16 } })
    {
        SCOPED_TRACE (row.stepsPerBeat);
        EXPECT_EQ (CurveSequencerContainer::beatGroupSize (row.stepsPerBeat), row.group);
    }

    sequencer->stepsPerBeat = 4.0f;
    sequencer->setColour (juce::Colour (0xff00b8f8));
    const auto a = juce::Colour (0xff00b8f8);
    // The alternate group colour scales green and blue by the same factor, truncated to bytes.
    const auto b = juce::Colour ((juce::uint8) 0, (juce::uint8) (int) (0xb8 * 0.7692308f), (juce::uint8) (int) (0xf8 * 0.7692308f), (juce::uint8) 0xff);
    for (int i = 0; i < 16; ++i)
    {
        SCOPED_TRACE (i);
        // Groups of four alternate: steps 0–3 take the base colour, 4–7 the darker one, and so on.
        // Each footer matches its step.
        EXPECT_EQ (sequencer->step (i).accentColour, (i / 4) % 2 == 0 ? a : b);
        EXPECT_EQ (sequencer->step (i).footer->accentColour, sequencer->step (i).accentColour);
    }
}

TEST (CurveSequencerStepShapes, LevelsByKind)
{
    // A plain 0…1 parameter, so the stored value equals the plain value.
    Parameter value (0, "V", ParameterSpec (0, 1, ParameterKind::plain, {}), 0.5f, 0);
    CurveSequencerStep step (0, &value, nullptr);
    step.value = 0.2f;
    step.endLevel = 0.7f;
    struct Row
    {
        int kind;
        float start, end;
    };
    // Kind 0 is flat at the value. Kinds 1 and 4 run from the value to the end level, kind 2 rises
    // to the top, and kind 3 falls from the top to the value. The curve's vertical bounds span the
    // start and end levels, flipped into a 50-pixel height.
    for (auto row : { Row { 0, 0.2f, 0.2f }, Row { 1, 0.2f, 0.7f }, Row { 2, 0.2f, 1.0f }, Row { 3, 1.0f, 0.2f }, Row { 4, 0.2f, 0.7f } })
    {
        SCOPED_TRACE (row.kind);
        step.curveKind = row.kind;
        EXPECT_FLOAT_EQ (step.startLevel(), row.start);
        EXPECT_FLOAT_EQ (step.endLevelForKind(), row.end);
        const auto curve = step.createCurve (100.0f, 50.0f);
        const auto bounds = curve.getBounds();
        EXPECT_NEAR (bounds.getY(), (1.0f - std::max (row.start, row.end)) * 50.0f, 1e-3f);
        EXPECT_NEAR (bounds.getBottom(), (1.0f - std::min (row.start, row.end)) * 50.0f, 1e-3f);
    }
    // An unknown kind gives an empty symbol.
    EXPECT_TRUE (CurveSequencerStepFooter::createSymbol (7, 40.0f, 20.0f).isEmpty());
    EXPECT_FALSE (CurveSequencerStepFooter::createSymbol (4, 40.0f, 20.0f).isEmpty());

    // A step stores its value normalised over the parameter's range.
    Parameter wide (1, "W", ParameterSpec (-1, 3, ParameterKind::plain, {}), 0.0f, 0);
    // Over −1…3, a plain 2 normalises to (2 + 1) / 4 = 0.75.
    CurveSequencerStep scaled (0, &wide, nullptr);
    scaled.parameterChanged ("W", 2.0f);
    EXPECT_FLOAT_EQ (scaled.value.load(), 0.75f);
    EXPECT_TRUE (scaled.needsRepaint.load());
}
} // namespace containers
