#include <gtest/gtest.h>

#include "dsp/blocks/EnvelopeFollower.h"

#include <cmath>
#include <random>
#include <string>
#include <vector>

using namespace TorvinDSP;

namespace
{
constexpr int chunk = 64;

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

// A chunk's peak sets the target of the next chunk: with attack 0 the next
// chunk starts at the old level and holds the squared root of the peak from its second sample.
TEST (EnvelopeFollower, ZeroAttackJumpsToTheRootOfThePreviousChunksPeak)
{
    EnvelopeFollower follower;
    follower.prepare (1, 48000.0);
    std::vector<float> block (2 * chunk, 0.0f);
    block[10] = -0.25f; // the peak anywhere in the chunk sets the target

    follower.process (block.data(), 2 * chunk, 0, timesOf (0.0f, 100.0f));

    for (int i = 0; i <= chunk; ++i)
        EXPECT_EQ (block[(size_t) i], 0.0f) << i;
    for (int i = chunk + 1; i < 2 * chunk; ++i)
        EXPECT_FLOAT_EQ (block[(size_t) i], 0.25f) << i;
}

// In the root domain the level moves linearly within a chunk at full scale per
// attack or release time towards the root of the last chunk's peak, so from
// chunk to chunk the distance left shrinks by 1 - 64 / time in samples.
TEST (EnvelopeFollower, AttackAndReleaseCoverTheDistanceInTheirTimes)
{
    struct Row
    {
        std::string name;
        double sampleRate;
        float attackMs, releaseMs;
        float startPeak, peak; // the level settles at startPeak, then follows peak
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

        std::vector<float> settle (2 * chunk, row.startPeak);
        follower.process (settle.data(), 2 * chunk, 1, timesOf (0.0f, 0.0f));

        // The first chunk at the new peak still holds the old level; the ramps begin after it.
        constexpr int chunks = 12;
        std::vector<float> block ((size_t) (chunks + 1) * chunk, row.peak);
        follower.process (block.data(), (int) block.size(), 1, p);
        EXPECT_NEAR (block[chunk - 1], row.startPeak, 1e-6f);

        const bool rising = row.peak > row.startPeak;
        const double samples = (rising ? row.attackMs : row.releaseMs) * 0.001 * row.sampleRate;
        const double from = std::sqrt (row.startPeak), to = std::sqrt (row.peak);
        for (int k = 0; k < chunks; ++k)
        {
            const double start = to + (from - to) * std::pow (1.0 - chunk / samples, k);
            for (int i : { 0, chunk / 2, chunk - 1 })
            {
                const double root = start + (to - start) * i / samples;
                EXPECT_NEAR (block[(size_t) ((k + 1) * chunk + i)], root * root, 1e-5) << "chunk " << k << " sample " << i;
            }
        }
    }
}

// The grid counts from the last reset, not from each call: the same stream in
// calls of any length gives the same output, bit for bit, with per-sample
// times, scale and input gain read at the same stream positions.
TEST (EnvelopeFollower, OutputDoesNotDependOnHowTheCallsCutTheStream)
{
    constexpr int length = 9000;
    std::mt19937 rng { 1234 };
    std::uniform_real_distribution<float> noise { -1.0f, 1.0f };
    std::vector<float> input (length), attack (length), release (length), scale (length), gain (length);
    for (int i = 0; i < length; ++i)
    {
        const float level = (i / 700) % 2 == 0 ? 0.8f : 0.05f;
        input[(size_t) i] = level * noise (rng);
        attack[(size_t) i] = 0.5f + 4.0f * (float) ((i / 50) % 5);
        release[(size_t) i] = 2.0f + 20.0f * (float) ((i / 90) % 3);
        scale[(size_t) i] = 0.9f - 0.0001f * (float) (i % 1000);
        gain[(size_t) i] = -6.0f + (float) ((i / 333) % 4);
    }

    const auto render = [&] (const std::vector<int>& calls) {
        EnvelopeFollower follower;
        follower.prepare (2, 44100.0);
        std::vector<float> out (length);
        size_t next = 0;
        for (int start = 0; start < length;)
        {
            const int n = std::min (calls[next++ % calls.size()], length - start);
            EnvelopeFollowerParameters p;
            p.attack = { 0.0f, attack.data() + start, true };
            p.release = { 0.0f, release.data() + start, true };
            p.scale = { 0.0f, scale.data() + start, true };
            p.inputGain = { 0.0f, gain.data() + start, true };
            follower.processBlock (input.data() + start, out.data() + start, n, p);
            start += n;
        }
        return out;
    };

    const auto reference = render ({ chunk });
    const std::vector<std::pair<std::string, std::vector<int>>> rows {
        { "single samples", { 1 } }, { "441", { 441 } },  { "4096", { 4096 } },
        { "100", { 100 } },         { "mixed", { 17, 3, 200, 64, 1, 1000, 63 } },
    };
    for (const auto& [name, calls] : rows)
    {
        SCOPED_TRACE (name);
        EXPECT_TRUE (render (calls) == reference);
    }
}

TEST (EnvelopeFollower, ChannelsAreIndependentAndTheMonoFormUsesChannelZero)
{
    EnvelopeFollower follower;
    follower.prepare (2, 44100.0);
    const auto p = timesOf (0.0f, 0.0f);

    std::vector<float> loud (2 * chunk, 0.64f), quiet (2 * chunk, 0.0f), out (2 * chunk, -1.0f);
    follower.processBlock (loud.data(), out.data(), 2 * chunk, p);
    EXPECT_FLOAT_EQ (out.back(), 0.64f);
    EXPECT_FLOAT_EQ (loud[0], 0.64f); // the source is left alone

    follower.process (quiet.data(), 2 * chunk, 1, p);
    EXPECT_FLOAT_EQ (quiet.back(), 0.0f);

    std::vector<float> again (chunk, 0.64f);
    follower.process (again.data(), chunk, 0, p);
    EXPECT_FLOAT_EQ (again[0], 0.64f); // channel 0 kept its level from the mono call

    follower.reset();
    std::vector<float> afterReset (2 * chunk, 0.64f);
    follower.process (afterReset.data(), 2 * chunk, 0, p);
    EXPECT_FLOAT_EQ (afterReset[chunk - 1], 0.0f);
    EXPECT_FLOAT_EQ (afterReset.back(), 0.64f);
}

TEST (EnvelopeFollower, ScaleAndInputGainApply)
{
    EnvelopeFollower follower;
    follower.prepare (1, 44100.0);
    const std::vector<float> scale (2 * chunk, 0.9f);
    auto p = timesOf (0.0f, 0.0f);
    p.scale = { 0.0f, scale.data(), true };
    p.inputGain.value = 6.0206f; // doubles the input before measuring

    std::vector<float> block (2 * chunk, 0.125f);
    follower.process (block.data(), 2 * chunk, 0, p);
    EXPECT_NEAR (block.back(), 0.25f * 0.9f, 1e-5f);
}

TEST (EnvelopeFollower, NonFiniteInputNeverPoisonsTheLevel)
{
    EnvelopeFollower follower;
    follower.prepare (1, 44100.0);
    const auto p = timesOf (0.0f, 0.0f);

    std::vector<float> block (2 * chunk, 0.25f);
    follower.process (block.data(), 2 * chunk, 0, p);
    std::vector<float> garbage (chunk, INFINITY);
    garbage[3] = std::nanf ("");
    garbage[9] = -INFINITY;
    follower.process (garbage.data(), chunk, 0, p);
    std::vector<float> next (2 * chunk, 0.25f);
    follower.process (next.data(), 2 * chunk, 0, p);

    for (float v : garbage)
        EXPECT_TRUE (std::isfinite (v));
    for (float v : next)
        ASSERT_FLOAT_EQ (v, 0.25f);
}
