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

// Samples in one beat at bpm and sampleRate (both already safe).
inline double samplesPerBeatAt (double bpm, double sampleRate) noexcept
{
    return 60.0 / bpm * sampleRate;
}

// A musical position counted in samples from an anchor: the position of the
// anchor in beats, the samples from the anchor to a render's first sample, and
// the tempo. A sample's position is worked out from its own count alone, never
// from the position of the block or call it falls in, so however the host
// cuts the stream, the same sample gets the same position, bit for bit; and a
// grid line (a clock tick, a sequencer step) that falls exactly on a sample,
// a whole number of samples from the anchor, is reached on that sample
// (lineAt).
struct BeatCount
{
    // How far after a sample's position a grid line may lie and still count
    // as reached on that sample, in samples. The sum anchorBeats + count /
    // samplesPerBeat rounds either way by a few units in its last place, a
    // hundred times less than this up to 10^10 samples from beat 0 (58 hours
    // at 48 kHz), so a line that falls on a sample is met on it whatever the
    // rounding, and one a thousandth of a sample later is met a sample early.
    static constexpr double lineTolerance = 1.0e-3;

    // Position of the anchor, beats (unclamped; negative during pre-roll).
    double anchorBeats = 0.0;
    // Samples from the anchor to the render's first sample.
    std::int64_t first = 0;
    // Samples per beat (positive).
    double samplesPerBeat = 22050.0;

    // The position of the render's sample i, beats, unclamped.
    double at (std::int64_t i) const noexcept { return anchorBeats + (double) (first + i) / samplesPerBeat; }
    // The count of the render's sample i from the anchor, as a double (exact below 2^53).
    double countAt (std::int64_t i) const noexcept { return (double) (first + i); }
    // The number of the last line, on a grid of perBeat lines per beat from
    // beat 0, that the render's sample i has reached: the floor of its
    // position lineTolerance samples later (limited as safePosition does)
    // times perBeat. The clock's ticks and the sequencers' steps both come
    // from here, so both meet every boundary on the same sample.
    std::int64_t lineAt (std::int64_t i, double perBeat) const noexcept;
};

// std::floor without a library call (the per-sample loops of the blocks
// above use it): exact, signed zeros included; values of 2^52 and beyond,
// infinities and NaN are returned as they are.
inline double floorOf (double x) noexcept
{
    if (! (std::abs (x) < 4503599627370496.0))
        return x;
    const double whole = std::copysign ((double) (std::int64_t) x, x);
    return whole > x ? whole - 1.0 : whole;
}

inline std::int64_t BeatCount::lineAt (std::int64_t i, double perBeat) const noexcept
{
    const double beats = anchorBeats + ((double) (first + i) + lineTolerance) / samplesPerBeat;
    return (std::int64_t) floorOf (safePosition (beats) * perBeat);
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
