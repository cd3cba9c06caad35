/*
 * Mixes a dry and a wet signal per sample from a mix amount given in percent, either as a linear
 * crossfade or with both sides at full gain in the centre.
 */
#include "DryWet.h"

#include "dsp/VectorRoutines.h"

namespace TorvinDSP
{
DryWet::DryWet() = default;

void DryWet::mix (const float* dry, const float* wet, float* out, int numSamples, const float* mixBuffer) noexcept
{
    const int n = limitBlockLength (numSamples);
    if (n == 0)
        return;

    auto* m = mixAmount.data();
    auto* d = dryGain.data();
    auto* w = wetGain.data();

    vec::multiplyScalar (mixBuffer, 0.01f, m, n);
    vec::clamp (m, 0.0f, 1.0f, m, n);

    if (centreBoost)
    {
        // With the centre boost, wet rises to 1 at 50% and dry falls from 1 after that point; at
        // 25%, wet is 0.5 and dry is 1.
        vec::multiplyScalar (m, 2.0f, w, n);
        vec::clamp (w, 0.0f, 1.0f, w, n);
        vec::multiplyScalar (m, -2.0f, d, n);
        vec::addScalar (d, 2.0f, d, n);
        vec::clamp (d, 0.0f, 1.0f, d, n);

        if (shaped)
        {
            vec::powScalar (w, exponent, w, n);
            vec::powScalar (d, exponent, d, n);
        }
    }
    else
    {
        vec::copy (m, w, n);
        vec::subtractFromScalar (1.0f, m, d, n);
    }

    vec::multiply (dry, d, d, n);
    vec::multiply (wet, w, w, n);
    vec::add (d, w, out, n);
}
} // namespace TorvinDSP
