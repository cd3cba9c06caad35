#include "EnvelopeFollower.h"

#include "dsp/VectorRoutines.h"

#include <juce_core/juce_core.h>

#include <algorithm>
#include <cmath>

namespace TorvinDSP
{
void EnvelopeFollower::prepare (int newNumChannels, double newSampleRate)
{
    ProcessBlock::prepare (newNumChannels, newSampleRate);
    inputGain.prepare (numChannels, sampleRate);
    inputMeter.prepare (numChannels, sampleRate);
    outputMeter.prepare (numChannels, sampleRate);
    level.assign ((size_t) numChannels, 0.0f);
}

void EnvelopeFollower::reset() noexcept
{
    std::fill (level.begin(), level.end(), 0.0f);
}

void EnvelopeFollower::process (float* buffer, int numSamples, int channel, const EnvelopeFollowerParameters& parameters) noexcept
{
    jassert (channel >= 0 && channel < (int) level.size());
    if (channel < 0 || channel >= (int) level.size())
        return;
    follow (buffer, buffer, numSamples, level[(size_t) channel], parameters);
}

void EnvelopeFollower::processBlock (const float* source, float* destination, int numSamples, const EnvelopeFollowerParameters& parameters) noexcept
{
    follow (source, destination, numSamples, level[0], parameters);
}

void EnvelopeFollower::follow (const float* source, float* destination, int numSamples, float& state, const EnvelopeFollowerParameters& parameters) noexcept
{
    const int n = limitBlockLength (numSamples);
    if (n == 0)
        return;

    const auto rateFor = [this] (float ms) {
        if (ms == 0.0f)
            return 1.0f;
        // std::max with the bound first also turns a NaN time into the bound.
        return (float) (1000.0 / ((double) std::max (0.01f, ms) * sampleRate));
    };

    vec::copy (source, scratch.data(), n);
    inputGain.process (scratch.data(), n, { parameters.inputGain });
    const float peak = vec::maxAbs (scratch.data(), n);

    const float s = state;
    // A block of garbage holds the level instead of poisoning it for good.
    const float target = std::isfinite (peak) ? std::sqrt (peak) : s;

    float step, lower, upper;
    if (target >= s)
    {
        step = (target - s) * rateFor (parameters.attack.atStart());
        upper = std::min (target, ceiling);
        lower = floor;
    }
    else
    {
        step = -(s - target) * rateFor (parameters.release.atStart());
        lower = std::max (target, floor);
        upper = ceiling;
    }
    if (lower > upper)
        lower = upper;

    vec::ramp (destination, s, step, n);
    vec::clamp (destination, lower, upper, destination, n);
    state = std::clamp (step + destination[n - 1], lower, upper);

    vec::multiply (destination, destination, destination, n);
    if (parameters.scale.isPerSample())
        vec::multiply (destination, parameters.scale.buffer, destination, n);
    else
        vec::multiplyScalar (destination, parameters.scale.value, destination, n);
}
} // namespace TorvinDSP
