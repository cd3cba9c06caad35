/*
 * Bends cycle positions in place with a two-piece linear map whose break point s comes from the
 * shape, limited to 0.01..0.99 so neither piece divides by 0.
 */
#include "PhaseCurver.h"

#include "dsp/maths/VectorRoutines.h"

#include <algorithm>

namespace TorvinDSP
{
namespace
{
float curve (float x, float s) noexcept
{
    // The pieces meet at (s, 1 - s) and keep 0 and 1 fixed: with s = 0.25, x = 0.25 goes to 0.75
    // and x = 0.625 goes to 0.875.
    return s >= x ? x * (1.0f - s) / s
                  : x * s / (1.0f - s) + 1.0f - s / (1.0f - s);
}
} // namespace

void PhaseCurver::process (float* x, int numSamples, const PhaseCurverParameters& p) noexcept
{
    const int n = limitBlockLength (numSamples);
    if (n == 0)
        return;

    const bool varies = p.shape.isPerSample() && vec::minValue (p.shape.buffer, n) != vec::maxValue (p.shape.buffer, n);
    if (! varies)
    {
        const float start = p.shape.atStart();
        const float s = start >= 0.01f ? std::min (start, 0.99f) : 0.01f; // NaN takes the lower bound
        for (int i = 0; i < n; ++i)
            x[i] = curve (x[i], s);
        return;
    }

    auto* s = shapeScratch.data();
    vec::clamp (p.shape.buffer, 0.01f, 0.99f, s, n);
    for (int i = 0; i < n; ++i)
        x[i] = curve (x[i], s[i]);
}
} // namespace TorvinDSP
