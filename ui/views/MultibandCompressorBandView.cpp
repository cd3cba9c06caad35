/*
 * Draws one compressor band as a vertical strip and turns drags into threshold changes. Every
 * value maps to height through the upper parameter's normalisable range: proportionOf places
 * values for drawing and valueAt reads the pointer, so the thresholds, bar and marker share one
 * scale. Hovering picks which threshold lines are emphasised. mouseDown records the thresholds the
 * press grabbed and their start values; mouseDrag shifts each of them by the pointer's change in
 * value while keeping lower at or below upper, and mouseUp drops the grab. The owner's flags are
 * read through pointers and count as false when null.
 */
#include "ui/views/MultibandCompressorBandView.h"

#include "processor/HostParameters.h"
#include "ui/lookandfeel/LayoutMetrics.h"
#include "ui/views/TransferCurves.h"

#include <algorithm>

MultibandCompressorBandView::MultibandCompressorBandView() = default;
MultibandCompressorBandView::~MultibandCompressorBandView() = default;

float MultibandCompressorBandView::proportionOf (float v) const
{
    // A missing parameter or a non-finite value gives 0.
    if (upperParameter == nullptr || ! std::isfinite (v))
        return 0.0f;
    const auto& range = upperParameter->getNormalisableRange();
    // An empty or reversed range gives 0 rather than a division by a zero span.
    if (range.end <= range.start)
        return 0.0f;
    return range.convertTo0to1 (range.snapToLegalValue (v));
}

float MultibandCompressorBandView::valueAt (int y) const
{
    if (upperParameter == nullptr)
        return 0.0f;
    // The height is taken as at least 1 so the division holds before layout.
    const auto h = (float) std::max (getHeight(), 1);
    const auto& range = upperParameter->getNormalisableRange();
    // Top maps to the range's end and bottom to its start: with h 200, y 50 gives proportion 0.75.
    return range.snapToLegalValue (range.convertFrom0to1 (std::clamp (1.0f - (float) y / h, 0.0f, 1.0f)));
}

void MultibandCompressorBandView::paint (juce::Graphics& g)
{
    const auto t = getLineThickness();
    const auto w = (float) getWidth();
    const auto h = (float) getHeight();

    if (flagSet (showThresholds))
    {
        // A missing lower parameter puts its line at the bottom, and a missing upper one at the
        // top.
        const auto a = lowerParameter != nullptr ? proportionOf (HostParameters::getPlainValue (*lowerParameter)) : 0.0f;
        const auto b = upperParameter != nullptr ? proportionOf (HostParameters::getPlainValue (*upperParameter)) : 1.0f;
        const auto alpha = flagSet (thresholdsFaint) ? faintAreaAlpha : areaAlpha;
        const auto lighten = [] (juce::uint8 c) { return (juce::uint8) (255.0f - (255.0f - (float) c) * 0.71428573f); };
        const auto darken = [] (juce::uint8 c) { return (juce::uint8) ((float) c * 0.71428573f); };
        const auto c = accentColour;
        // Below the lower line the accent is lightened toward white; above the upper line it is
        // darkened by the same factor.
        g.setColour (juce::Colour (lighten (c.getRed()), lighten (c.getGreen()), lighten (c.getBlue())).withAlpha (alpha));
        g.fillRect (juce::Rectangle<float> (0.0f, (1.0f - a) * h, w, a * h));
        g.setColour (juce::Colour (darken (c.getRed()), darken (c.getGreen()), darken (c.getBlue())).withAlpha (alpha));
        g.fillRect (juce::Rectangle<float> (0.0f, 0.0f, w, (1.0f - b) * h));

        g.setColour (juce::Colours::white.withAlpha (dimmed ? (juce::uint8) 0x80 : (juce::uint8) 0xff));
        const auto line = [&] (float y, bool hoveredLine)
        {
            // Hovered lines are twice as thick unless the view is dimmed.
            const auto thickness = (! dimmed && hoveredLine ? 2.0f : 1.0f) * t;
            g.fillRect (juce::Rectangle<float> (0.0f, y - thickness * 0.5f, w, thickness));
        };
        line ((1.0f - b) * h, upperHovered);
        line ((1.0f - a) * h, lowerHovered);
    }

    // The bar and marker are hidden while dimmed.
    if (! dimmed)
    {
        const auto u = 8.0f * t;
        const auto muted = flagSet (meterMuted);
        const auto bar = proportionOf (barLevel);
        g.setColour (muted ? mutedBarColour : barColour);
        g.fillRect (juce::Rectangle<float> ((w - u) * 0.5f, (1.0f - bar) * h, u, bar * h));
        const auto marker = proportionOf (markerLevel);
        g.setColour (Palette::orange.withAlpha (muted ? (juce::uint8) 0x80 : (juce::uint8) 0xff));
        // The marker is a 2-thickness strip whose top edge sits at the marker level.
        g.fillRect (juce::Rectangle<float> ((w - u) * 0.5f, (1.0f - marker) * h, u, 2.0f * t));
    }

    g.setColour (juce::Colours::white);
    g.drawRect (juce::Rectangle<float> (0.0f, 0.0f, w, h), 0.5f * t);
}

void MultibandCompressorBandView::mouseMove (const juce::MouseEvent& e)
{
    if (e.mods.isRightButtonDown() || lowerParameter == nullptr || upperParameter == nullptr)
        return;
    const auto grip = TransferCurves::bandGrip (valueAt (e.y), HostParameters::getPlainValue (*lowerParameter),
                                                HostParameters::getPlainValue (*upperParameter));
    // upper is lit unless the grip is lower, and lower unless it is upper, so a "both" grip lights
    // both lines.
    const auto upper = grip != TransferCurves::BandGrip::lower;
    const auto lower = grip != TransferCurves::BandGrip::upper;
    // Repaints only when the highlight changes.
    if (upper != upperHovered || lower != lowerHovered)
    {
        upperHovered = upper;
        lowerHovered = lower;
        repaint();
    }
}

void MultibandCompressorBandView::mouseExit (const juce::MouseEvent&)
{
    if (upperHovered || lowerHovered)
    {
        upperHovered = lowerHovered = false;
        repaint();
    }
}

void MultibandCompressorBandView::mouseDown (const juce::MouseEvent& e)
{
    if (e.mods.isRightButtonDown())
        return;
    // Opens the undo transaction at the press, so the drag that follows groups as one step.
    if (parameterState != nullptr && parameterState->undoManager != nullptr)
        parameterState->undoManager->beginNewTransaction();
    // Clearing before the null check means a press without both parameters leaves nothing to drag,
    // and mouseDrag's loop never dereferences them.
    dragEntries.clear();
    if (lowerParameter == nullptr || upperParameter == nullptr)
        return;
    // Drag offsets are measured in parameter units from this snapped start, not in pixels.
    dragStartValue = valueAt (e.y);
    const auto lower = HostParameters::getPlainValue (*lowerParameter);
    const auto upper = HostParameters::getPlainValue (*upperParameter);
    switch (TransferCurves::bandGrip (dragStartValue, lower, upper))
    {
        case TransferCurves::BandGrip::upper: dragEntries = { { upperParameter, upper } }; break;
        case TransferCurves::BandGrip::lower: dragEntries = { { lowerParameter, lower } }; break;
        // A grab between the thresholds moves both and keeps their gap.
        case TransferCurves::BandGrip::both: dragEntries = { { upperParameter, upper }, { lowerParameter, lower } }; break;
    }
}

void MultibandCompressorBandView::mouseDrag (const juce::MouseEvent& e)
{
    if (e.mods.isRightButtonDown())
        return;
    // With a start of 0.3 and a pointer value now at 0.5, each grabbed threshold moves to its own
    // start + 0.2.
    const auto shift = valueAt (e.y) - dragStartValue;
    for (const auto& entry : dragEntries)
    {
        HostParameters::setPlainValueNotifyingHost (*entry.parameter, entry.startValue + shift);
        const auto upper = HostParameters::getPlainValue (*upperParameter);
        const auto lower = HostParameters::getPlainValue (*lowerParameter);
        // After each set, the other threshold is pushed along, so dragging upper below lower
        // carries lower with it, and the reverse.
        if (entry.parameter == upperParameter && upper < lower)
            HostParameters::setPlainValueNotifyingHost (*lowerParameter, upper);
        else if (entry.parameter == lowerParameter && lower > upper)
            HostParameters::setPlainValueNotifyingHost (*upperParameter, lower);
    }
}

void MultibandCompressorBandView::mouseUp (const juce::MouseEvent&)
{
    dragEntries.clear();
}
