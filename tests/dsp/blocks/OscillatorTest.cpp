/*
 * These tests check Oscillator and MultitimbralOscillator against waveforms computed directly.
 * With positionIsInput set, the buffer passed to process holds positions in cycles, and each is
 * replaced by the waveform's value there. Otherwise the oscillator makes its own positions from
 * frequency, sample rate and any per-channel offset. The tests cover wrapping of negative
 * positions, pitch by counting zero crossings, and a fixed noise sequence that reset does not
 * restart. They also check band-limited table choice and how the multitimbral form crossfades
 * neighbouring oscillators by a waveform position from 0 to 1.
 */
#include <gtest/gtest.h>

#include "dsp/blocks/MultitimbralOscillator.h"
#include "dsp/blocks/Wavetables.h"

#include <cmath>
#include <string>
#include <vector>

using namespace TorvinDSP;

namespace
{
// The plain waveforms by their definitions, at a position already wrapped into [0, 1).
float plainWaveform (int waveform, float x)
{
    // Reference values used throughout; sine and noise are not handled here and fall to 0, so only
    // the listed waveforms may be passed.
    switch (waveform)
    {
        case waveformCosine: return std::cos (6.2831855f * x);
        case waveformTriangle: return 1.0f - 4.0f * std::min (x, 1.0f - x);
        case waveformSaw: return 2.0f * x - 1.0f;
        case waveformFallingSaw: return 1.0f - 2.0f * x;
        case waveformSquare:
        {
            // The square is read a quarter cycle ahead. For example x = 0 gives y = 0.25 and -1, x
            // = 0.25 gives y = 0.5 exactly and 0.5, x = 0.5 gives 1, and x = 0.75 wraps to 0 and
            // gives -1.
            const float y = std::fmod (x + 0.25f, 1.0f);
            return y < 0.5f ? -1.0f : (y > 0.5f ? 1.0f : 0.5f);
        }
        default: return 0.0f;
    }
}

// Four specs in order cosine, triangle, saw and square, so a waveform position p falls between
// spec floor(3p) and the next.
const std::vector<OscillatorSpec> productSpecs { { waveformCosine, warpNone }, { waveformTriangle, warpNone }, { waveformSaw, warpNone }, { waveformSquare, warpNone } };

// Parameters that make process read its buffer as positions, with shape set to 0.5.
OscillatorParameters positionsGiven()
{
    OscillatorParameters p;
    p.positionIsInput = true;
    p.shape.value = 0.5f;
    return p;
}
} // namespace

TEST (Oscillator, WaveformsAtKnownPositions)
{
    struct Row
    {
        std::string name;
        int waveform;
        std::vector<float> expected; // at positions 0, 0.25, 0.5, 0.75
    };
    const std::vector<Row> rows {
        { "cosine", waveformCosine, { 1.0f, 0.0f, -1.0f, 0.0f } },
        { "sine", waveformSine, { 0.0f, 1.0f, 0.0f, -1.0f } },
        { "triangle", waveformTriangle, { 1.0f, 0.0f, -1.0f, 0.0f } },
        { "saw", waveformSaw, { -1.0f, -0.5f, 0.0f, 0.5f } },
        { "square reads a quarter ahead; exactly half passes", waveformSquare, { -1.0f, 0.5f, 1.0f, -1.0f } },
        { "falling saw", waveformFallingSaw, { 1.0f, 0.5f, 0.0f, -0.5f } },
        { "unknown waveform outputs the positions", 9, { 0.0f, 0.25f, 0.5f, 0.75f } },
    };

    for (const auto& row : rows)
    {
        SCOPED_TRACE (row.name);
        Oscillator oscillator (row.waveform, warpNone);
        oscillator.prepare (1, 48000.0);
        std::vector<float> x { 0.0f, 0.25f, 0.5f, 0.75f };
        oscillator.process (x.data(), 4, 0, positionsGiven());
        for (size_t i = 0; i < 4; ++i)
            EXPECT_NEAR (x[i], row.expected[i], 1e-5f) << i;
    }
}

TEST (Oscillator, NegativePositionsWrapAndStayInRange)
{
    // a negative offset (as the modulating signal gives) must not push the
    // triangle to 5 or the saw to -3: positions wrap with floor, not trunc
    for (int waveform : { waveformCosine, waveformTriangle, waveformSaw, waveformSquare, waveformFallingSaw })
    {
        SCOPED_TRACE (waveform);
        Oscillator oscillator (waveform, warpNone);
        oscillator.prepare (2, 48000.0);

        std::vector<float> offsets (1024);
        for (size_t i = 0; i < offsets.size(); ++i)
            offsets[i] = -3.0f + 0.005f * (float) i;
        // Channel 0 has no offsets and channel 1 reads offsets from -3 to about 2.1 cycles, so
        // this channel passes through negative positions.
        const float* channelOffsets[] = { nullptr, offsets.data() };
        OscillatorParameters p;
        p.frequency.value = 300.0f;
        p.channelOffsets = channelOffsets;

        std::vector<float> out (1024);
        oscillator.process (out.data(), 1024, 1, p);
        for (float v : out)
            ASSERT_TRUE (v >= -1.0f && v <= 1.0f) << v;

        // Floor wrapping maps -0.25 to 0.75 and -1.6 to 0.4 (floor is -2); truncation would give
        // -0.25 and -0.6 instead.
        std::vector<float> given { -0.25f, -1.6f };
        oscillator.process (given.data(), 2, 0, positionsGiven());
        EXPECT_NEAR (given[0], plainWaveform (waveform, 0.75f), 1e-5f);
        EXPECT_NEAR (given[1], plainWaveform (waveform, 0.4f), 1e-5f);
    }
}

TEST (Oscillator, FrequencyMatchesByZeroCrossings)
{
    struct Row
    {
        double sampleRate;
        float frequency;
        bool perSample;
    };
    const std::vector<Row> rows { { 44100.0, 440.0f, false }, { 48000.0, 1000.0f, true }, { 96000.0, 5000.0f, true }, { 44100.0, 61.7f, false } };

    for (const auto& row : rows)
    {
        SCOPED_TRACE (row.frequency);
        Oscillator oscillator (waveformSine, warpNone);
        oscillator.prepare (1, row.sampleRate);
        // One 4096-sample frequency array serves every block, since no block is longer; the rows
        // alternate constant and per-sample frequency.
        const std::vector<float> f (4096, row.frequency);
        OscillatorParameters p;
        p.frequency = { row.frequency, f.data(), row.perSample };

        // one second in blocks; count rising zero crossings
        const int total = (int) row.sampleRate;
        std::vector<float> block (4096);
        int crossings = 0;
        // Starting from 0 means the first sample can never count as a crossing, because 0 < 0 is
        // false.
        float previous = 0.0f;
        for (int done = 0; done < total; done += 4096)
        {
            const int n = std::min (4096, total - done);
            oscillator.process (block.data(), n, 0, p);
            for (int i = 0; i < n; ++i)
            {
                if (previous < 0.0f && block[(size_t) i] >= 0.0f)
                    ++crossings;
                previous = block[(size_t) i];
            }
        }
        // Over one second the count of rising crossings must be within one of the frequency in
        // hertz, for example 440 or 441 for a 440 Hz row.
        EXPECT_NEAR (crossings, row.frequency, 1.0);
    }
}

TEST (Oscillator, NoiseRepeatsAfterConstructionAndContinuesAcrossReset)
{
    const auto draw = [] (Oscillator& oscillator) {
        std::vector<float> v (256, 0.0f);
        oscillator.process (v.data(), 256, 0, positionsGiven());
        return v;
    };
    Oscillator a (waveformNoise, warpNone), b (waveformNoise, warpNone);
    a.prepare (1, 48000.0);
    b.prepare (1, 48000.0);

    const auto first = draw (a);
    EXPECT_EQ (first, draw (b));
    // Two fresh oscillators must draw the same 256 values, and the first draw is pinned to a fixed
    // value.
    EXPECT_FLOAT_EQ (first[0], (404933.0f - 1073741824.0f) / 1073741824.0f);
    a.reset();
    // After reset the next 256 values must differ from the first, so reset continues the sequence
    // instead of restarting it.
    EXPECT_NE (draw (a), first);

    double mean = 0.0;
    for (float v : first)
    {
        ASSERT_TRUE (v >= -1.0f && v < 1.0f);
        mean += v / 256.0;
    }
    EXPECT_LT (std::abs (mean), 0.15);
}

TEST (Oscillator, BandLimitedTablesFollowTheHarmonicCount)
{
    // 440 and 441 Hz both map to table 50, 21000 Hz to table 0 and 1 Hz to table 734; zero,
    // negative, too-high, NaN and infinite frequencies all map to 0.
    EXPECT_EQ (BandLimitedTables::tableForFrequency (440.0f), 50);
    EXPECT_EQ (BandLimitedTables::tableForFrequency (441.0f), 50);
    EXPECT_EQ (BandLimitedTables::tableForFrequency (21000.0f), 0);
    EXPECT_EQ (BandLimitedTables::tableForFrequency (1.0f), 734);
    for (float bad : { 0.0f, -440.0f, 30000.0f, 1.0e-30f * 0.0f, NAN, INFINITY })
        EXPECT_EQ (BandLimitedTables::tableForFrequency (bad), 0);

    // the saw of table 50 against the normalised sum of its 50 harmonics
    std::vector<double> sum (1024, 0.0);
    double peak = 0.0;
    for (size_t j = 0; j < sum.size(); ++j)
    {
        for (int k = 1; k <= 50; ++k)
            sum[j] += std::sin (2.0 * M_PI * k * (double) j / 1024.0) / k;
        peak = std::max (peak, std::abs (sum[j]));
    }

    Oscillator saw (waveformSaw, warpNone);
    saw.prepare (1, 44100.0);
    saw.setBandLimited (true);
    const std::vector<float> f (8, 440.0f);
    auto p = positionsGiven();
    p.frequency = { 0.0f, f.data(), true };
    std::vector<float> x { 0.0f, 0.1f, 0.25f, 0.5f, 0.9f, 0.999f };
    const auto positions = x;
    saw.process (x.data(), (int) x.size(), 0, p);
    for (size_t i = 0; i < x.size(); ++i)
    {
        // The expected value is read one entry ahead of 1024 × position with linear interpolation.
        // For example position 0.25 gives q = 257 and sum[257] / peak, and 0.999 gives q ≈
        // 1023.98, blending sum[1023] with sum[0].
        const double q = 1.0 + 1024.0 * positions[i];
        const auto k = (size_t) q;
        const double frac = q - (double) k;
        const double expected = (sum[k % 1024] * (1.0 - frac) + sum[(k + 1) % 1024] * frac) / peak;
        EXPECT_NEAR (x[i], expected, 1e-4) << positions[i];
    }

    // above 22,050 / 2 Hz only table 0 fits: silence
    const std::vector<float> high (8, 21000.0f);
    p.frequency = { 0.0f, high.data(), true };
    std::vector<float> silent { 0.1f, 0.3f, 0.7f };
    saw.process (silent.data(), 3, 0, p);
    EXPECT_EQ (silent, (std::vector<float> { 0.0f, 0.0f, 0.0f }));
}

// The constant waveform position picks the blend: 0 is cosine only, 1 is square only, 0.5 is 3 ×
// 0.5 = 1.5, halfway between triangle and saw, and 3 is held at 1.
TEST (MultitimbralOscillator, ConstantPositionsPickTheirOscillators)
{
    struct Row
    {
        std::string name;
        float position;
        std::vector<std::pair<int, float>> blend; // waveform, weight
    };
    const std::vector<Row> rows {
        { "0 is the first only", 0.0f, { { waveformCosine, 1.0f } } },
        { "1 is the last only", 1.0f, { { waveformSquare, 1.0f } } },
        { "0.5 is half triangle, half saw", 0.5f, { { waveformTriangle, 0.5f }, { waveformSaw, 0.5f } } },
        { "above 1 is clamped", 3.0f, { { waveformSquare, 1.0f } } },
    };

    for (const auto& row : rows)
    {
        SCOPED_TRACE (row.name);
        MultitimbralOscillator oscillator (productSpecs);
        oscillator.prepare (2, 48000.0);
        const std::vector<float> waveform (512, row.position);
        MultitimbralOscillatorParameters p;
        p.frequency.value = 187.5f; // 256 samples per cycle
        p.waveform = { 0.0f, waveform.data(), true };

        std::vector<float> out (512);
        // Channel 1 runs without offsets, so its position is i / 256 wrapped into [0, 1).
        oscillator.process (out.data(), 512, 1, p);
        for (size_t i = 0; i < out.size(); i += 7)
        {
            const float x = (float) i / 256.0f - std::floor ((float) i / 256.0f);
            float expected = 0.0f;
            for (auto [shape, w] : row.blend)
                expected += w * plainWaveform (shape, x);
            ASSERT_NEAR (out[i], expected, 1e-4f) << i;
        }
    }
}

TEST (MultitimbralOscillator, MovingPositionCrossfadesEveryOscillatorOnTheWay)
{
    MultitimbralOscillator oscillator (productSpecs);
    oscillator.prepare (1, 48000.0);
    std::vector<float> waveform (4096);
    for (size_t i = 0; i < waveform.size(); ++i)
        waveform[i] = (float) i / 4095.0f;
    std::vector<float> offsets (4096, -0.4f);
    const float* channelOffsets[] = { offsets.data() };

    MultitimbralOscillatorParameters p;
    p.frequency.value = 300.0f;
    p.channelOffsets = channelOffsets;
    p.waveform = { 0.0f, waveform.data(), true };

    std::vector<float> out (4096);
    oscillator.process (out.data(), 4096, 0, p);
    for (size_t i = 0; i < out.size(); i += 5)
    {
        const double cycles = 300.0 * (double) i / 48000.0 - 0.4;
        const float x = (float) (cycles - std::floor (cycles));
        const float hw = 3.0f * waveform[i];
        // Capping t at 2 keeps the last sample, where hw = 3, at the square with fraction 1
        // instead of reading past the fourth spec; for example waveform 0.5 gives hw 1.5, t = 1
        // and a half triangle, half saw blend.
        const int t = std::min ((int) hw, 2);
        const float fraction = hw - (float) t;
        const float expected = (1.0f - fraction) * plainWaveform (productSpecs[(size_t) t].waveform, x)
                             + fraction * plainWaveform (productSpecs[(size_t) t + 1].waveform, x);
        // The tolerance is looser than with constant positions because the moving position and the
        // phase accumulated over 4096 samples add small errors.
        ASSERT_NEAR (out[i], expected, 2e-3f) << i;
    }
}
