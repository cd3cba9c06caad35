/*
 * Draws a compressor transfer curve and turns mouse drags into changes of two parameters.
 * refreshLiveValues copies the five atomic kernel values into plain floats and repaints only on a
 * change, so paint and buildCurvePath read those copies, never the atomics. mouseDown opens an
 * undo transaction and records the drag origin and both parameters' normalised values. mouseDrag
 * passes the pixel offset from that origin, with those start values, to
 * TransferCurves::compressorDrag and writes both results back. Each drag therefore relies on
 * mouseDown having run at the start of the same gesture.
 */
#include "ui/views/CompressorWindow.h"

#include "processor/HostParameters.h"
#include "ui/lookandfeel/LayoutMetrics.h"
#include "ui/views/TransferCurves.h"

#include <cmath>

namespace
{
// Returns the current value snapped to a legal step of the range, normalised, so a drag starts
// from a value the parameter can actually hold.
float normalisedOf (const juce::RangedAudioParameter& p)
{
    return p.convertTo0to1 (p.getNormalisableRange().snapToLegalValue (p.convertFrom0to1 (p.getValue())));
}

void setNormalised (juce::RangedAudioParameter& p, float normalised)
{
    // The requested value is snapped the same way and written only when it differs, so moving
    // within one step sends nothing to the host; the ScopedUserEdit spans just that write.
    const auto snapped = p.convertTo0to1 (p.getNormalisableRange().snapToLegalValue (p.convertFrom0to1 (normalised)));
    if (! juce::approximatelyEqual (snapped, p.getValue()))
    {
        const HostParameters::ScopedUserEdit edit;
        p.setValueNotifyingHost (snapped);
    }
}

// A dashed line from bottom-left to top-right: dashes and gaps are 5 line thicknesses long,
// stroked at half a thickness.
void strokeDashedDiagonal (juce::Graphics& g, float w, float h, float t)
{
    juce::Path diagonal;
    diagonal.startNewSubPath (0.0f, h);
    diagonal.lineTo (w, 0.0f);
    juce::Path dashed;
    const float dashes[] { 5.0f * t, 5.0f * t };
    juce::PathStrokeType (0.5f * t).createDashedStroke (dashed, diagonal, dashes, 2);
    g.fillPath (dashed);
}
} // namespace

CompressorWindow::CompressorWindow() = default;
CompressorWindow::~CompressorWindow() = default;

bool CompressorWindow::refreshLiveValues()
{
    auto changed = false;
    // A null pointer is skipped, so its drawn copy keeps its last value; any bit-level difference
    // counts as a change.
    const auto take = [&changed] (const std::atomic<float>* live, float& shown)
    {
        if (live == nullptr)
            return;
        const auto v = live->load (std::memory_order_relaxed);
        if (v != shown)
        {
            shown = v;
            changed = true;
        }
    };
    take (liveThreshold, threshold);
    take (liveSlope, slope);
    take (liveKnee, knee);
    take (liveLevel, level);
    take (liveMakeUp, makeUp);
    if (changed)
        repaint();
    return changed;
}

juce::Path CompressorWindow::buildCurvePath (float w, float h) const
{
    // Maps decibels onto 0..1 over 60 dB: a threshold of -60 gives 0, -20 gives 0.667 and 0 gives
    // 1. The knee and make-up are scaled the same way, make-up becoming pixels of height.
    const auto t = (threshold + 60.0f) / 60.0f;
    const auto k = knee / 60.0f;
    const auto b = h * makeUp / 60.0f;
    const auto s = slope;
    // Turns an output proportion into a y, lifted by the make-up offset.
    const auto yOf = [h, b] (float output) { return h * (1.0f - output) - b; };
    juce::Path p;
    // Below the knee the curve follows unity gain, from the raised bottom-left corner to the
    // knee's start at t - k.
    p.startNewSubPath (0.0f, h - b);
    p.lineTo ((t - k) * w, yOf (t - k));
    // The knee is a quadratic from t - k to t + k with its control point on the unity line at the
    // threshold. Above it the slope sets the rise, reaching t + (1 - t) * s at the right edge.
    // With t 0.5, k 0.1 and s 0.25, the knee ends at output 0.525 and the right edge at 0.625.
    p.quadraticTo (t * w, yOf (t), (t + k) * w, yOf (t + k * s));
    p.lineTo (w, yOf (t + (1.0f - t) * s));
    return p;
}

void CompressorWindow::paint (juce::Graphics& g)
{
    const auto t = getLineThickness();
    const auto w = (float) getWidth();
    const auto h = (float) getHeight();

    g.setColour (juce::Colours::white);
    strokeDashedDiagonal (g, w, h, t);

    auto curve = buildCurvePath (w, h);
    g.setColour (accentColour);
    g.strokePath (curve, juce::PathStrokeType (t));

    // Closing the stroked curve along the bottom gives the region under it, which then clips the
    // level overlay.
    curve.lineTo (w, h);
    curve.lineTo (0.0f, h);
    curve.closeSubPath();
    g.setColour (juce::Colours::white);
    g.drawRect (juce::Rectangle<float> (0.0f, 0.0f, w, h), 0.5f * t);
    {
        // The saved state ends the clip with this block; the overlay fills from the left by
        // compressorLevelWidth's share, only when positive.
        juce::Graphics::ScopedSaveState state (g);
        g.reduceClipRegion (curve);
        const auto covered = TransferCurves::compressorLevelWidth (level);
        if (covered > 0.0f)
        {
            g.setColour (accentColour.withAlpha ((juce::uint8) 0x33));
            g.fillRect (juce::Rectangle<float> (0.0f, 0.0f, w * covered, h));
        }
    }
    g.setColour (juce::Colours::white);
    // The frame is drawn again after the overlay so it stays on top.
    g.drawRect (juce::Rectangle<float> (0.0f, 0.0f, w, h), 0.5f * t);
}

void CompressorWindow::mouseDown (const juce::MouseEvent& e)
{
    // A right-button press is ignored and leaves the previous drag start untouched.
    if (e.mods.isRightButtonDown())
        return;
    if (parameterState != nullptr && parameterState->undoManager != nullptr)
        parameterState->undoManager->beginNewTransaction();
    dragStart = e.getPosition();
    if (diagonalParameter != nullptr)
        diagonalAtDragStart = normalisedOf (*diagonalParameter);
    if (crossParameter != nullptr)
        crossAtDragStart = normalisedOf (*crossParameter);
}

void CompressorWindow::mouseDrag (const juce::MouseEvent& e)
{
    if (e.mods.isRightButtonDown())
        return;
    // Offsets run from dragStart, not the previous event, so each result is absolute from the
    // start values; a null parameter is skipped.
    const auto v = TransferCurves::compressorDrag ((float) (e.x - dragStart.x), (float) (e.y - dragStart.y), (float) getWidth(),
                                                   (float) getHeight(), diagonalAtDragStart, crossAtDragStart);
    if (diagonalParameter != nullptr)
        setNormalised (*diagonalParameter, v.x);
    if (crossParameter != nullptr)
        setNormalised (*crossParameter, v.y);
}
