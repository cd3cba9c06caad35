#include <gtest/gtest.h>

#include "dsp/modulators/Clock.h"
#include "dsp/modulators/Sequencer.h"
#include "dsp/maths/Random.h"
#include "tests/dsp/modulators/HostBlocks.h"
#include "tests/support/AllocationCounter.h"

#include <cmath>
#include <limits>
#include <vector>

using TorvinDSP::Clock;
using TorvinDSP::Sequencer;

namespace
{
// Renders total samples of triggers from a host transport that starts at
// startBeats, in host blocks of blockSize, and returns the trigger buffer.
std::vector<float> renderTriggers (Clock& clock, double sampleRate, double bpm, double startBeats,
                                   int total, bool playing = true, int blockSize = 4096)
{
    std::vector<float> triggers ((size_t) total, -1.0f);
    renderInHostBlocks (total, blockSize, startBeats, bpm, sampleRate, [&] (int start, int n, double beats) {
        clock.setTransport (beats, bpm, playing);
        clock.render (triggers.data() + start, n, 0);
    });
    return triggers;
}

std::vector<int> triggerSamples (const std::vector<float>& triggers)
{
    std::vector<int> at;
    for (size_t i = 0; i < triggers.size(); ++i)
        if (triggers[i] > 0.5f)
            at.push_back ((int) i);
    return at;
}
} // namespace

TEST (Clock, FiresAtTheStartAndAtEveryStepBoundary)
{
    struct Row
    {
        const char* name;
        double stepsPerBeat, bpm, sampleRate;
    };
    const std::vector<Row> rows {
        { "sixteenths at 120 bpm, 48 kHz", 4.0, 120.0, 48000.0 },
        { "triplet eighths at 97 bpm, 44.1 kHz", 3.0, 97.0, 44100.0 },
        { "one step per beat at 150 bpm, 96 kHz", 1.0, 150.0, 96000.0 },
        { "sixty-fourths at 133 bpm, 44.1 kHz", 16.0, 133.0, 44100.0 },
    };

    for (const auto& row : rows)
    {
        SCOPED_TRACE (row.name);
        Clock clock;
        clock.prepare (1, row.sampleRate);
        clock.setStepsPerBeat (row.stepsPerBeat);
        const int total = (int) (row.sampleRate * 60.0 / row.bpm * 2.0); // two beats
        const auto fired = triggerSamples (renderTriggers (clock, row.sampleRate, row.bpm, 0.0, total));

        // The tick is read one sample ahead: step k fires at the first sample
        // whose following sample lies at or past k / stepsPerBeat beats.
        const double beatsPerSample = row.bpm / 60.0 / row.sampleRate;
        std::vector<int> expected { 0 };
        for (int k = 1;; ++k)
        {
            const int at = (int) std::ceil (k / row.stepsPerBeat / beatsPerSample - 1e-9) - 1;
            if (at >= total)
                break;
            expected.push_back (at);
        }
        ASSERT_EQ (fired.size(), expected.size());
        for (size_t k = 0; k < expected.size(); ++k)
            EXPECT_NEAR (fired[k], expected[k], 1) << "step " << k;
    }
}

// A count anchored a whole number of samples off the step grid puts every
// boundary on a sample, but the anchor plus the count rounds to just below
// many of them: the clock must fire, and the sequencer take the new step, on
// that sample all the same.
TEST (Clock, StepsThatFallOnSamplesLandOnThemAfterAnUnevenAnchor)
{
    const double sampleRate = 48000.0, bpm = 120.0; // 24000 samples per beat, 6000 per step
    constexpr int boundaries = 80;
    // Host sample positions the count starts from: a count-in and uneven
    // starts that round badly, then a sweep of others.
    std::vector<std::int64_t> starts { -51239, -95380, 11904, 17921, 227 };
    for (std::int64_t s = -60000; s < 60000; s += 1877)
        starts.push_back (s);

    for (const auto start : starts)
    {
        SCOPED_TRACE ("anchored at sample " + std::to_string (start));
        Clock clock;
        clock.prepare (1, sampleRate);
        clock.setStepsPerBeat (4.0);
        Sequencer sequencer;
        sequencer.prepare (1, sampleRate);
        sequencer.setStepsPerBeat (4.0);
        const double anchor = (double) start / sampleRate * bpm / 60.0; // the host's beat position there

        std::vector<float> triggers (4096), out (4096);
        int offGrid = 0, wrongStep = 0, fired = 0;
        const std::int64_t total = 6000 * boundaries - std::max<std::int64_t> (start, 0);
        for (std::int64_t done = 0; done < total; done += 4096)
        {
            const int n = (int) std::min<std::int64_t> (4096, total - done);
            clock.setTimeline (anchor, done, bpm, true);
            std::fill (triggers.begin(), triggers.end(), 0.0f);
            clock.render (triggers.data(), n, 0);
            sequencer.setTimeline (anchor, done, bpm);
            for (int i = 0; i < n; ++i)
            {
                if (triggers[(size_t) i] <= 0.0f)
                    continue;
                sequencer.process (triggers.data() + i, out.data() + i, 1, i);
                // A boundary at a whole number of samples from the anchor: the
                // sample before it starts the step (the grid is read one ahead).
                const std::int64_t host = start + done + i + 1;
                if (done + i > 0)
                {
                    ++fired;
                    offGrid += host % 6000 != 0 || host <= 0;
                    wrongStep += sequencer.getCurrentStep() != (int) ((host / 6000) % Sequencer::maxSteps);
                }
            }
        }
        EXPECT_EQ (offGrid, 0);
        EXPECT_EQ (wrongStep, 0);
        int expected = 0;
        for (std::int64_t k = 1; k <= boundaries; ++k)
            expected += 6000 * k - start - 1 >= 1 && 6000 * k - start - 1 < total;
        EXPECT_EQ (fired, expected);
    }
}

TEST (Clock, FollowsTheTransportStartStopAndJumps)
{
    const double sampleRate = 48000.0, bpm = 120.0; // 6000 samples per sixteenth
    Clock clock;
    clock.prepare (1, sampleRate);
    clock.setStepsPerBeat (4.0);

    // Stopped: nothing fires.
    EXPECT_TRUE (triggerSamples (renderTriggers (clock, sampleRate, bpm, 0.3, 4096, false)).empty());

    // Starting in the middle of a step fires that step at once, then the next boundary.
    auto fired = triggerSamples (renderTriggers (clock, sampleRate, bpm, 1.1, 4096 * 3));
    ASSERT_EQ (fired.size(), 3u);
    EXPECT_EQ (fired[0], 0);
    EXPECT_NEAR (fired[1], 3599, 1); // 1.25 beats
    EXPECT_NEAR (fired[2], 9599, 1); // 1.5 beats

    // A loop back to the middle of an earlier step fires at once.
    fired = triggerSamples (renderTriggers (clock, sampleRate, bpm, 0.6, 512));
    ASSERT_EQ (fired.size(), 1u);
    EXPECT_EQ (fired[0], 0);

    // Pre-roll waits at position 0: one step at the start, the next a quarter beat after 0.
    Clock preRoll;
    preRoll.prepare (1, sampleRate);
    fired = triggerSamples (renderTriggers (preRoll, sampleRate, bpm, -1.0, 35000));
    ASSERT_EQ (fired.size(), 2u);
    EXPECT_EQ (fired[0], 0);
    EXPECT_NEAR (fired[1], 24000 + 6000 - 1, 1);
}

TEST (Clock, SwingDelaysOddStepsOnly)
{
    const double sampleRate = 48000.0, bpm = 120.0;
    Clock clock;
    clock.prepare (1, sampleRate);
    clock.setStepsPerBeat (4.0);
    clock.setSwing (0.5);
    const auto fired = triggerSamples (renderTriggers (clock, sampleRate, bpm, 0.0, 23000));
    ASSERT_EQ (fired.size(), 4u);
    EXPECT_EQ (fired[0], 0);
    EXPECT_NEAR (fired[1], 6000 + 3000, 1);
    EXPECT_NEAR (fired[2], 11999, 1);
    EXPECT_NEAR (fired[3], 18000 + 3000, 1);
}

TEST (Clock, ProbabilityDecidesWhetherAStepFires)
{
    struct Row
    {
        const char* name;
        double probability;
        double lowFraction, highFraction;
    };
    const std::vector<Row> rows {
        { "certain", 100.0, 1.0, 1.0 },
        { "half", 50.0, 0.4, 0.6 },
        { "never, but for one draw in 1001", 0.0, 0.0, 0.01 },
    };

    for (const auto& row : rows)
    {
        SCOPED_TRACE (row.name);
        TorvinDSP::seedRandom (1234);
        Clock clock;
        clock.prepare (1, 48000.0);
        clock.setStepsPerBeat (16.0); // 1500 samples per step
        clock.setProbability (row.probability);
        const int steps = 400;
        const auto fired = triggerSamples (renderTriggers (clock, 48000.0, 120.0, 0.0, steps * 1500 - 10));
        const double fraction = (double) fired.size() / steps;
        EXPECT_GE (fraction, row.lowFraction);
        EXPECT_LE (fraction, row.highFraction);
    }
}

TEST (Clock, FreeModeFiresEveryPeriodWithSwingAlternating)
{
    Clock clock;
    clock.prepare (1, 44100.0);
    clock.setSynced (false);
    clock.setFreePeriodMs (100.0f); // 4410 samples
    clock.setSwing (0.2);           // long 5292, short 3528
    const auto fired = triggerSamples (renderTriggers (clock, 44100.0, 120.0, 0.0, 20000, false));
    ASSERT_EQ (fired.size(), 5u);
    EXPECT_EQ (fired[0], 0);
    EXPECT_EQ (fired[1], 5292);
    EXPECT_EQ (fired[2], 5292 + 3528);
    EXPECT_EQ (fired[3], 2 * 5292 + 3528);
}

TEST (Clock, HostilePositionsAndTemposStaySafe)
{
    struct Row
    {
        const char* name;
        double position, bpm;
    };
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    const std::vector<Row> rows {
        { "zero tempo", 3.2, 0.0 },
        { "negative tempo", 3.2, -90.0 },
        { "NaN tempo", 3.2, nan },
        { "infinite tempo", 3.2, inf },
        { "NaN position", nan, 120.0 },
        { "huge position", 1.0e300, 120.0 },
        { "deep pre-roll", -1.0e12, 120.0 },
    };

    for (const auto& row : rows)
    {
        SCOPED_TRACE (row.name);
        Clock clock;
        clock.prepare (1, 8000.0);
        for (double stepsPerBeat : { 0.0625, 16.0 })
        {
            clock.setStepsPerBeat (stepsPerBeat);
            for (float t : renderTriggers (clock, 8000.0, row.bpm, row.position, 5000, true, 441))
                ASSERT_TRUE (t == 0.0f || t == 1.0f);
        }
    }
}

TEST (Clock, RenderAllocatesNothing)
{
    Clock clock;
    clock.prepare (1, 44100.0);
    std::vector<float> triggers (4096);
    clock.setTransport (0.5, 120.0, true);
    AllocationCounter allocations;
    clock.render (triggers.data(), 4096, 0);
    clock.setSynced (false);
    clock.render (triggers.data(), 4096, 0);
    EXPECT_EQ (allocations.count(), 0);
}
