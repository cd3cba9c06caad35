/*
 * Maps the pointer on a pad to two 0..1 proportions and writes them to two host parameters through
 * their spans. mouseDown opens an undo transaction and starts a drag, and each drag event rewrites
 * both parameters. mouseUp returns the pad to its rest position unless hold is on.
 * parameterValueChanged and setEditing only store atomics; refresh, on the message thread,
 * performs the rest write and the repaint they leave pending.
 */
#include "ui/views/XYControlView.h"

#include "processor/HostParameters.h"
#include "ui/lookandfeel/LayoutMetrics.h"

#include <algorithm>

namespace
{
// Proportions set from skewed or out-of-range values can leave 0..1; NaN gives 0.
float unitAlpha (float a) noexcept
{
    return a > 0.0f ? std::min (a, 1.0f) : 0.0f;
}
} // namespace

XYControlView::XYControlView() = default;
XYControlView::~XYControlView() = default;

juce::Point<float> XYControlView::proportionsAt (int x, int y, int width, int height) noexcept
{
    // A width or height of 0 counts as 1 so the division stays finite.
    const auto w = (float) std::max (width, 1);
    const auto h = (float) std::max (height, 1);
    // A pointer at (50, 25) in a 100 x 100 view gives (0.5, 0.75).
    return { std::clamp ((float) x / w, 0.0f, 1.0f), std::clamp (1.0f - (float) y / h, 0.0f, 1.0f) };
}

juce::Point<float> XYControlView::handleCentre (float xp, float yp, float r, float width, float height) noexcept
{
    // Width 100, r 6 and xp 0 give x = 6; in a view narrower than 2r, the min wins and the centre
    // is width − r.
    return { std::min (std::max (width * xp, r), width - r), std::min (std::max ((1.0f - yp) * height, r), height - r) };
}

void XYControlView::readParameterValues()
{
    // Uses the parameters' normalised values directly, without the spans.
    if (xParameter != nullptr)
        xProportion = xParameter->getValue();
    if (yParameter != nullptr)
        yProportion = yParameter->getValue();
}

void XYControlView::parameterValueChanged (const juce::String& parameterId, float newValue)
{
    if (xSpan != nullptr && parameterId == xSpan->hostId)
        valueToProportion (newValue, &xProportion, xSpan);
    else if (ySpan != nullptr && parameterId == ySpan->hostId)
        valueToProportion (newValue, &yProportion, ySpan);
}

void XYControlView::setValueFromProportion (float p, juce::RangedAudioParameter* parameter, const ParameterSpan* span)
{
    if (parameter != nullptr && span != nullptr)
        HostParameters::setPlainValueNotifyingHost (*parameter, span->start + (span->end - span->start) * p);
}

void XYControlView::valueToProportion (float v, std::atomic<float>* target, const ParameterSpan* span)
{
    if (target == nullptr || span == nullptr)
        return;
    const auto range = span->end - span->start;
    // With span 0..10, v 2.5 stores 0.25 and v 12 stores 1.2.
    target->store (range == 0.0f ? 0.0f : (v - span->start) / range);
}

void XYControlView::setEditing (bool on)
{
    editing = on;
    if (on)
        return;
    xProportion = xRest;
    yProportion = yRest;
    // The caller may be the parameter state's listener on any thread: the
    // parameters are written from the message thread at the next refresh.
    restWritePending = true;
}

void XYControlView::refresh()
{
    // exchange reads and clears the flag in one step, so a request arriving meanwhile is not lost.
    if (restWritePending.exchange (false))
        writeBothParameters();
    if (needsRepaint.exchange (false))
        repaint();
}

void XYControlView::writeBothParameters()
{
    setValueFromProportion (xProportion, xParameter, xSpan);
    setValueFromProportion (yProportion, yParameter, ySpan);
}

void XYControlView::beginUndoTransaction()
{
    if (parameterState != nullptr && parameterState->undoManager != nullptr)
        parameterState->undoManager->beginNewTransaction();
}

void XYControlView::mouseEnter (const juce::MouseEvent&)
{
    hovered = true;
    // Only flags a repaint, which happens at the next refresh.
    needsRepaint = true;
}

void XYControlView::mouseExit (const juce::MouseEvent&)
{
    hovered = false;
    needsRepaint = true;
}

void XYControlView::mouseDown (const juce::MouseEvent& e)
{
    if (e.mods.isRightButtonDown())
        return;
    beginUndoTransaction();
    // setPositionFromMouse does nothing while dragging is clear, so drags not begun by a left
    // press change nothing.
    dragging = true;
    setPositionFromMouse (e);
}

void XYControlView::mouseDrag (const juce::MouseEvent& e)
{
    if (e.mods.isRightButtonDown())
        return;
    setPositionFromMouse (e);
}

void XYControlView::setPositionFromMouse (const juce::MouseEvent& e)
{
    if (! dragging)
        return;
    const auto p = proportionsAt (e.x, e.y, getWidth(), getHeight());
    xProportion = p.x;
    yProportion = p.y;
    writeBothParameters();
    repaint();
}

void XYControlView::mouseUp (const juce::MouseEvent& e)
{
    if (e.mods.isRightButtonDown() || editing)
    {
        dragging = false;
        return;
    }
    // Otherwise the pad springs back: both proportions take the rest values and both parameters
    // are written at once.
    xProportion = xRest;
    yProportion = yRest;
    writeBothParameters();
    repaint();
    dragging = false;
}

void XYControlView::paint (juce::Graphics& g)
{
    const auto t = getLineThickness();
    const auto w = (float) getWidth();
    const auto h = (float) getHeight();
    const auto xp = xProportion.load();
    const auto yp = yProportion.load();

    // With fillsOnlyWhileDragging set, fills and handle appear only during a drag; the frame is
    // always drawn.
    if (! fillsOnlyWhileDragging || dragging)
    {
        if (showFills)
        {
            // The accent wash at alpha 0.7 × x is followed by a white wash at 0.7 × y over it.
            g.setColour (accentColour.withAlpha (unitAlpha (0.7f * xp)));
            g.fillAll();
            g.setColour (juce::Colours::white.withAlpha (unitAlpha (0.7f * yp)));
            g.fillAll();
        }
        if (showHandle)
        {
            const auto d = t * (hovered ? 14.0f : 12.0f);
            const auto r = d * 0.5f;
            const auto c = handleCentre (xp, yp, r, w, h);
            if (! showFills)
            {
                g.setColour (Palette::withAlphaByte (Palette::white, 0x4c));
                g.fillRect (c.x - t * 0.5f, 0.0f, t, h);
                g.fillRect (0.0f, c.y - t * 0.5f, w, t);
            }
            g.setColour (juce::Colours::white);
            g.fillEllipse (c.x - r, c.y - r, d, d);
            g.setColour (accentColour);
            // The accent disc is 90% of the white one's diameter, leaving a white rim.
            g.fillEllipse (c.x - 0.45f * d, c.y - 0.45f * d, 0.9f * d, 0.9f * d);
        }
    }
    g.setColour (juce::Colours::white);
    g.drawRect (getLocalBounds().toFloat(), t * 0.5f);
}
