/*
 * Tests the pure maths behind the curve views: the filter axis mapping and drawn response, the
 * waveshaper, wavetable and compressor curves with their drag rules, and the zoom-and-pan
 * computation. The filter tests tie the drawing to the engine by running its BiquadFilter on sines
 * and comparing the measured peaks with the designed magnitude. The remaining tests call free
 * functions and static methods directly with small tables of inputs and expected outputs, so no
 * component is created.
 */
#include "dsp/blocks/BiquadFilter.h"
#include "ui/views/FilterResponse.h"
#include "ui/views/TransferCurves.h"
#include "ui/views/ZoomAndPanView.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

TEST (FilterAxisTest, FrequenciesAreClampedBeforeTheLogarithm)
{
    // At this width one octave spans 100 pixels from the 12 Hz start, as the 24 Hz row shows.
    const auto w = 1100.0f;
    struct Row { const char* name; float frequency; float x; };
    // Every frequency at or below the axis start, zero, negatives and NaN included, must land at x
    // 0; 22000 Hz is above the axis top and is placed as 21940.299 Hz would be.
    const std::vector<Row> rows {
        { "axis start", 12.0f, 0.0f },
        { "below the axis", 5.0f, 0.0f },
        { "zero", 0.0f, 0.0f },
        { "negative", -100.0f, 0.0f },
        { "NaN", std::nanf (""), 0.0f },
        { "one octave up", 24.0f, 100.0f },
        { "above the axis", 22000.0f, std::log2 (21940.299f / 12.0f) * 100.0f },
    };
    for (const auto& row : rows)
    {
        SCOPED_TRACE (row.name);
        const auto x = FilterAxis::frequencyToX (row.frequency, w);
        EXPECT_TRUE (std::isfinite (x));
        EXPECT_NEAR (x, row.x, 1.0e-3f);
    }
    // columnFrequency maps the other way, from a column to its frequency: column 0 is 12 Hz and
    // the last column 21940.299 Hz.
    EXPECT_FLOAT_EQ (FilterAxis::columnFrequency (0.0f, w), 12.0f);
    EXPECT_FLOAT_EQ (FilterAxis::columnFrequency (w, w), 21940.299f);
    // Over a height of 480 the level runs from +24 dB at the top to -24 dB at the bottom, 10
    // pixels per dB, with 0 dB in the middle.
    EXPECT_FLOAT_EQ (FilterAxis::levelToY (24.0f, 480.0f), 0.0f);
    EXPECT_FLOAT_EQ (FilterAxis::levelToY (0.0f, 480.0f), 240.0f);
    EXPECT_FLOAT_EQ (FilterAxis::levelToY (-24.0f, 480.0f), 480.0f);
}

// The drawn magnitude must be what the engine's filter does to a sine.
TEST (FilterAxisTest, DrawnMagnitudeMatchesTheEngineFilter)
{
    struct Row { const char* name; FilterSection section; float frequency; };
    const std::vector<Row> rows {
        { "low-pass below cutoff", { 1000.0f, 0.0f, 0.0f, TorvinDSP::biquadLowPass, true }, 200.0f },
        { "low-pass at cutoff, resonant", { 1000.0f, 12.0f, 0.0f, TorvinDSP::biquadLowPass, true }, 1000.0f },
        { "low-pass above cutoff", { 1000.0f, 0.0f, 0.0f, TorvinDSP::biquadLowPass, true }, 4000.0f },
        { "high-pass below cutoff", { 2000.0f, 0.0f, 0.0f, TorvinDSP::biquadHighPass, true }, 500.0f },
    };
    for (const auto& row : rows)
    {
        SCOPED_TRACE (row.name);
        TorvinDSP::BiquadFilter filter;
        filter.type = row.section.type;
        // One channel at 44100 Hz, the rate the test sine is generated at.
        filter.prepare (1, 44100.0);
        TorvinDSP::BiquadFilterParameters parameters;
        parameters.frequency.value = row.section.frequency;
        parameters.second.value = row.section.resonance;
        parameters.third.value = 0.0f;

        std::vector<float> block (4096);
        float peak = 0.0f;
        // Eight blocks of 4096 samples let the filter settle; only the last block, samples 28672
        // to 32767, is measured.
        for (int b = 0; b < 8; ++b)
        {
            for (size_t i = 0; i < block.size(); ++i)
                block[i] = std::sin (juce::MathConstants<double>::twoPi * row.frequency * (double) (b * 4096 + (int) i) / 44100.0);
            filter.process (block.data(), (int) block.size(), 0, parameters);
            if (b == 7)
                for (auto v : block)
                    peak = std::max (peak, std::abs (v));
        }
        const auto designed = designSection (row.section);
        // A 1% tolerance plus 1e-4 keeps the check meaningful for peaks well below unity, such as
        // the low-pass at 4000 Hz.
        EXPECT_NEAR (biquadMagnitude (designed, row.frequency), peak, 0.01f * peak + 1.0e-4f);
        // responseLevel reports in dB, so it is compared with 20·log10 of the measured peak,
        // within 0.1 dB.
        EXPECT_NEAR (responseLevel (&designed, &row.section, 1, 1, row.frequency), 20.0f * std::log10 (peak), 0.1f);
    }
}

TEST (FilterAxisTest, ResponsePathStaysFiniteAndFlatWithoutSections)
{
    FilterSection off;
    off.enabled = false;
    ResponseStyle style;
    style.lowestDb = -24.0f;
    // A 200 by 100 view whose only section is disabled.
    const auto path = buildResponsePath (&off, 1, style, 200.0f, 100.0f);
    const auto bounds = path.getBounds();
    EXPECT_FLOAT_EQ (bounds.getY(), 50.0f); // 0 dB all the way
    // The path also reaches the bottom edge at 100.
    EXPECT_FLOAT_EQ (bounds.getBottom(), 100.0f);

    // A notch exactly on a column gives -inf dB: drawn at the bottom, never NaN.
    FilterSection notch { 1000.0f, 0.0f, 0.0f, TorvinDSP::biquadNotch, true };
    const auto deep = buildResponsePath (&notch, 1, ResponseStyle {}, 1100.0f, 100.0f);
    EXPECT_TRUE (std::isfinite (deep.getBounds().getHeight()));
}

TEST (TransferCurvesTest, WaveshaperCurves)
{
    using namespace TransferCurves;
    // Finds the output at an input within 1e-4 of x, or NaN when no point sits there, so an
    // expectation at a missing input fails instead of matching a neighbour.
    const auto outputAt = [] (const std::vector<juce::Point<float>>& points, float x)
    {
        for (const auto& p : points)
            if (std::abs (p.x - x) < 1.0e-4f)
                return p.y;
        return std::nanf ("");
    };
    ShaperSettings clip;
    const auto flat = waveshaperPoints (clip);
    // 201 points from -1.6 to 1.6 give a step of 0.016, so -1.6, 0.48 and 1.6 are all sample
    // inputs.
    ASSERT_EQ (flat.size(), 201u);
    // The default shape clips: beyond ±1 the output holds at ±1, and inside it the input passes
    // through, as 0.48 shows.
    EXPECT_FLOAT_EQ (outputAt (flat, -1.6f), -1.0f);
    EXPECT_FLOAT_EQ (outputAt (flat, 0.48f), 0.48f);
    EXPECT_FLOAT_EQ (outputAt (flat, 1.6f), 1.0f);

    ShaperSettings sine;
    sine.shape = 4;
    // Shape 4 follows a quarter-wave sine of the input, which at 1.6 has already passed its peak.
    EXPECT_NEAR (outputAt (waveshaperPoints (sine), 1.6f), std::sin (1.6f * juce::MathConstants<float>::halfPi), 1.0e-5f);
    ShaperSettings cubic;
    cubic.shape = 1;
    EXPECT_FLOAT_EQ (outputAt (waveshaperPoints (cubic), 1.6f), 1.0f);
    EXPECT_FLOAT_EQ (outputAt (waveshaperPoints (cubic), -1.6f), -1.0f);

    ShaperSettings power;
    power.shape = 10;
    // Shape 10 still covers the whole input range end to end, with the same point count.
    const auto mirrored = waveshaperPoints (power);
    ASSERT_EQ (mirrored.size(), 201u);
    EXPECT_FLOAT_EQ (mirrored.front().x, -1.6f);
    EXPECT_FLOAT_EQ (mirrored.back().x, 1.6f);

    for (int shape = 0; shape <= 11; ++shape)
    {
        SCOPED_TRACE (shape);
        ShaperSettings s;
        s.shape = shape;
        // Ripple settings on every shape from 0 to 11 must keep all outputs finite.
        s.rippleAmount = 0.5f;
        s.rippleRate = 0.3f;
        for (const auto& p : waveshaperPoints (s))
            ASSERT_TRUE (std::isfinite (p.y));
    }
    ShaperSettings unknown;
    unknown.shape = 12;
    // A shape number past 11 yields no points at all.
    EXPECT_TRUE (waveshaperPoints (unknown).empty());
}

TEST (TransferCurvesTest, TableInterpolationAndStack)
{
    using namespace TransferCurves;
    // Four tables of two samples each: table k holds (k, -k).
    const std::vector<float> tables { 0, 0, 1, -1, 2, -2, 3, -3 };
    struct Row { const char* name; float position; float first; float depth; };
    // Positions 0 to 1 run over the four tables, so 0.5 is halfway between tables 1 and 2 and
    // gives 1.5, while depth falls from 1 at the start to 0 at the end; positions outside 0 to 1
    // are clamped.
    const std::vector<Row> rows {
        { "start", 0.0f, 0.0f, 1.0f },
        { "between tables 1 and 2", 0.5f, 1.5f, 0.5f },
        { "end", 1.0f, 3.0f, 0.0f },
        { "past the end is clamped", 7.0f, 3.0f, 0.0f },
        { "before the start is clamped", -2.0f, 0.0f, 1.0f },
    };
    for (const auto& row : rows)
    {
        SCOPED_TRACE (row.name);
        const auto curve = tableCurveAt (tables.data(), 4, 2, row.position);
        ASSERT_EQ (curve.samples.size(), 2u);
        EXPECT_FLOAT_EQ (curve.samples[0], row.first);
        EXPECT_FLOAT_EQ (curve.samples[1], -row.first);
        EXPECT_FLOAT_EQ (curve.depth, row.depth);
    }
    // With a single table the depth is 0.5 at this position, not the 0.3 the four-table rule would
    // give.
    EXPECT_EQ (tableCurveAt (tables.data(), 1, 2, 0.7f).depth, 0.5f);
    // Null table data gives an empty curve.
    EXPECT_TRUE (tableCurveAt (nullptr, 4, 2, 0.5f).samples.empty());

    // Stack positions spread the tables evenly over 0 to 1 with the first at 0, and a single table
    // sits at 0.
    const auto stack = stackPositions (4);
    ASSERT_EQ (stack.size(), 4u);
    EXPECT_FLOAT_EQ (stack[1], 1.0f / 3.0f);
    EXPECT_FLOAT_EQ (stack[2], 2.0f / 3.0f);
    EXPECT_FLOAT_EQ (stack[3], 1.0f);
    EXPECT_EQ (stackPositions (1), std::vector<float> { 0.0f });
}

TEST (TransferCurvesTest, CompressorDragLevelAndBandRules)
{
    using namespace TransferCurves;
    // Up-right by half the diagonal of a square view.
    const auto moved = compressorDrag (100.0f, -100.0f, 200.0f, 200.0f, 0.2f, 0.3f);
    // The up-right drag moves only x, by 0.5.
    EXPECT_NEAR (moved.x, 0.7f, 1.0e-4f);
    EXPECT_NEAR (moved.y, 0.3f, 1.0e-6f);
    // A down-right drag goes across that diagonal: it leaves x alone and raises y.
    const auto across = compressorDrag (50.0f, 50.0f, 200.0f, 200.0f, 0.2f, 0.3f);
    EXPECT_NEAR (across.x, 0.2f, 1.0e-6f);
    EXPECT_GT (across.y, 0.3f);
    // x is clamped to 1 however far the drag goes.
    EXPECT_EQ (compressorDrag (1000.0f, -1000.0f, 200.0f, 200.0f, 0.9f, 0.0f).x, 1.0f);

    // Level widths are clamped to 0 to 1: 20 and below give 0, 100 and above give 1.
    EXPECT_EQ (compressorLevelWidth (20.0f), 0.0f);
    EXPECT_EQ (compressorLevelWidth (-5.0f), 0.0f);
    EXPECT_EQ (compressorLevelWidth (100.0f), 1.0f);
    EXPECT_EQ (compressorLevelWidth (150.0f), 1.0f);
    // The double compressor maps 0 to the full width and -60 to none.
    EXPECT_EQ (doubleCompressorLevelWidth (0.0f), 1.0f);
    EXPECT_EQ (doubleCompressorLevelWidth (-60.0f), 0.0f);

    struct Row { const char* name; float v; BandGrip grip; };
    // With the lower line at -40 dB and the upper at -20 dB, a press 2 dB inside either line still
    // grabs that line, and only a press well between them grabs both.
    const std::vector<Row> rows {
        { "above the upper line", -10.0f, BandGrip::upper },
        { "just under the upper line", -22.0f, BandGrip::upper },
        { "below the lower line", -50.0f, BandGrip::lower },
        { "just over the lower line", -38.0f, BandGrip::lower },
        { "between, far from both", -30.0f, BandGrip::both },
    };
    for (const auto& row : rows)
    {
        SCOPED_TRACE (row.name);
        EXPECT_EQ (bandGrip (row.v, -40.0f, -20.0f), row.grip);
    }
}

TEST (ZoomMathsTest, DragZoomsAndPansWithinLimits)
{
    // Down by a third of the height from zoom 1: zoom 2.
    const auto step = ZoomAndPanView::computeZoom (1.0f, 0.0f, { 0.5f, 0.3f }, { 0.5f, 0.3f + 1.0f / 3.0f }, 10.0f, 3.0f);
    EXPECT_NEAR (step.zoom, 2.0f, 1.0e-5f);
    // At zoom 2 the offset stays within [-1, 0], so the zoomed content still covers the view.
    EXPECT_LE (step.offset, 0.0f);
    EXPECT_GE (step.offset, -1.0f);
    // The content point under the anchor stays under the pointer.
    EXPECT_NEAR ((0.5f - step.offset) / step.zoom, step.anchorInContent, 1.0e-5f);

    // A full-height drag down from zoom 8 stops at the maximum 10, and one up from 2 stops at the
    // floor of 1.
    EXPECT_FLOAT_EQ (ZoomAndPanView::computeZoom (8.0f, 0.0f, { 0.5f, 0.0f }, { 0.5f, 1.0f }, 10.0f, 3.0f).zoom, 10.0f);
    EXPECT_FLOAT_EQ (ZoomAndPanView::computeZoom (2.0f, 0.0f, { 0.5f, 1.0f }, { 0.5f, 0.0f }, 10.0f, 3.0f).zoom, 1.0f);
    // At zoom 1 sideways drags leave the offset at 0; at zoom 2 it stays in [-1, 0].
    EXPECT_FLOAT_EQ (ZoomAndPanView::computeZoom (1.0f, 0.0f, { 0.2f, 0.5f }, { 0.9f, 0.5f }, 10.0f, 3.0f).offset, 0.0f);
    // Dragging right by 0.8 from -0.5 would pass 0, so the offset is held at 0; the same drag
    // leftwards is held at -1.
    EXPECT_FLOAT_EQ (ZoomAndPanView::computeZoom (2.0f, -0.5f, { 0.1f, 0.5f }, { 0.9f, 0.5f }, 10.0f, 3.0f).offset, 0.0f);
    EXPECT_FLOAT_EQ (ZoomAndPanView::computeZoom (2.0f, -0.5f, { 0.9f, 0.5f }, { 0.1f, 0.5f }, 10.0f, 3.0f).offset, -1.0f);
}

