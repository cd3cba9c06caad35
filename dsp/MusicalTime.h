#pragma once

#include <cmath>
#include <cstdint>

// Tempo and position helpers shared by the blocks that follow the host's
// transport (LFO, clock, sequencers). Hosts report a negative position during
// pre-roll and may report a zero or missing tempo; these keep every block
// finite and in range whatever the host sends.
namespace TorvinDSP
{
// The tempo used when the host gives none that is usable, in BPM.
constexpr double fallbackTempo = 120.0;
// The fastest tempo followed, in BPM (beyond it a beat would last a few samples).
constexpr double maximumTempo = 1000.0;
// The slowest tempo followed, in BPM (keeps a beat's length in samples within 32 bits).
constexpr double minimumTempo = 1.0;

// A tempo safe to divide by: fallbackTempo for non-finite or non-positive
// values, else limited to minimumTempo .. maximumTempo.
inline double safeTempo (double bpm) noexcept
{
    if (! std::isfinite (bpm) || bpm <= 0.0)
        return fallbackTempo;
    return bpm < minimumTempo ? minimumTempo : (bpm > maximumTempo ? maximumTempo : bpm);
}

// The furthest position followed, in beats (keeps tick and sample counts within 64 bits).
constexpr double maximumPosition = 1.0e9;

// A musical position in beats that is never negative (pre-roll waits at 0),
// never NaN and at most maximumPosition.
inline double safePosition (double beats) noexcept
{
    if (! std::isfinite (beats) || beats <= 0.0)
        return 0.0;
    return beats < maximumPosition ? beats : maximumPosition;
}

// Beats that pass in one sample at bpm and sampleRate (both already safe).
inline double beatsPerSampleAt (double bpm, double sampleRate) noexcept
{
    return bpm / 60.0 / sampleRate;
}

// Floor division and the matching non-negative remainder, for step and tick
// numbers (C++'s / and % round toward zero, which breaks at negative values).
inline std::int64_t floorDivide (std::int64_t a, std::int64_t b) noexcept
{
    const auto q = a / b;
    return (a % b != 0 && ((a < 0) != (b < 0))) ? q - 1 : q;
}

inline std::int64_t floorModulo (std::int64_t a, std::int64_t b) noexcept
{
    return a - floorDivide (a, b) * b;
}
} // namespace TorvinDSP
