#pragma once

#include <cstdint>

// The small vector layer every processing block uses: whole-array operations
// over float buffers. Where JUCE's FloatVectorOperations has the operation it
// is used; the rest are plain loops the compiler vectorises. Nothing here
// allocates, locks or keeps state, so any thread may call it.
//
// Conventions: n is a sample count (n <= 0 does nothing), dst may alias a
// source unless a function says otherwise.

namespace vec
{
// dst[i] = value
void fill (float* dst, float value, int n) noexcept;
// dst[i] = 0
void zero (float* dst, int n) noexcept;
// dst[i] = src[i] (src and dst must not overlap partially)
void copy (const float* src, float* dst, int n) noexcept;

// dst[i] = a[i] + b[i]
void add (const float* a, const float* b, float* dst, int n) noexcept;
// dst[i] = src[i] + k
void addScalar (const float* src, float k, float* dst, int n) noexcept;
// dst[i] = a[i] - b[i]
void subtract (const float* a, const float* b, float* dst, int n) noexcept;
// dst[i] = k - src[i]
void subtractFromScalar (float k, const float* src, float* dst, int n) noexcept;
// dst[i] = a[i] * b[i]
void multiply (const float* a, const float* b, float* dst, int n) noexcept;
// dst[i] = src[i] * k
void multiplyScalar (const float* src, float k, float* dst, int n) noexcept;
// dst[i] = a[i] / b[i] (IEEE division: x / 0 is +-inf)
void divide (const float* a, const float* b, float* dst, int n) noexcept;
// dst[i] = -src[i]
void negate (const float* src, float* dst, int n) noexcept;
// dst[i] = |src[i]|
void abs (const float* src, float* dst, int n) noexcept;

// dst[i] = start + i * step, computed in double so long ramps do not drift
void ramp (float* dst, float start, float step, int n) noexcept;

// dst[i] = (float) (end + step * (back - i)), clamped as clamp (lo, hi) does: a line
// counted back from its end, so that cut anywhere it gives the same values. back
// and back - n must be whole numbers below 2^53 (each count is then exact). The
// same values on every processor; eight at a time with AVX where it is there.
void rampCountedBack (float* dst, double end, double step, double back, float lo, float hi, int n) noexcept;

// dst[i] = (float) (p - (double) (int) p) with p = offset + (first + i) * step: the fractions of a
// line of positions, each of which must lie in 0 <= p < 2^31 (the integer conversion is then its
// floor); first + n must be a whole number below 2^53. The plain loop's values on every
// processor; eight at a time with AVX where it is there.
void fractionsOfLine (float* dst, double offset, double first, double step, int n) noexcept;

// dst[i] = end + slope * (float) (distance - i): a line counted back to its end
// value at distance, so cut anywhere it gives the same values; needs distance - n > INT_MIN
void lineBack (float* dst, float end, float slope, std::int32_t distance, int n) noexcept;

// dst[i] = max (src[i], level): values below level become level
void thresholdLT (const float* src, float level, float* dst, int n) noexcept;
// dst[i] = min (src[i], level): values above level become level
void thresholdGT (const float* src, float level, float* dst, int n) noexcept;
// dst[i] = clamp (src[i], lo, hi); requires lo <= hi
void clamp (const float* src, float lo, float hi, float* dst, int n) noexcept;
// dst[i] = min (a[i], b[i])
void minimum (const float* a, const float* b, float* dst, int n) noexcept;
// dst[i] = max (a[i], b[i])
void maximum (const float* a, const float* b, float* dst, int n) noexcept;

// Largest |src[i]|; 0 for n <= 0.
float maxAbs (const float* src, int n) noexcept;
// Largest value and the index of its first occurrence; returns lowest float and -1 for n <= 0.
float maxWithIndex (const float* src, int n, int& index) noexcept;
// Smallest and largest value, passing over NaN (only NaN gives +-infinity); 0 for n <= 0.
float minValue (const float* src, int n) noexcept;
float maxValue (const float* src, int n) noexcept;
// Sum of the values, accumulated in double.
double sum (const float* src, int n) noexcept;
// True when every value equals value (none NaN; also for n <= 0).
bool allEqual (const float* src, float value, int n) noexcept;
// True when no value is NaN or infinite (also for n <= 0).
bool allFinite (const float* src, int n) noexcept;

// Transcendental functions, element by element.
void exp (const float* src, float* dst, int n) noexcept;
// dst[i] = outer * exp (src[i] * inner), each product rounded as a float: the
// bits of multiplyScalar, exp and multiplyScalar in turn, in one pass.
void expScaled (const float* src, float inner, float outer, float* dst, int n) noexcept;
void ln (const float* src, float* dst, int n) noexcept;
// dst[i] = src[i] ^ exponent
void powScalar (const float* src, float exponent, float* dst, int n) noexcept;
// dst[i] = a[i] ^ b[i]
void pow (const float* a, const float* b, float* dst, int n) noexcept;
void sin (const float* src, float* dst, int n) noexcept;
void cos (const float* src, float* dst, int n) noexcept;
void tanh (const float* src, float* dst, int n) noexcept;
void atan (const float* src, float* dst, int n) noexcept;
// dst[i] = 2 ^ src[i], from plain double arithmetic that gives the same bits
// on every platform and processor (the functions above may round differently
// from one build to another); src is limited to -126..126.
void exp2Portable (const float* src, float* dst, int n) noexcept;

// dst[i] = src[i] - trunc (src[i]) (keeps the sign of src)
void frac (const float* src, float* dst, int n) noexcept;
// dst[i] = src[i] - floor (src[i]), always in [0, 1): the wrap of cycle
// positions, negative ones included; NaN and infinities become 0
void wrapUnit (const float* src, float* dst, int n) noexcept;
// dst[i] = trunc (src[i])
void trunc (const float* src, float* dst, int n) noexcept;
// dst[i] = nearest integer, halves away from zero
void round (const float* src, float* dst, int n) noexcept;
} // namespace vec
