/*
 * Builds the saw and triangle table sets by summing harmonics of one precomputed sine cycle, and
 * reads them with wrap-around linear interpolation; tableForFrequency picks the table whose top
 * harmonic stays below 22,050 Hz.
 */
#include "Wavetables.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

namespace TorvinDSP
{
namespace
{
// Adds harmonics one at a time to a running sum and stores each normalised
// partial sum as one table: table t has every harmonic up to t.
template <typename Amplitude>
void buildTables (float* tables, const std::vector<double>& sine, Amplitude amplitudeOf)
{
    constexpr int length = BandLimitedTables::tableLength;
    std::vector<double> sum ((size_t) length, 0.0);
    // Table 0 is left all zeros: the silence tableForFrequency returns for unusable frequencies.
    std::fill (tables, tables + length, 0.0f);

    for (int t = 1; t < BandLimitedTables::tableCount; ++t)
    {
        const double amplitude = amplitudeOf (t);
        if (amplitude != 0.0)
            for (int j = 0; j < length; ++j)
                sum[(size_t) j] += amplitude * sine[(size_t) ((t * j) % length)];

        double peak = 0.0;
        for (double v : sum)
            peak = std::max (peak, std::abs (v));
        float* table = tables + (size_t) t * length;
        // Each partial sum is scaled separately, so every table peaks at 1 however many harmonics
        // it holds.
        for (int j = 0; j < length; ++j)
            table[j] = (float) (sum[(size_t) j] / peak);
    }
}
} // namespace

BandLimitedTables::BandLimitedTables()
    : sawTables (new float[(size_t) tableCount * tableLength]),
      triangleTables (new float[(size_t) tableCount * tableLength])
{
    std::vector<double> sine ((size_t) tableLength);
    for (int j = 0; j < tableLength; ++j)
        sine[(size_t) j] = std::sin (2.0 * M_PI * (double) j / tableLength);

    buildTables (sawTables.get(), sine, [] (int k) { return 1.0 / k; });
    buildTables (triangleTables.get(), sine, [] (int k) {
        if (k % 2 == 0)
            return 0.0;
        // Odd harmonics only, alternating in sign: k = 1, 3, 5 give +1, -1/9, +1/25; an even t
        // adds nothing, so its table equals table t - 1.
        return (((k - 1) / 2) % 2 == 0 ? 1.0 : -1.0) / ((double) k * k);
    });
}

const BandLimitedTables& BandLimitedTables::get()
{
    static const std::unique_ptr<BandLimitedTables> tables (new BandLimitedTables());
    return *tables;
}

int BandLimitedTables::tableForFrequency (float frequency) noexcept
{
    // Checked before any conversion: 22050 / f overflows an int for tiny f.
    if (! (frequency > 0.0f) || frequency > 22050.0f)
        return 0;
    const float harmonics = std::min (22050.0f / frequency, (float) (tableCount - 1));
    const int h = (int) harmonics;
    // f = 100 gives 220.5, so table 220; f = 1000 gives 22; f = 15000 gives h = 1, which rounds
    // down to table 0.
    return std::min (2 * (h / 2), tableCount - 1);
}

float BandLimitedTables::read (const float* tables, int table, float x) noexcept
{
    table = std::clamp (table, 0, tableCount - 1);
    const float* t = tables + (size_t) table * tableLength;
    float position = 1.0f + (float) tableLength * x;
    // x in 0..1 maps to 1..1025 and the mask wraps 1024 to sample 0, which works since tableLength
    // is a power of two. An out-of-range position, NaN included, reads from position 0.
    if (! (position >= 0.0f && position < (float) (2 * tableLength)))
        position = 0.0f;
    const int k = (int) position;
    const float f = position - (float) k;
    const float a = t[k & (tableLength - 1)];
    const float b = t[(k + 1) & (tableLength - 1)];
    return a + f * (b - a);
}
} // namespace TorvinDSP
