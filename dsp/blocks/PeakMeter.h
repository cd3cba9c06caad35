#pragma once

#include "dsp/blocks/ProcessBlock.h"

#include <array>
#include <atomic>
#include <cstdint>

namespace TorvinDSP
{
// The peak level in dB of the most recent window samples of up to two channels.
// process runs on the audio thread; levels may be read from any thread.
class PeakMeter : public MultiChannelProcessBlock<ProcessBlockParameters>
{
public:
    // The number of channels the meter keeps.
    static constexpr int maxChannels = 2;

    PeakMeter();

    // Feeds n samples of channel 0 or 1 and updates levels[channel]; the parameters are ignored.
    void process (float* samples, int numSamples, int channel, const ProcessBlockParameters& parameters) noexcept override;

    // The last measured level of a channel in dB (offset by +100 and floored at 0 when offsetLevels is set).
    float getLevel (int channel) const noexcept;

    // The number of most recent samples the peak covers, 1 to maxBlockSize.
    std::int64_t window = 1024;
    // Adds 100 dB and floors the level at 0, so silence reads 0 and full scale 100.
    bool offsetLevels = true;
    // The last measured level per channel (dB).
    std::array<std::atomic<float>, maxChannels> levels {};

private:
    std::array<SampleBuffer, maxChannels> history;
};
} // namespace TorvinDSP
