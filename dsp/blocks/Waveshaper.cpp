/*
 * Shapes one channel in place in a fixed order: bias, then the drive rendered into driveScratch
 * and clamped, then the selected curve, then the optional sine term, then the optional high-pass
 * on that channel's filter state.
 */
#include "Waveshaper.h"

#include "dsp/maths/VectorRoutines.h"

#include <juce_core/juce_core.h>

#include <algorithm>
#include <cmath>

namespace TorvinDSP
{
namespace
{
// Limits a value to full scale; used on the input of the cubic and rational curves and on the
// output of the Chebyshev ones.
float clampUnit (float v) noexcept { return std::clamp (v, -1.0f, 1.0f); }
} // namespace

Waveshaper::Waveshaper()
{
    highPass.type = biquadHighPass;
}

void Waveshaper::prepare (int newNumChannels, double newSampleRate)
{
    // The base call runs first, replacing a bad channel count or rate, so the high-pass is
    // prepared with the checked values.
    ProcessBlock::prepare (newNumChannels, newSampleRate);
    highPass.prepare (numChannels, sampleRate);
}

void Waveshaper::reset() noexcept
{
    highPass.reset();
}

void Waveshaper::process (float* x, int numSamples, int channel, const WaveshaperParameters& p) noexcept
{
    const int n = limitBlockLength (numSamples);
    jassert (channel >= 0 && channel < numChannels);
    if (n == 0 || channel < 0 || channel >= numChannels)
        return;

    // The bias is in percent of full scale, hence 0.01: a constant of 50 adds 0.5 to every sample,
    // and a constant 0 skips the pass.
    if (p.bias.isPerSample())
        for (int i = 0; i < n; ++i)
            x[i] += 0.01f * p.bias.buffer[i];
    else if (p.bias.value != 0.0f)
        vec::addScalar (x, 0.01f * p.bias.value, x, n);

    // The drive is limited to its range in a copy: beyond 1 curve 9 divides
    // by zero inside full scale and curve 10 raises 0 to a negative power.
    auto* drive = driveScratch.data();
    p.drive.render (drive, n);
    vec::clamp (drive, 0.0f, 1.0f, drive, n);

    applyCurve (x, drive, n);

    // Constant depth or rate values are never read, so both buffers must be present.
    if (sineModulation && curveKind != curveClip && p.modulationDepth.buffer != nullptr && p.modulationRate.buffer != nullptr)
        for (int i = 0; i < n; ++i)
            x[i] += 0.3f * p.modulationDepth.buffer[i] * std::sin (15.707963f * x[i] * (5.0f * p.modulationRate.buffer[i] + 0.1f));

    if (dcBlock)
        highPass.process (x, n, channel, { { 20.0f }, { -3.0f }, { 0.0f } });
}

void Waveshaper::applyCurve (float* x, const float* d, int n) noexcept
{
    switch (curveKind)
    {
        case curveClip:
            vec::clamp (x, -1.0f, 1.0f, x, n);
            break;

        case curveCubicSoftClip:
            for (int i = 0; i < n; ++i)
            {
                const float c = clampUnit (x[i]);
                // At c = ±1 this gives ±1.5 x (2/3) = ±1, so the knee meets full scale exactly.
                x[i] = 1.5f * (c - c * c * c / 3.0f);
            }
            break;

        case curveTanh:
            for (int i = 0; i < n; ++i)
            {
                // k runs from 0.5 at drive 0 to 10.5 at drive 1; dividing by tanh (k) maps an
                // input of 1 to exactly 1 at any drive.
                const float k = 10.0f * d[i] + 0.5f;
                x[i] = std::tanh (k * x[i]) / std::tanh (k);
            }
            break;

        case curveExponential:
            for (int i = 0; i < n; ++i)
            {
                const float k = 10.0f * d[i] + 0.5f;
                // Only one term is non-zero for a given sign, keeping the curve odd; it is not
                // normalised: x = 1 at k = 0.5 gives 1 - e^-0.5, about 0.39.
                x[i] = (1.0f - std::exp (-k * std::max (x[i], 0.0f))) + (std::exp (k * std::min (x[i], 0.0f)) - 1.0f);
            }
            break;

        case curveSine:
            for (int i = 0; i < n; ++i)
                x[i] = std::sin (juce::MathConstants<float>::pi * x[i] * 0.5f);
            break;

        case curveChebyshev2:
            // The polynomial leaves ±1 for |x| > 1, hence the clamp; x = 0.5 gives 2 x 0.25 - 1 =
            // -0.5.
            for (int i = 0; i < n; ++i)
                x[i] = clampUnit (2.0f * x[i] * x[i] - 1.0f);
            break;

        case curveChebyshev3:
            for (int i = 0; i < n; ++i)
                x[i] = clampUnit (4.0f * x[i] * x[i] * x[i] - 3.0f * x[i]);
            break;

        case curveChebyshev4:
            for (int i = 0; i < n; ++i)
            {
                const float x2 = x[i] * x[i];
                x[i] = clampUnit (8.0f * x2 * x2 - 8.0f * x2 + 1.0f);
            }
            break;

        case curveChebyshev5:
            for (int i = 0; i < n; ++i)
            {
                const float v = x[i], v2 = v * v;
                x[i] = clampUnit (16.0f * v2 * v2 * v - 20.0f * v2 * v + 5.0f * v);
            }
            break;

        case curveRational:
        {
            if (vec::maxAbs (d, n) == 0.0f)
                break; // no drive: the signal passes unclamped
            const float sign = positive ? 0.98f : -0.98f;
            for (int i = 0; i < n; ++i)
            {
                // Past full scale the denominator reaches zero.
                const float v = clampUnit (x[i]);
                const float a = sign * d[i];
                // At v = 1 this is (1 - a) / (1 - a) = 1 for any a, so full scale is kept; with
                // |a| ≤ 0.98 and |v| ≤ 1 the denominator stays at least 0.02.
                x[i] = v * (1.0f - a) / (1.0f + a - 2.0f * a * std::abs (v));
            }
            break;
        }

        case curvePower:
            for (int i = 0; i < n; ++i)
            {
                const float v = x[i];
                // The exponent falls from 1 (drive 0, unchanged) to 0.25 (drive 1): v = -0.25 at
                // full drive gives about -0.71. The sign is removed and restored, so pow never
                // sees a negative base.
                const float magnitude = std::pow (std::abs (v), 1.0f - 0.75f * d[i]);
                x[i] = v > 0.0f ? magnitude : (v < 0.0f ? -magnitude : 0.0f);
            }
            break;

        case curveArctanFold:
        {
            const float atan2 = (float) std::atan (2.0);
            const float sixPi = 6.0f * juce::MathConstants<float>::pi;
            for (int i = 0; i < n; ++i)
            {
                const float v = x[i], dr = d[i];
                const float g = 6.0f * dr + 1.0f;
                const float bend = std::atan (g * v) / (std::atan (g) * (1.0f + 0.1f * dr));
                const float tilt = 1.0f - 0.15f * dr * (1.0f + std::atan (2.0f * v + 1.0f) / atan2);
                // With v limited to 0..1/3, 6 pi v spans one full cosine cycle, so the added bump
                // rises from 0 and returns to 0 within that range only.
                x[i] = bend * tilt + 0.26f * dr * (1.0f - std::cos (sixPi * std::clamp (v, 0.0f, 1.0f / 3.0f)));
            }
            break;
        }

        default:
            break;
    }
}
} // namespace TorvinDSP
