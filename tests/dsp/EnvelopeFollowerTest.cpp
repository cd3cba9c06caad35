/*
 * Tests EnvelopeFollower after prepare has set the channel count and the rate. process overwrites
 * a channel's samples in place with that channel's level, and processBlock writes the level of a
 * mono source into a separate buffer. In the tests each block's absolute peak sets a target. The
 * level moves to that target in a straight line in the square-root domain, over the attack time
 * when rising and the release time when falling. A follower keeps one level per channel across
 * calls until reset clears it.
 */
#include <gtest/gtest.h>

#include "dsp/EnvelopeFollower.h"

#include <cmath>
#include <string>
#include <vector>

using namespace TorvinDSP;

namespace
{
// Builds parameters whose only non-neutral settings are the two times: a scale of 1 and an input
// gain of 0 dB leave the measured peak unchanged.
EnvelopeFollowerParameters timesOf (float attackMs, float releaseMs)
{
    EnvelopeFollowerParameters p;
    p.attack.value = attackMs;
    p.release.value = releaseMs;
    p.scale.value = 1.0f;
    p.inputGain.value = 0.0f;
    return p;
}
} // namespace

TEST (EnvelopeFollower, ZeroAttackJumpsToTheRootOfThePeak)
{
    EnvelopeFollower follower;
    follower.prepare (1, 48000.0);
    std::vector<float> block (64, 0.0f);
    block[10] = -0.25f; // the peak anywhere in the block sets the target

    follower.process (block.data(), 64, 0, timesOf (0.0f, 100.0f));

    // With zero attack the first output is still the starting level of 0. The target |−0.25| holds
    // from the second sample on, even before the peak at index 10.
    EXPECT_FLOAT_EQ (block[0], 0.0f);
    for (size_t i = 1; i < 64; ++i)
        EXPECT_FLOAT_EQ (block[i], 0.25f) << i;
}

TEST (EnvelopeFollower, AttackAndReleaseCoverTheDistanceInTheirTimes)
{
    struct Row
    {
        std::string name;
        double sampleRate;
        float attackMs, releaseMs;
        float startPeak, peak; // a first block settles at startPeak, the second follows peak
    };
    const std::vector<Row> rows {
        { "attack 10 ms at 44.1 kHz", 44100.0, 10.0f, 500.0f, 0.0f, 1.0f },
        { "attack 2 ms at 48 kHz to a quarter", 48000.0, 2.0f, 500.0f, 0.0f, 0.25f },
        { "release 20 ms at 96 kHz", 96000.0, 0.0f, 20.0f, 1.0f, 0.0f },
    };

    for (const auto& row : rows)
    {
        SCOPED_TRACE (row.name);
        EnvelopeFollower follower;
        follower.prepare (2, row.sampleRate);
        const auto p = timesOf (row.attackMs, row.releaseMs);

        std::vector<float> settle (64, row.startPeak);
        // Zero attack and release bring the level to startPeak within this block, so the measured
        // block starts from a known level.
        follower.process (settle.data(), 64, 1, timesOf (0.0f, 0.0f));

        const bool rising = row.peak > row.startPeak;
        // The ramp time in samples: 10 ms at 44.1 kHz is 441, 2 ms at 48 kHz is 96 and 20 ms at 96
        // kHz is 1920.
        const double exactSamples = (rising ? row.attackMs : row.releaseMs) * 0.001 * row.sampleRate;
        const int samples = (int) std::lround (exactSamples);
        ASSERT_LE (samples, 4096);
        std::vector<float> block ((size_t) samples, row.peak);
        follower.process (block.data(), samples, 1, p);

        // linear in the root domain from the old root to the new one over the time
        const float from = std::sqrt (row.startPeak), to = std::sqrt (row.peak);
        // Checks about eight points along the ramp, a step of 55 for 441 samples. Every row needs
        // at least 8 samples, or the step would be zero.
        for (int i = 0; i < samples; i += samples / 8)
        {
            // For the quarter row the root goes from 0 to 0.5 over 96 samples, so at i = 48 the
            // root is 0.25 and the level is 0.0625.
            const float root = from + (to - from) * (float) (i / exactSamples);
            EXPECT_NEAR (block[(size_t) i], root * root, 1e-4f) << i;
        }

        // the next block starts exactly at the target and stays there
        std::vector<float> after (32, row.peak);
        follower.process (after.data(), 32, 1, p);
        EXPECT_NEAR (after[0], row.peak, 1e-5f);
        EXPECT_NEAR (after[31], row.peak, 1e-5f);
    }
}

TEST (EnvelopeFollower, ChannelsAreIndependentAndTheMonoFormUsesChannelZero)
{
    EnvelopeFollower follower;
    follower.prepare (2, 44100.0);
    const auto p = timesOf (0.0f, 0.0f);

    std::vector<float> loud (16, 0.64f), quiet (16, 0.0f), out (16, -1.0f);
    // The out buffer starts at -1, so the check shows processBlock wrote it. The envelope of the
    // mono source lands in channel 0's level.
    follower.processBlock (loud.data(), out.data(), 16, p);
    EXPECT_FLOAT_EQ (out[15], 0.64f);
    EXPECT_FLOAT_EQ (loud[0], 0.64f); // the source is left alone

    follower.process (quiet.data(), 16, 1, p);
    EXPECT_FLOAT_EQ (quiet[15], 0.0f);

    std::vector<float> again (16, 0.64f);
    // Zero attack leaves the first output at the stored level. So 0.64 at index 0 shows that
    // channel 0 still held the mono call's level after channel 1 went quiet.
    follower.process (again.data(), 16, 0, p);
    EXPECT_FLOAT_EQ (again[0], 0.64f); // channel 0 kept its level from the mono call

    follower.reset();
    std::vector<float> afterReset (16, 0.64f);
    follower.process (afterReset.data(), 16, 0, p);
    EXPECT_FLOAT_EQ (afterReset[0], 0.0f);
}

TEST (EnvelopeFollower, ScaleAndInputGainApply)
{
    EnvelopeFollower follower;
    follower.prepare (1, 44100.0);
    const std::vector<float> scale (8, 0.9f);
    auto p = timesOf (0.0f, 0.0f);
    p.scale = { 0.0f, scale.data(), true };
    p.inputGain.value = 6.0206f; // doubles the input before measuring

    std::vector<float> block (8, 0.125f);
    follower.process (block.data(), 8, 0, p);
    // The input of 0.125 is doubled to 0.25, which becomes the target, then multiplied by the
    // per-sample scale of 0.9 to give 0.225.
    EXPECT_NEAR (block[7], 0.25f * 0.9f, 1e-5f);
}

TEST (EnvelopeFollower, NonFiniteInputNeverPoisonsTheLevel)
{
    EnvelopeFollower follower;
    follower.prepare (1, 44100.0);
    const auto p = timesOf (0.0f, 0.0f);

    std::vector<float> block (8, 0.25f);
    follower.process (block.data(), 8, 0, p);
    std::vector<float> garbage { std::nanf (""), INFINITY, -INFINITY, std::nanf ("") };
    follower.process (garbage.data(), 4, 0, p);
    std::vector<float> next (8, 0.25f);
    follower.process (next.data(), 8, 0, p);

    // The non-finite samples are overwritten with finite levels, and the next block still reaches
    // 0.25.
    for (float v : garbage)
        EXPECT_TRUE (std::isfinite (v));
    EXPECT_FLOAT_EQ (next[7], 0.25f);
}
