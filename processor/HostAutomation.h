#pragma once

#include <array>
#include <climits>
#include <cstdint>
#include <vector>

// The automation points a host sends with one block, turned into changes at
// their own samples. A parameter that ramps goes on a straight line from its
// previous point to each point when that point lies in the same block or on
// the last sample of the block before (the way a host sends a curve: its
// corners, and the value at each block's end while it slopes). A point with
// no such neighbour, or one sample after it (a jump: the old value, then the
// new one on the next sample), is a step: smoothed over the usual parameter
// ramp from its own sample on, as any other change of the parameter is. A
// parameter that jumps takes each point's value at its sample.
//
// Threads: prepare on the message thread before audio runs; everything else
// on the audio thread, where nothing allocates.
class HostAutomation
{
public:
    // Points kept per block. Past it, a parameter's newer point replaces its
    // latest kept one, so every parameter still ends the block at its last point.
    static constexpr int capacity = 1024;

    // One change, due at `sample` of the block.
    struct Change
    {
        int parameterIndex = 0;
        int sample = 0;
        // The point's normalised value, 0..1.
        float value = 0.0f;
        // A ramped parameter reaches value on this many samples counted from
        // `sample` (1: on `sample` itself); 0 asks for the usual smoothing ramp.
        int rampSamples = 1;
        // Arrival order: of two changes on one sample, the later one wins.
        int order = 0;
    };

    // Message thread. One entry per host parameter index: whether it ramps.
    void prepare (const std::vector<bool>& parameterRamps);

    // Starts collecting the points of a block of numSamples samples; an empty
    // block (a host handing over parameter changes only) collects none.
    void begin (int numSamples) noexcept;
    // One point of the block being collected; false when it is not kept (no
    // block is being collected, an unknown parameter, a value that is no number,
    // or no room left for a parameter without a kept point).
    bool add (int parameterIndex, int sampleOffset, double value) noexcept;
    // Whether the block collected holds points of the parameter: its changes
    // come from these points, not from the host's setting of its last value.
    bool holds (int parameterIndex) const noexcept;

    // Orders the changes of the block collected by their sample, for a block
    // of numSamples samples (offsets past its end land on its last sample).
    void schedule (int numSamples) noexcept;
    // Hands every change due at or before sample to apply, in order; returns
    // the sample of the next change, or INT_MAX when none is left.
    template <typename Apply>
    int applyDue (int sample, Apply&& apply) noexcept
    {
        for (; cursor < changeCount && changes[(size_t) cursor].sample <= sample; ++cursor)
            apply (changes[(size_t) cursor]);
        return cursor < changeCount ? changes[(size_t) cursor].sample : INT_MAX;
    }
    // Ends the block of numSamples samples: forgets its points.
    void finish (int numSamples) noexcept;

private:
    struct Point
    {
        int parameterIndex;
        int offset;
        float value;
    };

    bool known (int parameterIndex) const noexcept { return parameterIndex >= 0 && (size_t) parameterIndex < ramps.size(); }

    std::vector<std::uint8_t> ramps;
    // Per parameter: the stream sample of its latest point (blocks counted by blockStart).
    std::vector<std::int64_t> lastPointSample;
    // Per parameter: the block serial it has kept points in, and its latest one.
    std::vector<std::uint32_t> keptInBlock;
    std::vector<int> latestKept;

    std::array<Point, capacity> points {};
    std::array<Change, capacity> changes {};
    int pointCount = 0;
    int changeCount = 0;
    int cursor = 0;
    int collectedLength = 0;
    bool collecting = false;
    std::uint32_t serial = 1;
    // Stream sample of the block's first sample.
    std::int64_t blockStart = 0;
};
