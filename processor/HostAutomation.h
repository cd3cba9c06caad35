#pragma once

#include "dsp/maths/AudioMemory.h"

#include <algorithm>
#include <array>
#include <climits>
#include <cmath>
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
// A point at the block's length is the value of the next block's first sample
// (some hosts send each block's end so, and the next block's start again at
// offset 0): a line to it ends there, and a step there acts from there on. A
// point on the very sample of the parameter's previous one, with its value,
// changes nothing.
//
// Threads: prepare on the message thread before audio runs; restart while no
// block runs; everything else on the audio thread, where nothing allocates.
class HostAutomation
{
public:
    // Where a parameter's changes are carried out.
    enum class Use : std::uint8_t
    {
        // By the processor between two kernel calls: the block is cut at each change
        // (a parameter that jumps, the bypass, an unknown index).
        atCut,
        // In the kernel's ramp, inside whichever call renders the change's sample.
        inRamp,
        // In the kernel's ramp, and the block cut there: the kernel reads the
        // parameter once per call.
        inRampAtCut
    };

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
        Use use = Use::atCut;
    };

    // Message thread. One entry per host parameter index: where its changes are carried out.
    void prepare (const std::vector<Use>& parameterUses);
    // A new activation: no earlier point is a line's start, and the stream's samples count from 0.
    void restart() noexcept;

    // Starts collecting the points of a block of numSamples samples; an empty
    // block (a host handing over parameter changes only) collects none.
    void begin (int numSamples) noexcept;
    // One point of the block being collected; false when it is not kept (no
    // block is being collected, an unknown parameter, a value that is no number,
    // or no room left for a parameter without a kept point).
    bool add (int parameterIndex, int sampleOffset, double value) noexcept;
    // Whether the block collected holds points of the parameter: its changes
    // come from these points, not from the host's setting of its last value.
    bool holds (int parameterIndex) const noexcept
    {
        return known (parameterIndex) && lanes[(size_t) parameterIndex].keptInBlock == serial && pointCount > 0;
    }

    // Orders the changes of the block collected by their sample, for a block
    // of numSamples samples (offsets past its end land just after it, on the
    // next block's first sample: a change due there is the processor's after
    // the block's last call).
    void schedule (int numSamples) noexcept;
    // Hands every change the kernel's ramps carry out to each, in order.
    template <typename Each>
    void forEachInRamp (Each&& each) const noexcept
    {
        for (int k = 0; k < changeCount; ++k)
            if (changes[(size_t) k].use != Use::atCut)
                each (changes[(size_t) k]);
    }
    // Hands every change due at or before sample that is carried out at a cut
    // to apply, in order; returns the sample of the next cut, or INT_MAX when
    // none is left.
    template <typename Apply>
    int applyDue (int sample, Apply&& apply) noexcept
    {
        // Mostly a block whose changes all act inside the kernel's ramps.
        if (cutCount == 0)
            return INT_MAX;
        for (; cursor < changeCount && changes[(size_t) cursor].sample <= sample; ++cursor)
            if (changes[(size_t) cursor].use == Use::atCut)
                apply (changes[(size_t) cursor]);
        nextCut = std::max (nextCut, cursor);
        while (nextCut < changeCount && changes[(size_t) nextCut].use == Use::inRamp)
            ++nextCut;
        return nextCut < changeCount ? changes[(size_t) nextCut].sample : INT_MAX;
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

    // What is known of one parameter.
    struct Lane
    {
        // The stream sample of its latest point (blocks counted by blockStart), and its value.
        std::int64_t lastPointSample;
        float lastPointValue;
        // The block serial it has kept points in, and its latest one.
        std::uint32_t keptInBlock;
        int latestKept;
        Use use;
    };

    bool known (int parameterIndex) const noexcept { return (unsigned) parameterIndex < (unsigned) laneCount; }

    // One per parameter; written by the audio thread: in AudioMemory.
    AudioMemory::Vector<Lane> lanes;
    int laneCount = 0;

    std::array<Point, capacity> points {};
    std::array<Change, capacity> changes {};
    int pointCount = 0;
    int changeCount = 0;
    // The changes of the block that cut it (any but Use::inRamp).
    int cutCount = 0;
    int cursor = 0;
    // No change before it cuts the block.
    int nextCut = 0;
    int collectedLength = 0;
    bool collecting = false;
    std::uint32_t serial = 1;
    // Stream sample of the block's first sample.
    std::int64_t blockStart = 0;
};

// Inline: every point of a host comes this way.
inline bool HostAutomation::add (int parameterIndex, int sampleOffset, double value) noexcept
{
    if (! collecting || ! known (parameterIndex) || ! std::isfinite (value))
        return false;

    auto& lane = lanes[(size_t) parameterIndex];
    Point point { parameterIndex, std::clamp (sampleOffset, 0, collectedLength), (float) std::clamp (value, 0.0, 1.0) };
    const bool hasKept = lane.keptInBlock == serial;
    if (hasKept)
    {
        // A queue's points come in time order; one out of order counts as on its predecessor's sample.
        auto& latest = points[(size_t) lane.latestKept];
        point.offset = std::max (point.offset, latest.offset);
        if (pointCount == capacity)
        {
            latest = point;
            return true;
        }
    }
    else if (pointCount == capacity)
    {
        return false;
    }

    points[(size_t) pointCount] = point;
    lane.keptInBlock = serial;
    lane.latestKept = pointCount++;
    return true;
}
