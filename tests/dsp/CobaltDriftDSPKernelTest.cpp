/*
 * Checks the latency and frame size that CobaltDriftDSPKernel reports for each sample rate and
 * setting, and that step parameters reach its curve sequencer. Each case builds a KernelRig, which
 * stores the rate and channel count, applies settings with no ramp, and then prepares the kernel.
 */
#include <gtest/gtest.h>

#include "tests/dsp/CobaltDriftDSPKernelTestRig.h"

#include <string>

namespace
{
namespace I = CobaltDriftIndex;

// One expected lookahead. Algorithm 1 gives 0 at every intensity, and intensities 0, 1 and 2 give
// about 1, 10 and 50 ms: 0.05 × 44100 = 2205.
struct LatencyRow
{
    double sampleRate;
    int algorithm, intensity;
    int expected;
};

// The lookahead is the single-precision time widened and truncated, so 10 ms
// at 44.1 kHz is 440 samples (not 441) and at 48 kHz 479 (not 480).
TEST (CobaltDriftDSPKernel, LatencyFollowsRateAlgorithmAndIntensity)
{
    const std::vector<LatencyRow> rows {
        { 44100.0, 0, 0, 44 },  { 44100.0, 0, 1, 440 },  { 44100.0, 0, 2, 2205 },
        { 44100.0, 2, 1, 440 }, { 44100.0, 1, 0, 0 },    { 44100.0, 1, 2, 0 },
        { 48000.0, 0, 0, 48 },  { 48000.0, 0, 1, 479 },  { 48000.0, 2, 2, 2400 },
        { 48000.0, 1, 1, 0 },   { 96000.0, 0, 0, 96 },   { 96000.0, 2, 1, 959 },
        { 96000.0, 0, 2, 4800 }, { 192000.0, 0, 2, 9600 }, { 8000.0, 0, 1, 79 },
    };

    for (const auto& row : rows)
    {
        SCOPED_TRACE (std::to_string (row.sampleRate) + " Hz, algorithm " + std::to_string (row.algorithm)
                      + ", intensity " + std::to_string (row.intensity));
        // The settings are applied before prepare, so the first latency read already reflects
        // them.
        KernelRig rig (row.sampleRate, 2, { { I::Algorithm, (float) row.algorithm }, { I::Intensity, (float) row.intensity } });
        EXPECT_EQ (rig.kernel->getLatencySamples(), row.expected);
        // The static latencyFor must agree with the prepared instance, without needing a kernel.
        EXPECT_EQ (CobaltDriftDSPKernel::latencyFor (row.algorithm, row.intensity, row.sampleRate), row.expected);

        // A change from another thread is reported at once, before any block runs.
        rig.kernel->setParameter (I::Algorithm, row.algorithm == 1 ? 0.0f : 1.0f, 0);
        // Switching between algorithm 1 and any other always changes the expected value, between
        // zero and a nonzero lookahead, so a stale cached latency would fail here.
        EXPECT_EQ (rig.kernel->getLatencySamples(), CobaltDriftDSPKernel::latencyFor (row.algorithm == 1 ? 0 : 1, row.intensity, row.sampleRate));
    }
}

// At 44.1 kHz, 30 ms is 1323 samples and the next power of two is 2048. The 8 kHz row expects 512,
// above the 256 that 240 samples would give.
TEST (CobaltDriftDSPKernel, FrameHoldsThirtyMillisecondsAsAPowerOfTwo)
{
    const std::vector<std::pair<double, int>> rows {
        { 8000.0, 512 }, { 22050.0, 1024 }, { 44100.0, 2048 }, { 48000.0, 2048 }, { 96000.0, 4096 }, { 176400.0, 8192 }, { 192000.0, 8192 },
    };
    for (const auto& [rate, expected] : rows)
    {
        SCOPED_TRACE (rate);
        KernelRig rig (rate, 2);
        EXPECT_EQ (rig.kernel->getFrameSize(), expected);
    }
}

TEST (CobaltDriftDSPKernel, SequencerStepsTakeTheirParameters)
{
    KernelRig rig (44100.0, 2);
    auto& kernel = *rig.kernel;
    const auto& sequencer = kernel.getCurveSequencer();

    // The defaults reach every step: value 0.5, curve 1, length 8.
    for (int k = 0; k < I::stepCount; ++k)
    {
        EXPECT_FLOAT_EQ (sequencer.getStepValue (k), 0.5f);
        EXPECT_EQ (sequencer.getStepCurve (k), 1);
    }
    EXPECT_EQ (sequencer.getLength(), 8);

    // Values stay unrounded, curves round half away from zero.
    kernel.setParameter (I::stepValue (3), 0.37f, 0);
    // 2.5 becomes 3, while 2.4 would give 2.
    kernel.setParameter (I::stepCurve (15), 2.5f, 0);
    kernel.setParameter (I::SequencerLength, 12.0f, 0);
    EXPECT_FLOAT_EQ (sequencer.getStepValue (3), 0.37f);
    EXPECT_EQ (sequencer.getStepCurve (15), 3);
    EXPECT_EQ (sequencer.getLength(), 12);
}

// No rate or channels are set and prepare is never called, yet refresh still reports the 44.1 kHz,
// algorithm 0, intensity 0 values from the tables above.
TEST (CobaltDriftDSPKernel, RefreshBeforePrepareIsHarmless)
{
    CobaltDriftDSPKernel kernel;
    kernel.refresh();
    EXPECT_EQ (kernel.getLatencySamples(), 44);
    EXPECT_EQ (kernel.getFrameSize(), 2048);
}
} // namespace
