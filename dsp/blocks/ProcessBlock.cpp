/*
 * Implements input rendering and the range checks of every block: each setter asserts in debug on
 * a bad value yet still clamps it in release, so a block never holds fewer than one channel, a
 * non-finite or non-positive rate, or a block size outside 1..maxBlockSize.
 */
#include "ProcessBlock.h"

#include "dsp/maths/VectorRoutines.h"

#include <juce_core/juce_core.h>

#include <algorithm>
#include <cmath>

namespace TorvinDSP
{
void ParameterInput::render (float* dst, int n) const noexcept
{
    // A selected but null buffer trips this in debug only; isPerSample is then false and the
    // constant is rendered.
    jassert (! useBuffer || buffer != nullptr);
    if (isPerSample())
        vec::copy (buffer, dst, n);
    else
        vec::fill (dst, value, n);
}

void ProcessBlock::prepare (int newNumChannels, double newSampleRate)
{
    jassert (newNumChannels >= 1);
    jassert (std::isfinite (newSampleRate) && newSampleRate > 0.0);
    numChannels = std::max (newNumChannels, 1);
    sampleRate = (std::isfinite (newSampleRate) && newSampleRate > 0.0) ? newSampleRate : 44100.0;
}

void ProcessBlock::setBlockSize (int newBlockSize) noexcept
{
    jassert (newBlockSize >= 1 && newBlockSize <= maxBlockSize);
    blockSize = std::clamp (newBlockSize, 1, maxBlockSize);
}

int ProcessBlock::limitBlockLength (int numSamples) noexcept
{
    jassert (numSamples >= 0 && numSamples <= maxBlockSize);
    return std::clamp (numSamples, 0, maxBlockSize);
}
} // namespace TorvinDSP
