/*
 * Tests for the curve sequencer, driven sample by sample by a clock through the test fixture's
 * render helper. The helper sets the same block-start position on clock and sequencer, renders the
 * clock's triggers into a buffer, then passes that buffer to renderCurve along with constant depth
 * and randomness buffers. The tests check step selection from the position, curve shapes, wrapping
 * and clamping of the length, smoothing between steps, seeded random deviations, trigger-counting
 * and free-running modes, hostile transports, allocation-free rendering, and that a start mid-song
 * or a skipped stretch matches an uninterrupted render.
 */
#include <gtest/gtest.h>

#include "dsp/modulators/Clock.h"
#include "dsp/modulators/CurveSequencer.h"
#include "dsp/maths/Random.h"
#include "tests/dsp/modulators/HostBlocks.h"
#include "tests/support/AllocationCounter.h"

#include <cmath>
#include <limits>
#include <tuple>
#include <vector>

using TorvinDSP::Clock;
using TorvinDSP::CurveSequencer;
namespace CurveKind = TorvinDSP::CurveKind;

namespace
{
// Used by halfSine to build the eased and smoothing reference curves.
constexpr double pi = 3.14159265358979323846;

// Rises from 0 at t = 0 through 0.5 at t = 0.5 to 1 at t = 1, along the lower half of a sine wave.
double halfSine (double t)
{
    return std::sin (t * pi - pi / 2.0) * 0.5 + 0.5;
}

// 120 BPM at 48 kHz: 24000 samples per beat, 6000 per step at four steps per beat.
class CurveSequencerTest : public ::testing::Test
{
protected:
    static constexpr double sampleRate = 48000.0;
    static constexpr double bpm = 120.0;
    // 2 beats per second over 48000 samples gives 1/24000 beat per sample.
    static constexpr double beatsPerSample = bpm / 60.0 / sampleRate;

    void SetUp() override
    {
        // Seeds the global generator so random draws in each test repeat from run to run.
        TorvinDSP::seedRandom (1234);
        prepare (sequencer, clock);
    }

    // Sets up one channel with a centre of 0.5, which the depth pulls levels toward, and matching
    // step rates so the clock's triggers fall on the sequencer's step boundaries.
    static void prepare (CurveSequencer& s, Clock& c)
    {
        s.prepare (1, sampleRate);
        c.prepare (1, sampleRate);
        s.setCentre (0.5f);
        s.setStepsPerBeat (4.0);
        c.setStepsPerBeat (4.0);
    }

    // Renders total samples driven by the clock from startBeats, in host
    // blocks of blockSize; randomAmount and depth are constants.
    static std::vector<float> render (CurveSequencer& s, Clock& c, double startBeats, int total,
                                      float randomAmount = 0.0f, float depth = 1.0f,
                                      double tempo = bpm, int blockSize = 4096)
    {
        // The trigger, randomness and depth buffers hold 4096 samples, so blockSize must not
        // exceed 4096.
        std::vector<float> out ((size_t) total), triggers (4096);
        const std::vector<float> randomBuffer (4096, randomAmount), depthBuffer (4096, depth);
        renderInHostBlocks (total, blockSize, startBeats, tempo, sampleRate, [&] (int start, int n, double position) {
            c.setTransport (position, tempo, true);
            c.render (triggers.data(), n, 0);
            s.setTransport (position, tempo);
            s.renderCurve (triggers.data(), depthBuffer.data(), randomBuffer.data(), out.data() + start, n, 0);
        });
        return out;
    }

    // Gives steps 0 to values.size() - 1 their values and the same curve kind.
    void setSteps (const std::vector<float>& values, int kind)
    {
        for (int k = 0; k < (int) values.size(); ++k)
        {
            sequencer.setStepValue (k, values[(size_t) k]);
            sequencer.setStepCurve (k, kind);
        }
    }

    CurveSequencer sequencer;
    Clock clock;
};
} // namespace

TEST_F (CurveSequencerTest, ATriggerTakesTheStepFromThePosition)
{
    struct Row
    {
        const char* name;
        int length;
        double stepsPerBeat, position;
        int step;
        double fraction;
    };
    // Worked example: 2.3 beats at 4 steps per beat is 9.2 steps, so a length of 8 gives step 9
    // mod 8 = 1 with fraction 0.2. At 0.0625 steps per beat, 20 beats is 1.25 steps.
    const std::vector<Row> rows {
        { "length 8 at 2.3 beats", 8, 4.0, 2.3, 1, 0.2 },
        { "length 16 at 2.3 beats", 16, 4.0, 2.3, 9, 0.2 },
        { "length 3, one step per beat", 3, 1.0, 4.5, 1, 0.5 },
        { "one step per four bars", 16, 0.0625, 20.0, 1, 0.25 },
        { "pre-roll waits at step 0", 16, 4.0, -3.0, 0, 0.0 },
    };

    for (const auto& row : rows)
    {
        SCOPED_TRACE (row.name);
        CurveSequencer s;
        s.prepare (1, sampleRate);
        s.setLength (row.length);
        s.setStepsPerBeat (row.stepsPerBeat);
        // The sequencer reads its position one sample ahead.
        s.setTransport (row.position - beatsPerSample, bpm);
        const float trigger = 1.0f;
        float out = 0.0f;
        // The null depth and randomness pointers are accepted here.
        s.renderCurve (&trigger, nullptr, nullptr, &out, 1, 0);
        EXPECT_EQ (s.getCurrentStep(), row.step);
        EXPECT_NEAR (s.getStepFraction(), row.fraction, 1e-6);
    }
}

TEST_F (CurveSequencerTest, CurveKindsDrawFromStartToEndLevel)
{
    struct Row
    {
        const char* name;
        int kind, nextKind;
        float start, end;
    };
    const std::vector<Row> rows {
        { "flat", CurveKind::flat, CurveKind::flat, 0.2f, 0.2f },
        { "to the next step", CurveKind::toNext, CurveKind::toNext, 0.2f, 0.8f },
        { "to a falling next step", CurveKind::toNext, CurveKind::fall, 0.2f, 1.0f },
        { "rise", CurveKind::rise, CurveKind::flat, 0.2f, 1.0f },
        { "fall", CurveKind::fall, CurveKind::flat, 1.0f, 0.2f },
        { "eased", CurveKind::eased, CurveKind::toNext, 0.2f, 0.8f },
        { "unknown kind falls to 0", 7, CurveKind::flat, 0.2f, 0.0f },
    };

    for (const auto& row : rows)
    {
        SCOPED_TRACE (row.name);
        CurveSequencer s;
        Clock c;
        prepare (s, c);
        s.setStepValue (0, 0.2f);
        s.setStepValue (1, 0.8f);
        s.setStepCurve (0, row.kind);
        s.setStepCurve (1, row.nextKind);

        // Renders exactly one step, 6000 samples, from beat 0.
        const auto out = render (s, c, 0.0, 6000);
        // Checks the start of the step, its quarters, and the last sample before step 1's trigger
        // at 5999.
        for (int i : { 0, 1499, 2999, 4499, 5998 })
        {
            // The fraction is taken one sample ahead. At i = 2999 this gives 3000 / 24000 beats ×
            // 4 = 0.5 of the step.
            double t = (i + 1) * beatsPerSample * 4.0;
            if (row.kind == CurveKind::eased)
                t = halfSine (t);
            // The expected level is a linear blend from start to end by t. An unknown kind such as
            // 7 is expected to end at 0.
            EXPECT_NEAR (out[(size_t) i], (1.0 - t) * row.start + t * row.end, 1e-5) << "sample " << i;
        }
    }
}

TEST_F (CurveSequencerTest, PlaysStepsInTurnAndWrapsAtItsLength)
{
    std::vector<float> values;
    for (int k = 0; k < 16; ++k)
        values.push_back (0.05f + 0.06f * (float) k);
    // Step values run from 0.05 to 0.95 in steps of 0.06, so each step's level is distinct.
    setSteps (values, CurveKind::flat);
    sequencer.setStepsPerBeat (1.0);
    clock.setStepsPerBeat (1.0);

    sequencer.setLength (3);
    // At one step per beat a step lasts 24000 samples, so sample beat × 24000 + 12000 is mid-step.
    // Beat 4 reads values[1].
    auto out = render (sequencer, clock, 0.0, 7 * 24000);
    for (int beat = 0; beat < 7; ++beat)
        EXPECT_FLOAT_EQ (out[(size_t) (beat * 24000 + 12000)], values[(size_t) (beat % 3)]) << "beat " << beat;

    // The length reaches the sequencer unclamped: 0 plays one step, 40 all sixteen.
    sequencer.setLength (0);
    EXPECT_EQ (sequencer.getLength(), 1);
    // From beat 5, sample 36000 is at beat 6.5. With a length of 1 that must still be step 0.
    out = render (sequencer, clock, 5.0, 2 * 24000);
    EXPECT_FLOAT_EQ (out[36000], values[0]);

    sequencer.setLength (40);
    EXPECT_EQ (sequencer.getLength(), 16);
    // From beat 17, sample 12000 is at beat 17.5. That is step 17, which wraps to step 1 at length
    // 16.
    out = render (sequencer, clock, 17.0, 24000);
    EXPECT_FLOAT_EQ (out[12000], values[1]);
}

TEST_F (CurveSequencerTest, SmoothingBlendsIntoTheNewStepAlongAHalfSine)
{
    setSteps ({ 0.2f, 0.8f }, CurveKind::flat);
    sequencer.setLength (2);
    sequencer.setSmoothingSamples (441);

    const auto out = render (sequencer, clock, 0.0, 12000);
    // Step 1 begins at beat 0.25, which is sample 6000. The sequencer reads one sample ahead, so
    // its trigger lands on sample 5999.
    const int change = 5999; // the second step's trigger
    EXPECT_FLOAT_EQ (out[change - 1], 0.2f);
    for (int k : { 0, 1, 110, 220, 330, 440 })
        EXPECT_NEAR (out[(size_t) (change + k)], 0.2 + halfSine (k / 441.0) * 0.6, 1e-5) << "sample " << k;
    EXPECT_FLOAT_EQ (out[change + 441], 0.8f);
}

TEST_F (CurveSequencerTest, AdvancingWithoutTriggersMatchesRenderingSilence)
{
    // Two sequencers play into a step change mid-smoothing, then the transport
    // stops for a while (the clock fires nothing) and starts again: one renders
    // the stopped stretch sample by sample, the other only advances through it.
    struct Row
    {
        const char* name;
        bool freeRun;
    };
    for (const Row row : { Row { "synced to the position", false }, Row { "free-running", true } })
    {
        SCOPED_TRACE (row.name);
        CurveSequencer rendered, advanced;
        Clock renderedClock, advancedClock;
        std::vector<float> levels (4096, 0.0f), last (4096), triggers (4096), random (4096);
        // The randomness buffer varies between about 0.25 and 0.68 with a period of 7 samples, so
        // the advanced path must consume the same per-sample amounts.
        for (int i = 0; i < 4096; ++i)
            random[(size_t) i] = 0.25f + 0.5f * (float) (i % 7) / 7.0f;
        for (auto* s : { &rendered, &advanced })
        {
            for (int k = 0; k < 4; ++k)
            {
                s->setStepValue (k, 0.1f + 0.2f * (float) k);
                s->setStepCurve (k, k % 2 == 0 ? CurveKind::eased : CurveKind::toNext);
            }
            s->setLength (4);
            s->setSmoothingSamples (4800);
            s->setFreeRun (row.freeRun);
        }
        prepare (rendered, renderedClock);
        prepare (advanced, advancedClock);

        double position = 0.0;
        unsigned seed = 1;
        // Each tuple is (playing, sample count, use advance). The position advances through the
        // stopped stretches too, so playback resumes 5277 samples in and then runs across step 1's
        // start at 6000.
        for (const auto& [playing, n, useAdvance] : { std::tuple { true, 4000, false }, std::tuple { false, 500, true },
                                                       std::tuple { false, 777, true }, std::tuple { true, 4000, false } })
        {
            // A new seed for each segment, but the same seed for both sequencers within it.
            ++seed;
            for (auto* s : { &rendered, &advanced })
            {
                // Both draw the same step deviations.
                TorvinDSP::seedRandom (seed);
                auto& c = s == &rendered ? renderedClock : advancedClock;
                c.setTransport (position, bpm, playing);
                c.render (triggers.data(), n, 0);
                s->setTransport (position, bpm);
                if (useAdvance && s == &advanced)
                    s->advanceWithoutTriggers (nullptr, random.data(), n, 0);
                else
                    s->renderCurve (triggers.data(), nullptr, random.data(), (s == &rendered ? levels : last).data(), n, 0);
            }
            // These are exact comparisons, not tolerances, after every segment.
            EXPECT_EQ (advanced.getLastOutput(), rendered.getLastOutput());
            EXPECT_EQ (advanced.getStepFraction(), rendered.getStepFraction());
            EXPECT_EQ (advanced.getCurrentStep(), rendered.getCurrentStep());
            position += n * beatsPerSample;
        }
        // Only the final segment writes the same indices in both buffers; the leading indices come
        // from the final render, so this compares the two restarted renders sample by sample.
        for (int i = 0; i < 4096; ++i)
            ASSERT_EQ (last[(size_t) i], levels[(size_t) i]) << "after the restart, sample " << i;
    }
}

TEST_F (CurveSequencerTest, RandomnessScalesEachStepsDeviation)
{
    const auto renderWithSeed = [this] (unsigned seed, float randomAmount)
    {
        TorvinDSP::seedRandom (seed);
        CurveSequencer s;
        Clock c;
        prepare (s, c);
        for (int k = 0; k < 4; ++k)
        {
            s.setStepValue (k, 0.5f);
            s.setStepCurve (k, CurveKind::flat);
        }
        s.setLength (4);
        // 48000 samples cover 8 steps of 6000 samples at 4 steps per beat.
        return render (s, c, 0.0, 48000, randomAmount);
    };

    // Randomness 0 ignores the deviations whatever was drawn.
    EXPECT_EQ (renderWithSeed (1, 0.0f), renderWithSeed (99, 0.0f));

    // Full randomness moves every step by up to 0.5, differently per seed.
    const auto a = renderWithSeed (1, 1.0f);
    EXPECT_NE (a, renderWithSeed (99, 1.0f));
    int moved = 0;
    // Samples step × 6000 + 3000 are mid-step. At least 6 of the 8 must move, which allows for a
    // couple of near-zero draws.
    for (int step = 0; step < 8; ++step)
    {
        const float v = a[(size_t) (step * 6000 + 3000)];
        EXPECT_GE (v, 0.0f);
        EXPECT_LE (v, 1.0f);
        moved += std::abs (v - 0.5f) > 1e-4f ? 1 : 0;
    }
    EXPECT_GE (moved, 6);
}

TEST_F (CurveSequencerTest, LevelsAreClampedBeforeTheDepthPullsThemToTheCentre)
{
    setSteps ({ 1.5f, -0.4f }, CurveKind::flat);
    sequencer.setLength (2);
    // Depth 0.5 with centre 0.5: clamped 1 maps to 0.5 + (1 − 0.5) × 0.5 = 0.75, and clamped 0
    // maps to 0.25.
    const auto out = render (sequencer, clock, 0.0, 12000, 1.0f, 0.5f);
    EXPECT_FLOAT_EQ (out[3000], 0.75f); // 1.5 plus any deviation clamps to 1, halfway to 0.5
    EXPECT_FLOAT_EQ (out[9000], 0.25f); // -0.4 plus any deviation clamps to 0

    sequencer.setBipolar (true);
    // Bipolar, with no randomness and depth 0.5, the test expects the centre level of 0.5 mid-step
    // 0.
    const auto bipolar = render (sequencer, clock, 0.0, 6000, 0.0f, 0.5f);
    EXPECT_FLOAT_EQ (bipolar[3000], 0.5f);
}

TEST_F (CurveSequencerTest, TriggerAndTimeDrivenModesAdvanceOneStepAtATime)
{
    setSteps ({ 0.1f, 0.2f, 0.3f }, CurveKind::flat);
    sequencer.setLength (3);
    sequencer.setPositionSync (false);
    sequencer.setStepsPerTrigger (2);

    // The first trigger loads step 0; then every second trigger advances one step, wrapping at the length.
    std::vector<float> triggers (800, 0.0f), out (800);
    // Triggers fall at samples 0, 100, …, 700, and each is checked 50 samples after it fires.
    for (int i = 0; i < 800; i += 100)
        triggers[(size_t) i] = 1.0f;
    sequencer.setTransport (0.0, bpm);
    sequencer.renderCurve (triggers.data(), nullptr, nullptr, out.data(), 800, 0);
    // Odd-numbered triggers advance. Trigger 5 wraps from step 2 back to step 0.
    const std::vector<float> expected { 0.1f, 0.2f, 0.2f, 0.3f, 0.3f, 0.1f, 0.1f, 0.2f };
    for (int k = 0; k < 8; ++k)
        EXPECT_FLOAT_EQ (out[(size_t) (k * 100 + 50)], expected[(size_t) k]) << "trigger " << k;

    // Free-running, steps follow elapsed time; without looping the last step holds.
    CurveSequencer freeRunning;
    freeRunning.prepare (1, sampleRate);
    for (int k = 0; k < 3; ++k)
    {
        freeRunning.setStepValue (k, 0.1f * (float) (k + 1));
        freeRunning.setStepCurve (k, CurveKind::flat);
    }
    freeRunning.setLength (3);
    freeRunning.setPositionSync (false);
    freeRunning.setFreeRun (true);
    freeRunning.setLoop (false);
    freeRunning.setStepsPerBeat (4.0);
    const std::vector<float> none (4096, 0.0f);
    std::vector<float> timed (6 * 4096);
    for (int start = 0; start < (int) timed.size(); start += 4096)
    {
        // The transport is reset to 0 on every block, so any advance here comes from elapsed
        // samples, not the position.
        freeRunning.setTransport (0.0, bpm);
        freeRunning.renderCurve (none.data(), nullptr, nullptr, timed.data() + start, 4096, 0);
    }
    EXPECT_FLOAT_EQ (timed[3000], 0.1f);
    EXPECT_FLOAT_EQ (timed[9000], 0.2f);
    EXPECT_FLOAT_EQ (timed[15000], 0.3f);
    // Sample 24000 would be step 4. With looping off, step 2's level holds.
    EXPECT_FLOAT_EQ (timed[24000], 0.3f);
}

TEST_F (CurveSequencerTest, HostilePositionsAndTemposStayFiniteAndInRange)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    struct Row
    {
        const char* name;
        double position, tempo;
    };
    const std::vector<Row> rows {
        { "pre-roll", -2.0, 120.0 },
        { "zero tempo", 1.0, 0.0 },
        { "negative tempo", 1.0, -60.0 },
        { "NaN tempo", 1.0, nan },
        { "NaN position", nan, 120.0 },
    };
    setSteps ({ 0.0f, 1.0f, 0.3f, 0.9f }, CurveKind::eased);
    sequencer.setLength (4);
    sequencer.setSmoothingSamples (441);

    for (const auto& row : rows)
    {
        SCOPED_TRACE (row.name);
        // Blocks of 441 reapply the hostile transport often. The sequencer and clock carry their
        // state from row to row.
        for (float v : render (sequencer, clock, row.position, 20000, 0.5f, 1.0f, row.tempo, 441))
        {
            ASSERT_TRUE (std::isfinite (v));
            ASSERT_GE (v, 0.0f);
            ASSERT_LE (v, 1.0f);
        }
    }
}

TEST_F (CurveSequencerTest, RenderAllocatesNothing)
{
    std::vector<float> triggers (4096, 0.0f), out (4096), amount (4096, 0.5f);
    triggers[0] = 1.0f;
    sequencer.setSmoothingSamples (441);
    sequencer.setTransport (3.0, bpm);
    // The buffers are sized before the counter is made, so the count covers the two render calls.
    AllocationCounter allocations;
    sequencer.renderCurve (triggers.data(), amount.data(), amount.data(), out.data(), 4096, 0);
    sequencer.process (triggers.data(), out.data(), 4096, 0);
    EXPECT_EQ (allocations.count(), 0);
}

// A start lands in the song: each step's random deviation is its number's,
// and the blend into the step it starts in stands where a render that played
// through from bar 1 has it, whether the start falls on the step's trigger,
// on the sample after it, inside the blend or past it.
TEST_F (CurveSequencerTest, AStartRendersAsAPlayThroughDoesFromThere)
{
    const std::vector<std::pair<float, int>> steps { { 0.2f, CurveKind::flat },
                                                     { 0.9f, CurveKind::rise },
                                                     { 0.4f, CurveKind::eased },
                                                     { 0.7f, CurveKind::flat } };
    for (int k = 0; k < (int) steps.size(); ++k)
    {
        sequencer.setStepValue (k, steps[(size_t) k].first);
        sequencer.setStepCurve (k, steps[(size_t) k].second);
    }
    sequencer.setLength ((int) steps.size());
    sequencer.setSmoothingSamples (480);
    // The generator is seeded once and shared by the play-through and every start. Matching output
    // therefore needs each step's deviation to be independent of earlier draws.
    TorvinDSP::RandomGenerator generator;
    generator.seed (77);
    sequencer.setRandomGenerator (&generator);

    constexpr int total = 9 * 6000;
    const auto through = render (sequencer, clock, 0.0, total, 0.6f);
    // Starts at 5999 and 6000 are step 1's trigger and the sample after it. 6200 is inside its
    // 480-sample blend, 17999 is step 3's trigger, 27000 is past the blend of step 4, and 42479 is
    // 480 samples after step 7's trigger at 41999.
    for (int start : { 5999, 6000, 6000 + 200, 18000 - 1, 24000 + 3000, 42000 + 479 })
    {
        SCOPED_TRACE ("start at sample " + std::to_string (start));
        // Before each start, the sequencer is restarted and the clock is given a stopped
        // transport. The start render therefore follows a stop rather than continuing the
        // play-through.
        sequencer.restart();
        clock.setTransport (0.0, bpm, false);
        // The start render's sample i is compared with play-through sample start + i.
        const auto out = render (sequencer, clock, start * beatsPerSample, total - start, 0.6f);
        for (int i = 0; i < total - start; ++i)
            ASSERT_NEAR (out[(size_t) i], through[(size_t) (start + i)], 1.0e-6) << "sample " << start + i;
    }
}
