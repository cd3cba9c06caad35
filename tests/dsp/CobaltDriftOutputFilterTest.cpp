#include <gtest/gtest.h>

#include "tests/dsp/CobaltDriftDSPKernelTestRig.h"

#include <string>

// The output filter follows a fast Cutoff move without a burst of high
// frequencies: a tone well under both cutoffs comes through a line of the
// cutoff with only a little energy above 3 kHz.
namespace
{
namespace I = CobaltDriftIndex;

constexpr double filterTestRate = 48000.0;
constexpr int filterTestMoveStart = 24011;
constexpr int filterTestLength = 48000;

// Three high-pass sections at 3 kHz (Q 0.707) over x, in doubles.
std::vector<double> highPassed (const std::vector<float>& x)
{
    const double k = std::tan (3.14159265358979 * 3000.0 / filterTestRate), q = 0.7071;
    const double norm = 1.0 / (1.0 + k / q + k * k);
    const double a0 = norm, a1 = -2.0 * norm, a2 = norm;
    const double b1 = 2.0 * (k * k - 1.0) * norm, b2 = (1.0 - k / q + k * k) * norm;
    std::vector<double> y (x.begin(), x.end());
    for (int section = 0; section < 3; ++section)
    {
        double x1 = 0, x2 = 0, y1 = 0, y2 = 0;
        for (auto& v : y)
        {
            const double out = a0 * v + a1 * x1 + a2 * x2 - b1 * y1 - b2 * y2;
            x2 = x1;
            x1 = v;
            y2 = y1;
            y1 = out;
            v = out;
        }
    }
    return y;
}

// The peak above 3 kHz from the move's start to 100 ms after its end, in dB against the tone's peak before it.
double burstLevel (int moveSamples, int blockSize)
{
    KernelRig rig (filterTestRate, 2, { { I::Amount, 0.0f }, { I::EffectDryWet, 100.0f }, { I::Cutoff, 6000.0f } });
    auto signal = makeSine (2, filterTestLength, 220.0, filterTestRate);
    std::vector<float*> channels (2);
    for (int start = 0; start < filterTestLength;)
    {
        int n = std::min (blockSize, filterTestLength - start);
        if (start < filterTestMoveStart && start + n > filterTestMoveStart)
            n = filterTestMoveStart - start;
        if (start == filterTestMoveStart)
        {
            rig.kernel->beginPoints();
            rig.kernel->addPoint (I::Cutoff, 224.4f, 0, (std::uint32_t) moveSamples);
        }
        for (int c = 0; c < 2; ++c)
            channels[(size_t) c] = signal[(size_t) c].data() + start;
        rig.processBlock (channels.data(), n);
        start += n;
    }

    double tone = 0.0, burst = 0.0;
    for (int i = filterTestMoveStart - 4800; i < filterTestMoveStart; ++i)
        tone = std::max (tone, (double) std::abs (signal[0][(size_t) i]));
    const auto high = highPassed (signal[0]);
    for (int i = filterTestMoveStart; i < std::min (filterTestLength, filterTestMoveStart + moveSamples + 4800); ++i)
        burst = std::max (burst, std::abs (high[(size_t) i]));
    return 20.0 * std::log10 (burst / tone);
}

TEST (CobaltDriftOutputFilter, AFastCutoffLineMakesNoBurstOfHighFrequencies)
{
    struct Row
    {
        int milliseconds;
        double boundDb;
    };
    // A step of the cutoff takes its 20 ms ramp.
    for (const auto row : { Row { 1, -20.0 }, Row { 5, -28.0 }, Row { 20, -35.0 }, Row { 100, -46.0 } })
        for (const int block : { 128, 1024 })
        {
            const double level = burstLevel (row.milliseconds * 48, block);
            EXPECT_LT (level, row.boundDb) << row.milliseconds << " ms, block " << block;
        }
}
} // namespace
