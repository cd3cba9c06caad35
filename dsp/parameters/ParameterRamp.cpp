#include "ParameterRamp.h"

#include "dsp/maths/VectorRoutines.h"

#include <juce_core/juce_core.h>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace
{
// Layout of the pending word: bits 0-31 the float's bits, 32-62 the length, 63 "fresh".
constexpr std::uint64_t freshBit = std::uint64_t { 1 } << 63;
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
    : target (startValue), endValue (startValue)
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
    if (length == 0)
    {
        endValue = value;
        step = 0.0f;
        remaining = 0;
        constantFilled = false;
        return;
    }

    // The new ramp starts where the current one stands.
    rampStart = currentValue();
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

float* ParameterRamp::render (std::uint64_t n, bool& changed) noexcept
{
    jassert (n <= capacity);
    n = std::min (n, capacity);
    float* out = buffer.data();
    if (n == 0)
        return out;

    takePending();

    if (remaining > 0)
    {
        // Each value is counted back from the end, so a ramp gives the same
        // values however the stream is cut into renders. A ramp shorter than
        // the block stays at endValue after it ends.
        const double end = endValue, d = step;
        const auto ramping = (int) std::min (n, remaining);
        for (int i = 0; i < ramping; ++i)
            out[i] = (float) (end + d * (double) (remaining - (std::uint64_t) i));
        vec::clamp (out, std::min (rampStart, endValue), std::max (rampStart, endValue), out, ramping);
        vec::fill (out + ramping, endValue, (int) n - ramping);
        changed = true;
        remaining = n < remaining ? remaining - n : 0;
        constantFilled = false;
    }
    else if (! constantFilled || filledLength != n)
    {
        vec::fill (out, endValue, (int) n);
        constantFilled = true;
        filledLength = n;
        changed = true;
    }

    return out;
}

void ParameterRamp::rampTo (float value, std::uint64_t samples, bool roundToInt) noexcept
{
    pending.store (0, std::memory_order_relaxed);
    target.store (value, std::memory_order_relaxed);
    const float v = roundToInt ? (float) roundToInt32 (value) : value;
    samples = std::clamp<std::uint64_t> (samples, 1, maxPackedLength);

    // The sample before the next one stands one step back on the running line.
    const float from = remaining > 0 ? endValue + step * (float) (remaining + 1) : endValue;
    rampStart = from;
    step = (from - v) / (float) samples;
    endValue = v;
    // The line's first sample is one step on from `from`, its last sample v.
    remaining = samples - 1;
    constantFilled = false;
}

void ParameterRamp::settle() noexcept
{
    latch (0);
    start (endValue, 0);
}

float RampHolder::currentValue() noexcept
{
    if (ramp != nullptr)
        value.store (ramp->target.load (std::memory_order_relaxed), std::memory_order_relaxed);
    return value.load (std::memory_order_relaxed);
}
