#pragma once

#include "dsp/blocks/ProcessBlock.h"

namespace TorvinDSP
{
struct GainParameters
{
    // The gain in dB.
    ParameterInput gain;
    // A per-sample gain that is the very one of the last call (the same values over as
    // many samples: another channel of the same stretch): the factors the last call
    // worked out for it are taken again. Ignored unless that call was per sample too.
    bool sameAsLastCall = false;
};

// Multiplies a signal by a gain given in dB, constant or per sample.
class Gain : public MonoProcessBlock<GainParameters>
{
public:
    void process (float* buffer, int numSamples, const GainParameters& parameters) noexcept override;

private:
    SampleBuffer scratch;
    // The samples whose factors scratch holds, from the last call (0: none).
    int factorsHeld = 0;
};
} // namespace TorvinDSP
