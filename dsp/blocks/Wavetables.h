#pragma once

#include <memory>

namespace TorvinDSP
{
// Band-limited saw and triangle tables: 735 tables of 1024 samples each,
// table t holding the harmonics up to t, each normalised to a peak of 1.
// About 6 MB, shared by the whole module and built on first request (never
// at plug-in construction, so short-lived instances stay cheap).
class BandLimitedTables
{
public:
    static constexpr int tableCount = 735;
    static constexpr int tableLength = 1024;

    // The tables, built on the first call (thread-safe; takes some milliseconds,
    // so call it from prepare or the message thread, never first on the audio thread).
    static const BandLimitedTables& get();

    // The table for a fundamental in Hz: the largest even harmonic count that
    // fits below 22,050 Hz, at most 734; 0 (silence) for frequencies above that,
    // zero, negative or not finite.
    static int tableForFrequency (float frequency) noexcept;

    // Table t read at cycle position x (0..1), one table sample ahead,
    // linearly interpolated around the cycle.
    float saw (int table, float x) const noexcept { return read (sawTables.get(), table, x); }
    float triangle (int table, float x) const noexcept { return read (triangleTables.get(), table, x); }

    BandLimitedTables (const BandLimitedTables&) = delete;
    BandLimitedTables& operator= (const BandLimitedTables&) = delete;

private:
    BandLimitedTables();
    static float read (const float* tables, int table, float x) noexcept;

    std::unique_ptr<float[]> sawTables, triangleTables;
};
} // namespace TorvinDSP
