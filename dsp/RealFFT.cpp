#include "RealFFT.h"

#include "dsp/Sse2.h"

#if defined(__GNUC__) && defined(__x86_64__) && ! defined(_WIN32)
    #include <immintrin.h>
#endif

#include <cmath>
#include <utility>

// The n real samples are read as n/2 complex points z[m] = x[2m] + i x[2m+1],
// transformed by an iterative radix-2 complex FFT with the positive exponent,
// and split into the spectrum of the real signal:
//     E[k] = (Z[k] + conj Z[n/2-k]) / 2,  O[k] = (Z[k] - conj Z[n/2-k]) / 2i,
//     X[k] = E[k] + w^k O[k],  X[n/2-k] = conj (E[k] - w^k O[k]),  w = e^(2 pi i / n).
// Every length shares the tables of the largest one by striding through them.

namespace
{
// One block of a butterfly stage: b w = (br wr - bi wi, bi wr + br wi), then
// a + b w and a - b w, for the half complex points of a and b. The vector
// forms do the very same operations (no fused multiply-add), so every form
// gives the same result.
void twiddleStage (float* a, float* b, const float* cosines, const float* sines, int half) noexcept
{
#if COBALT_SSE2
    // Two complex points at a time.
    const __m128 negateReal = _mm_castsi128_ps (_mm_set_epi32 (0, (int) 0x80000000, 0, (int) 0x80000000));
    for (int j = 0; j < half; j += 2)
    {
        const __m128 w = _mm_castpd_ps (_mm_load_sd (reinterpret_cast<const double*> (cosines + j)));
        const __m128 v = _mm_castpd_ps (_mm_load_sd (reinterpret_cast<const double*> (sines + j)));
        const __m128 wr = _mm_unpacklo_ps (w, w);
        const __m128 wi = _mm_unpacklo_ps (v, v);
        const __m128 bv = _mm_loadu_ps (b + 2 * j);
        const __m128 swapped = _mm_shuffle_ps (bv, bv, _MM_SHUFFLE (2, 3, 0, 1));
        const __m128 t = _mm_add_ps (_mm_mul_ps (bv, wr), _mm_xor_ps (_mm_mul_ps (swapped, wi), negateReal));
        const __m128 av = _mm_loadu_ps (a + 2 * j);
        _mm_storeu_ps (b + 2 * j, _mm_sub_ps (av, t));
        _mm_storeu_ps (a + 2 * j, _mm_add_ps (av, t));
    }
#else
    for (int j = 0; j < half; ++j)
    {
        const float wr = cosines[j];
        const float wi = sines[j];
        const float tr = b[2 * j] * wr - b[2 * j + 1] * wi;
        const float ti = b[2 * j] * wi + b[2 * j + 1] * wr;
        b[2 * j] = a[2 * j] - tr;
        b[2 * j + 1] = a[2 * j + 1] - ti;
        a[2 * j] += tr;
        a[2 * j + 1] += ti;
    }
#endif
}

// AVX where the processor has it (not on Windows, whose GCC builds do not
// keep 32-byte stack alignment); half is a multiple of 4 from the length-8 stage on.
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

__attribute__ ((target ("avx"))) void twiddleStageAvx (float* a, float* b, const float* cosines, const float* sines, int half) noexcept
{
    // Four complex points at a time.
    const __m256 negateReal = _mm256_castsi256_ps (_mm256_set1_epi64x ((long long) 0x80000000));
    for (int j = 0; j < half; j += 4)
    {
        const __m128 w = _mm_loadu_ps (cosines + j);
        const __m128 v = _mm_loadu_ps (sines + j);
        const __m256 wr = _mm256_set_m128 (_mm_unpackhi_ps (w, w), _mm_unpacklo_ps (w, w));
        const __m256 wi = _mm256_set_m128 (_mm_unpackhi_ps (v, v), _mm_unpacklo_ps (v, v));
        const __m256 bv = _mm256_loadu_ps (b + 2 * j);
        const __m256 swapped = _mm256_permute_ps (bv, _MM_SHUFFLE (2, 3, 0, 1));
        const __m256 t = _mm256_add_ps (_mm256_mul_ps (bv, wr), _mm256_xor_ps (_mm256_mul_ps (swapped, wi), negateReal));
        const __m256 av = _mm256_loadu_ps (a + 2 * j);
        _mm256_storeu_ps (b + 2 * j, _mm256_sub_ps (av, t));
        _mm256_storeu_ps (a + 2 * j, _mm256_add_ps (av, t));
    }
}
#else
bool hasAvx() noexcept
{
    return false;
}

void twiddleStageAvx (float* a, float* b, const float* cosines, const float* sines, int half) noexcept
{
    twiddleStage (a, b, cosines, sines, half);
}
#endif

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
    cosTable.reset (new float[(size_t) half]);
    sinTable.reset (new float[(size_t) half]);
    bitReversed.reset (new int[(size_t) half]);
    work.reset (new float[(size_t) maxSize]());

    // Computed in double so the twiddles are correctly rounded floats.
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

    const int bits = maxSizeLog2 - 1;
    for (int i = 0; i < half; ++i)
    {
        int reversed = 0;
        for (int b = 0; b < bits; ++b)
            reversed |= ((i >> b) & 1) << (bits - 1 - b);
        bitReversed[(size_t) i] = reversed;
    }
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

    const int complexCount = n / 2;
    permute (data, complexCount);
    butterflies (data, complexCount);
    splitAndPack (data, n);

    for (int i = 0; i < n; ++i)
        data[i] = work[(size_t) i];
    return true;
}

void RealFFT::permute (float* z, int complexCount) const noexcept
{
    const int shift = maxSizeLog2 - 1 - log2Of (complexCount);
    for (int i = 0; i < complexCount; ++i)
    {
        const int j = bitReversed[(size_t) i] >> shift;
        if (i < j)
        {
            std::swap (z[2 * i], z[2 * j]);
            std::swap (z[2 * i + 1], z[2 * j + 1]);
        }
    }
}

void RealFFT::butterflies (float* z, int complexCount) const noexcept
{
    // Lengths 2 and 4 need no multiplications (twiddles 1 and i).
    for (int s = 0; s < complexCount; s += 4)
    {
        float* p = z + 2 * s;
        const float ar = p[0] + p[2], ai = p[1] + p[3];
        const float br = p[0] - p[2], bi = p[1] - p[3];
        const float cr = p[4] + p[6], ci = p[5] + p[7];
        const float dr = p[4] - p[6], di = p[5] - p[7];
        p[0] = ar + cr;
        p[1] = ai + ci;
        p[4] = ar - cr;
        p[5] = ai - ci;
        // (dr + i di) * i = -di + i dr
        p[2] = br - di;
        p[3] = bi + dr;
        p[6] = br + di;
        p[7] = bi - dr;
    }

    const auto stage = hasAvx() ? twiddleStageAvx : twiddleStage;
    for (int length = 8; length <= complexCount; length *= 2)
    {
        const int half = length / 2;
        for (int start = 0; start < complexCount; start += length)
            stage (z + 2 * start, z + 2 * (start + half), stageCos.get() + (half - 4), stageSin.get() + (half - 4), half);
    }
}

void RealFFT::splitAndPack (const float* z, int n) noexcept
{
    const int m = n / 2;
    float* out = work.get();

    out[0] = z[0] + z[1];
    out[m] = z[0] - z[1];

    const int stride = maxSize / n;
    for (int k = 1; k <= m / 2; ++k)
    {
        const float zr = z[2 * k], zi = z[2 * k + 1];
        const float cr = z[2 * (m - k)], ci = -z[2 * (m - k) + 1];

        const float er = 0.5f * (zr + cr), ei = 0.5f * (zi + ci);
        // (Z - conj Z') / 2i
        const float odr = 0.5f * (zi - ci), odi = -0.5f * (zr - cr);

        const float wr = cosTable[(size_t) (k * stride)];
        const float wi = sinTable[(size_t) (k * stride)];
        const float tr = wr * odr - wi * odi;
        const float ti = wr * odi + wi * odr;

        out[k] = er + tr;
        out[n - k] = ei + ti;
        if (k != m - k)
        {
            out[m - k] = er - tr;
            out[m + k] = -(ei - ti);
        }
    }
}
