/*
 * Implements the band slider: the constructor adds two labels that let clicks through, paint
 * splits the track into three segments at the lower and upper proportions and writes each
 * parameter's plain value in Hz to its label, and every press, drag and release goes through
 * applyDrag. mouseDown picks the drag mode with chooseDragMode and starts a new undo transaction.
 * applyDrag stores the new proportion or proportions and writes the frequency parameters through
 * setFrequencyFromProportion. mouseUp applies the last position and then sets noDrag, so applyDrag
 * does nothing until the next press. Right-button events never move a thumb.
 */
#include "ui/views/DoubleSliderView.h"

#include "processor/HostParameters.h"
#include "ui/lookandfeel/LayoutMetrics.h"
#include "ui/views/FilterResponse.h"

#include <algorithm>
#include <cmath>

namespace
{
// Fallback colours for segmentColour when segmentColours is too short; the index is capped at 2,
// so any i of 3 or more gets the third entry.
const juce::Colour defaultSegmentColours[3] { Palette::secondAccent, Palette::accent, Palette::coral };
}

DoubleSliderView::DoubleSliderView() : lowerLabel (std::make_unique<juce::Label>()), upperLabel (std::make_unique<juce::Label>())
{
    lowerLabel->setJustificationType (juce::Justification::centredLeft);
    upperLabel->setJustificationType (juce::Justification::centredRight);
    for (auto* label : { lowerLabel.get(), upperLabel.get() })
    {
        label->setFont (getUIFont());
        // resized gives both labels the whole view, so they must pass presses through to the
        // slider.
        label->setInterceptsMouseClicks (false, false);
        addAndMakeVisible (*label);
    }
}

DoubleSliderView::~DoubleSliderView() = default;

// Example with lower 0.2 and upper 0.8: p 0.5 gives distances 0.3 and 0.3, inside the band and
// both above 0.05, so dragBoth; p 0.22 gives dL 0.02, so the nearer thumb, dragLower; with lower
// and upper both 0.5 and p 0.6 the distances tie and dragUpper wins.
DoubleSliderView::DragMode DoubleSliderView::chooseDragMode (float p, float lower, float upper) noexcept
{
    const auto dL = std::abs (p - lower);
    const auto dU = std::abs (p - upper);
    if (lower < p && p < upper && dL > 0.05f && dU > 0.05f)
        return dragBoth;
    return dL < dU ? dragLower : dragUpper;
}

juce::String DoubleSliderView::hertzText (float value)
{
    // NaN or infinite values show as "0 Hz"; std::round rounds halves away from zero, so 440.5
    // shows as "441 Hz".
    return juce::String (std::isfinite (value) ? (juce::int64) std::round ((double) value) : 0) + " Hz";
}

juce::Colour DoubleSliderView::segmentColour (size_t i) const
{
    // A custom list of any length can be set; only the missing indices fall back.
    return i < segmentColours.size() ? segmentColours[i] : defaultSegmentColours[std::min (i, (size_t) 2)];
}

void DoubleSliderView::resized()
{
    for (auto* label : { lowerLabel.get(), upperLabel.get() })
    {
        // Both labels fill the view; their left and right justification keeps the two values
        // apart.
        label->setBounds (getLocalBounds());
        label->setFont (getUIFont());
    }
}

void DoubleSliderView::paint (juce::Graphics& g)
{
    const auto w = (float) getWidth();
    const auto h = (float) getHeight();
    const auto xL = w * lowerProportion.load();
    const auto xU = w * upperProportion.load();

    const auto colourOf = [this] (size_t i)
    {
        // Segment 1, the band between the thumbs, also turns faint when the whole view is dimmed;
        // faint means alpha 0x4c.
        const auto faint = (i < segmentDimmed.size() && segmentDimmed[i]) || (i == 1 && dimmed);
        return faint ? segmentColour (i).withAlpha ((juce::uint8) 0x4c) : segmentColour (i);
    };
    g.setColour (colourOf (0));
    g.fillRect (juce::Rectangle<float> (0.0f, 0.0f, xL, h));
    g.setColour (colourOf (1));
    // The max keeps the band's width at zero or more when the upper thumb sits left of the lower
    // one.
    g.fillRect (juce::Rectangle<float> (xL, 0.0f, std::max (xU - xL, 0.0f), h));
    g.setColour (colourOf (2));
    g.fillRect (juce::Rectangle<float> (xU, 0.0f, w - xU, h));

    g.setColour (juce::Colours::white);
    for (auto x : { xL, xU })
        g.fillRoundedRectangle (x - 2.0f, 0.15f * h, 4.0f, 0.7f * h, 1.6f);
    g.drawRect (juce::Rectangle<float> (0.0f, 0.0f, w, h), 0.5f * getLineThickness());

    // Read guarded: the view may paint before its container attached it.
    lowerLabel->setText (lowerParameter != nullptr ? hertzText (HostParameters::getPlainValue (*lowerParameter)) : juce::String(),
                         juce::dontSendNotification);
    upperLabel->setText (upperParameter != nullptr ? hertzText (HostParameters::getPlainValue (*upperParameter)) : juce::String(),
                         juce::dontSendNotification);
}

void DoubleSliderView::mouseDown (const juce::MouseEvent& e)
{
    if (e.mods.isRightButtonDown())
        return;
    if (parameterState != nullptr && parameterState->undoManager != nullptr)
        parameterState->undoManager->beginNewTransaction();
    // The max avoids dividing by zero in a zero-width view; p is not clamped, so a press can give
    // a value outside 0..1.
    const auto p = (float) e.x / (float) std::max (getWidth(), 1);
    dragStartProportion = p;
    dragMode = chooseDragMode (p, lowerProportion, upperProportion);
    // The band drag moves both thumbs by the offset from the press point, so their starting
    // positions are kept; a single-thumb drag jumps straight to the pointer.
    if (dragMode == dragBoth)
    {
        dragStartLower = lowerProportion;
        dragStartUpper = upperProportion;
    }
    applyDrag (e);
}

void DoubleSliderView::mouseDrag (const juce::MouseEvent& e)
{
    if (e.mods.isRightButtonDown())
        return;
    applyDrag (e);
}

void DoubleSliderView::mouseUp (const juce::MouseEvent& e)
{
    if (! e.mods.isRightButtonDown())
        applyDrag (e);
    dragMode = noDrag;
}

void DoubleSliderView::applyDrag (const juce::MouseEvent& e)
{
    const auto p = (float) e.x / (float) std::max (getWidth(), 1);
    switch (dragMode)
    {
        case dragLower:
            lowerProportion = p;
            setFrequencyFromProportion (p, lowerParameter, lowerSpan.get());
            break;
        case dragUpper:
            upperProportion = p;
            setFrequencyFromProportion (p, upperParameter, upperSpan.get());
            break;
        case dragBoth:
        {
            // Example: lower 0.2 and upper 0.6, pressed at 0.4 and dragged to 0.9, give s 0.5, so
            // lower becomes 0.7 and upper 1.1, clamped to 1.0; each thumb is clamped on its own,
            // so the band narrows at the edges.
            const auto s = p - dragStartProportion;
            lowerProportion = std::clamp (dragStartLower + s, 0.0f, 1.0f);
            upperProportion = std::clamp (dragStartUpper + s, 0.0f, 1.0f);
            setFrequencyFromProportion (lowerProportion, lowerParameter, lowerSpan.get());
            setFrequencyFromProportion (upperProportion, upperParameter, upperSpan.get());
            break;
        }
        default:
            // noDrag, before any press or after mouseUp, returns without writing or repainting.
            return;
    }
    repaint();
}
