#pragma once

#include "dsp/blocks/ProcessBlock.h"

namespace TorvinDSP
{
// Mixes a dry and a wet signal by a per-sample mix in percent (0 all dry, 100 all wet).
class DryWet : public ProcessBlock
{
public:
    DryWet();

    // out = dry x dryGain + wet x wetGain for n samples (at most maxBlockSize);
    // mixBuffer holds the mix in percent, clamped to 0..100. out may be dry or wet. Audio thread.
    // mixStandsStill: the caller knows mixBuffer holds one value (no scan then).
    // sameMixAsLastCall: mixBuffer holds the very values of the last call over as many
    // samples (another channel of the same stretch): the gains worked out then are taken again.
    void mix (const float* dry, const float* wet, float* out, int numSamples, const float* mixBuffer,
              bool mixStandsStill = false, bool sameMixAsLastCall = false) noexcept;

    // Keeps both signals at full level at the centre (gains 2 x mix and 2 - 2 x mix, clamped to 1).
    bool centreBoost = true;
    // With centreBoost, bends both gains by the power in exponent.
    bool shaped = true;
    // The power of the shaped gains.
    float exponent = 1.5f;

private:
    static void blend (const float* dry, const float* d, const float* wet, const float* w, bool perSample, float* out,
                       int n) noexcept;

    SampleBuffer mixAmount, dryGain, wetGain;
    // The samples whose gains dryGain and wetGain hold, from the last call (1 for a mix that stood).
    int gainsHeld = 0;
};
} // namespace TorvinDSP
