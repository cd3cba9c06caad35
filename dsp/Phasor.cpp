/*
 * Produces one phase ramp in [0, 1) per channel, advancing by frequency / sample rate on each
 * sample and keeping each channel's phase in double between calls. A constant frequency becomes a
 * straight ramp. A per-sample frequency buffer is summed in double, and PhasorSync can reset that
 * sum to zero at trigger positions it finds in a trigger buffer. finishPositions then adds the
 * offsets, optionally bends the result through the curve shaper, and wraps it. prepare must size
 * the per-channel positions first, or process writes nothing.
 */
#include "Phasor.h"

#include "dsp/VectorRoutines.h"

#include <juce_core/juce_core.h>

#include <algorithm>
#include <cmath>
#include <limits>

namespace TorvinDSP
{
namespace
{
// Wraps one value through the same routine as whole blocks, so non-finite values and results that
// round to 1 also become 0 here.
float wrapPosition (float x) noexcept
{
    float wrapped;
    vec::wrapUnit (&x, &wrapped, 1);
    return wrapped;
}

// Zero is its own sign, so a step from 0 to a positive value also counts as a change.
int signOf (float v) noexcept { return v > 0.0f ? 1 : (v < 0.0f ? -1 : 0); }
} // namespace

//==============================================================================
PhasorSync::PhasorSync() = default;

// Writes ascending sample indices into triggerPositions and sets numTriggers; triggerPositions and
// work must hold at least n entries.
void PhasorSync::findTriggers (const float* trigger, int n) noexcept
{
    numTriggers = 0;
    if (n <= 0)
        return;

    // Example: {0.2, 0.5, 0.3, 0.3} picks 3 and 2 (0.3 >= 0.3), then 1; 0 is skipped because 0.2 <
    // 0.5, giving {1, 2, 3}.
    if (mode != 1)
    {
        // Taking the largest remaining value again and again (first on ties)
        // and continuing after it picks exactly the positive samples that no
        // later sample exceeds; one backward pass finds them.
        float largestLater = -std::numeric_limits<float>::infinity();
        for (int i = n - 1; i >= 0; --i)
        {
            if (trigger[i] > 0.0f && trigger[i] >= largestLater)
                triggerPositions[(size_t) numTriggers++] = i;
            largestLater = std::max (largestLater, trigger[i]);
        }
        // The backward pass collects indices in descending order, but process reads them
        // ascending.
        std::reverse (triggerPositions.begin(), triggerPositions.begin() + numTriggers);
        return;
    }

    const float* searched = trigger;
    if (centreTrigger)
    {
        vec::addScalar (trigger, -0.5f, work.data(), n);
        searched = work.data();
    }

    // lastSample carries the previous block's final value, so a rising crossing at a block
    // boundary lands on sample 0.
    if (lastSample < 0.0f && searched[0] >= 0.0f)
        triggerPositions[(size_t) numTriggers++] = 0;
    // A sample that sits exactly at 0 and then rises gives a trigger at both steps, for example
    // -0.2, 0, 0.3.
    for (int i = 1; i < n; ++i)
        if (signOf (searched[i]) != signOf (searched[i - 1]) && searched[i] >= 0.0f)
            triggerPositions[(size_t) numTriggers++] = i;
    // Keeps the centred value when centring is on, so the next block compares like with like.
    lastSample = searched[n - 1];
}

//==============================================================================
PhasorBase::PhasorBase() : sync (std::make_unique<PhasorSync>())
{
    curveShaper.curveKind = curveRational;
    curveShaper.positive = true;
}

void PhasorBase::prepare (int newNumChannels, double newSampleRate)
{
    ProcessBlock::prepare (newNumChannels, newSampleRate);
    curveShaper.prepare (numChannels, sampleRate);
    // resize keeps the phases of existing channels and starts added ones at 0.
    positions.resize ((size_t) numChannels, 0.0);
}

void PhasorBase::reset() noexcept
{
    curveShaper.reset();
    std::fill (positions.begin(), positions.end(), 0.0);
}

void PhasorBase::resetChannel (int channel) noexcept
{
    jassert (channel >= 0 && channel < (int) positions.size());
    if (channel >= 0 && channel < (int) positions.size())
        positions[(size_t) channel] = 0.0;
}

float PhasorBase::getPosition (int channel) const noexcept
{
    jassert (channel >= 0 && channel < (int) positions.size());
    // An out-of-range channel reads the nearest valid channel in release builds.
    return (float) positions[(size_t) std::clamp (channel, 0, (int) positions.size() - 1)];
}

void PhasorBase::finishPositions (float* out, int n, int channel, const PhasorParameters& p) noexcept
{
    if (p.cycleOffset != nullptr)
        vec::add (out, p.cycleOffset, out, n);
    if (p.channelOffsets != nullptr && p.channelOffsets[channel] != nullptr)
        vec::add (out, p.channelOffsets[channel], out, n);

    if (p.curve != nullptr)
    {
        // The shaper is given values already wrapped into [0, 1), after the offsets have moved
        // them.
        vec::wrapUnit (out, out, n);
        WaveshaperParameters bend;
        bend.drive = { 0.0f, p.curve, true };
        curveShaper.process (out, n, channel, bend);
    }

    // The offsets, the shaper and an unwrapped ramp can all leave [0, 1).
    vec::wrapUnit (out, out, n);
}

//==============================================================================
void Phasor::process (float* out, int numSamples, int channel, const PhasorParameters& p) noexcept
{
    const int n = limitBlockLength (numSamples);
    jassert (channel >= 0 && channel < (int) positions.size());
    if (n == 0 || channel < 0 || channel >= (int) positions.size())
        return;

    const double rate = sampleRate;
    double& stored = positions[(size_t) channel];

    if (! p.frequency.isPerSample())
    {
        // Example: 441 Hz at 44100 Hz gives 0.01 per sample; the ramp itself is left unwrapped
        // until finishPositions.
        const float increment = (float) (p.frequency.value / rate);
        vec::ramp (out, (float) stored, increment, n);
        // The stored value is the phase the sample after the last one would have had.
        stored = wrapPosition (increment + out[n - 1]);
    }
    else
    {
        const float* f = p.frequency.buffer;
        const bool synced = syncEnabled && p.trigger != nullptr;
        if (synced)
            sync->findTriggers (p.trigger, n);

        // The running sum of frequencies in Hz x samples, in double so long
        // blocks at high frequencies keep their phase.
        const double invRate = 1.0 / rate;
        // Converts the stored phase back into Hz-sample units, the units in which f[i] is added.
        double accumulator = stored * rate;
        int nextTrigger = 0;
        for (int i = 0; i < n; ++i)
        {
            // The reset happens before sample i is written, so out[i] is exactly 0.
            if (synced && nextTrigger < sync->numTriggers && sync->triggerPositions[(size_t) nextTrigger] == i)
            {
                accumulator = 0.0;
                ++nextTrigger;
            }
            // Whole cycles dropped in double: a long call keeps the precision of a short one.
            const double position = accumulator * invRate;
            // Truncation keeps the sign of negative sums; finishPositions wraps them into [0, 1).
            out[i] = (float) (position - (double) (std::int64_t) position);
            accumulator += (double) f[i];
        }
        const double position = accumulator * invRate;
        stored = position - std::floor (position);
        // A non-finite sum restarts the phase at 0 instead of storing NaN.
        if (! (stored >= 0.0 && stored < 1.0))
            stored = 0.0;
    }

    finishPositions (out, n, channel, p);
}
} // namespace TorvinDSP
