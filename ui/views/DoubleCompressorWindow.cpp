/*
 * Draws the static transfer curve of a two-threshold compressor over a dashed unity diagonal and
 * shades the area under the curve up to the current level. The owner calls refreshValues, which
 * copies targets and the live level into the drawn fields and repaints only when one changed.
 * paint reads only the drawn fields, so values set between refreshes show up at the next refresh.
 */
#include "ui/views/DoubleCompressorWindow.h"

#include "ui/lookandfeel/LayoutMetrics.h"
#include "ui/views/TransferCurves.h"

#include <algorithm>

DoubleCompressorWindow::DoubleCompressorWindow() = default;
DoubleCompressorWindow::~DoubleCompressorWindow() = default;

void DoubleCompressorWindow::refreshValues()
{
    changed = false;
    // The comparison is exact, so any float difference counts as a change.
    const auto take = [this] (float source, float& shown)
    {
        if (source != shown)
        {
            shown = source;
            changed = true;
        }
    };
    take (upperThresholdTarget, upperThreshold);
    take (upperSlopeTarget, upperSlope);
    take (lowerThresholdTarget, lowerThreshold);
    take (lowerSlopeTarget, lowerSlope);
    // Without a live source the drawn level keeps its last value.
    if (liveLevel != nullptr)
        take (liveLevel->load (std::memory_order_relaxed), level);
    take (kneeTarget, knee);
    if (changed)
        repaint();
}

// Both axes map -60..0 dB onto 0..1, so a lower threshold of -40 gives c ≈ 0.333 and a knee of 4
// gives k ≈ 0.067. Below c the slope is sL and above d it is sU, with a quadratic knee of
// half-width k around each threshold. e1 and e2 are held at the midpoint so the two knees cannot
// overlap when the thresholds are close.
juce::Path DoubleCompressorWindow::buildCurvePath (float w, float h) const
{
    const auto c = (lowerThreshold + 60.0f) / 60.0f;
    const auto d = (upperThreshold + 60.0f) / 60.0f;
    const auto k = knee / 60.0f;
    const auto sL = lowerSlope, sU = upperSlope;
    const auto at = [w, h] (float input, float output) { return juce::Point<float> (w * input, h * (1.0f - output)); };
    const auto e1 = std::min (c + k, (c + d) * 0.5f);
    const auto e2 = std::max (d - k, (c + d) * 0.5f);
    juce::Path p;
    // Output c × (1 - sL) puts the start on the line of slope sL through (c, c). With sL = 2 and c
    // = 0.333 it starts at -0.333, below the view.
    p.startNewSubPath (at (0.0f, c * (1.0f - sL)));
    p.lineTo (at (c - k, c - k * sL));
    p.quadraticTo (at (c, c), at (e1, e1));
    p.lineTo (at (e2, e2));
    p.quadraticTo (at (d, d), at (d + k, d + k * sU));
    p.lineTo (at (1.0f, d + sU * (1.0f - d)));
    return p;
}

void DoubleCompressorWindow::paint (juce::Graphics& g)
{
    const auto t = getLineThickness();
    const auto w = (float) getWidth();
    const auto h = (float) getHeight();
    const auto frame = juce::Colours::white.withAlpha (dimmed ? (juce::uint8) 0x66 : (juce::uint8) 0xff);

    g.setColour (frame);
    {
        juce::Path diagonal, dashed;
        diagonal.startNewSubPath (0.0f, h);
        diagonal.lineTo (w, 0.0f);
        const float dashes[] { 5.0f * t, 5.0f * t };
        juce::PathStrokeType (0.5f * t).createDashedStroke (dashed, diagonal, dashes, 2);
        g.fillPath (dashed);
    }

    auto curve = buildCurvePath (w, h);
    g.setColour (dimmed ? accentColour.withAlpha ((juce::uint8) 0x80) : accentColour);
    g.strokePath (curve, juce::PathStrokeType (t));
    // After stroking, the curve is closed along the bottom and used as a clip, so the level fill
    // shades only the area under the curve.
    curve.lineTo (w, h);
    curve.lineTo (0.0f, h);
    curve.closeSubPath();
    g.setColour (frame);
    g.drawRect (juce::Rectangle<float> (0.0f, 0.0f, w, h), 0.5f * t);
    {
        juce::Graphics::ScopedSaveState state (g);
        g.reduceClipRegion (curve);
        const auto covered = TransferCurves::doubleCompressorLevelWidth (level);
        // The overlay appears only when the owner's flag exists and is set and the level covers a
        // positive width.
        if (showLevel != nullptr && *showLevel && covered > 0.0f)
        {
            g.setColour (accentColour.withAlpha ((juce::uint8) 0x33));
            g.fillRect (juce::Rectangle<float> (0.0f, 0.0f, w * covered, h));
        }
    }
    // The frame is drawn again after the clipped fill so that it stays on top of the shading.
    g.setColour (frame);
    g.drawRect (juce::Rectangle<float> (0.0f, 0.0f, w, h), 0.5f * t);
}
