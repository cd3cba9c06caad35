/*
 * These tests check two gain blocks. Gain scales a buffer in place by a decibel amount, given
 * either as one value or as a per-sample array. DryWet blends a dry and a wet buffer by a
 * percentage, with or without centre boost. The last test runs a moving gain and mix twice, the
 * second call with extra true flags, and requires the second result to match, bit for bit, a fresh
 * Gain and DryWet run once, only when the first call had the same length and also moved.
 */
#include <gtest/gtest.h>

#include "dsp/blocks/DryWet.h"
#include "dsp/blocks/Gain.h"

#include <cmath>
#include <string>
#include <vector>

using namespace TorvinDSP;

// Each row turns decibels into a factor, for example -6.0206 dB gives 10^(-6.0206/20) ≈ 0.5, +20
// dB gives 10 and -100 dB gives 1e-5; the tolerance is scaled by that factor so the tiny -100 dB
// outputs are still checked relative to their own size.
TEST (Gain, ConstantAndPerSampleGainsMatchDecibels)
{
    struct Row
    {
        std::string name;
        float dB;
        float expectedFactor;
    };
    const std::vector<Row> rows {
        { "0 dB is unity", 0.0f, 1.0f },
        { "-6.0206 dB halves", -6.0206f, 0.5f },
        { "+20 dB is ten times", 20.0f, 10.0f },
        { "-100 dB", -100.0f, 1.0e-5f },
    };

    for (const auto& row : rows)
    {
        SCOPED_TRACE (row.name);
        const std::vector<float> input { 0.1f, -0.4f, 0.8f, 0.0f, -1.0f };
        const int n = (int) input.size();

        Gain gain;
        auto constant = input;
        // The inner braces set only the constant value, so this call takes the constant path.
        gain.process (constant.data(), n, { { row.dB } });

        const std::vector<float> dBs ((size_t) n, row.dB);
        auto perSample = input;
        // Value, array and flag select the per-sample path; its constant is 0 dB, so matching the
        // constant result shows the array, not the value, was used.
        gain.process (perSample.data(), n, { { 0.0f, dBs.data(), true } });

        for (int i = 0; i < n; ++i)
        {
            EXPECT_NEAR (constant[(size_t) i], input[(size_t) i] * row.expectedFactor, 1e-5f * row.expectedFactor);
            EXPECT_NEAR (perSample[(size_t) i], constant[(size_t) i], 1e-5f * row.expectedFactor);
        }
    }
}

// Without centre boost the dry gain is 1 - mix/100 and the wet gain mix/100, both held inside 0 to
// 1, so 150% is all wet and -20% all dry.
TEST (DryWet, MixesByPercentWithAndWithoutCentreBoost)
{
    struct Row
    {
        std::string name;
        bool centreBoost;
        float mix;
        float dryGain, wetGain;
    };
    // With centre boost at 25% the dry side stays at 1 and the wet side is expected at 0.5^1.5,
    // about 0.354.
    const float quarterShaped = std::pow (0.5f, 1.5f);
    const std::vector<Row> rows {
        { "linear, centre", false, 50.0f, 0.5f, 0.5f },
        { "linear, all wet", false, 100.0f, 0.0f, 1.0f },
        { "linear, above 100 is all wet", false, 150.0f, 0.0f, 1.0f },
        { "linear, below 0 is all dry", false, -20.0f, 1.0f, 0.0f },
        { "boost, centre keeps both at full level", true, 50.0f, 1.0f, 1.0f },
        { "boost, quarter is shaped", true, 25.0f, 1.0f, quarterShaped },
        { "boost, all dry", true, 0.0f, 1.0f, 0.0f },
    };

    for (const auto& row : rows)
    {
        SCOPED_TRACE (row.name);
        DryWet dryWet;
        dryWet.centreBoost = row.centreBoost;

        const std::vector<float> dry { 1.0f, -0.5f, 0.25f };
        const std::vector<float> wet { 0.3f, 0.7f, -1.0f };
        const std::vector<float> mix (3, row.mix);
        // out aliases dry: the mix must not depend on a separate output buffer
        auto out = dry;
        // Arguments run dry, wet, out, length and per-sample mix; out and dry are the same buffer
        // here.
        dryWet.mix (out.data(), wet.data(), out.data(), 3, mix.data());

        for (size_t i = 0; i < 3; ++i)
            EXPECT_NEAR (out[i], dry[i] * row.dryGain + wet[i] * row.wetGain, 1e-6f);
    }
}

TEST (GainDryWet, ASecondChannelTakesTheFirstOnesWorkBitForBitOnlyWhereItHolds)
{
    // A moving gain or mix is worked out for the first channel of a stretch and taken again
    // for the next; what the last call left must be taken only when it is that very work:
    // not after a call that stood still, nor after one of another length.
    constexpr int n = 67;
    std::vector<float> dBs (n), mixes (n), dry (n), wet (n);
    for (int i = 0; i < n; ++i)
    {
        dBs[(size_t) i] = -12.0f + 0.21f * (float) i;
        mixes[(size_t) i] = 100.0f - 1.3f * (float) i;
        dry[(size_t) i] = std::sin (0.3f * (float) i);
        wet[(size_t) i] = std::cos (0.17f * (float) i);
    }
    // Reference result: one Gain and DryWet pass over the first length samples with nothing
    // carried from an earlier call.
    const auto fresh = [&] (int length) {
        Gain gain;
        DryWet dryWet;
        dryWet.centreBoost = false;
        auto out = wet;
        gain.process (out.data(), length, { { 0.0f, dBs.data(), true } });
        dryWet.mix (dry.data(), out.data(), out.data(), length, mixes.data());
        return out;
    };

    struct Row
    {
        const char* name;
        bool firstMoves;
        int firstLength, secondLength;
    };
    const Row rows[] {
        { "after the same moving gain and mix", true, n, n },
        { "after a gain and mix that stood", false, n, n },
        { "after a shorter call", true, n - 5, n },
    };
    for (const auto& row : rows)
    {
        SCOPED_TRACE (row.name);
        Gain gain;
        DryWet dryWet;
        dryWet.centreBoost = false;
        auto first = wet;
        // The standing-still row uses a constant 3 dB and passes true as the mix's extra flag; the
        // moving rows pass false.
        if (row.firstMoves)
            gain.process (first.data(), row.firstLength, { { 0.0f, dBs.data(), true } });
        else
            gain.process (first.data(), row.firstLength, { { 3.0f } });
        dryWet.mix (dry.data(), first.data(), first.data(), row.firstLength, mixes.data(), ! row.firstMoves);

        auto second = wet;
        // The second pass always uses the moving gain and mix with its extra flags set; in the
        // shorter row the first call covered 62 samples and this one covers 67, so its result must
        // still equal fresh (67).
        gain.process (second.data(), row.secondLength, { { 0.0f, dBs.data(), true }, true });
        dryWet.mix (dry.data(), second.data(), second.data(), row.secondLength, mixes.data(), false, true);
        const auto expected = fresh (row.secondLength);
        for (int i = 0; i < row.secondLength; ++i)
            ASSERT_EQ (second[(size_t) i], expected[(size_t) i]) << i;
    }
}
