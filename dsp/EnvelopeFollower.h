#pragma once

#include "dsp/Gain.h"
#include "dsp/PeakMeter.h"

#include <vector>

namespace TorvinDSP
{
struct EnvelopeFollowerParameters
{
    // Attack time in ms, read at the block start.
    ParameterInput attack;
    // Release time in ms, read at the block start.
    ParameterInput release;
    // Output scale, per sample.
    ParameterInput scale;
    // Input gain in dB applied before measuring.
    ParameterInput inputGain;
};

// Follows the block peak of a signal. The state moves linearly in the
// square-root domain towards the square root of each block's peak, covering
// the distance in the attack or release time, and is squared on output.
class EnvelopeFollower : public MultiChannelProcessBlock<EnvelopeFollowerParameters>
{
public:
    // Replaces the per-channel levels with zeros. Message thread.
    void prepare (int numChannels, double sampleRate) override;
    // Zeroes the levels.
    void reset() noexcept override;
    // Follows buffer in place with the level of channel.
    void process (float* buffer, int numSamples, int channel, const EnvelopeFollowerParameters& parameters) noexcept override;
    // Follows source into destination with the level of channel 0 (the buffers may be the same).
    void processBlock (const float* source, float* destination, int numSamples, const EnvelopeFollowerParameters& parameters) noexcept;

    // The lowest and highest state, in the square-root domain.
    float floor = 0.0f;
    float ceiling = 1.0f;

private:
    void follow (const float* source, float* destination, int n, float& level, const EnvelopeFollowerParameters& parameters) noexcept;

    std::vector<float> level = std::vector<float> (2, 0.0f);
    SampleBuffer scratch;
    Gain inputGain;
    // Prepared with the follower for meters that watch it; the follower itself never feeds them.
    PeakMeter inputMeter, outputMeter;
};
} // namespace TorvinDSP
