/*
 * Tests how SequencerFeed drives a CurveSequencerContainer. It covers how a steps-per-beat choice
 * maps to a rate and a highlight length, and how a playing step's highlight starts and fades. It
 * also covers the relayout for a new length, randomness reaching each step, and the reset of all
 * sixteen step values as one undoable change. The fixture builds a 642-pixel-wide container from
 * the kernel's step parameters, attaches it to the parameter state, refreshes it and wraps it in a
 * feed. Each test then calls the feed and reads the container's steps.
 */
#include "tests/ui/containers/ContainerTestSupport.h"

#include "editor/product/SequencerFeed.h"
#include "ui/containers/CurveSequencerContainer.h"

#include <cmath>
#include <limits>

namespace containers
{
class SequencerFeedTest : public ContainerTest
{
protected:
    void SetUp() override
    {
        ContainerTest::SetUp();
        auto& list = *processor().kernel->parameters;
        std::vector<ParameterBase*> linked;
        // Values are linked from step 1 on, because Step01Value is passed as the container's main
        // parameter; all sixteen curves follow them.
        for (int k = 1; k < 16; ++k)
            linked.push_back (list.get (I::stepValue (k)));
        for (int k = 0; k < 16; ++k)
            linked.push_back (list.get (I::stepCurve (k)));
        sequencer = std::make_unique<CurveSequencerContainer> (kernelParameter (I::Step01Value), linked, "");
        sequencer->setBounds (0, 0, 642, 300);
        sequencer->attach (parameterState());
        sequencer->refresh();
        // The feed is built on the container, so it is made after the container and reset before
        // it in TearDown.
        feed = std::make_unique<SequencerFeed> (*sequencer);
    }

    void TearDown() override
    {
        feed.reset();
        sequencer.reset();
        ContainerTest::TearDown();
    }

    std::unique_ptr<CurveSequencerContainer> sequencer;
    std::unique_ptr<SequencerFeed> feed;
};

TEST_F (SequencerFeedTest, StepsPerBeatChoicesAndHighlightLengths)
{
    const auto nan = std::numeric_limits<float>::quiet_NaN();
    struct Row
    {
        const char* name;
        float choice, stepsPerBeat, ticks;
    };
    // A choice is rounded half away from zero, then clamped to the table's indices 0..10. So 3.5
    // picks the same row as 4, 42 picks the last row, and -3 and NaN pick the first. Highlight
    // ticks follow the rate: 1 per beat gives 12, 3 gives 4, 16 gives 1 and 0.0625 gives 192.
    const Row rows[] = {
        { "first choice", 0.0f, 0.0625f, 192.0f },
        { "one per beat", 4.0f, 1.0f, 12.0f },
        { "three per beat", 6.0f, 3.0f, 4.0f },
        { "last choice", 10.0f, 16.0f, 1.0f },
        { "rounds half away from zero", 3.5f, 1.0f, 12.0f },
        { "past the table", 42.0f, 16.0f, 1.0f },
        { "negative", -3.0f, 0.0625f, 192.0f },
        { "not a number", nan, 0.0625f, 192.0f },
    };
    for (const auto& row : rows)
    {
        SCOPED_TRACE (row.name);
        EXPECT_EQ (SequencerFeed::stepsPerBeatOf (row.choice), row.stepsPerBeat);
        EXPECT_EQ (SequencerFeed::highlightTicks (SequencerFeed::stepsPerBeatOf (row.choice)), row.ticks);
    }
    // -0.5 rounds away from zero to -1, which the range -1..2 keeps; 1e9 clamps to the upper bound
    // 2.
    EXPECT_EQ (SequencerFeed::roundedChoice (-0.5f, -1, 2), -1);
    EXPECT_EQ (SequencerFeed::roundedChoice (1e9f, 0, 2), 2);
}

TEST_F (SequencerFeedTest, ANewPlayingStepStartsItsHighlight)
{
    feed->setStepsPerBeat (1.0f);
    auto& s3 = sequencer->step (3);

    // The highlight length is taken from the rate set before, here 12 ticks for one step per beat.
    feed->followPlayingStep (3);
    EXPECT_TRUE (s3.flashActive);
    EXPECT_EQ (s3.flashLength, 12.0f);

    // The same step read again does not restart its highlight.
    s3.flashActive = false;
    feed->followPlayingStep (3);
    EXPECT_FALSE (s3.flashActive);

    // After the sequencer stopped (-1), the same step starts again.
    feed->followPlayingStep (-1);
    // -1 is stored as the last playing step, so the next step 3 counts as new.
    EXPECT_EQ (feed->lastPlayingStep, -1);
    feed->setStepsPerBeat (16.0f);
    feed->followPlayingStep (3);
    EXPECT_TRUE (s3.flashActive);
    EXPECT_EQ (s3.flashLength, 1.0f);

    // An index past the steps is remembered but highlights nothing.
    feed->followPlayingStep (16);
    EXPECT_EQ (feed->lastPlayingStep, 16);
    for (int k = 0; k < 16; ++k)
    {
        if (k != 3)
        {
            EXPECT_FALSE (sequencer->step (k).flashActive) << k;
        }
    }
}

TEST_F (SequencerFeedTest, HighlightFadesOutOverItsTicks)
{
    feed->setStepsPerBeat (1.0f);
    feed->followPlayingStep (0);
    auto& s0 = sequencer->step (0);
    int ticks = 0;
    // The cap of 100 makes a highlight that never ends fail the count instead of looping forever.
    while (s0.flashActive && ticks < 100)
    {
        sequencer->refresh();
        ++ticks;
    }
    // 12 ticks of fading, then the one that ends it.
    EXPECT_EQ (ticks, 14);
    EXPECT_EQ (s0.flashAlpha, 0.0f);
}

TEST_F (SequencerFeedTest, LengthRelaysOutOnceAndChainsEndLevels)
{
    setPlain (I::stepValue (0), 0.25f);
    setPlain (I::stepValue (3), 0.75f);
    // Step 2 gets curve choice 3, which makes it the falling step whose end level the test checks
    // below.
    setPlain (I::stepCurve (2), 3.0f);
    sequencer->refresh();

    feed->setLength (4);
    // Length, grid count and step widths all change, but the feed lays out only once.
    EXPECT_EQ (feed->relayouts, 1);
    EXPECT_EQ (sequencer->length, 4);
    EXPECT_EQ (sequencer->grid->visibleStepCount, 4);
    EXPECT_TRUE (sequencer->step (3).isVisible());
    EXPECT_FALSE (sequencer->step (4).isVisible());
    EXPECT_NEAR ((float) sequencer->step (0).getWidth(), 642.0f / 4.0f, 1.0f);
    // The last active step ends where the first starts; a falling step starts at the top.
    EXPECT_FLOAT_EQ (sequencer->step (3).endLevel, 0.25f);
    EXPECT_FLOAT_EQ (sequencer->step (1).endLevel, 1.0f);
    EXPECT_FLOAT_EQ (sequencer->step (2).endLevel, 0.75f);

    // Lengths are clamped to 1..16.
    feed->setLength (0);
    EXPECT_EQ (sequencer->length, 1);
    feed->setLength (99);
    EXPECT_EQ (sequencer->length, 16);
}

TEST_F (SequencerFeedTest, RandomnessReachesEveryStep)
{
    feed->setLength (2);
    feed->setRandomness (0.3f);
    EXPECT_EQ (sequencer->randomness, 0.3f);
    for (auto& s : sequencer->steps)
        EXPECT_EQ (s->randomness, 0.3f);
}

TEST_F (SequencerFeedTest, ResetWritesAllSixteenValuesAsOneUndoStep)
{
    for (int k = 0; k < 16; ++k)
        setPlain (I::stepValue (k), (float) k / 16.0f);
    forgetHistory();
    sequencer->refresh();
    feed->setLength (4);
    std::vector<float> before;
    for (int k = 0; k < 16; ++k)
        before.push_back (plain (I::stepValue (k)));

    std::vector<std::unique_ptr<WriteCounter>> counters;
    for (int k = 0; k < 16; ++k)
        counters.push_back (std::make_unique<WriteCounter> (host (I::stepValue (k))));

    // Every step gets 0.5, including the twelve past the length of 4. Step 8 already holds 8/16 =
    // 0.5, so it gets no gesture.
    feed->resetSteps (parameterState());
    flushState();

    for (int k = 0; k < 16; ++k)
    {
        SCOPED_TRACE (k);
        EXPECT_FLOAT_EQ (plain (I::stepValue (k)), 0.5f);
        EXPECT_FLOAT_EQ (sequencer->step (k).value.load(), 0.5f);
        EXPECT_EQ (counters[(size_t) k]->gestureStarts, k == 8 ? 0 : 1) << "step 9 already held 0.5";
        EXPECT_EQ (counters[(size_t) k]->gestureEnds, counters[(size_t) k]->gestureStarts);
    }

    // forgetHistory cleared the earlier setPlain writes, so the one undo here must restore all
    // sixteen values.
    ASSERT_TRUE (undoManager().canUndo());
    undoManager().undo();
    for (int k = 0; k < 16; ++k)
        EXPECT_FLOAT_EQ (plain (I::stepValue (k)), before[(size_t) k]) << k;
    EXPECT_FALSE (undoManager().canUndo()) << "the reset was one undo step";
}
} // namespace containers
