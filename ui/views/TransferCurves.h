#pragma once

#include <juce_graphics/juce_graphics.h>

#include <cstdint>
#include <vector>

// The maths behind the waveshaper, wavetable and compressor views: transfer
// curves as values, table interpolation, the stack of table positions, the
// compressor drag and level overlay, and the band view's threshold rules.
// Pure functions; message thread.
namespace TransferCurves
{
// Inputs and outputs of a waveshaper curve.
struct ShaperSettings
{
    // 0 .. 11; other values give no points.
    std::int32_t shape = 0;
    float drive = 1.0f;
    float rippleAmount = 0.0f;
    float rippleRate = 0.0f;
    // Inputs from -range to +range.
    float displayRange = 1.6f;
};

// The 201 points (input, output) of a curve, in drawing order (shape 10
// draws its mirrored negative half first). Points whose output is not a
// finite number are left out.
std::vector<juce::Point<float>> waveshaperPoints (const ShaperSettings& settings);

// One table curve at a table position.
struct TableCurve
{
    // samplesPerTable interpolated samples.
    std::vector<float> samples;
    // 1 at position 0 .. 0 at position 1; 0.5 with a single table.
    float depth = 0.5f;
};

// The curve at position p (clamped to 0..1) between the neighbouring tables
// of numTables tables of samplesPerTable floats each. No tables or no data gives no samples.
TableCurve tableCurveAt (const float* tableData, std::uint64_t numTables, std::uint64_t samplesPerTable, float position);
// The table positions of a stack of numCurves curves: 0, 1/(N - 1), ... 1; only 0 for one curve.
std::vector<float> stackPositions (std::uint64_t numCurves);
// A table curve's polyline in a w x h view (stacked when threeD, over numCurves curves).
juce::Path tableCurvePath (const TableCurve& curve, bool threeD, std::uint64_t numCurves, float width, float height);

// New normalised (diagonal, cross) values of a compressor drag by (dx, dy)
// pixels over a w x h view from the start values; each clamped to 0..1.
juce::Point<float> compressorDrag (float dx, float dy, float width, float height, float diagonalStart, float crossStart) noexcept;
// The fraction of the width the input-level overlay covers (0 when at most 0.01).
float compressorLevelWidth (float level) noexcept;
// The same for the double compressor's level in dB (-60 .. 0).
float doubleCompressorLevelWidth (float level) noexcept;

// Which thresholds of a band view a pointer at value v catches, 3 units
// wide around each line: the upper, the lower, or both (between them).
enum class BandGrip { upper, lower, both };
BandGrip bandGrip (float v, float lower, float upper) noexcept;
} // namespace TransferCurves
