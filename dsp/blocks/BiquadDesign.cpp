#include "BiquadDesign.h"

#include "dsp/maths/Sse2.h"

// Four sections at a time with AVX where the processor has it (not on Windows,
// whose GCC builds do not keep 32-byte stack alignment).
#if COBALT_SSE2 && defined(__GNUC__) && defined(__x86_64__) && ! defined(_WIN32)
    #define COBALT_DESIGN_AVX 1
    #include <immintrin.h>
#else
    #define COBALT_DESIGN_AVX 0
#endif

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace TorvinDSP
{
namespace
{
// The rational form of tan on [0, pi / 4] that the Cephes library uses
// (relative error near 1e-16): tan (y) = y + y p (y^2) / q (y^2).
constexpr double tanP[] = { -1.30936939181383777646e4, 1.15351664838587416140e6, -1.79565251976484877988e7 };
constexpr double tanQ[] = { 1.36812963470692954678e4, -1.32089234440210967447e6, 2.50083801823357915839e7, -5.38695755929454629881e7 };
constexpr double pi = 3.141592653589793, halfPi = 1.5707963267948966, quarterPi = 0.7853981633974483;

// tan (x) for 0 <= x < pi / 2: the rational form of x or, above pi / 4, of
// pi / 2 - x, whose tangent is 1 / tan (x). pi / 2 - x is exact enough in
// double for every float x up to 0.97 pi / 2.
inline double tangentOf (double x) noexcept
{
    const bool beyond = x > quarterPi;
    const double y = beyond ? halfPi - x : x;
    const double z = y * y;
    const double p = ((tanP[0] * z + tanP[1]) * z + tanP[2]) * z;
    const double q = (((z + tanQ[0]) * z + tanQ[1]) * z + tanQ[2]) * z + tanQ[3];
    // tan (y) = (y q + y p) / q, and 1 / tan (y) beyond pi / 4.
    const double numerator = y * q + y * p;
    const double top = beyond ? q : numerator, bottom = beyond ? numerator : q;
    return top / bottom;
}

// The bilinear transform's K = tan (pi f / fs) of a frequency in Hz, limited
// to 1 Hz .. 0.97 x Nyquist (at or above Nyquist the tangent folds over and
// the section turns unstable), in double from the argument on.
inline double tangentAt (float frequency, float sampleRate) noexcept
{
    frequency = std::min (std::max (frequency, 1.0f), 0.97f * 0.5f * sampleRate);
    return tangentOf ((double) frequency * pi / (double) sampleRate);
}

#if COBALT_SSE2
// tangentOf on two lanes, operation for operation.
inline __m128d tangentsOf (__m128d x) noexcept
{
    const __m128d beyond = _mm_cmpgt_pd (x, _mm_set1_pd (quarterPi));
    const __m128d y = _mm_or_pd (_mm_and_pd (beyond, _mm_sub_pd (_mm_set1_pd (halfPi), x)), _mm_andnot_pd (beyond, x));
    const __m128d z = _mm_mul_pd (y, y);
    const auto plus = [z] (__m128d v, double c) { return _mm_add_pd (_mm_mul_pd (v, z), _mm_set1_pd (c)); };
    const __m128d p = _mm_mul_pd (plus (plus (_mm_set1_pd (tanP[0]), tanP[1]), tanP[2]), z);
    const __m128d q = plus (plus (plus (_mm_add_pd (z, _mm_set1_pd (tanQ[0])), tanQ[1]), tanQ[2]), tanQ[3]);
    const __m128d numerator = _mm_add_pd (_mm_mul_pd (y, q), _mm_mul_pd (y, p));
    const __m128d top = _mm_or_pd (_mm_and_pd (beyond, q), _mm_andnot_pd (beyond, numerator));
    const __m128d bottom = _mm_or_pd (_mm_and_pd (beyond, numerator), _mm_andnot_pd (beyond, q));
    return _mm_div_pd (top, bottom);
}

// Four frequencies from frequencies + k, the last few of count through a
// padding, so every step goes through the same operations; false where one is
// not finite. Otherwise limited holds them limited as tangentAt limits them.
inline bool loadFrequencies (const float* frequencies, int k, int count, float sampleRate, __m128& limited) noexcept
{
    alignas (16) float f[4] = { 1000.0f, 1000.0f, 1000.0f, 1000.0f };
    const bool whole = k + 4 <= count;
    if (! whole)
        std::copy (frequencies + k, frequencies + count, f);
    const __m128 frequency = whole ? _mm_loadu_ps (frequencies + k) : _mm_load_ps (f);
    if (_mm_movemask_ps (_mm_cmplt_ps (_mm_andnot_ps (_mm_set1_ps (-0.0f), frequency), _mm_set1_ps (HUGE_VALF))) != 15)
        return false;
    limited = _mm_min_ps (_mm_max_ps (frequency, _mm_set1_ps (1.0f)), _mm_set1_ps (0.97f * 0.5f * sampleRate));
    return true;
}

// designLowPasses four at a time in two pairs of lanes, each step as designBiquad designs it.
bool designLowPassesSse (const float* frequencies, int count, float sampleRate, double Q, const BiquadSections& out) noexcept
{
    double* const targets[] = { out.a0, out.a1, out.a2, out.b1, out.b2 };
    const __m128d q = _mm_set1_pd (Q), one = _mm_set1_pd (1.0), two = _mm_set1_pd (2.0);
    const __m128d scale = _mm_set1_pd (pi), rate = _mm_set1_pd ((double) sampleRate);
    for (int k = 0; k < count; k += 4)
    {
        __m128 limited;
        if (! loadFrequencies (frequencies, k, count, sampleRate, limited))
            return false;

        const bool whole = k + 4 <= count;
        alignas (16) double lanes[5][4];
        for (int half = 0; half < 2; ++half)
        {
            const __m128d hz = _mm_cvtps_pd (half == 0 ? limited : _mm_movehl_ps (limited, limited));
            const __m128d K = tangentsOf (_mm_div_pd (_mm_mul_pd (hz, scale), rate));
            const __m128d K2 = _mm_mul_pd (K, K), KQ = _mm_div_pd (K, q);
            const __m128d norm = _mm_div_pd (one, _mm_add_pd (_mm_add_pd (one, KQ), K2));
            const __m128d a0 = _mm_mul_pd (K2, norm);
            const __m128d coefficients[] = { a0, _mm_mul_pd (two, a0), a0, _mm_mul_pd (_mm_mul_pd (two, _mm_sub_pd (K2, one)), norm),
                                             _mm_mul_pd (_mm_add_pd (_mm_sub_pd (one, KQ), K2), norm) };
            for (int j = 0; j < 5; ++j)
            {
                if (whole)
                    _mm_storeu_pd (targets[j] + k + 2 * half, coefficients[j]);
                else
                    _mm_store_pd (lanes[j] + 2 * half, coefficients[j]);
            }
        }
        if (! whole)
            for (int j = 0; j < 5; ++j)
                std::copy (lanes[j], lanes[j] + (count - k), targets[j] + k);
    }
    return true;
}
#endif

#if COBALT_DESIGN_AVX
// Found when the library loads, so no call on the audio thread waits on a first-use guard.
const bool avxDesign = []
{
    __builtin_cpu_init();
    return __builtin_cpu_supports ("avx") != 0;
}();

// ifSet where mask is set, otherwise elsewhere, by masks: a blend of a
// comparison's result is turned into branches by the compiler.
__attribute__ ((target ("avx"), always_inline)) inline __m256d select (__m256d mask, __m256d ifSet, __m256d otherwise) noexcept
{
    return _mm256_or_pd (_mm256_and_pd (mask, ifSet), _mm256_andnot_pd (mask, otherwise));
}

// tangentsOf on four lanes. AVX alone (no fused multiply-add): every product
// is rounded before its sum, as in the two-lane form.
__attribute__ ((target ("avx"), always_inline)) inline __m256d tangentsOfFour (__m256d x) noexcept
{
    const __m256d beyond = _mm256_cmp_pd (x, _mm256_set1_pd (quarterPi), _CMP_GT_OQ);
    const __m256d y = select (beyond, _mm256_sub_pd (_mm256_set1_pd (halfPi), x), x);
    const __m256d z = _mm256_mul_pd (y, y);
    const auto plus = [z] (__m256d v, double c) __attribute__ ((target ("avx"), always_inline)) {
        return _mm256_add_pd (_mm256_mul_pd (v, z), _mm256_set1_pd (c));
    };
    const __m256d p = _mm256_mul_pd (plus (plus (_mm256_set1_pd (tanP[0]), tanP[1]), tanP[2]), z);
    const __m256d q = plus (plus (plus (_mm256_add_pd (z, _mm256_set1_pd (tanQ[0])), tanQ[1]), tanQ[2]), tanQ[3]);
    const __m256d numerator = _mm256_add_pd (_mm256_mul_pd (y, q), _mm256_mul_pd (y, p));
    return _mm256_div_pd (select (beyond, q, numerator), select (beyond, numerator, q));
}

// designLowPasses' two pairs of lanes as one set of four, operation for operation.
// The last few of count go through masked lanes, which read and write nothing
// beyond count (the lanes left out read 0, limited to 1 Hz).
__attribute__ ((target ("avx"))) bool designLowPassesAvx (const float* frequencies, int count, float sampleRate, double Q,
                                                           const BiquadSections& out) noexcept
{
    static constexpr std::int32_t firstOnes[8] = { -1, -1, -1, -1, 0, 0, 0, 0 };
    static constexpr std::int64_t firstWideOnes[8] = { -1, -1, -1, -1, 0, 0, 0, 0 };
    const __m256d q = _mm256_set1_pd (Q), one = _mm256_set1_pd (1.0), two = _mm256_set1_pd (2.0);
    const __m256d scale = _mm256_set1_pd (pi), rate = _mm256_set1_pd ((double) sampleRate);
    const __m128 highest = _mm_set1_ps (0.97f * 0.5f * sampleRate);
    for (int k = 0; k < count; k += 4)
    {
        const int lanes = std::min (count - k, 4);
        const __m128 frequency = _mm_maskload_ps (frequencies + k, _mm_loadu_si128 ((const __m128i*) (firstOnes + 4 - lanes)));
        if (_mm_movemask_ps (_mm_cmplt_ps (_mm_andnot_ps (_mm_set1_ps (-0.0f), frequency), _mm_set1_ps (HUGE_VALF))) != 15)
            return false;
        const __m128 limited = _mm_min_ps (_mm_max_ps (frequency, _mm_set1_ps (1.0f)), highest);
        const __m256d K = tangentsOfFour (_mm256_div_pd (_mm256_mul_pd (_mm256_cvtps_pd (limited), scale), rate));
        const __m256d K2 = _mm256_mul_pd (K, K), KQ = _mm256_div_pd (K, q);
        const __m256d norm = _mm256_div_pd (one, _mm256_add_pd (_mm256_add_pd (one, KQ), K2));
        const __m256d a0 = _mm256_mul_pd (K2, norm);
        const __m256d a1 = _mm256_mul_pd (two, a0);
        const __m256d b1 = _mm256_mul_pd (_mm256_mul_pd (two, _mm256_sub_pd (K2, one)), norm);
        const __m256d b2 = _mm256_mul_pd (_mm256_add_pd (_mm256_sub_pd (one, KQ), K2), norm);
        const __m256i keep = _mm256_loadu_si256 ((const __m256i*) (firstWideOnes + 4 - lanes));
        _mm256_maskstore_pd (out.a0 + k, keep, a0);
        _mm256_maskstore_pd (out.a1 + k, keep, a1);
        _mm256_maskstore_pd (out.a2 + k, keep, a0);
        _mm256_maskstore_pd (out.b1 + k, keep, b1);
        _mm256_maskstore_pd (out.b2 + k, keep, b2);
    }
    return true;
}
#endif

// Works Q out of second (dB) only when it changed since the last design.
inline void keepQ (BiquadCoefficients& c, float second) noexcept
{
    if (second != c.qDb)
    {
        c.q = std::pow (10.0, (double) second * 0.05);
        c.qDb = second;
    }
}

inline void setLowPass (BiquadCoefficients& c, double K, double Q) noexcept
{
    const double K2 = K * K;
    const double KQ = K / Q;
    const double norm = 1.0 / (1.0 + KQ + K2);
    c.a0 = K2 * norm;
    c.a1 = 2.0 * c.a0;
    c.a2 = c.a0;
    c.b1 = 2.0 * (K2 - 1.0) * norm;
    c.b2 = (1.0 - KQ + K2) * norm;
}

inline bool usable (float sampleRate) noexcept
{
    return std::isfinite (sampleRate) && sampleRate > 0.0f;
}
} // namespace

float bilinearTangent (float x) noexcept
{
    return (float) tangentOf ((double) x);
}

void designBiquad (BiquadCoefficients& c, float frequency, float second, float third, int type) noexcept
{
    if (type < biquadLowPass || type > biquadAllPass)
        return;
    if (! std::isfinite (frequency) || ! std::isfinite (second) || ! std::isfinite (third) || ! usable (c.sampleRate))
        return;

    const double K = tangentAt (frequency, c.sampleRate);
    const double K2 = K * K;
    keepQ (c, second);
    const double Q = c.q;
    const float g = type == biquadPeak ? third : second;
    // The gain only shapes the peak and the shelves.
    const bool usesGain = type == biquadPeak || type == biquadLowShelf || type == biquadHighShelf;
    const double V = usesGain ? std::pow (10.0, (double) std::abs (g) / 20.0) : 1.0;
    const double KQ = K / Q;
    const double root2K = std::sqrt (2.0) * K;
    const double root2VK = std::sqrt (2.0 * V) * K;

    double norm;
    switch (type)
    {
        case biquadLowPass:
            setLowPass (c, K, Q);
            break;

        case biquadHighPass:
            norm = 1.0 / (1.0 + KQ + K2);
            c.a0 = norm;
            c.a1 = -2.0 * norm;
            c.a2 = norm;
            c.b1 = 2.0 * (K2 - 1.0) * norm;
            c.b2 = (1.0 - KQ + K2) * norm;
            break;

        case biquadBandPass:
            norm = 1.0 / (1.0 + KQ + K2);
            c.a0 = KQ * norm;
            c.a1 = 0.0;
            c.a2 = -c.a0;
            c.b1 = 2.0 * (K2 - 1.0) * norm;
            c.b2 = (1.0 - KQ + K2) * norm;
            break;

        case biquadNotch:
            norm = 1.0 / (1.0 + KQ + K2);
            c.a0 = (1.0 + K2) * norm;
            c.a1 = 2.0 * (K2 - 1.0) * norm;
            c.a2 = c.a0;
            c.b1 = c.a1;
            c.b2 = (1.0 - KQ + K2) * norm;
            break;

        case biquadPeak:
            if (g >= 0.0)
            {
                norm = 1.0 / (1.0 + KQ + K2);
                c.a0 = (1.0 + V * KQ + K2) * norm;
                c.a1 = 2.0 * (K2 - 1.0) * norm;
                c.a2 = (1.0 - V * KQ + K2) * norm;
                c.b1 = c.a1;
                c.b2 = (1.0 - KQ + K2) * norm;
            }
            else
            {
                norm = 1.0 / (1.0 + V * KQ + K2);
                c.a0 = (1.0 + KQ + K2) * norm;
                c.a1 = 2.0 * (K2 - 1.0) * norm;
                c.a2 = (1.0 - KQ + K2) * norm;
                c.b1 = c.a1;
                c.b2 = (1.0 - V * KQ + K2) * norm;
            }
            break;

        case biquadLowShelf:
            if (g >= 0.0)
            {
                norm = 1.0 / (1.0 + root2K + K2);
                c.a0 = (1.0 + root2VK + V * K2) * norm;
                c.a1 = 2.0 * (V * K2 - 1.0) * norm;
                c.a2 = (1.0 - root2VK + V * K2) * norm;
                c.b1 = 2.0 * (K2 - 1.0) * norm;
                c.b2 = (1.0 - root2K + K2) * norm;
            }
            else
            {
                norm = 1.0 / (1.0 + root2VK + V * K2);
                c.a0 = (1.0 + root2K + K2) * norm;
                c.a1 = 2.0 * (K2 - 1.0) * norm;
                c.a2 = (1.0 - root2K + K2) * norm;
                c.b1 = 2.0 * (V * K2 - 1.0) * norm;
                c.b2 = (1.0 - root2VK + V * K2) * norm;
            }
            break;

        case biquadHighShelf:
            if (g >= 0.0)
            {
                norm = 1.0 / (1.0 + root2K + K2);
                c.a0 = (V + root2VK + K2) * norm;
                c.a1 = 2.0 * (K2 - V) * norm;
                c.a2 = (V - root2VK + K2) * norm;
                c.b1 = 2.0 * (K2 - 1.0) * norm;
                c.b2 = (1.0 - root2K + K2) * norm;
            }
            else
            {
                norm = 1.0 / (V + root2VK + K2);
                c.a0 = (1.0 + root2K + K2) * norm;
                c.a1 = 2.0 * (K2 - 1.0) * norm;
                c.a2 = (1.0 - root2K + K2) * norm;
                c.b1 = 2.0 * (K2 - V) * norm;
                c.b2 = (V - root2VK + K2) * norm;
            }
            break;

        case biquadAllPass:
        default:
            norm = 1.0 / (1.0 + KQ + K2);
            c.a0 = (1.0 - KQ + K2) * norm;
            c.a1 = 2.0 * (K2 - 1.0) * norm;
            c.a2 = (1.0 + KQ + K2) * norm;
            c.b1 = c.a1;
            c.b2 = c.a0;
            break;
    }
}

bool designLowPasses (BiquadCoefficients& c, const float* frequencies, int count, float second, const BiquadSections& out) noexcept
{
    if (count <= 0 || ! std::isfinite (second) || ! usable (c.sampleRate))
        return false;

    keepQ (c, second);
    const double Q = c.q;
    const float sampleRate = c.sampleRate;
#if COBALT_SSE2
    #if COBALT_DESIGN_AVX
    if (avxDesign)
        return designLowPassesAvx (frequencies, count, sampleRate, Q, out);
    #endif
    return designLowPassesSse (frequencies, count, sampleRate, Q, out);
#else
    for (int k = 0; k < count; ++k)
    {
        if (! std::isfinite (frequencies[k]))
            return false;
        BiquadCoefficients section;
        setLowPass (section, tangentAt (frequencies[k], sampleRate), Q);
        out.a0[k] = section.a0;
        out.a1[k] = section.a1;
        out.a2[k] = section.a2;
        out.b1[k] = section.b1;
        out.b2[k] = section.b2;
    }
#endif
    return true;
}
} // namespace TorvinDSP
