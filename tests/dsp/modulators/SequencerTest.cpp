/*
 * Tests a step sequencer that moves only on trigger samples. The fixture prepares it at 48 kHz
 * with step k holding 0.1·k, and renders one call of n samples from a transport position, with
 * triggers at the listed samples. With position sync, a trigger selects the step its beat position
 * falls in. Without it, each trigger advances one step and wraps at the length, and restart clears
 * the step. Randomness keeps a held value within its band.
 */
#include <gtest/gtest.h>

#include "dsp/maths/Random.h"
#include "dsp/modulators/Sequencer.h"

#include <algorithm>
#include <vector>

using TorvinDSP::Sequencer;

namespace
{
// 120 BPM at 48 kHz, four steps per beat: a step lasts 6000 samples.
struct HeldSteps
{
    HeldSteps()
    {
        sequencer.prepare (1, 48000.0);
        for (int k = 0; k < Sequencer::maxSteps; ++k)
            sequencer.setStepValue (k, 0.1f * (float) k);
    }

    // One call of n samples from position (beats) with a trigger at each listed sample.
    std::vector<float> render (double position, int n, const std::vector<int>& triggerAt)
    {
        std::vector<float> triggers ((size_t) n, 0.0f), out ((size_t) n);
        // Every index in triggerAt must be below n, since it writes straight into the buffer.
        for (int i : triggerAt)
            triggers[(size_t) i] = 1.0f;
        sequencer.setTransport (position, 120.0);
        sequencer.process (triggers.data(), out.data(), n, 0);
        return out;
    }

    Sequencer sequencer;
};
} // namespace

TEST (Sequencer, HoldsTheStepThePositionSelects)
{
    HeldSteps s;
    s.sequencer.setLength (8);
    // Silent before the first trigger; near 2.4 beats a trigger selects step floor (9.6) mod 8 = 1,
    // and at 2.4 + 3001 / 24000 beats step 10 mod 8 = 2.
    const auto out = s.render (2.4, 4000, { 100, 3000 });
    EXPECT_EQ (out[50], 0.0f);
    EXPECT_FLOAT_EQ (out[200], 0.1f);
    EXPECT_FLOAT_EQ (out[3500], 0.2f);
    EXPECT_EQ (s.sequencer.getCurrentStep(), 2);
}

TEST (Sequencer, AdvancesPerTriggerAndWrapsAtItsLength)
{
    HeldSteps s;
    s.sequencer.setPositionSync (false);
    s.sequencer.setLength (3);
    std::vector<int> triggers;
    for (int i = 0; i < 7; ++i)
        triggers.push_back (i * 10);
    const auto out = s.render (0.0, 70, triggers);
    const std::vector<float> expected { 0.0f, 0.1f, 0.2f, 0.0f, 0.1f, 0.2f, 0.0f };
    for (int k = 0; k < 7; ++k)
        EXPECT_FLOAT_EQ (out[(size_t) (k * 10 + 5)], expected[(size_t) k]) << "trigger " << k;

    s.sequencer.restart();
    EXPECT_EQ (s.sequencer.getCurrentStep(), -1);
    // After restart, a call with no triggers outputs 0, the same as before the first trigger.
    EXPECT_EQ (s.render (0.0, 5, {})[4], 0.0f);
}

TEST (Sequencer, RandomnessStaysWithinItsShareOfAStep)
{
    // Seeding fixes the random draws, so the bounds checks give the same result on every run.
    TorvinDSP::seedRandom (1234);
    HeldSteps s;
    s.sequencer.setPositionSync (false);
    s.sequencer.setLength (1);
    s.sequencer.setStepValue (0, 0.5f);
    s.sequencer.setRandomness (20.0f);
    std::vector<int> triggers;
    // Triggers two samples apart give 500 draws, enough for the output to come near both ends of
    // the band.
    for (int i = 0; i < 500; ++i)
        triggers.push_back (i * 2);
    const auto out = s.render (0.0, 1000, triggers);
    float lo = 1.0f, hi = 0.0f;
    for (float v : out)
    {
        lo = std::min (lo, v);
        hi = std::max (hi, v);
    }
    EXPECT_GE (lo, 0.3f);
    EXPECT_LE (hi, 0.7f);
    EXPECT_LT (lo, 0.33f) << "the deviation uses its whole range";
    EXPECT_GT (hi, 0.67f);
}
