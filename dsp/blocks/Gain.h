#pragma once

#include "dsp/blocks/ProcessBlock.h"

namespace TorvinDSP
{
struct GainParameters
{
    // The gain in dB.
    ParameterInput gain;
};

// Multiplies a signal by a gain given in dB, constant or per sample.
class Gain : public MonoProcessBlock<GainParameters>
{
public:
    void process (float* buffer, int numSamples, const GainParameters& parameters) noexcept override;

private:
    SampleBuffer scratch;
};
} // namespace TorvinDSP
