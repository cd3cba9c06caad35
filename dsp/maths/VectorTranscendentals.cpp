// The transcendental functions of the vector layer (exp, ln, pow, sin, cos,
// tanh, atan). Where the build found SLEEF (COBALT_USE_SLEEF) they run eight
// lanes at a time with AVX2 on processors that have it (exp, sin, cos, tanh
// and atan sixteen with AVX-512 on AMD ones) and four lanes with SSE otherwise; elsewhere they are loops over the C library. SLEEF's _u10 forms
// stay within 1 ulp.
//
// Every element, a block's last few included, goes through the same lane
// function, so a value's result never depends on where it sits in a block:
// output stays the same however the host cuts the stream.

#include "VectorRoutines.h"
#include "dsp/maths/Sse2.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>

#if defined(COBALT_USE_SLEEF) && defined(__x86_64__)
    #define COBALT_SLEEF_LANES 1
#else
    #define COBALT_SLEEF_LANES 0
#endif

#if COBALT_SLEEF_LANES
    #include <immintrin.h>
    #include <sleef.h>

// sleef.h declares the eight-lane forms only when the whole file targets AVX;
// these are called only from AVX2 code, on processors that have AVX2 and FMA.
extern "C"
{
    __m256 Sleef_expf8_u10avx2 (__m256);
    __m256 Sleef_logf8_u10avx2 (__m256);
    __m256 Sleef_powf8_u10avx2 (__m256, __m256);
    __m256 Sleef_sinf8_u10avx2 (__m256);
    __m256 Sleef_cosf8_u10avx2 (__m256);
    __m256 Sleef_tanhf8_u10avx2 (__m256);
    __m256 Sleef_atanf8_u10avx2 (__m256);
    __m512 Sleef_expf16_u10avx512f (__m512);
    __m512 Sleef_sinf16_u10avx512f (__m512);
    __m512 Sleef_cosf16_u10avx512f (__m512);
    __m512 Sleef_tanhf16_u10avx512f (__m512);
    __m512 Sleef_atanf16_u10avx512f (__m512);
}
#endif

namespace
{
#if COBALT_SLEEF_LANES
// Lanes past the end of an array are filled with 1, a value in the domain of every function here.
constexpr float padding = 1.0f;

// Found when the library loads, so no call on the audio thread waits on a
// first-use guard (a call before then takes the four-lane form, which is also correct).
const bool avx2Supported = []
{
    __builtin_cpu_init();
    return __builtin_cpu_supports ("avx2") && __builtin_cpu_supports ("fma");
}();

bool hasAvx2() noexcept
{
    return avx2Supported;
}

// Sixteen lanes on AMD processors with AVX-512 (whose clock does not drop for
// it, unlike some Intel ones). For exp, sin, cos, tanh and atan the sixteen-lane
// forms give the very bits of the eight-lane ones for every float input
// (checked over all 2^32), so results do not depend on which one runs.
const bool avx512Preferred = []
{
    __builtin_cpu_init();
    return avx2Supported && __builtin_cpu_supports ("avx512f") && __builtin_cpu_is ("amd");
}();

template <auto lanes>
__attribute__ ((target ("avx512f"))) void mapAvx512 (const float* src, float* dst, int n) noexcept
{
    int i = 0;
    for (; i + 16 <= n; i += 16)
        _mm512_storeu_ps (dst + i, lanes (_mm512_loadu_ps (src + i)));
    if (i < n)
    {
        alignas (64) float tail[16];
        std::fill_n (tail, 16, padding);
        std::copy (src + i, src + n, tail);
        _mm512_store_ps (tail, lanes (_mm512_load_ps (tail)));
        std::copy (tail, tail + (n - i), dst + i);
    }
}

template <auto lanes>
__attribute__ ((target ("avx2,fma"))) void mapAvx2 (const float* src, float* dst, int n) noexcept
{
    int i = 0;
    for (; i + 8 <= n; i += 8)
        _mm256_storeu_ps (dst + i, lanes (_mm256_loadu_ps (src + i)));
    if (i < n)
    {
        alignas (32) float tail[8] = { padding, padding, padding, padding, padding, padding, padding, padding };
        std::copy (src + i, src + n, tail);
        _mm256_store_ps (tail, lanes (_mm256_load_ps (tail)));
        std::copy (tail, tail + (n - i), dst + i);
    }
}

template <auto lanes>
__attribute__ ((target ("avx2,fma"))) void mapAvx2 (const float* a, const float* b, float* dst, int n) noexcept
{
    int i = 0;
    for (; i + 8 <= n; i += 8)
        _mm256_storeu_ps (dst + i, lanes (_mm256_loadu_ps (a + i), _mm256_loadu_ps (b + i)));
    if (i < n)
    {
        alignas (32) float tailA[8] = { padding, padding, padding, padding, padding, padding, padding, padding };
        alignas (32) float tailB[8] = { padding, padding, padding, padding, padding, padding, padding, padding };
        std::copy (a + i, a + n, tailA);
        std::copy (b + i, b + n, tailB);
        _mm256_store_ps (tailA, lanes (_mm256_load_ps (tailA), _mm256_load_ps (tailB)));
        std::copy (tailA, tailA + (n - i), dst + i);
    }
}

template <auto lanes>
void mapSse (const float* src, float* dst, int n) noexcept
{
    int i = 0;
    for (; i + 4 <= n; i += 4)
        _mm_storeu_ps (dst + i, lanes (_mm_loadu_ps (src + i)));
    if (i < n)
    {
        alignas (16) float tail[4] = { padding, padding, padding, padding };
        std::copy (src + i, src + n, tail);
        _mm_store_ps (tail, lanes (_mm_load_ps (tail)));
        std::copy (tail, tail + (n - i), dst + i);
    }
}

template <auto lanes>
void mapSse (const float* a, const float* b, float* dst, int n) noexcept
{
    int i = 0;
    for (; i + 4 <= n; i += 4)
        _mm_storeu_ps (dst + i, lanes (_mm_loadu_ps (a + i), _mm_loadu_ps (b + i)));
    if (i < n)
    {
        alignas (16) float tailA[4] = { padding, padding, padding, padding };
        alignas (16) float tailB[4] = { padding, padding, padding, padding };
        std::copy (a + i, a + n, tailA);
        std::copy (b + i, b + n, tailB);
        _mm_store_ps (tailA, lanes (_mm_load_ps (tailA), _mm_load_ps (tailB)));
        std::copy (tailA, tailA + (n - i), dst + i);
    }
}

// One function of one argument: the AVX2 form where the processor has it.
template <auto wide, auto narrow>
void map (const float* src, float* dst, int n) noexcept
{
    if (n <= 0)
        return;
    if (hasAvx2())
        mapAvx2<wide> (src, dst, n);
    else
        mapSse<narrow> (src, dst, n);
}

template <auto wide, auto narrow>
void map (const float* a, const float* b, float* dst, int n) noexcept
{
    if (n <= 0)
        return;
    if (hasAvx2())
        mapAvx2<wide> (a, b, dst, n);
    else
        mapSse<narrow> (a, b, dst, n);
}

template <auto widest, auto wide, auto narrow>
void map (const float* src, float* dst, int n) noexcept
{
    if (n <= 0)
        return;
    if (avx512Preferred)
        mapAvx512<widest> (src, dst, n);
    else if (hasAvx2())
        mapAvx2<wide> (src, dst, n);
    else
        mapSse<narrow> (src, dst, n);
}

// outer * exp (src[i] * inner) for the first count (1 to 8) of eight lanes,
// through masked lanes, which read and write nothing beyond count.
__attribute__ ((target ("avx2,fma"))) void expScaledFewAvx2 (const float* src, float inner, float outer, float* dst, int count) noexcept
{
    static constexpr std::int32_t firstOnes[16] = { -1, -1, -1, -1, -1, -1, -1, -1, 0, 0, 0, 0, 0, 0, 0, 0 };
    const auto* mask = (const __m256i*) (firstOnes + 8 - count);
    const __m256 e = Sleef_expf8_u10avx2 (_mm256_mul_ps (_mm256_maskload_ps (src, _mm256_loadu_si256 (mask)), _mm256_set1_ps (inner)));
    // The mask is loaded again rather than kept across the call, which would need an aligned frame.
    _mm256_maskstore_ps (dst, _mm256_loadu_si256 (mask), _mm256_mul_ps (e, _mm256_set1_ps (outer)));
}

// outer * exp (src[i] * inner), eight lanes at a time.
__attribute__ ((target ("avx2,fma"))) void expScaledAvx2 (const float* src, float inner, float outer, float* dst, int n) noexcept
{
    const __m256 a = _mm256_set1_ps (inner), b = _mm256_set1_ps (outer);
    int i = 0;
    for (; i + 8 <= n; i += 8)
        _mm256_storeu_ps (dst + i, _mm256_mul_ps (Sleef_expf8_u10avx2 (_mm256_mul_ps (_mm256_loadu_ps (src + i), a)), b));
    if (i < n)
        expScaledFewAvx2 (src + i, inner, outer, dst + i, n - i);
}

// The same four lanes at a time (kept out of expScaled, whose other paths need no frame of its size).
__attribute__ ((noinline)) void mapSseScaled (const float* src, float inner, float outer, float* dst, int n) noexcept
{
    const __m128 a = _mm_set1_ps (inner), b = _mm_set1_ps (outer);
    int i = 0;
    for (; i + 4 <= n; i += 4)
        _mm_storeu_ps (dst + i, _mm_mul_ps (Sleef_expf4_u10 (_mm_mul_ps (_mm_loadu_ps (src + i), a)), b));
    if (i < n)
    {
        alignas (16) float tail[4] = { padding, padding, padding, padding };
        std::copy (src + i, src + n, tail);
        _mm_store_ps (tail, _mm_mul_ps (Sleef_expf4_u10 (_mm_mul_ps (_mm_load_ps (tail), a)), b));
        std::copy (tail, tail + (n - i), dst + i);
    }
}
#else
template <typename Function>
void map (const float* src, float* dst, int n, Function function) noexcept
{
    for (int i = 0; i < n; ++i)
        dst[i] = function (src[i]);
}
#endif
} // namespace

namespace vec
{
#if COBALT_SLEEF_LANES
void exp (const float* src, float* dst, int n) noexcept { map<Sleef_expf16_u10avx512f, Sleef_expf8_u10avx2, Sleef_expf4_u10> (src, dst, n); }
void ln (const float* src, float* dst, int n) noexcept { map<Sleef_logf8_u10avx2, Sleef_logf4_u10> (src, dst, n); }
void sin (const float* src, float* dst, int n) noexcept { map<Sleef_sinf16_u10avx512f, Sleef_sinf8_u10avx2, Sleef_sinf4_u10> (src, dst, n); }
void cos (const float* src, float* dst, int n) noexcept { map<Sleef_cosf16_u10avx512f, Sleef_cosf8_u10avx2, Sleef_cosf4_u10> (src, dst, n); }
void tanh (const float* src, float* dst, int n) noexcept { map<Sleef_tanhf16_u10avx512f, Sleef_tanhf8_u10avx2, Sleef_tanhf4_u10> (src, dst, n); }
void atan (const float* src, float* dst, int n) noexcept { map<Sleef_atanf16_u10avx512f, Sleef_atanf8_u10avx2, Sleef_atanf4_u10> (src, dst, n); }

void expScaled (const float* src, float inner, float outer, float* dst, int n) noexcept
{
    // exp's lanes between the two products (the sixteen-lane form gives the eight-lane one's bits).
    if (n <= 0)
        return;
    if (! hasAvx2())
        mapSseScaled (src, inner, outer, dst, n);
    else if (n <= 8)
        expScaledFewAvx2 (src, inner, outer, dst, n);
    else
        expScaledAvx2 (src, inner, outer, dst, n);
}

void pow (const float* a, const float* b, float* dst, int n) noexcept
{
    map<Sleef_powf8_u10avx2, Sleef_powf4_u10> (a, b, dst, n);
}

void powScalar (const float* src, float exponent, float* dst, int n) noexcept
{
    // In chunks against a buffer of the exponent, so no scratch is needed.
    alignas (32) float exponents[64];
    std::fill_n (exponents, 64, exponent);
    for (int i = 0; i < n; i += 64)
        pow (src + i, exponents, dst + i, std::min (64, n - i));
}
#else
void exp (const float* src, float* dst, int n) noexcept { map (src, dst, n, [] (float x) { return std::exp (x); }); }
void expScaled (const float* src, float inner, float outer, float* dst, int n) noexcept
{
    map (src, dst, n, [inner, outer] (float x) { return outer * std::exp (x * inner); });
}
void ln (const float* src, float* dst, int n) noexcept { map (src, dst, n, [] (float x) { return std::log (x); }); }
void sin (const float* src, float* dst, int n) noexcept { map (src, dst, n, [] (float x) { return std::sin (x); }); }
void cos (const float* src, float* dst, int n) noexcept { map (src, dst, n, [] (float x) { return std::cos (x); }); }
void tanh (const float* src, float* dst, int n) noexcept { map (src, dst, n, [] (float x) { return std::tanh (x); }); }
void atan (const float* src, float* dst, int n) noexcept { map (src, dst, n, [] (float x) { return std::atan (x); }); }

void pow (const float* a, const float* b, float* dst, int n) noexcept
{
    for (int i = 0; i < n; ++i)
        dst[i] = std::pow (a[i], b[i]);
}

void powScalar (const float* src, float exponent, float* dst, int n) noexcept
{
    for (int i = 0; i < n; ++i)
        dst[i] = std::pow (src[i], exponent);
}
#endif

void exp2Portable (const float* src, float* dst, int n) noexcept
{
    // 2^x = 2^k x e^(f ln 2) with k the nearest whole number and |f| <= 0.5;
    // the series to the 10th power is exact to about 1e-13. Adding and
    // taking away 1.5 x 2^52 rounds x to the nearest whole number, so no
    // library call (which differs between platforms) takes part. 2^k is
    // built as a float and the scaling by it is exact. The SSE2 lanes do the
    // same operations in the same order as the plain loop.
    constexpr double roundingShift = 6755399441055744.0;
    constexpr double lnTwo = 0.6931471805599453;
    constexpr double c[] = { 1.0 / 3628800.0, 1.0 / 362880.0, 1.0 / 40320.0, 1.0 / 5040.0, 1.0 / 720.0, 1.0 / 120.0,
                             1.0 / 24.0,      1.0 / 6.0,      0.5,            1.0,          1.0 };
    int i = 0;
#if COBALT_SSE2
    const auto lanes = [&] (__m128d x) {
        const __m128d shift = _mm_set1_pd (roundingShift);
        const __m128d k = _mm_sub_pd (_mm_add_pd (x, shift), shift);
        const __m128d f = _mm_mul_pd (_mm_sub_pd (x, k), _mm_set1_pd (lnTwo));
        __m128d p = _mm_set1_pd (c[0]);
        for (int j = 1; j < 11; ++j)
            p = _mm_add_pd (_mm_mul_pd (p, f), _mm_set1_pd (c[j]));
        const __m128i bits = _mm_slli_epi32 (_mm_add_epi32 (_mm_cvtpd_epi32 (k), _mm_set1_epi32 (127)), 23);
        return _mm_cvtpd_ps (_mm_mul_pd (p, _mm_cvtps_pd (_mm_castsi128_ps (bits))));
    };
    for (; i + 4 <= n; i += 4)
    {
        // maxps gives its second operand for NaN: NaN becomes -126.
        const __m128 v = _mm_min_ps (_mm_max_ps (_mm_loadu_ps (src + i), _mm_set1_ps (-126.0f)), _mm_set1_ps (126.0f));
        const __m128 low = lanes (_mm_cvtps_pd (v));
        const __m128 high = lanes (_mm_cvtps_pd (_mm_movehl_ps (v, v)));
        _mm_storeu_ps (dst + i, _mm_movelh_ps (low, high));
    }
#endif
    for (; i < n; ++i)
    {
        const float above = src[i] > -126.0f ? src[i] : -126.0f; // NaN gives -126
        const double x = above < 126.0f ? above : 126.0f;
        const double k = (x + roundingShift) - roundingShift;
        const double f = (x - k) * lnTwo;
        double p = c[0];
        for (int j = 1; j < 11; ++j)
            p = p * f + c[j];
        const auto exponentBits = (std::uint32_t) ((int) k + 127) << 23;
        float scale;
        std::memcpy (&scale, &exponentBits, sizeof (scale));
        dst[i] = (float) (p * (double) scale);
    }
}
} // namespace vec
