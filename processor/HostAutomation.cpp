#include "HostAutomation.h"

#include <algorithm>
#include <cmath>

namespace
{
// Far enough back that no block reaches it.
constexpr std::int64_t noPoint = INT64_MIN / 4;
} // namespace

void HostAutomation::prepare (const std::vector<Use>& parameterUses)
{
    lanes.clear();
    for (const auto use : parameterUses)
        lanes.push_back ({ noPoint, 0.0f, 0, 0, use });
    laneCount = (int) lanes.size();
    pointCount = changeCount = cutCount = cursor = nextCut = 0;
    collecting = false;
}

void HostAutomation::restart() noexcept
{
    for (auto& lane : lanes)
        lane.lastPointSample = noPoint;
    blockStart = 0;
}

void HostAutomation::begin (int numSamples) noexcept
{
    ++serial;
    pointCount = changeCount = cutCount = cursor = nextCut = 0;
    collectedLength = std::max (numSamples, 0);
    collecting = collectedLength > 0;
}

void HostAutomation::schedule (int numSamples) noexcept
{
    changeCount = cursor = nextCut = cutCount = 0;
    const int end = std::max (numSamples, 0);
    // Mostly the points of one parameter, or one point each: already in order.
    bool ordered = true;
    for (int k = 0; k < pointCount; ++k)
    {
        const auto& point = points[(size_t) k];
        auto& lane = lanes[(size_t) point.parameterIndex];
        const int offset = std::min (point.offset, end);
        const auto at = blockStart + offset;
        // The same point again (a block's start after the block before ended on it).
        if (at == lane.lastPointSample && point.value == lane.lastPointValue)
            continue;

        Change change { point.parameterIndex, offset, point.value, 1, k, lane.use };
        if (change.use != Use::atCut)
        {
            // A line from the previous point, on from the sample after it. A point one
            // sample after the previous one is a jump, and a point with no previous one in
            // reach a step: both are smoothed over the usual ramp from their own sample.
            const auto previous = lane.lastPointSample;
            const bool line = previous >= blockStart - 1 && at - previous >= 2;
            change.sample = line ? (int) (previous + 1 - blockStart) : offset;
            change.rampSamples = line ? (int) (at - previous) : 0;
        }
        lane.lastPointSample = at;
        lane.lastPointValue = point.value;
        ordered = ordered && (changeCount == 0 || changes[(size_t) changeCount - 1].sample <= change.sample);
        cutCount += change.use != Use::inRamp ? 1 : 0;
        changes[(size_t) changeCount++] = change;
    }

    if (! ordered)
        std::sort (changes.begin(), changes.begin() + changeCount,
                   [] (const Change& a, const Change& b) { return a.sample != b.sample ? a.sample < b.sample : a.order < b.order; });
}

void HostAutomation::finish (int numSamples) noexcept
{
    ++serial;
    pointCount = changeCount = cutCount = cursor = nextCut = 0;
    collecting = false;
    blockStart += std::max (numSamples, 0);
}
