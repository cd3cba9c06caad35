/*
 * Multiplies a buffer in place by a gain in dB, turned into the factor exp (dB x ln 10 / 20): a
 * constant gain gives one factor, while a per-sample gain gives a factor per sample in scratch
 * that the next call may take again.
 */
#include "Gain.h"

#include "dsp/maths/VectorRoutines.h"

#include <cmath>

namespace TorvinDSP
{
namespace
{
// ln (10) / 20: dB to a natural-log exponent.
constexpr double decibelsToExponent = 0.11512925465;
} // namespace

void Gain::process (float* buffer, int numSamples, const GainParameters& parameters) noexcept
{
    const int n = limitBlockLength (numSamples);
    if (n == 0)
        return;

    if (! parameters.gain.isPerSample())
    {
        // 0 dB (a factor of exactly 1) leaves the buffer as it is.
        const float dB = (parameters.gain.value + 100.0f) - 100.0f;
        if (const auto factor = (float) std::exp ((double) dB * decibelsToExponent); factor != 1.0f)
            vec::multiplyScalar (buffer, factor, buffer, n);
        factorsHeld = 0;
        return;
    }

    auto* factor = scratch.data();
    if (! (parameters.sameAsLastCall && factorsHeld == n))
    {
        // This is the same +100 then -100 as the constant path, so a dB value too close to 0 to
        // survive rounding at 100 becomes exactly 0 dB.
        vec::addScalar (parameters.gain.buffer, 100.0f, factor, n);
        vec::addScalar (factor, -100.0f, factor, n);
        vec::multiplyScalar (factor, (float) decibelsToExponent, factor, n);
        vec::exp (factor, factor, n);
        factorsHeld = n;
    }
    vec::multiply (buffer, factor, buffer, n);
}
} // namespace TorvinDSP
