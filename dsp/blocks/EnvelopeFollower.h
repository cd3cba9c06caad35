#pragma once

#include "dsp/maths/AudioMemory.h"
#include "dsp/blocks/Gain.h"
#include "dsp/blocks/PeakMeter.h"

#include <limits>
#include <vector>

namespace TorvinDSP
{
struct EnvelopeFollowerParameters
{
    // Attack time in ms, read at each chunk start.
    ParameterInput attack;
    // Release time in ms, read at each chunk start.
    ParameterInput release;
    // Output scale, per sample.
    ParameterInput scale;
    // Input gain in dB applied before measuring.
    ParameterInput inputGain;
};

// Follows the peak of a signal on a fixed grid of chunks of getBlockSize()
// samples counted from the last reset, whatever the lengths of the calls, so
// the output does not depend on how the stream is cut. In each chunk the state
// moves linearly in the square-root domain towards the square root of the
// previous chunk's peak (the peak of a chunk is known only at its end),
// covering the distance in the attack or release time, and is squared on output.
class EnvelopeFollower : public MultiChannelProcessBlock<EnvelopeFollowerParameters>
{
public:
    // Replaces the per-channel states with silent ones. Message thread.
    void prepare (int numChannels, double sampleRate) override;
    // Silences every channel and restarts the grid.
    void reset() noexcept override;
    // Follows buffer in place with the state of channel.
    void process (float* buffer, int numSamples, int channel, const EnvelopeFollowerParameters& parameters) noexcept override;
    // Follows source into destination with the state of channel 0 (the buffers may be the same).
    void processBlock (const float* source, float* destination, int numSamples, const EnvelopeFollowerParameters& parameters) noexcept;

    // The lowest and highest state, in the square-root domain.
    float floor = 0.0f;
    float ceiling = 1.0f;

private:
    // One channel's follower.
    struct State
    {
        // The level in the square-root domain at the current chunk's start.
        float level = 0.0f;
        // The peak of the previous chunk and of the current chunk so far.
        float previousPeak = 0.0f, peak = 0.0f;
        // Samples of the current chunk already followed.
        int position = 0;
        // The current chunk's ramp: increment per sample and bounds.
        float step = 0.0f, lower = 0.0f, upper = 1.0f;
        // The last attack and release times (ms) met and their rates per sample.
        float attackMs = std::numeric_limits<float>::quiet_NaN(), attackRate = 0.0f;
        float releaseMs = std::numeric_limits<float>::quiet_NaN(), releaseRate = 0.0f;
    };

    void follow (const float* source, float* destination, int n, State& state, const EnvelopeFollowerParameters& parameters) noexcept;
    void beginChunk (State& state, float attackMs, float releaseMs) const noexcept;

    AudioMemory::Vector<State> states = AudioMemory::Vector<State> (2);
    SampleBuffer scratch;
    Gain inputGain;
    // Prepared with the follower for meters that watch it; the follower itself never feeds them.
    PeakMeter inputMeter, outputMeter;
};
} // namespace TorvinDSP
