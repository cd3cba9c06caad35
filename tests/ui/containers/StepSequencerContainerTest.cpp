/*
 * Tests a step-sequencer container whose children are one step per parameter. It covers how the
 * steps are laid out, how each step draws its value as a bar, how presses and drags become
 * parameter writes and undo steps, right-click requests to the editor delegate, the flash fade and
 * repaint scheduling. The fixture sets all sixteen step values to 0.5 and then clears the history.
 * It then builds a 16-step row, 20 pixels per step plus 2 wide, and attaches it, so every test
 * starts laid out and attached with no undo step. Tests reach a step through step(k), which
 * indexes the container's steps vector directly without a range check.
 */
#include "tests/ui/containers/ContainerTestSupport.h"

#include "ui/containers/StepSequencerContainer.h"

#include <thread>

namespace containers
{
// The product's sixteen step values (0..1) as a step sequencer.
class StepSequencerTest : public ContainerTest
{
protected:
    void SetUp() override
    {
        ContainerTest::SetUp();
        // The values are written before forgetHistory so that these setup writes leave nothing for
        // the tests' undo checks to find.
        for (int k = 0; k < 16; ++k)
            setPlain (I::stepValue (k), 0.5f);
        forgetHistory();
        sequencer = make (16);
        sequencer->setBounds (0, 0, 16 * 20 + 2, 140);
        sequencer->attach (parameterState());
    }

    void TearDown() override
    {
        sequencer.reset();
        ContainerTest::TearDown();
    }

    // The first step always takes Step01Value. Steps 1 to 15 take their own step values, and any
    // step from index 16 on takes SequencerRandomness, so counts above sixteen still give every
    // step a parameter. For example, make(17) links 15 step values plus SequencerRandomness, and
    // make(1) links nothing.
    std::unique_ptr<StepSequencerContainer> make (int count)
    {
        std::vector<Parameter*> linked;
        for (int k = 1; k < count; ++k)
            linked.push_back (k < 16 ? kernelParameter (I::stepValue (k)) : kernelParameter (I::SequencerRandomness));
        return std::make_unique<StepSequencerContainer> (kernelParameter (I::Step01Value), linked, "Steps");
    }

    StepSequencerStep& step (int k) { return *sequencer->steps[(size_t) k]; }
    // The centre of step k in the step's own coordinates, which is the form the gui mouse helpers
    // take for that step.
    juce::Point<float> middleOf (int k) { return { step (k).getWidth() * 0.5f, step (k).getHeight() * 0.5f }; }

    std::unique_ptr<StepSequencerContainer> sequencer;
};

TEST_F (StepSequencerTest, LaysOutSixteenStepsAndOnlyThoseThatExist)
{
    const auto body = sequencer->getBodyBounds();
    // Steps start at whole multiples of a fractional sixteenth and truncate to int. For example, a
    // 320-pixel body gives 20 per step, which puts step 7 at body.getX() + 140.
    const auto stepWidth = (float) body.getWidth() / 16.0f;
    ASSERT_EQ (sequencer->steps.size(), 16u);
    for (int k : { 0, 7, 15 })
    {
        SCOPED_TRACE (k);
        EXPECT_EQ (step (k).getBounds(), juce::Rectangle<int> ((int) ((float) k * stepWidth + (float) body.getX()), body.getY(), (int) stepWidth, body.getHeight()));
        EXPECT_TRUE (step (k).isVisible());
        EXPECT_FALSE (step (k).hasTitle);
        // The number has two digits: k = 0 gives "STEP01VALUE" and k = 15 gives "STEP16VALUE".
        EXPECT_EQ (step (k).title, "STEP" + std::string (k < 9 ? "0" : "") + std::to_string (k + 1) + "VALUE");
    }

    struct Row
    {
        const char* name;
        int parameters, shown;
    };
    // Seventeen parameters still make seventeen steps, but only sixteen fit and the last stays
    // hidden. Fewer than sixteen are all shown.
    for (auto row : { Row { "seventeen: the last is never shown", 17, 16 }, Row { "five: only the five are laid out", 5, 5 }, Row { "one", 1, 1 } })
    {
        SCOPED_TRACE (row.name);
        auto other = make (row.parameters);
        other->setBounds (0, 0, 322, 100);
        ASSERT_EQ ((int) other->steps.size(), row.parameters);
        int visible = 0;
        for (auto& s : other->steps)
            visible += s->isVisible() ? 1 : 0;
        EXPECT_EQ (visible, row.shown);
        EXPECT_EQ (other->steps.back()->isVisible(), row.parameters <= 16);
        // Steps keep the width of one sixteenth even when there are fewer.
        EXPECT_EQ (other->steps.front()->getWidth(), (int) ((float) other->getBodyBounds().getWidth() / 16.0f));
    }
}

TEST_F (StepSequencerTest, BarShowsTheValueFromTheBottom)
{
    const auto bar = juce::Colour (0xff00b8f8).withAlpha ((juce::uint8) 0x66);
    struct Row
    {
        const char* name;
        float value;
        // Heights (fractions from the bottom) probed in the step's middle column, and whether the bar covers them.
        float below, above;
    };
    // A below of -1 skips the filled-pixel check, because a value of 0 draws no bar. An above of 2
    // skips the empty-pixel check, because a value of 1 fills the whole step.
    for (auto row : { Row { "range start: outline only", 0.0f, -1.0f, 0.1f }, Row { "0.3", 0.3f, 0.25f, 0.35f },
                      Row { "range end fills the step", 1.0f, 0.95f, 2.0f } })
    {
        SCOPED_TRACE (row.name);
        setPlain (I::stepValue (2), row.value);
        EXPECT_FLOAT_EQ (step (2).level(), row.value);
        const auto image = gui::render (step (2));
        const auto x = image.getWidth() / 2;
        // Converts a height measured from the bottom into an image row. For example, 0.25 on a
        // 100-row image gives row 75.
        const auto yAt = [&image] (float fraction) { return (int) ((1.0f - fraction) * (float) image.getHeight()); };
        if (row.below >= 0.0f)
        {
            EXPECT_TRUE (gui::pixelNear (image, x, yAt (row.below), bar, 3));
        }
        if (row.above <= 1.0f)
        {
            // Above the bar the middle column is fully transparent, so the bar is the only fill.
            EXPECT_EQ (gui::pixelAt (image, x, yAt (row.above)).getAlpha(), 0);
        }
    }
}

TEST_F (StepSequencerTest, ClicksSwitchAndDragsSetEachAsOneUndoStep)
{
    auto& s = step (3);
    const auto h = (float) s.getHeight();
    // The height must exceed 100 so that the 0.4-pixel move in the third row stays under half a
    // percent of the step, since 0.4 / 100 is 0.4 %.
    ASSERT_GT (h, 100.0f);
    struct Row
    {
        const char* name;
        float start;
        std::vector<float> drags; // vertical positions after the press in the middle
        float expected;
        int writes;
    };
    // A press with no drag toggles the step: a nonzero value goes to 0, and 0 goes to 1. Each drag
    // position writes the value at that height, clamped to the range. For example, 0.75 h is a
    // quarter from the bottom, and the two drags give two writes.
    const Row rows[] = {
        { "click above the start switches off", 0.3f, {}, 0.0f, 1 },
        { "click at the start switches fully on", 0.0f, {}, 1.0f, 1 },
        { "a move under half a percent still counts as a click", 0.3f, { 0.5f * h + 0.4f }, 0.0f, 1 },
        { "drag to a quarter from the bottom", 0.3f, { 0.6f * h, 0.75f * h }, 0.25f, 2 },
        { "drag above the step writes the end", 0.3f, { -30.0f }, 1.0f, 1 },
        { "drag below the step writes the start", 0.3f, { h + 30.0f }, 0.0f, 1 },
    };
    for (const auto& row : rows)
    {
        SCOPED_TRACE (row.name);
        setPlain (I::stepValue (3), row.start);
        forgetHistory();
        WriteCounter counter (host (I::stepValue (3)));

        const auto press = middleOf (3);
        gui::mouseDown (s, press);
        for (auto y : row.drags)
            gui::mouseDrag (s, { press.x, y });
        // The release lands where the last drag ended, or at the press point when there was no
        // drag.
        gui::mouseUp (s, row.drags.empty() ? press : juce::Point<float> (press.x, row.drags.back()));

        // Mouse positions reach the step as whole pixels.
        EXPECT_NEAR (plain (I::stepValue (3)), row.expected, 0.5f / h + 1e-3f);
        EXPECT_EQ (counter.writes, row.writes);
        flushState();
        // However many writes a press made, they form exactly one transaction, and undoing it
        // restores the start value.
        ASSERT_TRUE (undoManager().canUndo());
        undoManager().undo();
        EXPECT_FALSE (undoManager().canUndo()) << "one press, one undo step";
        EXPECT_FLOAT_EQ (plain (I::stepValue (3)), row.start);
    }
}

TEST_F (StepSequencerTest, RightClickOnAStepOpensItsParameterOnly)
{
    EditorRequests delegate;
    sequencer->delegate = &delegate;
    // Attached again after the delegate is set, because attach is what passes the delegate down to
    // the steps.
    sequencer->attach (parameterState());
    EXPECT_EQ (step (5).delegate, &delegate) << "attach hands the delegate on";

    WriteCounter counter (host (I::stepValue (5)));
    gui::click (step (5), middleOf (5), gui::Button::right);
    // A right press on the container's own area, outside any step, must add no request.
    gui::mouseDown (*sequencer, { 3.0f, 3.0f }, gui::Button::right);
    ASSERT_EQ (delegate.requests.size(), 1u) << "the container's own press does nothing";
    ASSERT_EQ (delegate.requests[0].size(), 1u);
    EXPECT_EQ (delegate.requests[0][0].label, "STEP06VALUE");
    EXPECT_EQ (delegate.requests[0][0].parameter, kernelParameter (I::stepValue (5)));
    EXPECT_EQ (counter.writes, 0) << "a right click writes nothing";
}

TEST_F (StepSequencerTest, FlashFadesOverTenTicksAndEndsAtTheEleventh)
{
    auto& s = step (0);
    s.flashing = true;
    s.flashTick = 0;
    for (int tick = 0; tick <= 10; ++tick)
    {
        SCOPED_TRACE (tick);
        sequencer->refresh();
        // The level drops by 0.08 on each refresh from 0.8. For example, tick 5 gives 0.4 and tick
        // 10 gives 0 while the step is still flashing.
        EXPECT_NEAR (s.flashLevel, 0.8f - 0.08f * (float) tick, 1e-5f);
        EXPECT_TRUE (s.flashing);
    }
    // The twelfth refresh ends the flash and resets both the level and the tick.
    sequencer->refresh();
    EXPECT_FALSE (s.flashing);
    EXPECT_EQ (s.flashLevel, 0.0f);
    EXPECT_EQ (s.flashTick, 0);

    s.flashLevel = 0.8f;
    const auto image = gui::render (s);
    // A level of 0.8 draws white at an alpha of 0.8 × 255 = 204, checked within 12.
    EXPECT_TRUE (gui::pixelNear (image, image.getWidth() / 2, image.getHeight() / 4, juce::Colours::white.withAlpha ((juce::uint8) 204), 12));
}

// A value from a worker thread only raises the step's flag; the next refresh
// repaints the step, and the container repaints on every tick regardless.
TEST_F (StepSequencerTest, WorkerThreadValuesRepaintAtTheNextRefresh)
{
    auto& containerCounter = RepaintCounter::install (*sequencer);
    auto& stepCounter = RepaintCounter::install (step (4));
    auto& quietCounter = RepaintCounter::install (step (9));
    auto& target = host (I::stepValue (4));

    // 501 writes from another thread, the last one 0.75, all finished before any refresh.
    std::thread worker ([&target] {
        for (int i = 0; i < 500; ++i)
            HostParameters::setPlainValueNotifyingHost (target, (float) (i % 100) / 99.0f);
        HostParameters::setPlainValueNotifyingHost (target, 0.75f);
    });
    worker.join();
    EXPECT_EQ (stepCounter.repaints, 0) << "the listener repaints nothing";
    EXPECT_TRUE (step (4).repaintPending.load());

    sequencer->refresh();
    EXPECT_EQ (stepCounter.repaints, 1);
    EXPECT_FLOAT_EQ (step (4).level(), 0.75f);
    // The container's count is read here so that the next check sees exactly one more repaint for
    // one more refresh.
    const auto rowRepaints = containerCounter.repaints;
    sequencer->refresh();
    EXPECT_EQ (stepCounter.repaints, 1) << "nothing new: the step stays";
    EXPECT_EQ (quietCounter.repaints, 0);
    EXPECT_EQ (containerCounter.repaints, rowRepaints + 1) << "the row repaints on every tick";
    // Every repaint counted, for the container and for both steps, ran on the message thread.
    for (auto* counter : { &containerCounter, &stepCounter, &quietCounter })
        EXPECT_EQ (counter->offMessageThread.load(), 0);
}
} // namespace containers
