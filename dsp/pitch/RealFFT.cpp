#include "RealFFT.h"

#include "dsp/maths/Sse2.h"

#if defined(__GNUC__) && defined(__x86_64__) && ! defined(_WIN32)
    #include <immintrin.h>
#endif

#include <cmath>
#include <vector>

// The n real samples are read as n/2 complex points z[m] = x[2m] + i x[2m+1],
// transformed by an iterative radix-2 complex FFT with the positive exponent,
// and split into the spectrum of the real signal:
//     E[k] = (Z[k] + conj Z[n/2-k]) / 2,  O[k] = (Z[k] - conj Z[n/2-k]) / 2i,
//     X[k] = E[k] + w^k O[k],  X[n/2-k] = conj (E[k] - w^k O[k]),  w = e^(2 pi i / n).
//
// The complex points are kept as separate real and imaginary arrays, so the
// vector forms need no shuffles. The bit-reversed gather does the first two
// butterfly lengths on the way, and the later lengths go two at a time where
// they can (radix 4), each pass doing per point the very operations of the
// plain radix-2 butterfly: b w = (br wr - bi wi, br wi + bi wr), then a + b w
// and a - b w. No fused multiply-add anywhere, so every form (scalar, SSE2,
// AVX) gives the same floats.

namespace
{
#if COBALT_SSE2
// Four butterflies on points held in registers: (ar, ai) and (br, bi), twiddle (wr, wi).
inline void butterflySse (__m128& ar, __m128& ai, __m128& br, __m128& bi, __m128 wr, __m128 wi) noexcept
{
    const __m128 tr = _mm_sub_ps (_mm_mul_ps (br, wr), _mm_mul_ps (bi, wi));
    const __m128 ti = _mm_add_ps (_mm_mul_ps (br, wi), _mm_mul_ps (bi, wr));
    br = _mm_sub_ps (ar, tr);
    bi = _mm_sub_ps (ai, ti);
    ar = _mm_add_ps (ar, tr);
    ai = _mm_add_ps (ai, ti);
}

// The same on the points at a and b of the arrays.
inline void butterflySse (float* re, float* im, int a, int b, __m128 wr, __m128 wi) noexcept
{
    __m128 ar = _mm_loadu_ps (re + a), ai = _mm_loadu_ps (im + a);
    __m128 br = _mm_loadu_ps (re + b), bi = _mm_loadu_ps (im + b);
    butterflySse (ar, ai, br, bi, wr, wi);
    _mm_storeu_ps (re + a, ar);
    _mm_storeu_ps (im + a, ai);
    _mm_storeu_ps (re + b, br);
    _mm_storeu_ps (im + b, bi);
}
#endif

// One butterfly length: blocks of 2 half points, twiddles cosines[j], sines[j] for j < half.
void radix2Stage (float* re, float* im, int count, int half, const float* cosines, const float* sines) noexcept
{
    for (int start = 0; start < count; start += 2 * half)
    {
#if COBALT_SSE2
        for (int j = 0; j < half; j += 4)
            butterflySse (re, im, start + j, start + j + half, _mm_loadu_ps (cosines + j), _mm_loadu_ps (sines + j));
#else
        for (int j = 0; j < half; ++j)
        {
            const int a = start + j, b = a + half;
            const float wr = cosines[j], wi = sines[j];
            const float tr = re[b] * wr - im[b] * wi;
            const float ti = re[b] * wi + im[b] * wr;
            re[b] = re[a] - tr;
            im[b] = im[a] - ti;
            re[a] += tr;
            im[a] += ti;
        }
#endif
    }
}

// Two butterfly lengths in one pass: length 2 half (twiddles c1, s1) then
// length 4 half (twiddles c2, s2 for j < 2 half).
void radix4Stage (float* re, float* im, int count, int half, const float* c1, const float* s1, const float* c2, const float* s2) noexcept
{
    const int length = 2 * half;
    for (int start = 0; start < count; start += 2 * length)
    {
#if COBALT_SSE2
        for (int j = 0; j < half; j += 4)
        {
            const int i0 = start + j, i1 = i0 + half, i2 = i0 + length, i3 = i2 + half;
            __m128 r0 = _mm_loadu_ps (re + i0), r1 = _mm_loadu_ps (re + i1), r2 = _mm_loadu_ps (re + i2), r3 = _mm_loadu_ps (re + i3);
            __m128 m0 = _mm_loadu_ps (im + i0), m1 = _mm_loadu_ps (im + i1), m2 = _mm_loadu_ps (im + i2), m3 = _mm_loadu_ps (im + i3);
            const __m128 wr = _mm_loadu_ps (c1 + j), wi = _mm_loadu_ps (s1 + j);
            butterflySse (r0, m0, r1, m1, wr, wi);
            butterflySse (r2, m2, r3, m3, wr, wi);
            butterflySse (r0, m0, r2, m2, _mm_loadu_ps (c2 + j), _mm_loadu_ps (s2 + j));
            butterflySse (r1, m1, r3, m3, _mm_loadu_ps (c2 + j + half), _mm_loadu_ps (s2 + j + half));
            _mm_storeu_ps (re + i0, r0);
            _mm_storeu_ps (re + i1, r1);
            _mm_storeu_ps (re + i2, r2);
            _mm_storeu_ps (re + i3, r3);
            _mm_storeu_ps (im + i0, m0);
            _mm_storeu_ps (im + i1, m1);
            _mm_storeu_ps (im + i2, m2);
            _mm_storeu_ps (im + i3, m3);
        }
#else
        radix2Stage (re + start, im + start, length, half, c1, s1);
        radix2Stage (re + start + length, im + start + length, length, half, c1, s1);
        radix2Stage (re + start, im + start, 2 * length, length, c2, s2);
#endif
    }
}

// AVX where the processor has it (not on Windows, whose GCC builds do not
// keep 32-byte stack alignment).
#if defined(__GNUC__) && defined(__x86_64__) && ! defined(_WIN32)
// Found when the library loads, so no transform waits on a first-use guard.
const bool avxSupported = []
{
    __builtin_cpu_init();
    return __builtin_cpu_supports ("avx") != 0;
}();

bool hasAvx() noexcept
{
    return avxSupported;
}

__attribute__ ((target ("avx"), always_inline)) inline void butterflyAvx (__m256& ar, __m256& ai, __m256& br, __m256& bi, __m256 wr, __m256 wi) noexcept
{
    const __m256 tr = _mm256_sub_ps (_mm256_mul_ps (br, wr), _mm256_mul_ps (bi, wi));
    const __m256 ti = _mm256_add_ps (_mm256_mul_ps (br, wi), _mm256_mul_ps (bi, wr));
    br = _mm256_sub_ps (ar, tr);
    bi = _mm256_sub_ps (ai, ti);
    ar = _mm256_add_ps (ar, tr);
    ai = _mm256_add_ps (ai, ti);
}

// As radix2Stage and radix4Stage, eight points at a time: half is at least 8.
__attribute__ ((target ("avx"))) void radix2StageAvx (float* re, float* im, int count, int half, const float* cosines, const float* sines) noexcept
{
    for (int start = 0; start < count; start += 2 * half)
        for (int j = 0; j < half; j += 8)
        {
            const int a = start + j, b = a + half;
            __m256 ar = _mm256_loadu_ps (re + a), ai = _mm256_loadu_ps (im + a);
            __m256 br = _mm256_loadu_ps (re + b), bi = _mm256_loadu_ps (im + b);
            butterflyAvx (ar, ai, br, bi, _mm256_loadu_ps (cosines + j), _mm256_loadu_ps (sines + j));
            _mm256_storeu_ps (re + a, ar);
            _mm256_storeu_ps (im + a, ai);
            _mm256_storeu_ps (re + b, br);
            _mm256_storeu_ps (im + b, bi);
        }
}

__attribute__ ((target ("avx"))) void radix4StageAvx (float* re, float* im, int count, int half, const float* c1, const float* s1, const float* c2, const float* s2) noexcept
{
    const int length = 2 * half;
    for (int start = 0; start < count; start += 2 * length)
        for (int j = 0; j < half; j += 8)
        {
            const int i0 = start + j, i1 = i0 + half, i2 = i0 + length, i3 = i2 + half;
            __m256 r0 = _mm256_loadu_ps (re + i0), r1 = _mm256_loadu_ps (re + i1), r2 = _mm256_loadu_ps (re + i2), r3 = _mm256_loadu_ps (re + i3);
            __m256 m0 = _mm256_loadu_ps (im + i0), m1 = _mm256_loadu_ps (im + i1), m2 = _mm256_loadu_ps (im + i2), m3 = _mm256_loadu_ps (im + i3);
            const __m256 wr = _mm256_loadu_ps (c1 + j), wi = _mm256_loadu_ps (s1 + j);
            butterflyAvx (r0, m0, r1, m1, wr, wi);
            butterflyAvx (r2, m2, r3, m3, wr, wi);
            butterflyAvx (r0, m0, r2, m2, _mm256_loadu_ps (c2 + j), _mm256_loadu_ps (s2 + j));
            butterflyAvx (r1, m1, r3, m3, _mm256_loadu_ps (c2 + j + half), _mm256_loadu_ps (s2 + j + half));
            _mm256_storeu_ps (re + i0, r0);
            _mm256_storeu_ps (re + i1, r1);
            _mm256_storeu_ps (re + i2, r2);
            _mm256_storeu_ps (re + i3, r3);
            _mm256_storeu_ps (im + i0, m0);
            _mm256_storeu_ps (im + i1, m1);
            _mm256_storeu_ps (im + i2, m2);
            _mm256_storeu_ps (im + i3, m3);
        }
}

// The eight lanes in reverse order.
__attribute__ ((target ("avx"), always_inline)) inline __m256 reversed (__m256 x) noexcept
{
    return _mm256_permute_ps (_mm256_permute2f128_ps (x, x, 1), _MM_SHUFFLE (0, 1, 2, 3));
}

// Bins k .. k + 7 and their partners m - k - 7 .. m - k of the split, from
// bin 1 while the two stay apart; returns the first bin left.
__attribute__ ((target ("avx"))) int splitAvx (float* re, float* im, int m, const float* cosines, const float* sines) noexcept
{
    const __m256 halfOf = _mm256_set1_ps (0.5f), minusHalf = _mm256_set1_ps (-0.5f);
    const __m256 signBit = _mm256_set1_ps (-0.0f);
    int k = 1;
    for (; 2 * (k + 7) < m; k += 8)
    {
        const int p = m - k - 7;
        const __m256 zr = _mm256_loadu_ps (re + k), zi = _mm256_loadu_ps (im + k);
        const __m256 cr = reversed (_mm256_loadu_ps (re + p));
        const __m256 ci = _mm256_xor_ps (reversed (_mm256_loadu_ps (im + p)), signBit);

        const __m256 er = _mm256_mul_ps (halfOf, _mm256_add_ps (zr, cr)), ei = _mm256_mul_ps (halfOf, _mm256_add_ps (zi, ci));
        const __m256 odr = _mm256_mul_ps (halfOf, _mm256_sub_ps (zi, ci)), odi = _mm256_mul_ps (minusHalf, _mm256_sub_ps (zr, cr));
        const __m256 wr = _mm256_loadu_ps (cosines + k), wi = _mm256_loadu_ps (sines + k);
        const __m256 tr = _mm256_sub_ps (_mm256_mul_ps (wr, odr), _mm256_mul_ps (wi, odi));
        const __m256 ti = _mm256_add_ps (_mm256_mul_ps (wr, odi), _mm256_mul_ps (wi, odr));

        _mm256_storeu_ps (re + k, _mm256_add_ps (er, tr));
        _mm256_storeu_ps (im + k, _mm256_add_ps (ei, ti));
        _mm256_storeu_ps (re + p, reversed (_mm256_sub_ps (er, tr)));
        _mm256_storeu_ps (im + p, reversed (_mm256_xor_ps (_mm256_sub_ps (ei, ti), signBit)));
    }
    return k;
}

#else
bool hasAvx() noexcept
{
    return false;
}

int splitAvx (float*, float*, int, const float*, const float*) noexcept
{
    return 1;
}

void radix2StageAvx (float* re, float* im, int count, int half, const float* cosines, const float* sines) noexcept
{
    radix2Stage (re, im, count, half, cosines, sines);
}

void radix4StageAvx (float* re, float* im, int count, int half, const float* c1, const float* s1, const float* c2, const float* s2) noexcept
{
    radix4Stage (re, im, count, half, c1, s1, c2, s2);
}
#endif

// Lengths 2 and 4 of the points read from z0 .. z3 into re[0 .. 3], im[0 .. 3]:
// no multiplications (twiddles 1 and i).
inline void firstButterflies (float r0, float i0, float r1, float i1, float r2, float i2, float r3, float i3, float* re, float* im) noexcept
{
    const float ar = r0 + r1, ai = i0 + i1;
    const float br = r0 - r1, bi = i0 - i1;
    const float cr = r2 + r3, ci = i2 + i3;
    const float dr = r2 - r3, di = i2 - i3;
    re[0] = ar + cr;
    im[0] = ai + ci;
    re[2] = ar - cr;
    im[2] = ai - ci;
    // (dr + i di) * i = -di + i dr
    re[1] = br - di;
    im[1] = bi + dr;
    re[3] = br + di;
    im[3] = bi - dr;
}

int log2Of (int powerOfTwo) noexcept
{
    int bits = 0;
    while ((1 << bits) < powerOfTwo)
        ++bits;
    return bits;
}

bool isPowerOfTwo (int n) noexcept
{
    return n > 0 && (n & (n - 1)) == 0;
}
} // namespace

RealFFT::RealFFT (int requestedMaxSize)
{
    maxSize = minSize;
    while (maxSize <= requestedMaxSize / 2)
        maxSize *= 2;
    maxSizeLog2 = log2Of (maxSize);

    const int half = maxSize / 2;

    // Computed in double so the twiddles are correctly rounded floats.
    std::vector<float> cosTable ((size_t) half), sinTable ((size_t) half);
    const double step = 2.0 * 3.141592653589793238 / maxSize;
    for (int k = 0; k < half; ++k)
    {
        cosTable[(size_t) k] = (float) std::cos (step * k);
        sinTable[(size_t) k] = (float) std::sin (step * k);
    }

    // Lengths 8, 16, ... take 4, 8, ... twiddles: length L starts at L / 2 - 4.
    stageCos.reset (new float[(size_t) half]);
    stageSin.reset (new float[(size_t) half]);
    for (int length = 8; length <= half; length *= 2)
        for (int j = 0; j < length / 2; ++j)
        {
            stageCos[(size_t) (length / 2 - 4 + j)] = cosTable[(size_t) (j * (maxSize / length))];
            stageSin[(size_t) (length / 2 - 4 + j)] = sinTable[(size_t) (j * (maxSize / length))];
        }

    // Length n takes n / 4 + 1 of the n / 2 floats from (n - minSize) / 2.
    splitCos.reset (new float[(size_t) maxSize]());
    splitSin.reset (new float[(size_t) maxSize]());
    for (int n = minSize; n <= maxSize; n *= 2)
        for (int k = 0; k <= n / 4; ++k)
        {
            splitCos[(size_t) ((n - minSize) / 2 + k)] = cosTable[(size_t) (k * (maxSize / n))];
            splitSin[(size_t) ((n - minSize) / 2 + k)] = sinTable[(size_t) (k * (maxSize / n))];
        }

    bitReversed.reset (new int[(size_t) half]);
    const int bits = maxSizeLog2 - 1;
    for (int i = 0; i < half; ++i)
    {
        int reversed = 0;
        for (int b = 0; b < bits; ++b)
            reversed |= ((i >> b) & 1) << (bits - 1 - b);
        bitReversed[(size_t) i] = reversed;
    }

    workRe.assign ((size_t) half + 1, 0.0f);
    workIm.assign ((size_t) half + 1, 0.0f);
}

RealFFT::~RealFFT() = default;

bool RealFFT::canTransform (int n) const noexcept
{
    return n >= minSize && n <= maxSize && isPowerOfTwo (n);
}

bool RealFFT::transform (int n, float* data) noexcept
{
    if (data == nullptr || ! canTransform (n))
        return false;

    const int m = n / 2;
    float* re = workRe.data();
    float* im = workIm.data();
    gather (data, false, re, im, m);
    butterflies (re, im, m);
    split (re, im, n);

    for (int k = 0; k <= m; ++k)
        data[k] = re[k];
    for (int k = 1; k < m; ++k)
        data[n - k] = im[k];
    return true;
}

bool RealFFT::transformPadded (int n, const float* input, float* re, float* im) noexcept
{
    if (input == nullptr || re == nullptr || im == nullptr || ! canTransform (n))
        return false;

    const int m = n / 2;
    gather (input, true, re, im, m);
    butterflies (re, im, m);
    split (re, im, n);
    return true;
}

void RealFFT::gather (const float* input, bool padded, float* re, float* im, int complexCount) const noexcept
{
    // Outputs 4g .. 4g + 3 take the points at q, q + m/2, q + m/4 and q + 3m/4,
    // q the bit-reversed 4g. The points from m/2 on are zero when padded.
    const int m = complexCount;
    const int shift = maxSizeLog2 - 1 - log2Of (m);
    const float* z0 = input;
    const float* z1 = input + m;
    const float* z2 = input + m / 2;
    const float* z3 = input + 3 * m / 2;

#if COBALT_SSE2
    // Four groups at a time: their points side by side in the lanes, the
    // outputs transposed back to each group's four bins.
    const __m128 zero = _mm_setzero_ps();
    const auto pointsOf = [] (const float* z, const int* q, __m128& real, __m128& imag) noexcept
    {
        const __m128 ab = _mm_loadh_pi (_mm_loadl_pi (_mm_setzero_ps(), reinterpret_cast<const __m64*> (z + q[0])), reinterpret_cast<const __m64*> (z + q[1]));
        const __m128 cd = _mm_loadh_pi (_mm_loadl_pi (_mm_setzero_ps(), reinterpret_cast<const __m64*> (z + q[2])), reinterpret_cast<const __m64*> (z + q[3]));
        real = _mm_shuffle_ps (ab, cd, _MM_SHUFFLE (2, 0, 2, 0));
        imag = _mm_shuffle_ps (ab, cd, _MM_SHUFFLE (3, 1, 3, 1));
    };
    for (int g = 0; g < m; g += 16)
    {
        int q[4];
        for (int t = 0; t < 4; ++t)
            q[t] = 2 * (bitReversed[(size_t) (g + 4 * t)] >> shift);

        __m128 r0, i0, r1 = zero, i1 = zero, r2, i2, r3 = zero, i3 = zero;
        pointsOf (z0, q, r0, i0);
        pointsOf (z2, q, r2, i2);
        if (! padded)
        {
            pointsOf (z1, q, r1, i1);
            pointsOf (z3, q, r3, i3);
        }

        const __m128 ar = _mm_add_ps (r0, r1), ai = _mm_add_ps (i0, i1);
        const __m128 br = _mm_sub_ps (r0, r1), bi = _mm_sub_ps (i0, i1);
        const __m128 cr = _mm_add_ps (r2, r3), ci = _mm_add_ps (i2, i3);
        const __m128 dr = _mm_sub_ps (r2, r3), di = _mm_sub_ps (i2, i3);
        __m128 re0 = _mm_add_ps (ar, cr), re1 = _mm_sub_ps (br, di), re2 = _mm_sub_ps (ar, cr), re3 = _mm_add_ps (br, di);
        __m128 im0 = _mm_add_ps (ai, ci), im1 = _mm_add_ps (bi, dr), im2 = _mm_sub_ps (ai, ci), im3 = _mm_sub_ps (bi, dr);
        _MM_TRANSPOSE4_PS (re0, re1, re2, re3);
        _MM_TRANSPOSE4_PS (im0, im1, im2, im3);
        _mm_storeu_ps (re + g, re0);
        _mm_storeu_ps (re + g + 4, re1);
        _mm_storeu_ps (re + g + 8, re2);
        _mm_storeu_ps (re + g + 12, re3);
        _mm_storeu_ps (im + g, im0);
        _mm_storeu_ps (im + g + 4, im1);
        _mm_storeu_ps (im + g + 8, im2);
        _mm_storeu_ps (im + g + 12, im3);
    }
#else
    if (padded)
    {
        for (int g = 0; g < m; g += 4)
        {
            const int q = 2 * (bitReversed[(size_t) g] >> shift);
            firstButterflies (z0[q], z0[q + 1], 0.0f, 0.0f, z2[q], z2[q + 1], 0.0f, 0.0f, re + g, im + g);
        }
        return;
    }

    for (int g = 0; g < m; g += 4)
    {
        const int q = 2 * (bitReversed[(size_t) g] >> shift);
        firstButterflies (z0[q], z0[q + 1], z1[q], z1[q + 1], z2[q], z2[q + 1], z3[q], z3[q + 1], re + g, im + g);
    }
#endif
}

void RealFFT::butterflies (float* re, float* im, int complexCount) const noexcept
{
    const bool avx = hasAvx();
    const auto stage2 = avx ? radix2StageAvx : radix2Stage;
    const auto stage4 = avx ? radix4StageAvx : radix4Stage;
    const float* c = stageCos.get();
    const float* s = stageSin.get();

    // Length 8 has four twiddles: too few for eight lanes.
    radix2Stage (re, im, complexCount, 4, c, s);
    int half = 8;
    for (; 4 * half <= complexCount; half *= 4)
        stage4 (re, im, complexCount, half, c + half - 4, s + half - 4, c + 2 * half - 4, s + 2 * half - 4);
    if (2 * half <= complexCount)
        stage2 (re, im, complexCount, half, c + half - 4, s + half - 4);
}

void RealFFT::split (float* re, float* im, int n) const noexcept
{
    const int m = n / 2;
    const float* const cosines = splitCos.get() + (n - minSize) / 2;
    const float* const sines = splitSin.get() + (n - minSize) / 2;

    const float r0 = re[0], i0 = im[0];
    re[0] = r0 + i0;
    re[m] = r0 - i0;
    im[0] = 0.0f;
    im[m] = 0.0f;

    // Bin k and bin m - k come from the same two points, so this works in place.
    int k = hasAvx() ? splitAvx (re, im, m, cosines, sines) : 1;
#if COBALT_SSE2
    const __m128 halfOf = _mm_set1_ps (0.5f), minusHalf = _mm_set1_ps (-0.5f);
    const __m128 signBit = _mm_set1_ps (-0.0f);
    // Four bins k .. k + 3 and their partners m - k - 3 .. m - k, whose order is reversed.
    for (; 2 * (k + 3) < m; k += 4)
    {
        const int p = m - k - 3;
        const __m128 zr = _mm_loadu_ps (re + k), zi = _mm_loadu_ps (im + k);
        const __m128 pr = _mm_loadu_ps (re + p), pi = _mm_loadu_ps (im + p);
        const __m128 cr = _mm_shuffle_ps (pr, pr, _MM_SHUFFLE (0, 1, 2, 3));
        const __m128 ci = _mm_xor_ps (_mm_shuffle_ps (pi, pi, _MM_SHUFFLE (0, 1, 2, 3)), signBit);

        const __m128 er = _mm_mul_ps (halfOf, _mm_add_ps (zr, cr)), ei = _mm_mul_ps (halfOf, _mm_add_ps (zi, ci));
        const __m128 odr = _mm_mul_ps (halfOf, _mm_sub_ps (zi, ci)), odi = _mm_mul_ps (minusHalf, _mm_sub_ps (zr, cr));
        const __m128 wr = _mm_loadu_ps (cosines + k), wi = _mm_loadu_ps (sines + k);
        const __m128 tr = _mm_sub_ps (_mm_mul_ps (wr, odr), _mm_mul_ps (wi, odi));
        const __m128 ti = _mm_add_ps (_mm_mul_ps (wr, odi), _mm_mul_ps (wi, odr));

        _mm_storeu_ps (re + k, _mm_add_ps (er, tr));
        _mm_storeu_ps (im + k, _mm_add_ps (ei, ti));
        const __m128 lowR = _mm_sub_ps (er, tr);
        const __m128 lowI = _mm_xor_ps (_mm_sub_ps (ei, ti), signBit);
        _mm_storeu_ps (re + p, _mm_shuffle_ps (lowR, lowR, _MM_SHUFFLE (0, 1, 2, 3)));
        _mm_storeu_ps (im + p, _mm_shuffle_ps (lowI, lowI, _MM_SHUFFLE (0, 1, 2, 3)));
    }
#endif
    for (; k <= m / 2; ++k)
    {
        const float zr = re[k], zi = im[k];
        const float cr = re[m - k], ci = -im[m - k];

        const float er = 0.5f * (zr + cr), ei = 0.5f * (zi + ci);
        // (Z - conj Z') / 2i
        const float odr = 0.5f * (zi - ci), odi = -0.5f * (zr - cr);

        const float wr = cosines[k];
        const float wi = sines[k];
        const float tr = wr * odr - wi * odi;
        const float ti = wr * odi + wi * odr;

        re[k] = er + tr;
        im[k] = ei + ti;
        if (k != m - k)
        {
            re[m - k] = er - tr;
            im[m - k] = -(ei - ti);
        }
    }
}
