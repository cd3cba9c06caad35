#include <gtest/gtest.h>

#include "dsp/pitch/RealFFT.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <random>
#include <string>
#include <vector>

namespace
{
constexpr double twoPi = 6.283185307179586;

// Reference spectrum in double: R[k] = sum x cos, I[k] = sum x sin, packed
// like RealFFT's output, for every binStride-th k and n/2 (NaN elsewhere, to
// keep the longest lengths quick).
std::vector<double> naivePackedDft (const std::vector<float>& x, int binStride)
{
    const int n = (int) x.size();
    std::vector<double> cosines ((size_t) n), sines ((size_t) n);
    // One period of cosine and sine tables, read at index j*k mod n, so each term of the sum is a
    // lookup instead of a trig call.
    for (int i = 0; i < n; ++i)
    {
        cosines[(size_t) i] = std::cos (twoPi * i / n);
        sines[(size_t) i] = std::sin (twoPi * i / n);
    }

    // Every slot left uncomputed stays NaN, and the comparison skips those slots.
    std::vector<double> packed ((size_t) n, std::numeric_limits<double>::quiet_NaN());
    std::vector<int> bins;
    // With binStride 5 and n = 4096 this keeps bins 0, 5, ..., 2045, and then Nyquist 2048 is
    // always added.
    for (int k = 0; k < n / 2; k += binStride)
        bins.push_back (k);
    bins.push_back (n / 2);

    for (const int k : bins)
    {
        double re = 0.0, im = 0.0;
        // k never exceeds n/2, so after adding k the index is below 2n and one subtraction brings
        // it back into range.
        size_t phase = 0; // j * k mod n
        for (int j = 0; j < n; ++j)
        {
            re += x[(size_t) j] * cosines[phase];
            im += x[(size_t) j] * sines[phase];
            phase += (size_t) k;
            if (phase >= (size_t) n)
                phase -= (size_t) n;
        }
        packed[(size_t) k] = re;
        // Bins 0 and n/2 have no imaginary slot in the packed form; for real input their imaginary
        // part is zero.
        if (k > 0 && k < n / 2)
            packed[(size_t) (n - k)] = im;
    }
    return packed;
}

std::vector<float> toneOf (int n, int cycles, bool sine)
{
    std::vector<float> x ((size_t) n);
    for (int j = 0; j < n; ++j)
    {
        const double phase = twoPi * cycles * j / n;
        x[(size_t) j] = (float) (sine ? std::sin (phase) : std::cos (phase));
    }
    return x;
}
} // namespace

// Largest lengths first, so the shorter ones also prove that one instance
// serves every length from the largest tables.
TEST (RealFFT, MatchesNaiveDftForRandomInputAtEveryLength)
{
    RealFFT fft;
    std::mt19937 rng { 1234 };
    std::uniform_real_distribution<float> dist (-1.0f, 1.0f);

    for (int n = 8192; n >= 64; n /= 2)
    {
        SCOPED_TRACE ("n = " + std::to_string (n));
        std::vector<float> x ((size_t) n);
        for (auto& v : x)
            v = dist (rng);

        // The direct sum costs n multiply-adds per bin, so above 2048 only every fifth bin is
        // checked.
        const auto expected = naivePackedDft (x, n > 2048 ? 5 : 1);
        ASSERT_TRUE (fft.transform (n, x.data()));

        double largest = 0.0, worst = 0.0;
        for (int k = 0; k < n; ++k)
        {
            if (std::isnan (expected[(size_t) k]))
                continue;
            largest = std::max (largest, std::abs (expected[(size_t) k]));
            worst = std::max (worst, std::abs (expected[(size_t) k] - x[(size_t) k]));
        }
        // The error bound is relative to the largest reference magnitude, not to each bin, so bins
        // near zero are not held to an exact match.
        EXPECT_LE (worst, 1e-5 * largest);
    }
}

TEST (RealFFT, ImpulseGivesFlatRealSpectrum)
{
    RealFFT fft;
    const int n = 256;
    std::vector<float> x ((size_t) n, 0.0f);
    // A unit impulse at sample 0 gives R[k] = 1 in every bin and zero in every imaginary slot.
    x[0] = 1.0f;
    ASSERT_TRUE (fft.transform (n, x.data()));
    for (int k = 0; k <= n / 2; ++k)
        EXPECT_NEAR (x[(size_t) k], 1.0f, 1e-6f) << "R[" << k << "]";
    for (int k = n / 2 + 1; k < n; ++k)
        EXPECT_NEAR (x[(size_t) k], 0.0f, 1e-6f) << "I[" << n - k << "]";
}

// A cosine lands on R[k0], a sine on data[n - k0] with a positive sign.
TEST (RealFFT, TonesLandInTheirBinWithPositiveSineConvention)
{
    struct Row
    {
        const char* name;
        int n, cycles;
        bool sine;
    };
    const std::vector<Row> rows {
        { "cosine 64/3", 64, 3, false },
        { "sine 64/3", 64, 3, true },
        { "cosine 1024/100", 1024, 100, false },
        { "sine 1024/100", 1024, 100, true },
        { "sine 8192/1", 8192, 1, true },
        { "sine 4096/2047", 4096, 2047, true },
    };

    RealFFT fft;
    for (const auto& row : rows)
    {
        SCOPED_TRACE (row.name);
        auto x = toneOf (row.n, row.cycles, row.sine);
        ASSERT_TRUE (fft.transform (row.n, x.data()));

        // A cosine with 3 cycles in 64 samples peaks at R[3] = 32; a sine with 3 cycles peaks at
        // +32 in index 61.
        const int expectedIndex = row.sine ? row.n - row.cycles : row.cycles;
        // The tolerance scales with n like the peak does: 0.1024 at n = 1024.
        const float tolerance = 1e-4f * (float) row.n;
        for (int i = 0; i < row.n; ++i)
            EXPECT_NEAR (x[(size_t) i], i == expectedIndex ? 0.5f * (float) row.n : 0.0f, tolerance) << "index " << i;
    }
}

TEST (RealFFT, RefusedLengthsLeaveTheDataUnchanged)
{
    RealFFT fft;
    std::mt19937 rng { 1234 };
    std::uniform_real_distribution<float> dist (-1.0f, 1.0f);

    // 32 is a power of two yet still refused, 96 and 1000 are not powers of two, and 16384 exceeds
    // the default maximum.
    for (const int n : { 0, 32, 96, 1000, 16384 })
    {
        SCOPED_TRACE ("n = " + std::to_string (n));
        std::vector<float> x ((size_t) n);
        for (auto& v : x)
            v = dist (rng);
        const auto original = x;
        EXPECT_FALSE (fft.transform (n, x.data()));
        EXPECT_EQ (x, original);
    }

    // A constructed maximum of 1024 caps the lengths this instance accepts, so 2048 is refused
    // here even though the default instance accepts it.
    RealFFT small (1024);
    EXPECT_EQ (small.getMaxSize(), 1024);
    std::vector<float> x (2048, 1.0f);
    EXPECT_FALSE (small.transform (2048, x.data()));
    EXPECT_EQ (x, std::vector<float> (2048, 1.0f));
}

// The split form of a zero-padded frame gives the very floats of the packed form.
TEST (RealFFT, PaddedSplitFormMatchesPackedFormExactly)
{
    RealFFT fft;
    std::mt19937 rng { 99 };
    std::uniform_real_distribution<float> dist (-1.0f, 1.0f);

    for (int n = 8192; n >= 64; n /= 2)
    {
        SCOPED_TRACE ("n = " + std::to_string (n));
        std::vector<float> frame ((size_t) n / 2);
        for (auto& v : frame)
            v = dist (rng);
        frame[3] = -0.0f;

        std::vector<float> packed (frame);
        packed.resize ((size_t) n, 0.0f);
        ASSERT_TRUE (fft.transform (n, packed.data()));

        // Both outputs start filled with 7, so any bin the split form fails to write shows up.
        std::vector<float> re ((size_t) n / 2 + 1, 7.0f), im ((size_t) n / 2 + 1, 7.0f);
        ASSERT_TRUE (fft.transformPadded (n, frame.data(), re.data(), im.data()));
        for (int k = 0; k <= n / 2; ++k)
        {
            // ASSERT_EQ compares the floats with ==, so the two paths must give equal values, not
            // merely close ones.
            ASSERT_EQ (re[(size_t) k], packed[(size_t) k]) << "R[" << k << "]";
            // The split form writes zero imaginary parts at DC and at Nyquist, where the packed
            // form has no slot.
            const float expectedIm = k == 0 || k == n / 2 ? 0.0f : packed[(size_t) (n - k)];
            ASSERT_EQ (im[(size_t) k], expectedIm) << "I[" << k << "]";
        }
    }

    std::vector<float> frame (64, 1.0f), re (65, 7.0f), im (65, 7.0f);
    for (const int n : { 32, 96, 16384 })
    {
        SCOPED_TRACE ("refused n = " + std::to_string (n));
        // A refused length must leave re untouched, still all 7s.
        EXPECT_FALSE (fft.transformPadded (n, frame.data(), re.data(), im.data()));
        EXPECT_EQ (re, std::vector<float> (65, 7.0f));
    }
}
