#include "NoteScale.h"

#include "VectorRoutines.h"
#include "dsp/Sse2.h"

#include <cmath>

namespace
{
constexpr float note0Frequency = 8.175799f;
constexpr float lnTwoOverTwelve = 0.057762265f;
constexpr float twelveOverLnTwo = 17.31234f;
constexpr float inverseNote0Frequency = 0.1223122f;
} // namespace

float noteToFrequency (float note) noexcept
{
    if (note <= noFrequencyNote)
        return 0.0f;
    if (note > 1499.0f)
        note = 1499.0f;
    return note0Frequency * std::exp (lnTwoOverTwelve * note);
}

float frequencyToNote (float frequency) noexcept
{
    if (frequency > 0.0f)
        return twelveOverLnTwo * std::log (inverseNote0Frequency * frequency);
    return noFrequencyNote;
}

void noteToFrequencyBuffer (float* buffer, int n) noexcept
{
    vec::multiplyScalar (buffer, lnTwoOverTwelve, buffer, n);
    vec::exp (buffer, buffer, n);
    vec::multiplyScalar (buffer, note0Frequency, buffer, n);
}

void frequencyToNoteBuffer (float* buffer, int n) noexcept
{
    vec::multiplyScalar (buffer, inverseNote0Frequency, buffer, n);
    vec::ln (buffer, buffer, n);
    vec::multiplyScalar (buffer, twelveOverLnTwo, buffer, n);
}

void multiplyAdd (const float* a, const float* b, const float* c, float* dst, int n) noexcept
{
    for (int i = 0; i < n; ++i)
        dst[i] = a[i] * b[i] + c[i];
}

void multiplyScalarAdd (const float* a, float x, const float* c, float* dst, int n) noexcept
{
    for (int i = 0; i < n; ++i)
        dst[i] = a[i] * x + c[i];
}

void readInterpolated (const float* positions, const float* table, int size, float* dst, int n) noexcept
{
    if (size < 1)
    {
        vec::zero (dst, n);
        return;
    }

    const float last = (float) (size - 1);
    // Below 0 reads the first entry; from the last on (NaN too) the last one.
    const auto readOne = [=] (float p) {
        if (p < 0.0f)
            return table[0];
        if (p < last)
        {
            const int k = (int) p; // p >= 0 here, so this is its floor
            const double f = (double) p - (double) k;
            return (float) ((double) table[k] * (1.0 - f) + f * (double) table[k + 1]);
        }
        return table[size - 1];
    };

    int i = 0;
#if COBALT_SSE2
    // Four at a time: the same arithmetic in double lanes, entries read one by one.
    const __m128 zero = _mm_setzero_ps(), end = _mm_set1_ps (last);
    const __m128 firstEntry = _mm_set1_ps (table[0]), lastEntry = _mm_set1_ps (table[size - 1]);
    const __m128d one = _mm_set1_pd (1.0);
    for (; i + 4 <= n; i += 4)
    {
        const __m128 p = _mm_loadu_ps (positions + i);
        const __m128 inside = _mm_and_ps (_mm_cmpge_ps (p, zero), _mm_cmplt_ps (p, end));
        const int insideLanes = _mm_movemask_ps (inside);
        const __m128 outside = _mm_or_ps (_mm_and_ps (_mm_cmplt_ps (p, zero), firstEntry), _mm_andnot_ps (_mm_cmplt_ps (p, zero), lastEntry));
        if (insideLanes == 0)
        {
            _mm_storeu_ps (dst + i, outside);
            continue;
        }

        const __m128i whole = _mm_cvttps_epi32 (_mm_and_ps (inside, p));
        alignas (16) int k[4];
        _mm_store_si128 (reinterpret_cast<__m128i*> (k), whole);
        alignas (16) float below[4] = {}, above[4] = {};
        for (int lane = 0; lane < 4; ++lane)
            if ((insideLanes >> lane) & 1)
            {
                below[lane] = table[k[lane]];
                above[lane] = table[k[lane] + 1];
            }

        const __m128 b = _mm_load_ps (below), a = _mm_load_ps (above);
        // Lanes 0 and 1 of each argument, in double.
        const auto mix = [one] (__m128 pos, __m128i whole2, __m128 lo, __m128 hi) {
            const __m128d f = _mm_sub_pd (_mm_cvtps_pd (pos), _mm_cvtepi32_pd (whole2));
            return _mm_add_pd (_mm_mul_pd (_mm_cvtps_pd (lo), _mm_sub_pd (one, f)), _mm_mul_pd (f, _mm_cvtps_pd (hi)));
        };
        const __m128 low = _mm_cvtpd_ps (mix (p, whole, b, a));
        const __m128 high = _mm_cvtpd_ps (mix (_mm_movehl_ps (p, p), _mm_shuffle_epi32 (whole, _MM_SHUFFLE (3, 2, 3, 2)),
                                               _mm_movehl_ps (b, b), _mm_movehl_ps (a, a)));
        const __m128 inner = _mm_movelh_ps (low, high);
        _mm_storeu_ps (dst + i, _mm_or_ps (_mm_and_ps (inside, inner), _mm_andnot_ps (inside, outside)));
    }
#endif
    for (; i < n; ++i)
        dst[i] = readOne (positions[i]);
}

void clip (const float* src, float lo, float hi, float* dst, int n) noexcept
{
    for (int i = 0; i < n; ++i)
        dst[i] = src[i] < lo ? -hi : (src[i] > hi ? hi : src[i]);
}
