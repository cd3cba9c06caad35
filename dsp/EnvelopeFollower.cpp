/*
 * Follows the peak of a signal in chunks of blockSize samples, with one state per channel. Each
 * chunk ramps linearly from the stored level towards the square root of the previous chunk's peak,
 * so the output lags the input by one chunk. The ramp is clamped, then squared and scaled. A chunk
 * can span several calls, because the state keeps its position, step and bounds between them.
 */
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
    // process ignores any channel beyond those prepared here.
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
    // Gives the share of the distance covered per sample: 10 ms at 48000 Hz gives 1/480, so the
    // ramp arrives after 480 samples. A time of 0 ms jumps in one sample.
    const auto rateFor = [this] (float ms) {
        if (ms == 0.0f)
            return 1.0f;
        // std::max with the bound first also turns a NaN time into the bound.
        return (float) (1000.0 / ((double) std::max (0.01f, ms) * sampleRate));
    };

    const float s = state.level;
    // A chunk of garbage holds the level instead of poisoning it for good.
    const float target = std::isfinite (state.previousPeak) ? std::sqrt (state.previousPeak) : s;

    // The bounds stop the ramp at the target, so it cannot overshoot, and keep it within floor and
    // ceiling.
    if (target >= s)
    {
        state.step = (target - s) * rateFor (attackMs);
        state.upper = std::min (target, ceiling);
        state.lower = floor;
    }
    else
    {
        state.step = -(s - target) * rateFor (releaseMs);
        state.lower = std::max (target, floor);
        state.upper = ceiling;
    }
    // Keeps the clamp bounds ordered when floor or the target lies above ceiling.
    if (state.lower > state.upper)
        state.lower = state.upper;
}

void EnvelopeFollower::follow (const float* source, float* destination, int numSamples, State& state,
                               const EnvelopeFollowerParameters& parameters) noexcept
{
    const int n = limitBlockLength (numSamples);
    if (n == 0)
        return;

    // Measured before the destination is written: the two may be the same buffer.
    vec::copy (source, scratch.data(), n);
    // The peak is measured after the input gain.
    inputGain.process (scratch.data(), n, { parameters.inputGain });

    for (int done = 0; done < n;)
    {
        if (state.position == 0)
            beginChunk (state, parameters.attack.at (done), parameters.release.at (done));

        // Takes at most the rest of the chunk and of the call, and at least one sample: blockSize
        // 64 at position 40 with 100 samples left gives 24.
        const int length = std::min (std::max (blockSize - state.position, 1), n - done);
        float* out = destination + done;
        // The ramp from the chunk start, so a chunk split across calls takes the same values.
        const double s = state.level, d = state.step;
        for (int i = 0; i < length; ++i)
            out[i] = (float) (s + d * (state.position + i));
        vec::clamp (out, state.lower, state.upper, out, length);

        state.peak = std::max (state.peak, vec::maxAbs (scratch.data() + done, length));
        state.position += length;
        done += length;

        if (state.position >= blockSize)
        {
            // The next chunk starts one step past the last output, as if the ramp had continued.
            state.level = std::clamp (state.step + out[length - 1], state.lower, state.upper);
            // This chunk's peak becomes the next chunk's target.
            state.previousPeak = state.peak;
            state.peak = 0.0f;
            state.position = 0;
        }
    }

    // Squares the square-root-domain level back into the peak domain before scaling.
    vec::multiply (destination, destination, destination, n);
    if (parameters.scale.isPerSample())
        vec::multiply (destination, parameters.scale.buffer, destination, n);
    else
        vec::multiplyScalar (destination, parameters.scale.value, destination, n);
}
} // namespace TorvinDSP
