/*
 * Converts between note numbers and Hz through exp and log with fixed constants, one value at a
 * time or in place over a buffer, and reads tables by linear interpolation. The ahead read blends
 * four samples at a time wherever all four stay inside the table, and otherwise uses a per-sample
 * routine that gives the same bits.
 */
#include "NoteScale.h"

#include "VectorRoutines.h"
#include "dsp/maths/Sse2.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace
{
// Hz of note 0, set so that note 69 gives 440: 8.175799 * exp (0.057762265 * 69) is about 440.
constexpr float note0Frequency = 8.175799f;
constexpr float lnTwoOverTwelve = 0.057762265f;
constexpr float twelveOverLnTwo = 17.31234f;
constexpr float inverseNote0Frequency = 0.1223122f;
} // namespace

float noteToFrequency (float note) noexcept
{
    // Notes at or below the no-frequency value give exactly 0 Hz rather than a tiny positive
    // frequency.
    if (note <= noFrequencyNote)
        return 0.0f;
    // The cap keeps the result finite in float: note 1499 gives about 3.3e38 Hz, just under the
    // float maximum.
    if (note > 1499.0f)
        note = 1499.0f;
    return note0Frequency * std::exp (lnTwoOverTwelve * note);
}

float frequencyToNote (float frequency) noexcept
{
    // Zero, negative and NaN frequencies all fail this test and give the no-frequency note.
    if (frequency > 0.0f)
        return twelveOverLnTwo * std::log (inverseNote0Frequency * frequency);
    return noFrequencyNote;
}

float frequencyToProportion (float frequency, float start, float end) noexcept
{
    const auto nStart = frequencyToNote (start);
    const auto nEnd = frequencyToNote (end);
    // Example: with start 20 and end 20000, a frequency of 632.5 (their geometric mean) lies about
    // half way, giving 0.5.
    return nEnd == nStart ? 0.0f : (frequencyToNote (frequency) - nStart) / (nEnd - nStart);
}

float frequencyAtProportion (float proportion, float start, float end) noexcept
{
    const auto nStart = frequencyToNote (start);
    const auto nEnd = frequencyToNote (end);
    // Interpolating in note space makes equal steps of proportion equal steps of pitch;
    // proportions outside 0 to 1 extrapolate.
    return noteToFrequency (nStart + (nEnd - nStart) * proportion);
}

void noteToFrequencyBuffer (float* buffer, int n) noexcept
{
    vec::expScaled (buffer, lnTwoOverTwelve, note0Frequency, buffer, n);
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

    // A position at or past last would need table[k + 1] beyond the end, so it takes the last
    // entry instead.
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
            // Example: p 2.25 gives k 2 and f 0.25, so dst is 0.75 * table[2] + 0.25 * table[3],
            // blended in double.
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
// One sample of readInterpolatedAhead, every case.
inline float readAheadSample (const float* offsets, const float* table, int size, int i) noexcept
{
    const double p = (double) offsets[i] + (double) i;
    if (p < 0.0)
        return table[0];
    if (p < (double) (size - 1))
    {
        // Whole part and fraction come from the offset alone; since i is whole, k is the floor of
        // p, and p < size - 1 keeps k + 1 inside the table.
        const double w = std::floor ((double) offsets[i]);
        const int k = i + (int) w;
        const double f = (double) offsets[i] - w;
        return (float) ((double) table[k] * (1.0 - f) + f * (double) table[k + 1]);
    }
    return table[size - 1]; // also catches NaN
}
} // namespace

// Four offsets at a time where all four stay inside the table (every one, in
// practice): the same whole index, fraction and blend in double as
// readAheadSample, so the same bits for the same offset. Any other group, and
// the last few samples, take readAheadSample.
void readInterpolatedAhead (const float* offsets, const float* table, int size, float* dst, int n) noexcept
{
    if (size < 1)
    {
        vec::zero (dst, n);
        return;
    }

    int i = 0;
#if COBALT_SSE2
    if (size < (1 << 24)) // where the float comparison below is exact
    {
        const __m128 zero = _mm_setzero_ps();
        const __m128d one = _mm_set1_pd (1.0);
        for (; i + 4 <= n; i += 4)
        {
            const __m128 o = _mm_loadu_ps (offsets + i);
            const __m128i index = _mm_add_epi32 (_mm_set1_epi32 (i), _mm_setr_epi32 (0, 1, 2, 3));
            // Each lane's bound on its offset is size - 1 minus its index, so o < limit is the
            // same test as p < size - 1.
            const __m128 limit = _mm_cvtepi32_ps (_mm_sub_epi32 (_mm_set1_epi32 (size - 1), index));
            // A mask of 15 means all four offsets are at least 0 and below their limits; any other
            // group, NaN included, goes through readAheadSample.
            if (_mm_movemask_ps (_mm_and_ps (_mm_cmpge_ps (o, zero), _mm_cmplt_ps (o, limit))) != 15)
            {
                for (int k = i; k < i + 4; ++k)
                    dst[k] = readAheadSample (offsets, table, size, k);
                continue;
            }

            // Truncation equals the floor here, because every offset in this group is
            // non-negative.
            const __m128i w = _mm_cvttps_epi32 (o);
            alignas (16) std::int32_t whole[4];
            _mm_store_si128 ((__m128i*) whole, _mm_add_epi32 (index, w));
            const __m128 fraction = _mm_sub_ps (o, _mm_cvtepi32_ps (w)); // exact: w is the whole part
            const __m128 below = _mm_setr_ps (table[whole[0]], table[whole[1]], table[whole[2]], table[whole[3]]);
            const __m128 above = _mm_setr_ps (table[whole[0] + 1], table[whole[1] + 1], table[whole[2] + 1], table[whole[3] + 1]);

            const auto blend = [one] (__m128 b, __m128 a, __m128 f) {
                const __m128d fd = _mm_cvtps_pd (f);
                return _mm_cvtpd_ps (_mm_add_pd (_mm_mul_pd (_mm_cvtps_pd (b), _mm_sub_pd (one, fd)), _mm_mul_pd (fd, _mm_cvtps_pd (a))));
            };
            const __m128 low = blend (below, above, fraction);
            // Doubles fit only two to a register, so the upper two lanes are moved down, blended,
            // and then joined back onto the lower pair.
            const __m128 high = blend (_mm_movehl_ps (below, below), _mm_movehl_ps (above, above), _mm_movehl_ps (fraction, fraction));
            _mm_storeu_ps (dst + i, _mm_movelh_ps (low, high));
        }
    }
#endif
    // The last fewer than four samples, or every sample when SSE2 is absent or the table has 2^24
    // entries or more.
    for (; i < n; ++i)
        dst[i] = readAheadSample (offsets, table, size, i);
}

void clip (const float* src, float lo, float hi, float* dst, int n) noexcept
{
    for (int i = 0; i < n; ++i)
        dst[i] = src[i] < lo ? -hi : (src[i] > hi ? hi : src[i]);
}
