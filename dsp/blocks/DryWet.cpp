#include "DryWet.h"

#include "dsp/maths/Sse2.h"
#include "dsp/maths/VectorRoutines.h"

namespace TorvinDSP
{
DryWet::DryWet() = default;

void DryWet::mix (const float* dry, const float* wet, float* out, int numSamples, const float* mixBuffer,
                  bool mixStandsStill, bool sameMixAsLastCall) noexcept
{
    const int n = limitBlockLength (numSamples);
    if (n == 0)
        return;

    auto* m = mixAmount.data();
    auto* d = dryGain.data();
    auto* w = wetGain.data();

    if (sameMixAsLastCall && gainsHeld == n)
    {
        blend (dry, d, wet, w, true, out, n);
        return;
    }

    // A mix that stands for the whole call needs its gains once: every value
    // goes through the same arithmetic, so they are the gains of each sample.
    const int gains = mixStandsStill || vec::allEqual (mixBuffer, mixBuffer[0], n) ? 1 : n;
    gainsHeld = gains;
    vec::multiplyScalar (mixBuffer, 0.01f, m, gains);
    vec::clamp (m, 0.0f, 1.0f, m, gains);

    if (centreBoost)
    {
        vec::multiplyScalar (m, 2.0f, w, gains);
        vec::clamp (w, 0.0f, 1.0f, w, gains);
        vec::multiplyScalar (m, -2.0f, d, gains);
        vec::addScalar (d, 2.0f, d, gains);
        vec::clamp (d, 0.0f, 1.0f, d, gains);

        if (shaped)
        {
            vec::powScalar (w, exponent, w, gains);
            vec::powScalar (d, exponent, d, gains);
        }
    }
    else
    {
        vec::copy (m, w, gains);
        vec::subtractFromScalar (1.0f, m, d, gains);
    }

    blend (dry, d, wet, w, gains == n, out, n);
}

// out = dry x dryGain + wet x wetGain, the gains per sample or one for all.
void DryWet::blend (const float* dry, const float* d, const float* wet, const float* w, bool perSample, float* out,
                    int n) noexcept
{
    int i = 0;
#if COBALT_SSE2
    const __m128 d0 = _mm_set1_ps (d[0]), w0 = _mm_set1_ps (w[0]);
    for (; i + 4 <= n; i += 4)
    {
        const __m128 dg = perSample ? _mm_loadu_ps (d + i) : d0;
        const __m128 wg = perSample ? _mm_loadu_ps (w + i) : w0;
        _mm_storeu_ps (out + i, _mm_add_ps (_mm_mul_ps (_mm_loadu_ps (dry + i), dg), _mm_mul_ps (_mm_loadu_ps (wet + i), wg)));
    }
#endif
    for (; i < n; ++i)
    {
        const int k = perSample ? i : 0;
        out[i] = dry[i] * d[k] + wet[i] * w[k];
    }
}
} // namespace TorvinDSP
