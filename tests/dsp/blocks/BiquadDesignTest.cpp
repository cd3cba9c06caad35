#include <gtest/gtest.h>

#include "dsp/blocks/BiquadFilter.h"

#include <algorithm>
#include <complex>
#include <cmath>
#include <random>
#include <string>
#include <vector>

using namespace TorvinDSP;

namespace
{
// A low-pass section as designBiquad designs it, with the C library's tan for K.
BiquadCoefficients libraryTangentLowPass (float frequency, float qDb, double sampleRate)
{
    BiquadCoefficients c;
    frequency = std::clamp (frequency, 1.0f, 0.97f * 0.5f * (float) sampleRate);
    const double K = std::tan ((double) frequency * M_PI / sampleRate);
    const double Q = std::pow (10.0, (double) qDb * 0.05);
    const double K2 = K * K, KQ = K / Q, norm = 1.0 / (1.0 + KQ + K2);
    c.a0 = K2 * norm;
    c.a1 = 2.0 * c.a0;
    c.a2 = c.a0;
    c.b1 = 2.0 * (K2 - 1.0) * norm;
    c.b2 = (1.0 - KQ + K2) * norm;
    return c;
}

// The level (dB) of a section at f, from its coefficients.
long double sectionDecibels (double a0, double a1, double a2, double b1, double b2, double f, double sampleRate)
{
    const long double w = 2.0L * (long double) M_PI * f / sampleRate;
    const std::complex<long double> z1 = std::polar (1.0L, -w), z2 = z1 * z1;
    const auto h = ((long double) a0 + (long double) a1 * z1 + (long double) a2 * z2) / (1.0L + (long double) b1 * z1 + (long double) b2 * z2);
    return 20.0L * std::log10 (std::abs (h));
}

// The level (dB) at f of the bilinear transform of the analog low-pass at cutoff and Q.
long double analyticLowPassDecibels (double cutoff, double q, double f, double sampleRate)
{
    const long double s = std::tan ((long double) M_PI * f / sampleRate) / std::tan ((long double) M_PI * cutoff / sampleRate);
    const std::complex<long double> jw { 0.0L, s };
    return -20.0L * std::log10 (std::abs (jw * jw + jw / (long double) q + 1.0L));
}
} // namespace

// K = tan (pi f / fs) for every frequency a design takes (1 Hz at 192 kHz up
// to 0.97 x Nyquist, below and above a quarter turn): as close to tan as the
// float nearest to it, give or take 1e-15.
TEST (BiquadDesign, TheTangentIsTanRoundedToTheNearestFloat)
{
    const float highest = 0.97f * (float) M_PI * 0.5f;
    int checked = 0;
    for (float x = (float) (M_PI / 192000.0); x <= highest; x = std::nextafter (x * 1.00001f, 2.0f))
    {
        const long double exact = std::tan ((long double) x);
        const long double nearest = (long double) (float) exact;
        ASSERT_LE (std::abs ((long double) bilinearTangent (x) - exact), std::abs (nearest - exact) + 1.0e-15L * exact) << "x " << x;
        ++checked;
    }
    EXPECT_GT (checked, 1000000);
}

// Low-pass sections designed together are, bit for bit, what designBiquad
// gives each frequency alone, at every count (the vector lanes' padding
// included, which writes nothing past the count), at the three usual rates;
// an input designBiquad would not take designs nothing.
TEST (BiquadDesign, LowPassesDesignedTogetherAreEachWhatOneDesignGives)
{
    for (double sampleRate : { 44100.0, 48000.0, 96000.0 })
    {
        SCOPED_TRACE ("rate " + std::to_string (sampleRate));
        const float rate = (float) sampleRate;
        const std::vector<float> frequencies { 0.5f,         29.1f,        440.0f,      4000.0f, rate / 8.0f, rate / 4.0f - 1.0f, rate / 4.0f,
                                               rate / 4.0f + 1.0f, 15000.0f, 0.4f * rate, 0.49f * rate, 30000.0f, 1.0e6f };
        for (size_t count = 1; count <= frequencies.size(); ++count)
            for (float qDb : { -3.0f, 6.0f })
            {
                BiquadCoefficients together;
                together.sampleRate = rate;
                // Three more places than sections, to show that nothing is written past them.
                std::vector<double> a0 (count + 3, -7.0), a1 (count + 3, -7.0), a2 (count + 3, -7.0), b1 (count + 3, -7.0), b2 (count + 3, -7.0);
                ASSERT_TRUE (designLowPasses (together, frequencies.data(), (int) count, qDb, { a0.data(), a1.data(), a2.data(), b1.data(), b2.data() }));
                for (const auto* written : { &a0, &a1, &a2, &b1, &b2 })
                    for (size_t k = count; k < written->size(); ++k)
                        ASSERT_EQ ((*written)[k], -7.0) << "written past " << count << " sections";
                for (size_t k = 0; k < count; ++k)
                {
                    SCOPED_TRACE (std::to_string (frequencies[k]) + " Hz of " + std::to_string (count));
                    BiquadCoefficients alone;
                    alone.sampleRate = rate;
                    designBiquad (alone, frequencies[k], qDb, 0.0f, biquadLowPass);
                    EXPECT_EQ (a0[k], (double) alone.a0);
                    EXPECT_EQ (a1[k], (double) alone.a1);
                    EXPECT_EQ (a2[k], (double) alone.a2);
                    EXPECT_EQ (b1[k], (double) alone.b1);
                    EXPECT_EQ (b2[k], (double) alone.b2);
                }
            }
    }

    std::vector<double> scratch (8);
    const BiquadSections out { scratch.data(), scratch.data(), scratch.data(), scratch.data(), scratch.data() };
    BiquadCoefficients c;
    c.sampleRate = 48000.0f;
    for (float bad : { NAN, INFINITY, -INFINITY })
    {
        const float frequencies[] = { 1000.0f, 2000.0f, 3000.0f, 4000.0f, bad };
        EXPECT_FALSE (designLowPasses (c, frequencies, 5, -3.0f, out));
        EXPECT_FALSE (designLowPasses (c, frequencies, 4, bad, out));
    }
    c.sampleRate = 0.0f;
    const float frequency = 1000.0f;
    EXPECT_FALSE (designLowPasses (c, &frequency, 1, -3.0f, out));
}

// The output filter's setting (low-pass at -3 dB, the DC stage at 5 Hz, a
// stereo pair) swept from 29 Hz to 0.97 x Nyquist in 16-sample steps over a
// loud bass tone and noise: the output stays within a few millionths of what
// designs with the C library's tan give. That tan and this one round K
// differently now and then, by a unit in the last place of a double.
TEST (BiquadDesign, ASweepRendersWhatTheLibrarysTangentGivesWithinAFewMillionths)
{
    for (double sampleRate : { 44100.0, 48000.0, 96000.0 })
    {
        SCOPED_TRACE ("rate " + std::to_string (sampleRate));
        const int total = (int) sampleRate * 2, stretch = 4096;
        std::mt19937 rng { 1234 };
        std::uniform_real_distribution<float> noise { -0.3f, 0.3f };
        std::vector<float> input ((size_t) total);
        for (int i = 0; i < total; ++i)
            input[(size_t) i] = noise (rng) + 0.6f * (float) std::sin (2.0 * M_PI * 31.0 * i / sampleRate);
        const auto frequencyAt = [&] (int i) { return 29.0f * std::pow (0.485f * (float) sampleRate / 29.0f, (float) i / (float) total); };

        BiquadFilter filter;
        filter.dcBlockHz = 5.0f;
        filter.setBlockSize (stretch);
        filter.prepare (2, sampleRate);
        auto left = input, right = input;
        std::vector<int> starts;
        std::vector<float> frequencies;
        for (int start = 0; start < total; start += stretch)
        {
            const int n = std::min (stretch, total - start);
            starts.clear();
            frequencies.clear();
            for (int at = 0; at < n; at += 16)
            {
                starts.push_back (at);
                frequencies.push_back (frequencyAt (start + at));
            }
            filter.processSteps (left.data() + start, right.data() + start, n, 0, 1, { starts.data(), frequencies.data(), (int) starts.size() },
                                 -3.0f, 0.0f);
        }

        // The transposed direct form in double, each step's section redesigned, then the DC stage.
        const double pole = std::exp (-2.0 * M_PI * 5.0 / sampleRate);
        double z1 = 0.0, z2 = 0.0, dcIn = 0.0, dcOut = 0.0, worst = 0.0;
        BiquadCoefficients c;
        for (int i = 0; i < total; ++i)
        {
            if (i % 16 == 0)
                c = libraryTangentLowPass (frequencyAt (i), -3.0f, sampleRate);
            const double in = input[(size_t) i];
            const double out = c.a0 * in + z1;
            z1 = c.a1 * in - c.b1 * out + z2;
            z2 = c.a2 * in - c.b2 * out;
            dcOut = (out - dcIn) + pole * dcOut;
            dcIn = out;
            worst = std::max ({ worst, std::abs (left[(size_t) i] - dcOut), std::abs (right[(size_t) i] - dcOut) });
        }
        EXPECT_LT (worst, 3.0e-6);
    }
}

// At every rate the plug-in runs at and every cutoff the output filter takes
// (a note of 22, 29.1 Hz, up to 0.97 x Nyquist), a low-pass section designed
// alone or with others responds within 0.02 dB of the analytic response of its
// design, from DC up to where it lies 60 dB down: at a low cutoff and a high
// rate the feedback coefficients lie a few millionths from 2 and 1, where a
// float rounding alone moves the level by tenths of a dB.
TEST (BiquadDesign, EveryRateAndCutoffKeepsTheAnalyticResponse)
{
    constexpr float qDb = -3.0f;
    const double q = std::pow (10.0, qDb * 0.05);
    for (double sampleRate : { 44100.0, 48000.0, 88200.0, 96000.0, 176400.0, 192000.0 })
    {
        SCOPED_TRACE ("rate " + std::to_string (sampleRate));
        const auto rate = (float) sampleRate;
        std::vector<float> cutoffs;
        for (float cutoff = 29.135f; cutoff < 0.97f * 0.5f * rate; cutoff *= 1.05f)
            cutoffs.push_back (cutoff);
        cutoffs.push_back (0.97f * 0.5f * rate);

        const auto count = cutoffs.size();
        std::vector<double> a0 (count), a1 (count), a2 (count), b1 (count), b2 (count);
        BiquadCoefficients together;
        together.sampleRate = rate;
        ASSERT_TRUE (designLowPasses (together, cutoffs.data(), (int) count, qDb, { a0.data(), a1.data(), a2.data(), b1.data(), b2.data() }));

        for (size_t k = 0; k < count; ++k)
        {
            BiquadCoefficients alone;
            alone.sampleRate = rate;
            designBiquad (alone, cutoffs[k], qDb, 0.0f, biquadLowPass);
            for (double f = 0.0; f < 0.5 * sampleRate; f = f == 0.0 ? cutoffs[k] / 64.0 : f * 1.25)
            {
                const long double expected = analyticLowPassDecibels (cutoffs[k], q, f, sampleRate);
                if (expected < -60.0L)
                    break;
                const long double errors[] = { sectionDecibels (alone.a0, alone.a1, alone.a2, alone.b1, alone.b2, f, sampleRate) - expected,
                                               sectionDecibels (a0[k], a1[k], a2[k], b1[k], b2[k], f, sampleRate) - expected };
                for (const auto error : errors)
                    ASSERT_LT (std::abs (error), 0.02L) << cutoffs[k] << " Hz, at " << f << " Hz";
            }
        }
    }
}
