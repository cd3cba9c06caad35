/*
 * These tests check PeakMeter, which keeps for each channel the peak of the last 1024 samples and
 * reports it in decibels through getLevel. With offsetLevels set, a held half-scale peak reads 100
 * dB higher. Silence reads -120 plainly and 0 with offset. The tests also check that feeding a
 * stream in 100-sample pieces gives the same level as one 1500-sample call.
 */
#include <gtest/gtest.h>

#include "dsp/blocks/PeakMeter.h"

#include <cmath>
#include <string>
#include <vector>

using namespace TorvinDSP;

namespace
{
// One row: the offset setting, a few nonzero samples placed in silence, the block length and the
// level expected on channel 1 afterwards.
struct MeterCase
{
    std::string name;
    bool offsetLevels;
    std::vector<std::pair<int, float>> impulses; // position, value
    int length;
    float expected;
};
} // namespace

TEST (PeakMeter, HoldsTheWindowPeakThenFalls)
{
    const float halfDb = 20.0f * std::log10 (0.5f);
    // The window is 1024 samples. An impulse at 0 is still held after 1024 samples but gone after
    // 2048. In a 3000-sample block the last window starts at 1976, so a peak at 2000 stays and one
    // at 100 drops out.
    const std::vector<MeterCase> cases {
        { "silence, plain dB", false, {}, 512, -120.0f },
        { "silence, offset", true, {}, 512, 0.0f },
        { "half scale still held at the window end", false, { { 0, 0.5f } }, 1024, halfDb },
        { "half scale held, offset", true, { { 0, 0.5f } }, 1024, halfDb + 100.0f },
        { "half scale gone one window later", false, { { 0, 0.5f } }, 2048, -120.0f },
        { "long block: a peak in the last window remains", false, { { 2000, -0.25f } }, 3000, 20.0f * std::log10 (0.25f) },
        { "long block: a peak before the last window falls out", false, { { 100, 0.9f } }, 3000, -120.0f },
        { "full scale is 0 dB", false, { { 7, 1.0f } }, 64, 0.0f },
    };

    for (const auto& row : cases)
    {
        SCOPED_TRACE (row.name);
        PeakMeter meter;
        meter.offsetLevels = row.offsetLevels;
        std::vector<float> signal ((size_t) row.length, 0.0f);
        for (auto [position, value] : row.impulses)
            signal[(size_t) position] = value;

        meter.process (signal.data(), row.length, 1, {});
        EXPECT_NEAR (meter.getLevel (1), row.expected, 1e-4f);
        EXPECT_EQ (meter.getLevel (0), 0.0f); // the other channel is untouched
    }
}

TEST (PeakMeter, SplitBlocksGiveTheSameLevelAsOneBlock)
{
    std::vector<float> signal (1500, 0.0f);
    signal[300] = 0.75f;

    PeakMeter whole, split;
    whole.process (signal.data(), 1500, 0, {});
    for (int offset = 0; offset < 1500; offset += 100)
    {
        split.process (signal.data() + offset, 100, 0, {});
        // present while the peak is among the last 1024 samples
        const int newest = offset + 99;
        // These meters are left at their default setting, and they read above 90 only while the
        // 0.75 peak is among the newest 1024 samples. For example offset 1200 ends at 1299 (276 ≤
        // 300, present), while offset 1300 ends at 1399 (376 > 300, gone).
        EXPECT_EQ (split.getLevel (0) > 90.0f, newest >= 300 && newest - 1023 <= 300) << offset;
    }
    EXPECT_FLOAT_EQ (split.getLevel (0), whole.getLevel (0));
    // By the end the peak at 300 lies outside the last window, so the default meter reads 0.
    EXPECT_EQ (whole.getLevel (0), 0.0f);
}
