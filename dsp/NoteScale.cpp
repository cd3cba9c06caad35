#include "NoteScale.h"

#include "VectorRoutines.h"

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

void readInterpolatedAhead (const float* offsets, const float* table, int size, float* dst, int n) noexcept
{
    if (size < 1)
    {
        vec::zero (dst, n);
        return;
    }

    for (int i = 0; i < n; ++i)
    {
        const double p = (double) offsets[i] + (double) i;
        if (p < 0.0)
        {
            dst[i] = table[0];
        }
        else if (p < (double) (size - 1))
        {
            const double whole = std::floor ((double) offsets[i]);
            const int k = i + (int) whole;
            const double f = (double) offsets[i] - whole;
            dst[i] = (float) ((double) table[k] * (1.0 - f) + f * (double) table[k + 1]);
        }
        else
        {
            dst[i] = table[size - 1]; // also catches NaN
        }
    }
}

void clip (const float* src, float lo, float hi, float* dst, int n) noexcept
{
    for (int i = 0; i < n; ++i)
        dst[i] = src[i] < lo ? -hi : (src[i] > hi ? hi : src[i]);
}
