#pragma once

#include "dsp/maths/Sse2.h"

#include <cmath>

// Wrapping cycle positions into [0, 1) inside the oscillator's own loops, with
// the same result as vec::wrapUnit for every value (NaN and infinities give 0;
// a tiny negative value that rounds up to 1 gives 0).
namespace TorvinDSP::cycle
{
inline float wrap (float x) noexcept
{
    const bool hasFraction = std::abs (x) < 8388608.0f;
    const auto whole = (float) (int) (hasFraction ? x : 0.0f);
    const float t = hasFraction ? std::copysign (whole, x) : x;
    const float r = x - (t > x ? t - 1.0f : t);
    return (r >= 0.0f && r < 1.0f) ? r : 0.0f;
}

#if COBALT_SSE2
inline __m128 wrap (__m128 x) noexcept
{
    const __m128 signBit = _mm_set1_ps (-0.0f);
    const __m128 one = _mm_set1_ps (1.0f);
    const __m128 hasFraction = _mm_cmplt_ps (_mm_andnot_ps (signBit, x), _mm_set1_ps (8388608.0f));
    const __m128 whole = _mm_or_ps (_mm_cvtepi32_ps (_mm_cvttps_epi32 (x)), _mm_and_ps (signBit, x));
    const __m128 t = _mm_or_ps (_mm_and_ps (hasFraction, whole), _mm_andnot_ps (hasFraction, x));
    const __m128 r = _mm_sub_ps (x, _mm_sub_ps (t, _mm_and_ps (_mm_cmpgt_ps (t, x), one)));
    return _mm_and_ps (r, _mm_and_ps (_mm_cmpge_ps (r, _mm_setzero_ps()), _mm_cmplt_ps (r, one)));
}
#endif
} // namespace TorvinDSP::cycle
