/*
 * Computes the geometry the curve views draw, and the values their drags and overlays need, as
 * free functions with no shared state. waveshaperPoints samples a transfer curve through the
 * helper shaped. tableCurveAt blends two neighbouring tables, and tableCurvePath places that blend
 * in a flat or stacked layout. The compressor and band helpers turn pointer movement and levels
 * into 0..1 values or a choice of threshold.
 */
#include "ui/views/TransferCurves.h"

#include <algorithm>
#include <cmath>

namespace TransferCurves
{
namespace
{
float signOf (float x) noexcept
{
    return x > 0.0f ? 1.0f : (x < 0.0f ? -1.0f : 0.0f);
}

// The shaped value of curves 0 .. 9 and 11 (curve 11 without its near-zero bump).
float shaped (std::int32_t shape, float x, bool outside, float drive) noexcept
{
    const auto k = 10.0f * drive + 0.5f;
    switch (shape)
    {
        case 0: return std::clamp (x, -1.0f, 1.0f);
        // Inside ±1, 1.5(x − x³/3) reaches exactly 1 at x = 1, so switching to the sign beyond it
        // keeps the curve continuous.
        case 1: return outside ? signOf (x) : 1.5f * (x - x * x * x * 0.33333334f);
        // Dividing by tanh(k) maps x = 1 to 1 at any drive; drive 1 gives k = 10.5.
        case 2: return std::tanh (k * x) / std::tanh (k);
        case 3: return x > 0.0f ? 1.0f - std::exp (-k * x) : std::exp (k * x) - 1.0f;
        case 4: return std::sin (x * juce::MathConstants<float>::halfPi);
        // Cases 5 to 8 are the Chebyshev polynomials T2 to T5. Past ±1 the even ones hold 1 and
        // the odd ones hold the sign, which is their value at ±1.
        case 5: return outside ? 1.0f : 2.0f * x * x - 1.0f;
        case 6: return outside ? signOf (x) : 4.0f * x * x * x - 3.0f * x;
        case 7: return outside ? 1.0f : 8.0f * std::pow (x, 4.0f) - 8.0f * x * x + 1.0f;
        case 8: return outside ? signOf (x) : 16.0f * std::pow (x, 5.0f) - 20.0f * x * x * x + 5.0f * x;
        case 9:
        {
            // At x = 1 the expression reduces to (1 − b)/(1 − b) = 1, so every drive passes
            // through (1, 1).
            const auto b = -0.98f * drive;
            return (1.0f - b) * x / (b - 2.0f * b * std::abs (x) + 1.0f);
        }
        case 11:
        {
            const auto k11 = 4.0f * drive + 1.0f;
            const auto g = 1.0f - (std::atan (2.0f * x + 1.0f) / std::atan (2.0f) + 1.0f) * 0.15f * drive;
            return g * std::atan (k11 * x) / ((0.1f * drive + 1.0f) * std::atan (k11));
        }
        default: return 0.0f;
    }
}
} // namespace

std::vector<juce::Point<float>> waveshaperPoints (const ShaperSettings& settings)
{
    std::vector<juce::Point<float>> points;
    const auto shape = settings.shape;
    if (shape < 0 || shape > 11)
        return points;
    const auto range = settings.displayRange;
    points.reserve (201);
    const auto add = [&points] (float x, float y)
    {
        if (std::isfinite (x) && std::isfinite (y))
            points.emplace_back (x, y);
    };

    // Shape 10 emits −range .. −range/100 and then 0 .. range, giving 100 + 101 = 201 points.
    // Above drive 4/3 the exponent is negative, so x = 0 gives 0 × infinity = NaN and add drops
    // that point.
    if (shape == 10)
    {
        const auto a = 1.0f - 0.75f * settings.drive;
        const auto s10 = [a] (float x) { return signOf (x) * std::pow (std::abs (x), a); };
        for (int i = 100; i >= 1; --i)
        {
            const auto x = (float) i * range / 100.0f;
            add (-x, -s10 (x));
        }
        for (int i = 0; i <= 100; ++i)
        {
            const auto x = (float) i * range / 100.0f;
            add (x, s10 (x));
        }
        return points;
    }

    // The loop index past which |x| exceeds 1: range 1.6 gives 62.5, so i = ±63 (x ≈ ±1.008) and
    // beyond count as outside.
    const auto limit = 100.0f / range;
    for (int i = -100; i <= 100; ++i)
    {
        const auto x = (float) i * range / 100.0f;
        const auto outside = (float) std::abs (i) > limit;
        auto y = shaped (shape, x, outside, settings.drive);
        if (shape == 11)
        {
            // The bump covers only i = 0..33, which is x from 0 to 0.528 at range 1.6, and it
            // scales with drive.
            if (i >= 0 && i <= 33)
                y += (1.0f - std::cos (6.0f * x * juce::MathConstants<float>::pi / 1.6f)) * 0.26f * settings.drive;
        }
        else
        {
            y += 0.3f * settings.rippleAmount * std::sin ((5.0f * settings.rippleRate + 0.1f) * 15.707964f * y);
        }
        add (x, y);
    }
    return points;
}

TableCurve tableCurveAt (const float* tableData, std::uint64_t numTables, std::uint64_t samplesPerTable, float position)
{
    TableCurve curve;
    if (tableData == nullptr || numTables == 0 || samplesPerTable == 0)
        return curve;
    // Clamped before indexing: a live position outside 0..1 must not read past the tables.
    const auto p = std::isnan (position) ? 0.0f : std::clamp (position, 0.0f, 1.0f);
    // Five tables at position 0.3 give q = 1.2, tables 1 and 2, f = 0.2, samples 0.8a + 0.2b and
    // depth 1 − 1.2/4 = 0.7.
    const auto last = (double) (numTables - 1);
    const auto q = (double) p * last;
    // Capping at last keeps both indices inside the data; at position 1 both are the last table
    // and f is 0.
    const auto i0 = (std::uint64_t) std::min (std::floor (q), last);
    const auto i1 = (std::uint64_t) std::min (std::ceil (q), last);
    const auto f = (float) (q - (double) i0);
    // A single table makes last 0, so it gets a fixed middle depth instead of dividing by zero.
    curve.depth = numTables == 1 ? 0.5f : (float) (1.0 - q / last);
    curve.samples.resize ((size_t) samplesPerTable);
    const auto* a = tableData + i0 * samplesPerTable;
    const auto* b = tableData + i1 * samplesPerTable;
    for (std::uint64_t j = 0; j < samplesPerTable; ++j)
        curve.samples[(size_t) j] = (1.0f - f) * a[j] + f * b[j];
    return curve;
}

std::vector<float> stackPositions (std::uint64_t numCurves)
{
    if (numCurves <= 1)
        return { 0.0f };
    std::vector<float> positions;
    for (std::uint64_t k = 0; k < numCurves; ++k)
        positions.push_back ((float) k / (float) (numCurves - 1));
    return positions;
}

juce::Path tableCurvePath (const TableCurve& curve, bool threeD, std::uint64_t numCurves, float width, float height)
{
    juce::Path path;
    if (curve.samples.empty())
        return path;
    const auto n = (float) std::max<std::uint64_t> (numCurves, 1);
    // With 5 stacked curves, depth 1 centres at 6/7 of the height and depth 0 at 1/7, each scaled
    // by 0.38/5. A flat curve is centred at half height with scale 0.45.
    const auto centre = threeD ? (n * curve.depth + 1.0f) / (n + 2.0f) : 0.5f;
    const auto scale = threeD ? 0.38f / n : 0.45f;
    const auto size = (float) curve.samples.size();
    for (size_t j = 0; j < curve.samples.size(); ++j)
    {
        const auto x = (float) j / size * width;
        const auto y = (centre - curve.samples[j] * scale) * height;
        if (j == 0)
            path.startNewSubPath (x, y);
        else
            path.lineTo (x, y);
    }
    return path;
}

juce::Point<float> compressorDrag (float dx, float dy, float width, float height, float diagonalStart, float crossStart) noexcept
{
    const auto d = std::sqrt (width * width + height * height);
    if (d <= 0.0f)
        return { diagonalStart, crossStart };
    // Right or upward drags raise the diagonal value. The cross value divides by half the
    // diagonal, so it moves twice as fast: a 300 x 400 view (d = 500) dragged by (50, −50) gives a
    // ≈ 0.141 and c = 0.
    const auto a = (dx - dy) * 0.7071f / d;
    const auto c = (dx + dy) * 0.7071f / (d * 0.5f);
    return { std::clamp (diagonalStart + a, 0.0f, 1.0f), std::clamp (crossStart + c, 0.0f, 1.0f) };
}

float compressorLevelWidth (float level) noexcept
{
    // Level 20 gives width 0, level 100 gives 1, and level 80 gives 1 − 0.375 = 0.625.
    const auto l = std::clamp ((1.0f - (level - 20.0f) / 80.0f) * 1.5f, 0.0f, 1.0f);
    return 1.0f - l > 0.01f ? 1.0f - l : 0.0f;
}

float doubleCompressorLevelWidth (float level) noexcept
{
    // −60 dB gives width 0, 0 dB gives 1, and −30 dB gives 0.5.
    const auto l = std::clamp (1.0f - (level + 60.0f) / 60.0f, 0.0f, 1.0f);
    return 1.0f - l > 0.01f ? 1.0f - l : 0.0f;
}

BandGrip bandGrip (float v, float lower, float upper) noexcept
{
    // Upper is tested first, so a pointer within 3 of both lines picks upper: lower 10, upper 12,
    // v 11 gives upper.
    if (v > upper || std::abs (v - upper) < 3.0f)
        return BandGrip::upper;
    if (v < lower || std::abs (v - lower) < 3.0f)
        return BandGrip::lower;
    return BandGrip::both;
}
} // namespace TransferCurves
