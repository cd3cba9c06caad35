#include "PeakMeter.h"

#include "dsp/maths/VectorRoutines.h"

#include <juce_core/juce_core.h>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace TorvinDSP
{
PeakMeter::PeakMeter()
{
    for (auto& level : levels)
        level.store (0.0f, std::memory_order_relaxed);
}

void PeakMeter::process (float* samples, int numSamples, int channel, const ProcessBlockParameters&) noexcept
{
    jassert (channel >= 0 && channel < maxChannels);
    if (channel < 0 || channel >= maxChannels || samples == nullptr)
        return;

    // The input may be longer than the history: only the window matters, so
    // there is no reason to refuse a long block here.
    const int size = (int) std::clamp<std::int64_t> (window, 1, maxBlockSize);
    auto* h = history[(size_t) channel].data();
    float level = levels[(size_t) channel].load (std::memory_order_relaxed);

    for (int offset = 0; offset < numSamples; offset += size)
    {
        const int length = std::min (size, numSamples - offset);
        // Newest first: the samples that survive the move are then always the
        // most recent ones, so the window is exactly the last size samples.
        std::memmove (h + length, h, (size_t) (size - length) * sizeof (float));
        std::reverse_copy (samples + offset, samples + offset + length, h);

        float peak = vec::maxAbs (h, size);
        if (! std::isfinite (peak))
            peak = 1.0f; // garbage input reads as full scale rather than poisoning the level

        level = 20.0f * std::log10 (std::max (peak, 1.0e-6f));
        if (offsetLevels)
            level = std::max (level + 100.0f, 0.0f);
    }

    levels[(size_t) channel].store (level, std::memory_order_relaxed);
}

float PeakMeter::getLevel (int channel) const noexcept
{
    jassert (channel >= 0 && channel < maxChannels);
    return levels[(size_t) std::clamp (channel, 0, maxChannels - 1)].load (std::memory_order_relaxed);
}
} // namespace TorvinDSP
