#include "EnvelopeFollower.h"

#include "dsp/maths/VectorRoutines.h"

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
    states.assign ((size_t) numChannels, State {});
}

void EnvelopeFollower::reset() noexcept
{
    std::fill (states.begin(), states.end(), State {});
}

void EnvelopeFollower::process (float* buffer, int numSamples, int channel, const EnvelopeFollowerParameters& parameters) noexcept
{
    jassert (channel >= 0 && channel < (int) states.size());
    if (channel < 0 || channel >= (int) states.size())
        return;
    follow (buffer, buffer, numSamples, states[(size_t) channel], parameters);
}

void EnvelopeFollower::processBlock (const float* source, float* destination, int numSamples, const EnvelopeFollowerParameters& parameters) noexcept
{
    follow (source, destination, numSamples, states[0], parameters);
}

void EnvelopeFollower::beginChunk (State& state, float attackMs, float releaseMs) const noexcept
{
    // The last time and its rate are kept: times mostly stand still.
    const auto rateFor = [this] (float ms, float& lastMs, float& lastRate) {
        if (ms == lastMs)
            return lastRate;
        lastMs = ms;
        if (ms == 0.0f)
            lastRate = 1.0f;
        else // std::max with the bound first also turns a NaN time into the bound.
            lastRate = (float) (1000.0 / ((double) std::max (0.01f, ms) * sampleRate));
        return lastRate;
    };

    const float s = state.level;
    // A chunk of garbage holds the level instead of poisoning it for good.
    const float target = std::isfinite (state.previousPeak) ? std::sqrt (state.previousPeak) : s;

    if (target >= s)
    {
        state.step = (target - s) * rateFor (attackMs, state.attackMs, state.attackRate);
        state.upper = std::min (target, ceiling);
        state.lower = floor;
    }
    else
    {
        state.step = -(s - target) * rateFor (releaseMs, state.releaseMs, state.releaseRate);
        state.lower = std::max (target, floor);
        state.upper = ceiling;
    }
    if (state.lower > state.upper)
        state.lower = state.upper;
}

void EnvelopeFollower::follow (const float* source, float* destination, int numSamples, State& state,
                               const EnvelopeFollowerParameters& parameters) noexcept
{
    const int n = limitBlockLength (numSamples);
    if (n == 0)
        return;

    // Measured before the destination is written: the two may be the same
    // buffer. A constant 0 dB gain leaves the signal as it is, so it is then
    // measured where it stands, a chunk before that chunk's output is written.
    const bool unityGain = ! parameters.inputGain.isPerSample() && parameters.inputGain.value == 0.0f;
    const float* measured = source;
    if (! unityGain)
    {
        vec::copy (source, scratch.data(), n);
        inputGain.process (scratch.data(), n, { parameters.inputGain });
        measured = scratch.data();
    }
    const bool scalePerSample = parameters.scale.isPerSample();

    for (int done = 0; done < n;)
    {
        if (state.position == 0)
            beginChunk (state, parameters.attack.at (done), parameters.release.at (done));

        const int length = std::min (std::max (blockSize - state.position, 1), n - done);
        state.peak = std::max (state.peak, vec::maxAbs (measured + done, length));

        // The ramp from the chunk start, so a chunk split across calls takes
        // the same values; clamped, squared and scaled in one pass.
        float* out = destination + done;
        const double s = state.level, d = state.step;
        const float lower = state.lower, upper = state.upper;
        const int position = state.position;
        const auto rampAt = [=] (int i) {
            const float v = (float) (s + d * (position + i));
            return v < lower ? lower : (v > upper ? upper : v);
        };
        if (scalePerSample)
        {
            const float* scale = parameters.scale.buffer + done;
            for (int i = 0; i < length; ++i)
            {
                const float v = rampAt (i);
                out[i] = (v * v) * scale[i];
            }
        }
        else
        {
            const float scale = parameters.scale.value;
            for (int i = 0; i < length; ++i)
            {
                const float v = rampAt (i);
                out[i] = (v * v) * scale;
            }
        }

        state.position += length;
        done += length;

        if (state.position >= blockSize)
        {
            state.level = std::clamp (state.step + rampAt (length - 1), state.lower, state.upper);
            state.previousPeak = state.peak;
            state.peak = 0.0f;
            state.position = 0;
        }
    }
}
} // namespace TorvinDSP
