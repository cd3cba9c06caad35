#pragma once

#include "dsp/blocks/ProcessBlock.h"

namespace TorvinDSP
{
struct PhaseCurverParameters
{
    // Where the first half-cycle ends, 0..1 (limited to 0.01..0.99); 0.5 is the identity.
    ParameterInput shape;
};

// Warps cycle positions piecewise-linearly: [0, s] onto [0, 1 - s] and [s, 1] onto [1 - s, 1].
class PhaseCurver : public MonoProcessBlock<PhaseCurverParameters>
{
public:
    // Warps positions (0..1) in place; a per-sample shape buffer is read, never written.
    void process (float* buffer, int numSamples, const PhaseCurverParameters& parameters) noexcept override;

private:
    SampleBuffer shapeScratch;
};
} // namespace TorvinDSP
