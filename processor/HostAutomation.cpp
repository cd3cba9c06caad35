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
    uses.assign (parameterUses.begin(), parameterUses.end());
    lastPointSample.assign (uses.size(), noPoint);
    lastPointValue.assign (uses.size(), 0.0f);
    keptInBlock.assign (uses.size(), 0);
    latestKept.assign (uses.size(), 0);
    pointCount = changeCount = cursor = nextCut = 0;
    collecting = false;
}

void HostAutomation::restart() noexcept
{
    std::fill (lastPointSample.begin(), lastPointSample.end(), noPoint);
    blockStart = 0;
}

void HostAutomation::begin (int numSamples) noexcept
{
    ++serial;
    pointCount = changeCount = cursor = nextCut = 0;
    collectedLength = std::max (numSamples, 0);
    collecting = collectedLength > 0;
}

bool HostAutomation::add (int parameterIndex, int sampleOffset, double value) noexcept
{
    if (! collecting || ! known (parameterIndex) || ! std::isfinite (value))
        return false;

    const auto index = (size_t) parameterIndex;
    Point point { parameterIndex, std::clamp (sampleOffset, 0, collectedLength), (float) std::clamp (value, 0.0, 1.0) };
    const bool hasKept = keptInBlock[index] == serial;
    if (hasKept)
    {
        // A queue's points come in time order; one out of order counts as on its predecessor's sample.
        auto& latest = points[(size_t) latestKept[index]];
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
    keptInBlock[index] = serial;
    latestKept[index] = pointCount++;
    return true;
}

bool HostAutomation::holds (int parameterIndex) const noexcept
{
    return known (parameterIndex) && keptInBlock[(size_t) parameterIndex] == serial && pointCount > 0;
}

void HostAutomation::schedule (int numSamples) noexcept
{
    changeCount = cursor = nextCut = 0;
    const int end = std::max (numSamples, 0);
    for (int k = 0; k < pointCount; ++k)
    {
        const auto& point = points[(size_t) k];
        const auto index = (size_t) point.parameterIndex;
        const int offset = std::min (point.offset, end);
        const auto at = blockStart + offset;
        // The same point again (a block's start after the block before ended on it).
        if (at == lastPointSample[index] && point.value == lastPointValue[index])
            continue;

        Change change { point.parameterIndex, offset, point.value, 1, k, uses[index] };
        if (change.use != Use::atCut)
        {
            // A line from the previous point, on from the sample after it. A point one
            // sample after the previous one is a jump, and a point with no previous one in
            // reach a step: both are smoothed over the usual ramp from their own sample.
            const auto previous = lastPointSample[index];
            const bool line = previous >= blockStart - 1 && at - previous >= 2;
            change.sample = line ? (int) (previous + 1 - blockStart) : offset;
            change.rampSamples = line ? (int) (at - previous) : 0;
        }
        lastPointSample[index] = at;
        lastPointValue[index] = point.value;
        changes[(size_t) changeCount++] = change;
    }

    if (changeCount > 1)
        std::sort (changes.begin(), changes.begin() + changeCount,
                   [] (const Change& a, const Change& b) { return a.sample != b.sample ? a.sample < b.sample : a.order < b.order; });
}

void HostAutomation::finish (int numSamples) noexcept
{
    ++serial;
    pointCount = changeCount = cursor = nextCut = 0;
    collecting = false;
    blockStart += std::max (numSamples, 0);
}
