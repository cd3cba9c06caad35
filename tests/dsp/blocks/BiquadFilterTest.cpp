/*
 * Tests BiquadFilter and designBiquad against independent models: the analog prototype of each
 * type after the bilinear warp, and a transposed direct-form recursion in double followed by an
 * optional first-order DC stage. Parameters come either as constants or as per-sample arrays that
 * the filter reads at the start of each chunk. The filter's memory carries across calls and
 * redesigns. processPair and processSteps are compared bit for bit with separate process calls,
 * and step lists that do not rise within the block are cut. Non-finite input must not stay in the
 * memory.
 */
#include <gtest/gtest.h>

#include "dsp/blocks/BiquadFilter.h"

#include <cmath>
#include <algorithm>
#include <complex>
#include <cstring>
#include <random>
#include <string>
#include <utility>
#include <vector>

using namespace TorvinDSP;

namespace
{
using Complex = std::complex<double>;

// A stepped run's steps as a test writes them, (start, frequency) pairs.
struct StepList
{
    // starts and frequencies are parallel arrays of the same length, filled in the given order.
    std::vector<int> starts;
    std::vector<float> frequencies;

    StepList (std::initializer_list<std::pair<int, float>> steps)
    {
        for (const auto& [start, frequency] : steps)
        {
            starts.push_back (start);
            frequencies.push_back (frequency);
        }
    }
    // The view points into this object's vectors, so it is only valid while the StepList lives and
    // stays unchanged.
    BiquadSteps view() const { return { starts.data(), frequencies.data(), (int) starts.size() }; }
    size_t size() const { return starts.size(); }
};

// The analog prototype of each type at the bilinear-warped frequency f: the
// response the digital section must have exactly.
double analyticDecibels (int type, double sampleRate, double f0, double second, double third, double f)
{
    // s is the frequency normalized to the design frequency after the bilinear warp, so s is
    // exactly j at f = f0. For the low-pass, h there is 1 / (j/Q) and |h| = Q. A second of -3.0103
    // dB gives Q ≈ 0.7071, so the level is -3.01 dB.
    const Complex s (0.0, std::tan (M_PI * f / sampleRate) / std::tan (M_PI * f0 / sampleRate));
    const double Q = std::pow (10.0, second / 20.0);
    // The peak takes its gain from third and the shelves take theirs from second; for the other
    // types second is the Q in dB.
    const double g = type == biquadPeak ? third : second;
    // The boost form is built from |g|; a cut is the reciprocal of the matching boost, which the
    // inversions below apply.
    const double V = std::pow (10.0, std::abs (g) / 20.0);
    const Complex one (1.0), s2 = s * s;
    const Complex resonant = s2 + s / Q + one;
    // The shelves' denominator uses a fixed damping of √2 and no Q.
    const Complex shelf = s2 + std::sqrt (2.0) * s + one;

    Complex h;
    switch (type)
    {
        case biquadLowPass: h = one / resonant; break;
        case biquadHighPass: h = s2 / resonant; break;
        case biquadBandPass: h = (s / Q) / resonant; break;
        case biquadNotch: h = (s2 + one) / resonant; break;
        case biquadPeak: h = (s2 + V * s / Q + one) / (s2 + s / Q + one); if (g < 0) h = one / h; break;
        case biquadLowShelf: h = (s2 + std::sqrt (2.0 * V) * s + V) / shelf; if (g < 0) h = one / h; break;
        case biquadHighShelf: h = (V * s2 + std::sqrt (2.0 * V) * s + one) / shelf; if (g < 0) h = one / h; break;
        // Any other type is taken as the all-pass, whose numerator mirrors the denominator, so its
        // level is 0 dB at every f.
        default: h = (s2 - s / Q + one) / resonant; break;
    }
    return 20.0 * std::log10 (std::abs (h));
}

// Level in dB of a sine at f after the filter, measured on a whole number of
// cycles once the transient has died.
double measuredDecibels (BiquadFilter& filter, const BiquadFilterParameters& p, double sampleRate, double f)
{
    // Plays four blocks of 4096 samples with a phase that runs on across them. Only the last block
    // is measured, so the first three let the transient decay.
    const int n = 4096;
    std::vector<float> block ((size_t) n);
    double sinSum = 0.0, cosSum = 0.0;
    for (int b = 0; b < 4; ++b)
    {
        for (int i = 0; i < n; ++i)
            block[(size_t) i] = (float) std::sin (2.0 * M_PI * f * (double) (b * n + i) / sampleRate);
        // Uses channel 1, which is why every caller prepares two channels.
        filter.process (block.data(), n, 1, p);
        if (b == 3)
            for (int i = 0; i < n; ++i)
            {
                const double phase = 2.0 * M_PI * f * (double) (b * n + i) / sampleRate;
                sinSum += block[(size_t) i] * std::sin (phase);
                cosSum += block[(size_t) i] * std::cos (phase);
            }
    }
    // Correlating with a sine and a cosine gives the amplitude as 2/n · √(s² + c²). This is exact
    // only when f fits a whole number of cycles into 4096 samples, which callers arrange by
    // rounding f to a bin.
    return 20.0 * std::log10 (2.0 / n * std::hypot (sinSum, cosSum));
}

// Builds constant parameters: only each field's value is set, unlike the per-sample form used
// elsewhere.
BiquadFilterParameters constants (float frequency, float second, float third)
{
    BiquadFilterParameters p;
    p.frequency.value = frequency;
    p.second.value = second;
    p.third.value = third;
    return p;
}
} // namespace

TEST (BiquadFilter, MagnitudeMatchesTheAnalyticResponseForEveryType)
{
    struct Row
    {
        std::string name;
        int type;
        double sampleRate;
        float frequency, second, third;
    };
    const std::vector<Row> rows {
        { "low-pass, Q 0.707", biquadLowPass, 44100.0, 1000.0f, -3.0103f, 0.0f },
        { "low-pass, resonant", biquadLowPass, 48000.0, 5000.0f, 12.0f, 0.0f },
        { "high-pass", biquadHighPass, 96000.0, 2000.0f, 0.0f, 0.0f },
        { "band-pass", biquadBandPass, 48000.0, 3000.0f, 6.0f, 0.0f },
        { "notch", biquadNotch, 44100.0, 4000.0f, 3.0f, 0.0f },
        { "peak boost", biquadPeak, 48000.0, 1500.0f, 0.0f, 9.0f },
        { "peak cut", biquadPeak, 96000.0, 800.0f, 6.0f, -12.0f },
        { "low shelf boost", biquadLowShelf, 44100.0, 300.0f, 6.0f, 0.0f },
        { "low shelf cut", biquadLowShelf, 48000.0, 500.0f, -9.0f, 0.0f },
        { "high shelf boost", biquadHighShelf, 48000.0, 6000.0f, 4.0f, 0.0f },
        { "high shelf cut", biquadHighShelf, 96000.0, 3000.0f, -10.0f, 0.0f },
        { "all-pass", biquadAllPass, 44100.0, 2000.0f, 0.0f, 0.0f },
    };
    // The first and last probes are used as they stand, and the middle three are scaled by the
    // design frequency, chosen by index below.
    const double probes[] = { 100.0, 0.5, 1.0, 2.0, 8000.0 }; // Hz, then multiples of the design frequency

    for (const auto& row : rows)
    {
        SCOPED_TRACE (row.name);
        BiquadFilter filter;
        filter.type = row.type;
        filter.prepare (2, row.sampleRate);
        const auto p = constants (row.frequency, row.second, row.third);

        const double bin = row.sampleRate / 4096.0;
        for (size_t k = 0; k < std::size (probes); ++k)
        {
            const double wanted = (k == 0 || k == 4) ? probes[k] : probes[k] * row.frequency;
            // Rounds to a whole number of bins so that measuredDecibels sees whole cycles. At 44.1
            // kHz a bin is about 10.77 Hz, so 100 Hz becomes 9 bins, about 96.9 Hz. The floor of
            // one bin keeps the probe off DC.
            const double f = std::max (1.0, std::round (wanted / bin)) * bin;
            SCOPED_TRACE (f);
            // Clears the memory left by the previous probe's tone before the next measurement.
            filter.reset();
            const double expected = analyticDecibels (row.type, row.sampleRate, row.frequency, row.second, row.third, f);
            // Deep in the stopband the measured level is small and less precise, so below -40 dB
            // the tolerance widens from 0.02 to 0.5 dB.
            EXPECT_NEAR (measuredDecibels (filter, p, row.sampleRate, f), expected, expected < -40.0 ? 0.5 : 0.02);
        }
    }
}

TEST (BiquadFilter, DesignMatchesKnownCoefficients)
{
    BiquadCoefficients c;
    c.sampleRate = 48000.0f;
    // At a quarter of the rate, K = tan(π/4) = 1 and Q ≈ 0.7071, so norm = 1 / (1 + 1.4142 + 1) ≈
    // 0.29289. Then a0 = a2 = norm, a1 = 2·norm, b1 = 2(K² − 1)·norm = 0 and b2 = (1 − 1.4142 +
    // 1)·norm ≈ 0.17157.
    designBiquad (c, 12000.0f, -3.0103f, 0.0f, biquadLowPass);
    EXPECT_NEAR (c.a0, 0.29289f, 1e-4f);
    EXPECT_NEAR (c.a1, 0.58579f, 1e-4f);
    EXPECT_NEAR (c.a2, 0.29289f, 1e-4f);
    EXPECT_NEAR (c.b1, 0.0f, 1e-5f);
    EXPECT_NEAR (c.b2, 0.17157f, 1e-4f);

    const auto before = c;
    // A non-finite frequency, or a type outside the known range, must leave the previous
    // coefficients as they were.
    for (float bad : { NAN, INFINITY })
        designBiquad (c, bad, 0.0f, 0.0f, biquadHighPass);
    designBiquad (c, 1000.0f, 0.0f, 0.0f, 8);
    designBiquad (c, 1000.0f, 0.0f, 0.0f, -1);
    EXPECT_EQ (c.a0, before.a0);
    EXPECT_EQ (c.b2, before.b2);

    // With 0 dB of gain the numerator matches the denominator, so after normalizing a0 is 1 and
    // the feedforward terms equal the feedback ones.
    designBiquad (c, 1000.0f, 3.0f, 0.0f, biquadPeak); // 0 dB peak is flat
    EXPECT_FLOAT_EQ (c.a0, 1.0f);
    EXPECT_FLOAT_EQ (c.a1, c.b1);
    EXPECT_FLOAT_EQ (c.a2, c.b2);
}

TEST (BiquadFilter, DesignsAtOrAboveNyquistStayStable)
{
    // 8 kHz rate with design frequencies up to and past its Nyquist
    for (float frequency : { 3880.0f, 4000.0f, 6000.0f, 20000.0f, 0.0f, -100.0f })
        for (int type = biquadLowPass; type <= biquadAllPass; ++type)
        {
            SCOPED_TRACE (std::to_string (type) + " at " + std::to_string (frequency));
            BiquadCoefficients c;
            c.sampleRate = 8000.0f;
            // At an 8 kHz rate, 3880 Hz is 0.97 of Nyquist. The list then covers Nyquist itself,
            // frequencies past it, zero and a negative value, for every type from low-pass to
            // all-pass.
            designBiquad (c, frequency, 6.0f, 6.0f, type);
            // poles inside the unit circle: |b2| < 1 and |b1| < 1 + b2
            EXPECT_LT (std::abs (c.b2), 1.0f);
            // These two inequalities are the stability triangle for z² + b1·z + b2: both roots lie
            // inside the unit circle exactly when they hold.
            EXPECT_LT (std::abs (c.b1), 1.0f + c.b2);
        }
}

TEST (BiquadFilter, SweepingTheCutoffKeepsTheMemoryAndDoesNotClick)
{
    const double sampleRate = 48000.0, f = 440.0;
    BiquadFilter filter;
    filter.prepare (1, sampleRate);

    std::vector<float> cutoff (4096), q (4096, -3.0f);
    for (size_t i = 0; i < cutoff.size(); ++i)
        cutoff[i] = i < 2048 ? 600.0f : 3000.0f; // a jump in the middle of a call
    BiquadFilterParameters p;
    // Gives frequency and Q as per-sample arrays, so the filter redesigns from them as it goes and
    // crosses the jump within this one call.
    p.frequency = { 0.0f, cutoff.data(), true };
    p.second = { 0.0f, q.data(), true };

    std::vector<float> block (4096);
    for (size_t i = 0; i < block.size(); ++i)
        block[i] = (float) std::sin (2.0 * M_PI * f * (double) i / sampleRate);
    filter.process (block.data(), 4096, 0, p);

    // a restarted memory would drop by most of the amplitude at once; kept
    // memory moves at most a little faster than the sine itself
    const double largestStep = 2.0 * M_PI * f / sampleRate * 2.5;
    // Starts at sample 1000 to skip the filter's start-up transient.
    for (size_t i = 1000; i < block.size(); ++i)
        ASSERT_LT (std::abs (block[i] - block[i - 1]), largestStep) << i;
    // After the call the coefficients are those of a design at 3000 Hz, the last cutoff value.
    EXPECT_NEAR (filter.getCoefficients().b1, [] { BiquadCoefficients c; c.sampleRate = 48000.0f; designBiquad (c, 3000.0f, -3.0f, 0.0f, 0); return c.b1; }(), 1e-6f);
}

TEST (BiquadFilter, ConstantFrequencyMakesOneChunkWithTheFirstValues)
{
    BiquadFilter filter;
    filter.prepare (1, 44100.0);
    std::vector<float> second (256, 0.0f);
    second[100] = 12.0f; // ignored: the call is one chunk read at its start
    BiquadFilterParameters p = constants (1000.0f, 0.0f, 0.0f);
    p.second = { 0.0f, second.data(), true };

    std::vector<float> block (256, 0.0f);
    filter.process (block.data(), 256, 0, p);

    BiquadCoefficients expected;
    expected.sampleRate = 44100.0f;
    designBiquad (expected, 1000.0f, 0.0f, 0.0f, biquadLowPass);
    // An equal b2 shows that the whole call used the 0 dB Q from the array's first value.
    EXPECT_EQ (filter.getCoefficients().b2, expected.b2);
}

TEST (BiquadFilter, NonFiniteInputDoesNotStayInTheMemory)
{
    // One call, and steps over a pair (the DC stage on), then silence.
    const auto p = constants (1000.0f, 0.0f, 0.0f);
    // With the 4-sample block, the step at 20 lies past its end; with the 64-sample silence, all
    // three steps run.
    const StepList steps { { 0, 1000.0f }, { 2, 3000.0f }, { 20, 500.0f } };
    for (bool stepped : { false, true })
    {
        SCOPED_TRACE (stepped ? "steps" : "one call");
        BiquadFilter filter;
        filter.dcBlockHz = stepped ? 5.0f : 0.0f;
        filter.prepare (2, 44100.0);
        // garbage carries NaN and infinity into the memory. The 64 silent samples afterwards must
        // come out exactly zero in both channels.
        std::vector<float> garbage { 0.1f, NAN, INFINITY, 0.2f }, silence (64, 0.0f);
        auto other = garbage;
        if (stepped)
            filter.processSteps (garbage.data(), other.data(), 4, 0, 1, steps.view(), 0.0f, 0.0f);
        else
            filter.process (garbage.data(), 4, 0, p);

        auto otherSilence = silence;
        if (stepped)
            filter.processSteps (silence.data(), otherSilence.data(), 64, 0, 1, steps.view(), 0.0f, 0.0f);
        else
            filter.process (silence.data(), 64, 0, p);
        for (size_t i = 0; i < silence.size(); ++i)
            ASSERT_TRUE (silence[i] == 0.0f && otherSilence[i] == 0.0f) << "sample " << i;
    }
}

TEST (BiquadFilter, StepsThatDoNotRiseWithinTheBlockAreLeftOut)
{
    // Steps that go back, repeat a start or begin at or past the block's end
    // run as the list cut before the first of them (an unchecked length would
    // write outside the block).
    struct Row
    {
        const char* name;
        StepList given, cut;
    };
    const std::vector<Row> rows {
        { "goes back", { { 0, 900.0f }, { 20, 3000.0f }, { 10, 500.0f }, { 40, 200.0f } }, { { 0, 900.0f }, { 20, 3000.0f } } },
        { "repeats a start", { { 0, 900.0f }, { 16, 3000.0f }, { 16, 500.0f } }, { { 0, 900.0f }, { 16, 3000.0f } } },
        { "at the end", { { 0, 900.0f }, { 32, 3000.0f }, { 64, 500.0f } }, { { 0, 900.0f }, { 32, 3000.0f } } },
        { "negative", { { 0, 900.0f }, { -16, 3000.0f } }, { { 0, 900.0f } } },
    };
    std::mt19937 rng { 1234 };
    std::uniform_real_distribution<float> noise { -1.0f, 1.0f };
    // The buffer is eight samples longer than the 64-sample block, so any write past the block
    // shows up as a changed value.
    std::vector<float> in (64 + 8);
    for (auto& sample : in)
        sample = noise (rng);

    for (const auto& row : rows)
    {
        SCOPED_TRACE (row.name);
        BiquadFilter given, cut;
        given.prepare (2, 48000.0);
        cut.prepare (2, 48000.0);
        auto left = in, right = in, cutLeft = in, cutRight = in;
        // The given list and the list cut by hand must render the same. memcmp compares bit
        // patterns, so even the sign of zero must match.
        given.processSteps (left.data(), right.data(), 64, 0, 1, row.given.view(), -3.0f, 0.0f);
        cut.processSteps (cutLeft.data(), cutRight.data(), 64, 0, 1, row.cut.view(), -3.0f, 0.0f);
        for (size_t i = 0; i < in.size(); ++i)
        {
            ASSERT_EQ (std::memcmp (&left[i], &cutLeft[i], sizeof (float)), 0) << "sample " << i;
            ASSERT_EQ (std::memcmp (&right[i], &cutRight[i], sizeof (float)), 0) << "sample " << i;
        }
        for (size_t i = 64; i < in.size(); ++i)
            ASSERT_EQ (left[i], in[i]) << "written past the block at " << i;
    }
}

TEST (BiquadFilter, FollowsTheTransposedDirectFormAcrossCallsAndRedesigns)
{
    // Calls of every short length (one and two samples included) and a cutoff
    // that moves each 64-sample chunk: the output is that of the plain
    // recursion, whose memory carries over each call and each redesign; with
    // the DC stage, that recursion's output through y = x - x1 + R y1. The
    // input rides on an offset, which the DC stage takes out.
    const double sampleRate = 48000.0;
    for (float dcBlockHz : { 0.0f, 5.0f })
    {
        SCOPED_TRACE ("DC stage at " + std::to_string (dcBlockHz) + " Hz");
        BiquadFilter filter;
        // Uses 64-sample chunks: the filter redesigns at each call start and every 64 samples
        // after it, and the reference below does the same.
        filter.setBlockSize (64);
        filter.dcBlockHz = dcBlockHz;
        filter.prepare (2, sampleRate);

        std::mt19937 rng { 1234 };
        std::uniform_real_distribution<float> noise { -1.0f, 1.0f };
        const int total = 30000;
        std::vector<float> input ((size_t) total), cutoff ((size_t) total), q ((size_t) total, -3.0f);
        for (int i = 0; i < total; ++i)
        {
            input[(size_t) i] = 0.4f + 0.5f * noise (rng);
            // The cutoff rises by 150 Hz every 64 samples, from 200 to 6050 Hz, and wraps every
            // 2560 samples.
            cutoff[(size_t) i] = 200.0f + 150.0f * (float) (i / 64 % 40);
        }

        std::vector<float> output = input;
        // Call lengths cycle through these nine, 1450 samples per cycle, so call starts and chunk
        // starts fall at varying places.
        const int lengths[] = { 1, 2, 3, 64, 100, 1, 500, 2, 777 };
        for (int start = 0, k = 0; start < total; ++k)
        {
            const int n = std::min (lengths[k % 9], total - start);
            BiquadFilterParameters p;
            // Each call's arrays begin at its own first sample, so the filter reads the cutoff
            // from where the call starts.
            p.frequency = { 0.0f, cutoff.data() + start, true };
            p.second = { 0.0f, q.data() + start, true };
            filter.process (output.data() + start, n, 1, p);
            start += n;
        }

        // The reference re-designs where the filter starts a chunk: every call start and every 64 samples within a call.
        const double pole = dcBlockHz > 0.0f ? std::exp (-2.0 * M_PI * dcBlockHz / sampleRate) : 0.0;
        double z1 = 0.0, z2 = 0.0, dcIn = 0.0, dcOut = 0.0, largest = 0.0, tailSum = 0.0;
        BiquadCoefficients c;
        c.sampleRate = (float) sampleRate;
        for (int start = 0, k = 0; start < total; ++k)
        {
            const int n = std::min (lengths[k % 9], total - start);
            for (int i = start; i < start + n; ++i)
            {
                if ((i - start) % 64 == 0)
                    designBiquad (c, cutoff[(size_t) i], -3.0f, 0.0f, biquadLowPass);
                const double in = input[(size_t) i];
                // Transposed direct form II in double: the output uses the first state, then both
                // states take the new input and output.
                double out = c.a0 * in + z1;
                z1 = c.a1 * in - c.b1 * out + z2;
                z2 = c.a2 * in - c.b2 * out;
                if (pole > 0.0)
                {
                    dcOut = (out - dcIn) + pole * dcOut;
                    dcIn = out;
                    out = dcOut;
                }
                largest = std::max (largest, std::abs (out));
                // The tolerance is relative 1e-6 above magnitude 1 and absolute below it.
                ASSERT_NEAR (output[(size_t) i], out, 1e-6 * std::max (1.0, std::abs (out))) << "sample " << i;
                // The mean of the last 10000 samples shows whether the 0.4 offset survived.
                if (i >= total - 10000)
                    tailSum += output[(size_t) i];
            }
            start += n;
        }
        // Confirms that the comparison ran on real signal and not on near-silence.
        EXPECT_GT (largest, 0.1);
        if (pole > 0.0)
        {
            EXPECT_NEAR (tailSum / 10000.0, 0.0, 0.01) << "the offset is gone";
        }
    }
}

// The DC stage is a first-order high-pass at its corner: what it adds to the
// sections' response is |1 - e^-jw| / |1 - R e^-jw|, -3 dB at the corner, a
// few hundredths of a dB at the lowest bass notes, and above them the
// slight lift of this form (at most 2 / (1 + R) at Nyquist, +0.003 dB).
TEST (BiquadFilter, TheDcStageIsAFirstOrderHighPassAtItsCorner)
{
    struct Row
    {
        double hz, lowDb, highDb;
    };
    // Bounds in dB on the analytic level of a 5 Hz stage at 1, 5, 41 and 1000 Hz.
    const Row rows[] = { { 1.0, -14.5, -13.8 }, { 5.0, -3.05, -2.95 }, { 41.0, -0.07, -0.05 }, { 1000.0, 0.0, 0.004 } };
    for (double sampleRate : { 44100.0, 48000.0, 96000.0 })
        for (const auto& row : rows)
        {
            SCOPED_TRACE (std::to_string (sampleRate) + " Hz rate, " + std::to_string (row.hz) + " Hz");
            const double w = 2.0 * M_PI * row.hz / sampleRate, pole = std::exp (-2.0 * M_PI * 5.0 / sampleRate);
            const Complex z = std::polar (1.0, -w);
            // The stage's response at the tone, |1 − z⁻¹| / |1 − R·z⁻¹|.
            const double analytic = 20.0 * std::log10 (std::abs ((1.0 - z) / (1.0 - pole * z)));
            EXPECT_GE (analytic, row.lowDb);
            EXPECT_LE (analytic, row.highDb);

            // A low-pass section far above: the level with the stage against the level without it.
            double db[2];
            for (int withStage = 0; withStage < 2; ++withStage)
            {
                BiquadFilter filter;
                filter.dcBlockHz = withStage == 1 ? 5.0f : 0.0f;
                filter.prepare (1, sampleRate);
                // The same section runs with and without the stage, and a cutoff at 0.45 of the
                // rate lies far above the tones, so the difference in level isolates the stage.
                const auto p = constants (0.45f * (float) sampleRate, -3.0f, 0.0f);
                // The period is rounded to whole samples and measured after two seconds of
                // settling; at 1 Hz and 48 kHz one period is 48000 samples.
                const int period = (int) std::lround (sampleRate / row.hz), settle = (int) (2.0 * sampleRate);
                std::vector<float> x ((size_t) (settle + period));
                for (size_t i = 0; i < x.size(); ++i)
                    x[i] = (float) std::cos (w * (double) i);
                // Feeds the signal in calls of at most 4096 samples on channel 0.
                for (int start = 0; start < (int) x.size(); start += 4096)
                    filter.process (x.data() + start, std::min (4096, (int) x.size() - start), 0, p);
                double sinSum = 0.0, cosSum = 0.0;
                for (int i = settle; i < settle + period; ++i)
                {
                    sinSum += x[(size_t) i] * std::sin (w * (double) i);
                    cosSum += x[(size_t) i] * std::cos (w * (double) i);
                }
                db[withStage] = 20.0 * std::log10 (2.0 / period * std::hypot (sinSum, cosSum));
            }
            EXPECT_NEAR (db[1] - db[0], analytic, 0.005);
        }
}

TEST (BiquadFilter, APairOfChannelsGivesExactlyWhatTwoCallsGive)
{
    // Two cascaded sections, a cutoff that moves each chunk, calls of awkward
    // lengths and a NaN in one channel only: bit for bit the same output and memory.
    const double sampleRate = 44100.0;
    for (float dcBlockHz : { 0.0f, 5.0f })
    {
    SCOPED_TRACE ("DC stage at " + std::to_string (dcBlockHz) + " Hz");
    BiquadFilter single, paired;
    for (auto* f : { &single, &paired })
    {
        // Two cascaded peak sections with three prepared channels, of which channels 2 and 0 are
        // used.
        f->allocatedStages = 2;
        f->stages = 2;
        f->type = biquadPeak;
        f->dcBlockHz = dcBlockHz;
        // Uses 32-sample chunks, so redesigns fall inside the awkward call lengths.
        f->setBlockSize (32);
        f->prepare (3, sampleRate);
    }

    std::mt19937 rng { 1234 };
    std::uniform_real_distribution<float> noise { -1.0f, 1.0f };
    const int total = 3000;
    std::vector<float> cutoff ((size_t) total), q ((size_t) total, 3.0f), gain ((size_t) total, -6.0f);
    std::vector<std::vector<float>> in (2, std::vector<float> ((size_t) total));
    for (int i = 0; i < total; ++i)
    {
        // The cutoff steps by 40 Hz every 32 samples, matching the chunk size, from 300 to 2260
        // Hz.
        cutoff[(size_t) i] = 300.0f + 40.0f * (float) (i / 32 % 50);
        in[0][(size_t) i] = noise (rng);
        in[1][(size_t) i] = noise (rng);
    }
    // The NaN is in the second channel only, so the first channel must still match its separate
    // calls bit for bit.
    in[1][1000] = NAN;

    auto viaSingle = in, viaPair = in;
    const int lengths[] = { 1, 2, 31, 64, 333, 1, 5 };
    for (int start = 0, k = 0; start < total; ++k)
    {
        const int n = std::min (lengths[k % 7], total - start);
        BiquadFilterParameters p;
        p.frequency = { 0.0f, cutoff.data() + start, true };
        p.second = { 0.0f, q.data() + start, true };
        p.third = { 0.0f, gain.data() + start, true };
        single.process (viaSingle[0].data() + start, n, 2, p);
        single.process (viaSingle[1].data() + start, n, 0, p);
        // processPair's channel indices 2 and 0 match the two single calls, so both filters must
        // keep the same memory for each channel.
        paired.processPair (viaPair[0].data() + start, viaPair[1].data() + start, n, 2, 0, p);
        start += n;
    }

    for (int c = 0; c < 2; ++c)
        for (int i = 0; i < total; ++i)
            ASSERT_EQ (std::memcmp (&viaSingle[(size_t) c][(size_t) i], &viaPair[(size_t) c][(size_t) i], sizeof (float)), 0)
                << "channel " << c << " sample " << i;
    // The NaN at sample 1000 must not leave the memory non-finite for the rest of the run.
    EXPECT_TRUE (std::isfinite (viaPair[1][(size_t) total - 1])) << "the NaN left the memory";
    }
}

TEST (BiquadFilter, StepsGiveExactlyWhatOneCallPerStepGives)
{
    // Two cascaded sections, steps of uneven lengths (a repeated frequency among them), one
    // channel and a pair, with and without the DC stage (the input rides on an offset):
    // bit for bit the output of one process or processPair call per step.
    const double sampleRate = 48000.0;
    // The steps have uneven lengths, a repeated 1200 Hz, a 40 Hz cutoff and cutoffs above the 24
    // kHz Nyquist.
    const StepList steps { { 0, 900.0f },    { 5, 1200.0f }, { 21, 1200.0f }, { 37, 14000.0f },
                                          { 38, 250.0f },   { 60, 21000.0f }, { 64, 40.0f },  { 80, 30000.0f } };
    const int total = 100;
    std::mt19937 rng { 1234 };
    std::uniform_real_distribution<float> noise { -1.0f, 1.0f };
    std::vector<std::vector<float>> in (2, std::vector<float> ((size_t) total));
    for (auto& channel : in)
        for (auto& sample : channel)
            sample = 0.3f + 0.5f * noise (rng);

    for (const float dcBlockHz : { 0.0f, 5.0f })
        for (const bool pair : { false, true })
        {
            SCOPED_TRACE (std::string (pair ? "pair" : "one channel") + ", DC stage at " + std::to_string (dcBlockHz) + " Hz");
            BiquadFilter stepped, perStep;
            for (auto* f : { &stepped, &perStep })
            {
                f->allocatedStages = 2;
                f->stages = 2;
                f->dcBlockHz = dcBlockHz;
                f->prepare (2, sampleRate);
            }

            auto viaSteps = in, viaCalls = in;
            // Runs two rounds, each a held 5-sample stretch followed by the steps over the same
            // 100 samples. The second round starts from the memory that a stepped run left.
            for (int round = 0; round < 2; ++round)
            {
                // A held stretch before the steps: the second follows a stepped run.
                const StepList held { { 0, 900.0f } };
                // Frequency 900, Q -3 dB and gain 0 as constants, the same settings as the
                // one-step list.
                const BiquadFilterParameters heldParameters { { 900.0f }, { -3.0f }, { 0.0f } };
                // A null second buffer runs the steps on one channel only. It is compared with
                // process on channel 0, and the pair form with processPair on channels 0 and 1.
                stepped.processSteps (viaSteps[0].data(), pair ? viaSteps[1].data() : nullptr, 5, 0, 1, held.view(), -3.0f, 0.0f);
                if (pair)
                    perStep.processPair (viaCalls[0].data(), viaCalls[1].data(), 5, 0, 1, heldParameters);
                else
                    perStep.process (viaCalls[0].data(), 5, 0, heldParameters);

                stepped.processSteps (viaSteps[0].data(), pair ? viaSteps[1].data() : nullptr, total, 0, 1, steps.view(), -3.0f, 0.0f);
                for (size_t k = 0; k < steps.size(); ++k)
                {
                    const int start = steps.starts[k];
                    // Each step lasts until the next start or the end: 0 to 5 is 5 samples, and
                    // the last step, 80 to 100, is 20.
                    const int n = (k + 1 < steps.size() ? steps.starts[k + 1] : total) - start;
                    const BiquadFilterParameters p { { steps.frequencies[k] }, { -3.0f }, { 0.0f } };
                    if (pair)
                        perStep.processPair (viaCalls[0].data() + start, viaCalls[1].data() + start, n, 0, 1, p);
                    else
                        perStep.process (viaCalls[0].data() + start, n, 0, p);
                }
            }

            // One-channel runs compare only channel 0, since their second buffer was never passed.
            for (int c = 0; c < (pair ? 2 : 1); ++c)
                for (int i = 0; i < total; ++i)
                    ASSERT_EQ (std::memcmp (&viaSteps[(size_t) c][(size_t) i], &viaCalls[(size_t) c][(size_t) i], sizeof (float)), 0)
                        << "channel " << c << " sample " << i;
        }
}

