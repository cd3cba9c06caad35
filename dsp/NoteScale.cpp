#include "NoteScale.h"

#include "VectorRoutines.h"
#include "dsp/Sse2.h"

#include <algorithm>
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
    for (int i = 0; i < n; ++i)
    {
        const float p = positions[i];
        if (p < 0.0f)
        {
            dst[i] = table[0];
        }
        else if (p < last)
        {
            const int k = (int) p; // p >= 0 here, so this is its floor
            const double f = (double) p - (double) k;
            dst[i] = (float) ((double) table[k] * (1.0 - f) + f * (double) table[k + 1]);
        }
        else
        {
            dst[i] = table[size - 1]; // also catches NaN
        }
    }
}

namespace
{
// The read ahead in chunks small enough for their whole indices and fractions to sit on the stack.
constexpr int readChunk = 64;

// The n samples of readInterpolatedAhead from sample start on. Offsets from
// 0 that stay inside the table (every one, in practice) take a path in
// three passes: whole index and fraction (four at a time), the two table
// values, then the blend in double. The others take the general form. Both
// give the same bits for the same offset.
void readInterpolatedAheadChunk (const float* offsets, const float* table, int size, float* dst, int start, int n) noexcept
{
    offsets += start;
    dst += start;
    int whole[readChunk];
    float fraction[readChunk], below[readChunk], above[readChunk];
    int outside = size >= (1 << 24) ? 1 : 0; // where the float comparison below would not be exact
    int first = 0;
#if COBALT_SSE2
    const __m128 zero = _mm_setzero_ps();
    for (; first + 4 <= n; first += 4)
    {
        const __m128 o = _mm_loadu_ps (offsets + first);
        const __m128i index = _mm_add_epi32 (_mm_set1_epi32 (start + first), _mm_setr_epi32 (0, 1, 2, 3));
        const __m128 limit = _mm_cvtepi32_ps (_mm_sub_epi32 (_mm_set1_epi32 (size - 1), index));
        const __m128 ok = _mm_and_ps (_mm_cmpge_ps (o, zero), _mm_cmplt_ps (o, limit));
        outside |= _mm_movemask_ps (ok) ^ 15;
        const __m128 safe = _mm_and_ps (ok, o);
        const __m128i w = _mm_cvttps_epi32 (safe);
        _mm_storeu_si128 ((__m128i*) (whole + first), _mm_add_epi32 (index, w));
        _mm_storeu_ps (fraction + first, _mm_sub_ps (safe, _mm_cvtepi32_ps (w)));
    }
#endif
    for (int i = first; i < n; ++i)
    {
        // i + o < size - 1 compared exactly; o >= 0 is false for NaN; (int) o is then the floor.
        const float o = offsets[i];
        const bool ok = o >= 0.0f && o < (float) (size - 1 - (start + i));
        outside |= ok ? 0 : 1;
        const float safe = ok ? o : 0.0f;
        const int w = (int) safe;
        whole[i] = start + i + w;
        fraction[i] = safe - (float) w; // exact: w is the whole part
    }

    if (outside == 0)
    {
        for (int i = 0; i < n; ++i)
        {
            below[i] = table[whole[i]];
            above[i] = table[whole[i] + 1];
        }
        for (int i = 0; i < n; ++i)
        {
            const double f = fraction[i];
            dst[i] = (float) ((double) below[i] * (1.0 - f) + f * (double) above[i]);
        }
        return;
    }

    for (int i = 0; i < n; ++i)
    {
        const double p = (double) offsets[i] + (double) (start + i);
        if (p < 0.0)
        {
            dst[i] = table[0];
        }
        else if (p < (double) (size - 1))
        {
            const double w = std::floor ((double) offsets[i]);
            const int k = start + i + (int) w;
            const double f = (double) offsets[i] - w;
            dst[i] = (float) ((double) table[k] * (1.0 - f) + f * (double) table[k + 1]);
        }
        else
        {
            dst[i] = table[size - 1]; // also catches NaN
        }
    }
}
} // namespace

void readInterpolatedAhead (const float* offsets, const float* table, int size, float* dst, int n) noexcept
{
    if (size < 1)
    {
        vec::zero (dst, n);
        return;
    }

    for (int start = 0; start < n; start += readChunk)
        readInterpolatedAheadChunk (offsets, table, size, dst, start, std::min (readChunk, n - start));
}

void clip (const float* src, float lo, float hi, float* dst, int n) noexcept
{
    for (int i = 0; i < n; ++i)
        dst[i] = src[i] < lo ? -hi : (src[i] > hi ? hi : src[i]);
}
