#include "ParameterRamp.h"

#include "dsp/maths/VectorRoutines.h"

#include <juce_core/juce_core.h>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace
{
constexpr std::uint64_t freshBit = ParameterRamp::freshBit;
constexpr std::uint64_t maxPackedLength = (std::uint64_t { 1 } << 31) - 1;

std::uint64_t pack (float value, std::uint64_t length) noexcept
{
    std::uint32_t bits;
    std::memcpy (&bits, &value, sizeof bits);
    return freshBit | (std::min (length, maxPackedLength) << 32) | bits;
}

float unpackValue (std::uint64_t word) noexcept
{
    const auto bits = (std::uint32_t) (word & 0xffffffffu);
    float value;
    std::memcpy (&value, &bits, sizeof value);
    return value;
}

std::uint64_t unpackLength (std::uint64_t word) noexcept
{
    return (word >> 32) & maxPackedLength;
}
} // namespace

std::int32_t roundToInt32 (float value) noexcept
{
    if (std::isnan (value))
        return 0;
    const double r = std::round ((double) value);
    if (r >= 2147483647.0)
        return 2147483647;
    if (r <= -2147483648.0)
        return (std::int32_t) -2147483647 - 1;
    return (std::int32_t) r;
}

std::uint64_t rampLengthForSampleRate (double sampleRate) noexcept
{
    if (! std::isfinite (sampleRate) || sampleRate <= 0.0)
        return 0;
    return (std::uint64_t) std::floor (sampleRate * (double) 0.02f);
}

ParameterRamp::ParameterRamp() = default;

ParameterRamp::ParameterRamp (float startValue)
    : target (startValue), endValue (startValue), lastValue (startValue)
{
}

void ParameterRamp::setTarget (float value, std::uint64_t length, bool roundToInt) noexcept
{
    target.store (value, std::memory_order_relaxed);
    const float v = roundToInt ? (float) roundToInt32 (value) : value;
    pending.store (pack (v, length), std::memory_order_release);
}

void ParameterRamp::announceTarget (float value) noexcept
{
    target.store (value, std::memory_order_relaxed);
    changeCounter.fetch_add (1, std::memory_order_release);
}

void ParameterRamp::takePending() noexcept
{
    // Cheap test first so a still parameter costs one load per block.
    if ((pending.load (std::memory_order_relaxed) & freshBit) == 0)
        return;

    const auto word = pending.exchange (0, std::memory_order_acquire);
    if ((word & freshBit) != 0)
        start (unpackValue (word), unpackLength (word));
}

void ParameterRamp::start (float value, std::uint64_t length) noexcept
{
    // A target set as a whole ends the host's line.
    const float from = currentValue();
    lineStep = 0.0f;
    lineRemaining = 0;
    constantFilled = false;
    if (length == 0)
    {
        endValue = value;
        step = 0.0f;
        remaining = 0;
        return;
    }

    // The new ramp starts where the current one stands.
    rampStart = from;
    step = (rampStart - value) / (float) length;
    remaining = length;
    endValue = value;
}

void ParameterRamp::latch (std::uint64_t length) noexcept
{
    takePending();

    const auto counter = changeCounter.load (std::memory_order_acquire);
    if (counter == seenCounter)
        return;

    seenCounter = counter;
    start (target.load (std::memory_order_relaxed), length);
}

void ParameterRamp::renderSpan (float* out, std::uint64_t count) noexcept
{
    if (count == 0)
        return;

    const auto n = (int) count;
    if (lineRemaining == 0 && remaining == 0)
    {
        vec::fill (out, endValue, n);
    }
    else if (lineRemaining == 0)
    {
        // Each value is counted back from the end, so a ramp gives the same
        // values however the stream is cut into renders. A ramp shorter than
        // the block stays at endValue after it ends.
        // The count back is formed in double from whole numbers (exact below 2^53), which runs
        // several samples at a time, as an unsigned 64-bit count cannot.
        const auto ramping = (int) std::min (count, remaining);
        vec::rampCountedBack (out, endValue, step, (double) remaining, std::min (rampStart, endValue),
                              std::max (rampStart, endValue), ramping);
        vec::fill (out + ramping, endValue, n - ramping);
    }
    else
    {
        // The line, counted back from its point (so cut anywhere it gives the
        // same values), plus what is left of a jump's smoothing.
        const auto lining = (int) std::min (count, lineRemaining);
        const auto distance = (std::int32_t) lineRemaining - 1;
        vec::lineBack (out, endValue, lineStep, distance, lining);
        if (lining < n)
            vec::fill (out + lining, endValue, n - lining);
        const auto smoothing = (int) std::min (count, remaining);
        for (int i = 0; i < smoothing; ++i)
            out[i] += step * (float) (remaining - (std::uint64_t) i);
    }

    // The curve moved on the last sample when the line reached it.
    lastCurveStep = count <= lineRemaining ? -lineStep : 0.0f;
    remaining -= std::min (count, remaining);
    lineRemaining -= std::min (count, lineRemaining);
    lastValue = out[n - 1];
}

void ParameterRamp::beginStretch (std::uint64_t n) noexcept
{
    jassert (n <= capacity);
    stretchLength = std::min (n, capacity);
    stretchRendered = 0;
    if (stretchLength > 0)
        takePending();
}

void ParameterRamp::renderUntil (std::uint64_t end) noexcept
{
    end = std::min (end, stretchLength);
    if (end <= stretchRendered)
        return;
    renderSpan (buffer.data() + stretchRendered, end - stretchRendered);
    stretchRendered = end;
    constantFilled = false;
}

float* ParameterRamp::finishStretch (bool& changed) noexcept
{
    float* out = buffer.data();
    const auto n = stretchLength;
    if (n == 0)
        return out;

    if (stretchRendered > 0 || remaining > 0 || lineRemaining > 0)
    {
        renderSpan (out + stretchRendered, n - stretchRendered);
        changed = true;
        constantFilled = false;
    }
    else if (! constantFilled || filledLength < n)
    {
        vec::fill (out, endValue, (int) n);
        lastValue = endValue;
        lastCurveStep = 0.0f;
        constantFilled = true;
        filledLength = n;
        changed = true;
    }
    stretchRendered = stretchLength = 0;
    return out;
}

float* ParameterRamp::render (std::uint64_t n, bool& changed) noexcept
{
    beginStretch (n);
    return finishStretch (changed);
}

// Defined inline: a host's line asks it at every point.
inline float ParameterRamp::curveBefore() const noexcept
{
    return lineRemaining > 0 ? endValue + lineStep * (float) lineRemaining : endValue;
}

void ParameterRamp::lineTo (float value, std::uint64_t samples, bool roundToInt) noexcept
{
    pending.store (0, std::memory_order_relaxed);
    target.store (value, std::memory_order_relaxed);
    const float v = roundToInt ? (float) roundToInt32 (value) : value;
    samples = std::clamp<std::uint64_t> (samples, 1, maxPackedLength);

    // The line's first sample is one step on from the curve's last value, its last sample v.
    lineStep = (curveBefore() - v) / (float) samples;
    lineRemaining = samples;
    endValue = v;
    constantFilled = false;
}

void ParameterRamp::jumpTo (float value, std::uint64_t smoothingSamples, bool roundToInt) noexcept
{
    pending.store (0, std::memory_order_relaxed);
    target.store (value, std::memory_order_relaxed);
    const float v = roundToInt ? (float) roundToInt32 (value) : value;
    if (lineRemaining == 0 && v == endValue)
        return;

    // The smoothing starts from where the value would have gone on to: a point
    // one sample after a line's end that goes on at its slope (a host's point on
    // a block boundary) is the line's next sample, not a jump.
    const float from = lastValue + lastCurveStep;
    lineStep = 0.0f;
    lineRemaining = 0;
    endValue = v;
    constantFilled = false;
    if (smoothingSamples == 0)
    {
        step = 0.0f;
        remaining = 0;
        return;
    }
    rampStart = from;
    step = (from - v) / (float) smoothingSamples;
    remaining = std::min<std::uint64_t> (smoothingSamples, maxPackedLength) - 1;
}

void ParameterRamp::settle() noexcept
{
    latch (0);
    // A buffer filled with endValue holds what a standing ramp renders: only a cut smoothing changes it.
    if (remaining > 0)
        constantFilled = false;
    step = 0.0f;
    remaining = 0;
    rampStart = endValue;
    lastValue = curveBefore();
    lastCurveStep = lineRemaining > 0 ? -lineStep : 0.0f;
}

void ParameterRamp::fillWhileStanding() noexcept
{
    if ((pending.load (std::memory_order_acquire) & freshBit) != 0 || changeCounter.load (std::memory_order_acquire) != seenCounter
        || remaining > 0 || lineRemaining > 0)
        return;

    buffer.fill (endValue);
    lastValue = endValue;
    lastCurveStep = 0.0f;
    constantFilled = true;
    filledLength = capacity;
}

float RampHolder::currentValue() noexcept
{
    if (ramp != nullptr)
        value.store (ramp->target.load (std::memory_order_relaxed), std::memory_order_relaxed);
    return value.load (std::memory_order_relaxed);
}
