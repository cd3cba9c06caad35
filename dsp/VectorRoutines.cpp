/*
 * Element-wise and reduction helpers over float arrays, each taking its sources, a destination and
 * a count n. Some forward to juce::FloatVectorOperations behind an n > 0 guard, and the plain
 * loops likewise do nothing when n <= 0. Each element is read before it is written at the same
 * index, so dst may equal a source. Empty input makes maxAbs, minValue, maxValue and sum return 0.
 */
#include "VectorRoutines.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

using FVO = juce::FloatVectorOperations;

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

// memmove permits overlapping ranges; the call is skipped when the two pointers are equal.
void copy (const float* src, float* dst, int n) noexcept
{
    if (n > 0 && src != dst)
        std::memmove (dst, src, (size_t) n * sizeof (float));
}

void add (const float* a, const float* b, float* dst, int n) noexcept
{
    if (n > 0)
        FVO::add (dst, a, b, n);
}

void addScalar (const float* src, float k, float* dst, int n) noexcept
{
    for (int i = 0; i < n; ++i)
        dst[i] = src[i] + k;
}

void subtract (const float* a, const float* b, float* dst, int n) noexcept
{
    if (n > 0)
        FVO::subtract (dst, a, b, n);
}

void subtractFromScalar (float k, const float* src, float* dst, int n) noexcept
{
    for (int i = 0; i < n; ++i)
        dst[i] = k - src[i];
}

void multiply (const float* a, const float* b, float* dst, int n) noexcept
{
    if (n > 0)
        FVO::multiply (dst, a, b, n);
}

void multiplyScalar (const float* src, float k, float* dst, int n) noexcept
{
    if (n > 0)
        FVO::multiply (dst, src, k, n);
}

// Division by zero follows IEEE arithmetic, giving an infinity or NaN.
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
    // Each element is computed from start in double rather than by repeated addition, so error
    // does not build up along the block.
    const double s = start, d = step;
    for (int i = 0; i < n; ++i)
        dst[i] = (float) (s + d * i);
}

void thresholdLT (const float* src, float level, float* dst, int n) noexcept
{
    // A NaN fails the comparison and passes through unchanged, as it also does in thresholdGT and
    // clamp.
    for (int i = 0; i < n; ++i)
        dst[i] = src[i] < level ? level : src[i];
}

void thresholdGT (const float* src, float level, float* dst, int n) noexcept
{
    for (int i = 0; i < n; ++i)
        dst[i] = src[i] > level ? level : src[i];
}

void clamp (const float* src, float lo, float hi, float* dst, int n) noexcept
{
    // If lo > hi, values below lo become lo and the others become hi.
    for (int i = 0; i < n; ++i)
        dst[i] = src[i] < lo ? lo : (src[i] > hi ? hi : src[i]);
}

void minimum (const float* a, const float* b, float* dst, int n) noexcept
{
    // On ties, or when b[i] is NaN, the element of a is kept; maximum behaves the same way.
    for (int i = 0; i < n; ++i)
        dst[i] = b[i] < a[i] ? b[i] : a[i];
}

void maximum (const float* a, const float* b, float* dst, int n) noexcept
{
    for (int i = 0; i < n; ++i)
        dst[i] = b[i] > a[i] ? b[i] : a[i];
}

float maxAbs (const float* src, int n) noexcept
{
    float m = 0.0f;
    for (int i = 0; i < n; ++i)
        m = std::max (m, std::abs (src[i]));
    return m;
}

float maxWithIndex (const float* src, int n, int& index) noexcept
{
    index = -1;
    float m = std::numeric_limits<float>::lowest();
    for (int i = 0; i < n; ++i)
    {
        // The first element is always taken, even when it is NaN. Later ties keep the earlier
        // index, and empty input returns lowest with index -1.
        if (index < 0 || src[i] > m)
        {
            m = src[i];
            index = i;
        }
    }
    return m;
}

float minValue (const float* src, int n) noexcept
{
    return n > 0 ? FVO::findMinimum (src, n) : 0.0f;
}

float maxValue (const float* src, int n) noexcept
{
    return n > 0 ? FVO::findMaximum (src, n) : 0.0f;
}

double sum (const float* src, int n) noexcept
{
    // Summed in double so long blocks keep their precision.
    double s = 0.0;
    for (int i = 0; i < n; ++i)
        s += src[i];
    return s;
}

void exp (const float* src, float* dst, int n) noexcept
{
    for (int i = 0; i < n; ++i)
        dst[i] = std::exp (src[i]);
}

void ln (const float* src, float* dst, int n) noexcept
{
    for (int i = 0; i < n; ++i)
        dst[i] = std::log (src[i]);
}

void powScalar (const float* src, float exponent, float* dst, int n) noexcept
{
    for (int i = 0; i < n; ++i)
        dst[i] = std::pow (src[i], exponent);
}

void pow (const float* a, const float* b, float* dst, int n) noexcept
{
    for (int i = 0; i < n; ++i)
        dst[i] = std::pow (a[i], b[i]);
}

void sin (const float* src, float* dst, int n) noexcept
{
    for (int i = 0; i < n; ++i)
        dst[i] = std::sin (src[i]);
}

void cos (const float* src, float* dst, int n) noexcept
{
    for (int i = 0; i < n; ++i)
        dst[i] = std::cos (src[i]);
}

void tanh (const float* src, float* dst, int n) noexcept
{
    for (int i = 0; i < n; ++i)
        dst[i] = std::tanh (src[i]);
}

void atan (const float* src, float* dst, int n) noexcept
{
    for (int i = 0; i < n; ++i)
        dst[i] = std::atan (src[i]);
}

void frac (const float* src, float* dst, int n) noexcept
{
    // The result keeps the input's sign: -1.25 gives -0.25.
    for (int i = 0; i < n; ++i)
        dst[i] = src[i] - std::trunc (src[i]);
}

void wrapUnit (const float* src, float* dst, int n) noexcept
{
    for (int i = 0; i < n; ++i)
    {
        // Based on floor, so -0.25 gives 0.75. An infinity gives NaN here, which the check below
        // turns into 0.
        const float r = src[i] - std::floor (src[i]);
        // a tiny negative value rounds up to exactly 1
        dst[i] = (r >= 0.0f && r < 1.0f) ? r : 0.0f;
    }
}

void trunc (const float* src, float* dst, int n) noexcept
{
    for (int i = 0; i < n; ++i)
        dst[i] = std::trunc (src[i]);
}

void round (const float* src, float* dst, int n) noexcept
{
    // std::round sends halves away from zero: 2.5 gives 3 and -2.5 gives -3.
    for (int i = 0; i < n; ++i)
        dst[i] = std::round (src[i]);
}
} // namespace vec
