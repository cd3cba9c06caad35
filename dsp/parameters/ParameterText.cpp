#include "ParameterText.h"

#include "dsp/maths/NoteScale.h"
#include "dsp/maths/Sse2.h"
#include "dsp/maths/VectorRoutines.h"

#include <algorithm>
#include <array>
#include <climits>

namespace
{
// Runs op over the buffer in pieces the int-sized vector layer accepts.
template <typename Op>
void inPieces (float* buffer, std::uint64_t n, Op op) noexcept
{
    constexpr std::uint64_t piece = (std::uint64_t) INT_MAX;
    while (n > 0)
    {
        const auto count = std::min (n, piece);
        op (buffer, (int) count);
        buffer += count;
        n -= count;
    }
}

// x = (x - start) / span; an empty span gives 0.
void proportionOf (float* x, float start, float span, int count) noexcept
{
    if (span == 0.0f)
    {
        vec::zero (x, count);
        return;
    }
    for (int i = 0; i < count; ++i)
        x[i] = (x[i] - start) / span;
}

// x = x^3 * span + start. The cube is formed in double, where x * x is exact,
// so it is all but always the float nearest the true cube (a library pow may
// be an ulp off), and the same on every platform; the scaling then rounds as
// two float operations. The SSE2 lanes do the same operations as the plain loop.
void cubeScaled (float* x, float span, float start, int count) noexcept
{
    int i = 0;
#if COBALT_SSE2
    const __m128 s = _mm_set1_ps (span), o = _mm_set1_ps (start);
    const auto cube = [] (__m128d v) { return _mm_cvtpd_ps (_mm_mul_pd (_mm_mul_pd (v, v), v)); };
    for (; i + 4 <= count; i += 4)
    {
        const __m128 v = _mm_loadu_ps (x + i);
        const __m128 cubed = _mm_movelh_ps (cube (_mm_cvtps_pd (v)), cube (_mm_cvtps_pd (_mm_movehl_ps (v, v))));
        _mm_storeu_ps (x + i, _mm_add_ps (_mm_mul_ps (cubed, s), o));
    }
#endif
    for (; i < count; ++i)
    {
        const double v = x[i];
        const float cubed = (float) (v * v * v);
        x[i] = cubed * span + start;
    }
}

template <std::size_t N>
std::string textAt (const std::array<const char*, N>& texts, std::int32_t position)
{
    if (position < 0 || (std::size_t) position >= N)
        return {};
    return texts[(std::size_t) position];
}
} // namespace

void cubicFromNormalised (float min, float max, float* buffer, std::uint64_t n) noexcept
{
    inPieces (buffer, n, [=] (float* x, int count)
    {
        vec::clamp (x, 0.0f, 1.0f, x, count);
        cubeScaled (x, max - min, min, count);
    });
}

void cubicToNormalised (float min, float max, float* buffer, std::uint64_t n) noexcept
{
    inPieces (buffer, n, [=] (float* v, int count)
    {
        vec::clamp (v, std::min (min, max), std::max (min, max), v, count);
        proportionOf (v, min, max - min, count);
        vec::powScalar (v, 1.0f / 3.0f, v, count);
    });
}

void logFrequencyNoteFromNormalised (float min, float max, float* buffer, std::uint64_t n) noexcept
{
    const float a = frequencyToNote (min), b = frequencyToNote (max);
    inPieces (buffer, n, [=] (float* x, int count)
    {
        vec::clamp (x, 0.0f, 1.0f, x, count);
        vec::multiplyScalar (x, b - a, x, count);
        vec::addScalar (x, a, x, count);
    });
}

void logFrequencyFromNormalised (float min, float max, float* buffer, std::uint64_t n) noexcept
{
    logFrequencyNoteFromNormalised (min, max, buffer, n);
    inPieces (buffer, n, [] (float* x, int count) { noteToFrequencyBuffer (x, count); });
}

void logFrequencyToNormalised (float min, float max, float* buffer, std::uint64_t n) noexcept
{
    const float a = frequencyToNote (min), b = frequencyToNote (max);
    inPieces (buffer, n, [=] (float* f, int count)
    {
        vec::clamp (f, std::min (min, max), std::max (min, max), f, count);
        frequencyToNoteBuffer (f, count);
        proportionOf (f, a, b - a, count);
    });
}

std::string ratioText (std::int32_t position)
{
    static const std::array<const char*, 15> texts { "1:8", "1:7", "1:6", "1:5", "1:4", "1:3", "1:2", "1:1",
                                                     "2:1", "3:1", "4:1", "5:1", "6:1", "7:1", "8:1" };
    return textAt (texts, position);
}

std::string stepsPerBeatText (std::int32_t position)
{
    // Steps per beat 1/16 ... 16: one bar of 4/4 per step down to sixty-fourth notes.
    static const std::array<const char*, 11> texts { "4 bars", "2 bars", "1 bar", "1/2", "1/4", "1/8",
                                                     "1/8T", "1/16", "1/16T", "1/32", "1/64" };
    return textAt (texts, position);
}
