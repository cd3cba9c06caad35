#include "VectorRoutines.h"

#include "dsp/maths/Sse2.h"

// AVX where the processor has it (not on Windows, whose GCC builds do not keep
// 32-byte stack alignment).
#if COBALT_SSE2 && defined(__GNUC__) && defined(__x86_64__) && ! defined(_WIN32)
    #define COBALT_VECTOR_AVX 1
    #include <immintrin.h>
#else
    #define COBALT_VECTOR_AVX 0
#endif

#include <juce_audio_basics/juce_audio_basics.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <cstdint>
#include <limits>

using FVO = juce::FloatVectorOperations;

namespace
{
// std::trunc without a library call (SSE2 has no rounding instruction), so
// the loops using it vectorise: through the integer conversion below 2^23,
// where floats still have a fraction; larger values, infinities and NaN are
// their own truncation.
inline float truncated (float x) noexcept
{
    const bool hasFraction = std::abs (x) < 8388608.0f;
    const auto whole = (float) (int) (hasFraction ? x : 0.0f);
    return hasFraction ? std::copysign (whole, x) : x;
}

#if COBALT_SSE2
// truncated on four lanes: the integer conversion's result is used only
// where the value has a fraction.
inline __m128 truncatedLanes (__m128 x) noexcept
{
    const __m128 signBit = _mm_set1_ps (-0.0f);
    const __m128 hasFraction = _mm_cmplt_ps (_mm_andnot_ps (signBit, x), _mm_set1_ps (8388608.0f));
    const __m128 whole = _mm_or_ps (_mm_cvtepi32_ps (_mm_cvttps_epi32 (x)), _mm_and_ps (signBit, x));
    return _mm_or_ps (_mm_and_ps (hasFraction, whole), _mm_andnot_ps (hasFraction, x));
}

// dst[i] = scalar (src[i]), four at a time through lanes where SSE2 is there;
// both give the same result for every value.
template <typename Scalar, typename Lanes>
void mapLanes (const float* src, float* dst, int n, Scalar scalar, Lanes lanes) noexcept
{
    int i = 0;
    for (; i + 4 <= n; i += 4)
        _mm_storeu_ps (dst + i, lanes (_mm_loadu_ps (src + i)));
    for (; i < n; ++i)
        dst[i] = scalar (src[i]);
}
#else
template <typename Scalar>
void mapLanes (const float* src, float* dst, int n, Scalar scalar) noexcept
{
    for (int i = 0; i < n; ++i)
        dst[i] = scalar (src[i]);
}
#endif

#if COBALT_SSE2
// The largest of four lanes, none of them NaN.
inline float largestLane (__m128 lanes) noexcept
{
    alignas (16) float v[4];
    _mm_store_ps (v, lanes);
    return std::max (std::max (v[0], v[1]), std::max (v[2], v[3]));
}
#endif
} // namespace

namespace
{
// Below this many values the framework's vector routines cost more in their
// set-up than the values do: a plain loop gives the same results (one IEEE
// operation per value either way), for a fraction of the instructions.
constexpr int shortRun = 8;

#if COBALT_VECTOR_AVX
// Found when the library loads, so no call on the audio thread waits on a first-use guard.
const bool vectorAvxSupported = []
{
    __builtin_cpu_init();
    return __builtin_cpu_supports ("avx") != 0;
}();

// rampCountedBack, eight values a time in two halves of four doubles. AVX alone
// (no FMA): the product is rounded before the sum, as in the plain loop.
__attribute__ ((target ("avx"))) int rampCountedBackAvx (float* dst, double end, double step, double back, float lo,
                                                         float hi, int n) noexcept
{
    const __m256d e = _mm256_set1_pd (end), d = _mm256_set1_pd (step), eight = _mm256_set1_pd (8.0);
    const __m256 l = _mm256_set1_ps (lo), h = _mm256_set1_ps (hi);
    __m256d first = _mm256_set_pd (back - 3.0, back - 2.0, back - 1.0, back);
    __m256d second = _mm256_sub_pd (first, _mm256_set1_pd (4.0));
    int i = 0;
    for (; i + 8 <= n; i += 8)
    {
        const __m128 low = _mm256_cvtpd_ps (_mm256_add_pd (e, _mm256_mul_pd (d, first)));
        const __m128 high = _mm256_cvtpd_ps (_mm256_add_pd (e, _mm256_mul_pd (d, second)));
        const __m256 x = _mm256_insertf128_ps (_mm256_castps128_ps256 (low), high, 1);
        _mm256_storeu_ps (dst + i, _mm256_min_ps (h, _mm256_max_ps (l, x)));
        first = _mm256_sub_pd (first, eight);
        second = _mm256_sub_pd (second, eight);
    }
    return i;
}

// fractionsOfLine, eight values a time in two halves of four doubles (AVX alone, as above).
__attribute__ ((target ("avx"))) int fractionsOfLineAvx (float* dst, double offset, double first, double step, int n) noexcept
{
    const __m256d o = _mm256_set1_pd (offset), d = _mm256_set1_pd (step), eight = _mm256_set1_pd (8.0);
    __m256d low = _mm256_set_pd (first + 3.0, first + 2.0, first + 1.0, first);
    __m256d high = _mm256_add_pd (low, _mm256_set1_pd (4.0));
    const auto fractions = [o, d] (__m256d count) __attribute__ ((target ("avx"), always_inline)) {
        const __m256d p = _mm256_add_pd (o, _mm256_mul_pd (count, d));
        return _mm256_cvtpd_ps (_mm256_sub_pd (p, _mm256_cvtepi32_pd (_mm256_cvttpd_epi32 (p))));
    };
    int i = 0;
    for (; i + 8 <= n; i += 8)
    {
        _mm256_storeu_ps (dst + i, _mm256_insertf128_ps (_mm256_castps128_ps256 (fractions (low)), fractions (high), 1));
        low = _mm256_add_pd (low, eight);
        high = _mm256_add_pd (high, eight);
    }
    return i;
}
#endif
} // namespace

namespace vec
{
void fill (float* dst, float value, int n) noexcept
{
    if (n > 0)
        FVO::fill (dst, value, n);
}

void zero (float* dst, int n) noexcept
{
    if (n > 0)
        FVO::clear (dst, n);
}

void copy (const float* src, float* dst, int n) noexcept
{
    if (n > 0 && src != dst)
        std::memmove (dst, src, (size_t) n * sizeof (float));
}

void add (const float* a, const float* b, float* dst, int n) noexcept
{
    if (n < shortRun)
    {
        for (int i = 0; i < n; ++i)
            dst[i] = a[i] + b[i];
        return;
    }
    FVO::add (dst, a, b, n);
}

void addScalar (const float* src, float k, float* dst, int n) noexcept
{
    for (int i = 0; i < n; ++i)
        dst[i] = src[i] + k;
}

void subtract (const float* a, const float* b, float* dst, int n) noexcept
{
    if (n < shortRun)
    {
        for (int i = 0; i < n; ++i)
            dst[i] = a[i] - b[i];
        return;
    }
    FVO::subtract (dst, a, b, n);
}

void subtractFromScalar (float k, const float* src, float* dst, int n) noexcept
{
    for (int i = 0; i < n; ++i)
        dst[i] = k - src[i];
}

void multiply (const float* a, const float* b, float* dst, int n) noexcept
{
    if (n < shortRun)
    {
        for (int i = 0; i < n; ++i)
            dst[i] = a[i] * b[i];
        return;
    }
    FVO::multiply (dst, a, b, n);
}

void multiplyScalar (const float* src, float k, float* dst, int n) noexcept
{
    if (n < shortRun)
    {
        for (int i = 0; i < n; ++i)
            dst[i] = src[i] * k;
        return;
    }
    FVO::multiply (dst, src, k, n);
}

void divide (const float* a, const float* b, float* dst, int n) noexcept
{
    for (int i = 0; i < n; ++i)
        dst[i] = a[i] / b[i];
}

void negate (const float* src, float* dst, int n) noexcept
{
    if (n > 0)
        FVO::negate (dst, src, n);
}

void abs (const float* src, float* dst, int n) noexcept
{
    if (n > 0)
        FVO::abs (dst, src, n);
}

void ramp (float* dst, float start, float step, int n) noexcept
{
    const double s = start, d = step;
    for (int i = 0; i < n; ++i)
        dst[i] = (float) (s + d * i);
}

void rampCountedBack (float* dst, double end, double step, double back, float lo, float hi, int n) noexcept
{
    int i = 0;
#if COBALT_VECTOR_AVX
    if (vectorAvxSupported)
        i = rampCountedBackAvx (dst, end, step, back, lo, hi, n);
#endif
    for (; i < n; ++i)
    {
        const auto x = (float) (end + step * (back - (double) i));
        dst[i] = x < lo ? lo : (x > hi ? hi : x);
    }
}

void fractionsOfLine (float* dst, double offset, double first, double step, int n) noexcept
{
    int i = 0;
#if COBALT_VECTOR_AVX
    if (vectorAvxSupported)
        i = fractionsOfLineAvx (dst, offset, first, step, n);
#endif
    for (; i < n; ++i)
    {
        const double p = offset + (first + (double) i) * step;
        dst[i] = (float) (p - (double) (int) p);
    }
}

#if COBALT_VECTOR_AVX
namespace
{
// Found when the library loads, so no call on the audio thread waits on a first-use guard.
const bool avx2Lanes = []
{
    __builtin_cpu_init();
    return __builtin_cpu_supports ("avx2");
}();

// lineBack eight lanes at a time (n >= 8), each lane the plain loop's
// operations: the count converted exactly as the cast does, a multiply, an
// add (no fused multiply-add: the target leaves it out).
__attribute__ ((target ("avx2"))) void lineBackAvx2 (float* dst, float end, float slope, std::int32_t distance, int n) noexcept
{
    const __m256 e = _mm256_set1_ps (end), s = _mm256_set1_ps (slope);
    const __m256i sixteen = _mm256_set1_epi32 (16);
    const __m256i lanes = _mm256_sub_epi32 (_mm256_set1_epi32 (distance), _mm256_setr_epi32 (0, 1, 2, 3, 4, 5, 6, 7));
    const auto at = [e, s] (__m256i count) __attribute__ ((target ("avx2"), always_inline)) {
        return _mm256_add_ps (e, _mm256_mul_ps (s, _mm256_cvtepi32_ps (count)));
    };
    // Sixteen a turn; the last few as the eight ending at n, which writes some
    // values again, each as it was.
    __m256i low = lanes, high = _mm256_sub_epi32 (lanes, _mm256_set1_epi32 (8));
    int i = 0;
    for (; i + 16 <= n; i += 16)
    {
        _mm256_storeu_ps (dst + i, at (low));
        _mm256_storeu_ps (dst + i + 8, at (high));
        low = _mm256_sub_epi32 (low, sixteen);
        high = _mm256_sub_epi32 (high, sixteen);
    }
    if (i < n)
    {
        if (i + 8 <= n)
        {
            _mm256_storeu_ps (dst + i, at (low));
            i += 8;
        }
        if (i < n)
            _mm256_storeu_ps (dst + n - 8, at (_mm256_sub_epi32 (lanes, _mm256_set1_epi32 (n - 8))));
    }
}
} // namespace
#endif

void lineBack (float* dst, float end, float slope, std::int32_t distance, int n) noexcept
{
#if COBALT_VECTOR_AVX
    if (avx2Lanes && n >= 8)
    {
        lineBackAvx2 (dst, end, slope, distance, n);
        return;
    }
#endif
    for (int i = 0; i < n; ++i)
        dst[i] = end + slope * (float) (distance - i);
}

// The SSE forms below keep the plain loops' results exactly, NaN and signed
// zeros included: _mm_max_ps (a, b) is a > b ? a : b, _mm_min_ps (a, b) is a < b ? a : b.

void thresholdLT (const float* src, float level, float* dst, int n) noexcept
{
    mapLanes (src, dst, n, [level] (float x) { return x < level ? level : x; }
#if COBALT_SSE2
              , [l = _mm_set1_ps (level)] (__m128 x) { return _mm_max_ps (l, x); }
#endif
    );
}

void thresholdGT (const float* src, float level, float* dst, int n) noexcept
{
    mapLanes (src, dst, n, [level] (float x) { return x > level ? level : x; }
#if COBALT_SSE2
              , [l = _mm_set1_ps (level)] (__m128 x) { return _mm_min_ps (l, x); }
#endif
    );
}

void clamp (const float* src, float lo, float hi, float* dst, int n) noexcept
{
    mapLanes (src, dst, n, [lo, hi] (float x) { return x < lo ? lo : (x > hi ? hi : x); }
#if COBALT_SSE2
              , [l = _mm_set1_ps (lo), h = _mm_set1_ps (hi)] (__m128 x) { return _mm_min_ps (h, _mm_max_ps (l, x)); }
#endif
    );
}

void minimum (const float* a, const float* b, float* dst, int n) noexcept
{
    int i = 0;
#if COBALT_SSE2
    for (; i + 4 <= n; i += 4)
        _mm_storeu_ps (dst + i, _mm_min_ps (_mm_loadu_ps (b + i), _mm_loadu_ps (a + i)));
#endif
    for (; i < n; ++i)
        dst[i] = b[i] < a[i] ? b[i] : a[i];
}

void maximum (const float* a, const float* b, float* dst, int n) noexcept
{
    int i = 0;
#if COBALT_SSE2
    for (; i + 4 <= n; i += 4)
        _mm_storeu_ps (dst + i, _mm_max_ps (_mm_loadu_ps (b + i), _mm_loadu_ps (a + i)));
#endif
    for (; i < n; ++i)
        dst[i] = b[i] > a[i] ? b[i] : a[i];
}

float maxAbs (const float* src, int n) noexcept
{
    int i = 0;
    float m = 0.0f;
#if COBALT_SSE2
    // Lane by lane, as the loop below: the value read wins only when greater, so NaN is passed over.
    const __m128 signBit = _mm_set1_ps (-0.0f);
    __m128 best = _mm_setzero_ps();
    for (; i + 4 <= n; i += 4)
        best = _mm_max_ps (_mm_andnot_ps (signBit, _mm_loadu_ps (src + i)), best);
    m = largestLane (best);
#endif
    for (; i < n; ++i)
        m = std::max (m, std::abs (src[i]));
    return m;
}

float maxWithIndex (const float* src, int n, int& index) noexcept
{
    index = -1;
    if (n <= 0)
        return std::numeric_limits<float>::lowest();

#if COBALT_SSE2
    // The largest value lane by lane, then its first occurrence. Values that
    // are not greater never replace the best, so NaN is passed over as in the
    // loop below; a NaN at the start (which that loop keeps) goes to the loop.
    if (n >= 8 && ! std::isnan (src[0]))
    {
        __m128 best = _mm_set1_ps (src[0]);
        int i = 0;
        for (; i + 4 <= n; i += 4)
            best = _mm_max_ps (_mm_loadu_ps (src + i), best);
        float m = largestLane (best);
        for (; i < n; ++i)
            m = src[i] > m ? src[i] : m;

        const __m128 target = _mm_set1_ps (m);
        for (i = 0; i + 4 <= n; i += 4)
            if (_mm_movemask_ps (_mm_cmpeq_ps (_mm_loadu_ps (src + i), target)) != 0)
                break;
        for (; src[i] != m; ++i) {}
        index = i;
        return src[i];
    }
#endif

    float m = src[0];
    index = 0;
    for (int i = 1; i < n; ++i)
    {
        if (src[i] > m)
        {
            m = src[i];
            index = i;
        }
    }
    return m;
}

float minValue (const float* src, int n) noexcept
{
    if (n <= 0)
        return 0.0f;
    int i = 0;
    float m = std::numeric_limits<float>::infinity();
#if COBALT_SSE2
    __m128 least = _mm_set1_ps (m);
    for (; i + 4 <= n; i += 4)
        least = _mm_min_ps (_mm_loadu_ps (src + i), least);
    alignas (16) float lanes[4];
    _mm_store_ps (lanes, least);
    m = std::min (std::min (lanes[0], lanes[1]), std::min (lanes[2], lanes[3]));
#endif
    for (; i < n; ++i)
        m = src[i] < m ? src[i] : m;
    return m;
}

float maxValue (const float* src, int n) noexcept
{
    if (n <= 0)
        return 0.0f;
    int i = 0;
    float m = -std::numeric_limits<float>::infinity();
#if COBALT_SSE2
    __m128 best = _mm_set1_ps (m);
    for (; i + 4 <= n; i += 4)
        best = _mm_max_ps (_mm_loadu_ps (src + i), best);
    m = largestLane (best);
#endif
    for (; i < n; ++i)
        m = src[i] > m ? src[i] : m;
    return m;
}

double sum (const float* src, int n) noexcept
{
    double s = 0.0;
    for (int i = 0; i < n; ++i)
        s += src[i];
    return s;
}

bool allEqual (const float* src, float value, int n) noexcept
{
    int i = 0;
#if COBALT_SSE2
    const __m128 expected = _mm_set1_ps (value);
    for (; i + 4 <= n; i += 4)
        if (_mm_movemask_ps (_mm_cmpneq_ps (_mm_loadu_ps (src + i), expected)) != 0)
            return false;
#endif
    for (; i < n; ++i)
        if (src[i] != value)
            return false;
    return true;
}

bool allFinite (const float* src, int n) noexcept
{
    // Infinities and NaN are the values whose exponent bits are all set.
    std::uint32_t nonFinite = 0;
    int i = 0;
#if COBALT_SSE2
    const __m128i exponent = _mm_set1_epi32 (0x7f800000);
    __m128i found = _mm_setzero_si128();
    for (; i + 4 <= n; i += 4)
    {
        const __m128i bits = _mm_loadu_si128 (reinterpret_cast<const __m128i*> (src + i));
        found = _mm_or_si128 (found, _mm_cmpeq_epi32 (_mm_and_si128 (bits, exponent), exponent));
    }
    nonFinite = (std::uint32_t) _mm_movemask_epi8 (found);
#endif
    for (; i < n; ++i)
    {
        std::uint32_t bits;
        std::memcpy (&bits, src + i, sizeof (bits));
        nonFinite |= (~bits & 0x7f800000u) == 0 ? 1u : 0u;
    }
    return nonFinite == 0;
}

void frac (const float* src, float* dst, int n) noexcept
{
    mapLanes (src, dst, n, [] (float x) { return x - truncated (x); }
#if COBALT_SSE2
              , [] (__m128 x) { return _mm_sub_ps (x, truncatedLanes (x)); }
#endif
    );
}

void wrapUnit (const float* src, float* dst, int n) noexcept
{
    // a tiny negative value rounds up to exactly 1, which wraps to 0
    mapLanes (src, dst, n, [] (float x) {
        const float t = truncated (x);
        const float r = x - (t > x ? t - 1.0f : t);
        return (r >= 0.0f && r < 1.0f) ? r : 0.0f;
    }
#if COBALT_SSE2
              , [] (__m128 x) {
                  const __m128 t = truncatedLanes (x);
                  const __m128 r = _mm_sub_ps (x, _mm_sub_ps (t, _mm_and_ps (_mm_cmpgt_ps (t, x), _mm_set1_ps (1.0f))));
                  return _mm_and_ps (r, _mm_and_ps (_mm_cmpge_ps (r, _mm_setzero_ps()), _mm_cmplt_ps (r, _mm_set1_ps (1.0f))));
              }
#endif
    );
}

void trunc (const float* src, float* dst, int n) noexcept
{
    mapLanes (src, dst, n, [] (float x) { return truncated (x); }
#if COBALT_SSE2
              , [] (__m128 x) { return truncatedLanes (x); }
#endif
    );
}

void round (const float* src, float* dst, int n) noexcept
{
    // Halves away from zero: the magnitude rounds up from a fraction of one half.
    mapLanes (src, dst, n, [] (float x) {
        const float a = std::abs (x);
        const float t = truncated (a);
        return std::copysign (a - t >= 0.5f ? t + 1.0f : t, x);
    }
#if COBALT_SSE2
              , [] (__m128 x) {
                  const __m128 signBit = _mm_set1_ps (-0.0f);
                  const __m128 a = _mm_andnot_ps (signBit, x);
                  const __m128 t = truncatedLanes (a);
                  const __m128 up = _mm_and_ps (_mm_cmpge_ps (_mm_sub_ps (a, t), _mm_set1_ps (0.5f)), _mm_set1_ps (1.0f));
                  return _mm_or_ps (_mm_add_ps (t, up), _mm_and_ps (signBit, x));
              }
#endif
    );
}
} // namespace vec
