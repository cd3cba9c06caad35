/*
 * Draws a curve bent by a single parameter a, together with a faint live curve and dots for live
 * points. It reads the parameter and live values from pointers its owner sets. refresh polls the
 * live atomics and repaints only when something changed. Mouse handlers turn a diagonal drag into
 * a change of the parameter and a double-click into its default. Hover changes only set
 * needsRepaint, so they appear on the next refresh.
 */
#include "ui/views/SimpleCurveView.h"

#include "processor/HostParameters.h"
#include "ui/lookandfeel/LayoutMetrics.h"

#include <algorithm>
#include <cmath>

namespace
{
float signOf (float x) noexcept
{
    return x > 0.0f ? 1.0f : (x < 0.0f ? -1.0f : 0.0f);
}

// NaN counts as 0, so the curve formulas never see it.
float clampAmount (float a) noexcept
{
    return std::isnan (a) ? 0.0f : std::clamp (a, -1.0f, 1.0f);
}
} // namespace

SimpleCurveView::SimpleCurveView() = default;
SimpleCurveView::~SimpleCurveView() = default;

float SimpleCurveView::shape (float u, float a) noexcept
{
    a = clampAmount (a);
    // At a = +-1 the formula is 0/0 where its limits are: a = 1 is flat at 0
    // up to the ends (+-1), a = -1 jumps to +-1 right away.
    if (a >= 1.0f)
        return std::abs (u) >= 1.0f ? signOf (u) : 0.0f;
    if (a <= -1.0f)
        return signOf (u);
    // Example: a = 0.5 and u = 0.5 give 0.25 / (0.5 - 0.5 + 1) = 0.25. At a = 0 the curve is the
    // straight line s = u.
    return u * (1.0f - a) / (a - 2.0f * a * std::abs (u) + 1.0f);
}

float SimpleCurveView::inputFor (float t, float a) noexcept
{
    a = clampAmount (a);
    if (a >= 1.0f)
        return signOf (t);
    if (a <= -1.0f)
        return std::abs (t) >= 1.0f ? signOf (t) : 0.0f;
    // This undoes shape: t = 0.25 and a = 0.5 give 0.375 / 0.75 = 0.5, the u shape maps to 0.25.
    return (a + 1.0f) * t / (2.0f * a * std::abs (t) + (1.0f - a));
}

juce::Path SimpleCurveView::curvePath (float a, bool bipolar, float w, float h)
{
    juce::Path p;
    // Starts at the bottom-left corner. Bipolar curves map u -1..1 onto the width and output -1..1
    // onto the height, so s = -1 lands at y = h.
    p.startNewSubPath (0.0f, h);
    for (int i = 0; i < 100; ++i)
    {
        const auto g = (float) i / 100.0f;
        const auto u = bipolar ? 2.0f * g - 1.0f : g;
        p.lineTo (w * g, (1.0f - shape (u, a)) * (bipolar ? 0.5f : 1.0f) * h);
    }
    // The 100 steps stop short of u = 1, so the path is finished at the top-right corner.
    p.lineTo (w, 0.0f);
    return p;
}

float SimpleCurveView::currentValue() const
{
    // Without a parameter, the view shows its default value.
    return curveParameter != nullptr ? HostParameters::getPlainValue (*curveParameter) : defaultValue;
}

void SimpleCurveView::setValue (float value)
{
    if (curveParameter != nullptr)
        HostParameters::setPlainValueNotifyingHost (*curveParameter, value);
}

void SimpleCurveView::refresh()
{
    // Each live slot is compared with the stored copy, and a repaint is flagged on any change.
    if (livePointsSource != nullptr)
        for (size_t i = 0; i < pointCount(); ++i)
        {
            const auto v = livePointsSource[i].load (std::memory_order_relaxed);
            if (v != points[i])
            {
                points[i] = v;
                needsRepaint = true;
            }
        }
    if (liveSource != nullptr)
    {
        const auto raw = liveSource->load (std::memory_order_relaxed);
        // The conversion runs only when the raw value changes.
        if (raw != lastLiveRaw)
        {
            lastLiveRaw = raw;
            // The normalised live value is clamped, mapped to the parameter's plain range and
            // snapped to a legal value, so it is comparable with currentValue.
            const auto clamped = std::isnan (raw) ? 0.0f : std::clamp (raw, 0.0f, 1.0f);
            liveValue = curveParameter != nullptr
                            ? curveParameter->getNormalisableRange().snapToLegalValue (curveParameter->convertFrom0to1 (clamped))
                            : clamped;
            needsRepaint = true;
        }
    }
    if (needsRepaint)
    {
        needsRepaint = false;
        repaint();
    }
}

void SimpleCurveView::paint (juce::Graphics& g)
{
    const auto t = getLineThickness();
    const auto w = (float) getWidth();
    const auto h = (float) getHeight();
    const auto value = currentValue();
    const juce::PathStrokeType::JointStyle joint = juce::PathStrokeType::curved;
    const juce::PathStrokeType::EndCapStyle cap = juce::PathStrokeType::rounded;

    g.setColour (dimmed ? accentColour.withAlpha ((juce::uint8) 0x1a) : accentColour);
    g.strokePath (curvePath (value, bipolar, w, h), juce::PathStrokeType (t * (hovered ? 2.2f : 1.8f), joint, cap));

    // The live curve is drawn only when it differs from the set value.
    if (liveSource != nullptr && liveValue != value)
    {
        g.setColour (accentColour.withAlpha (dimmed ? 0x1a / 255.0f : 0.2f));
        g.strokePath (curvePath (liveValue, bipolar, w, h), juce::PathStrokeType (t * 1.8f, joint, cap));
    }

    if (livePointsSource != nullptr)
    {
        g.setColour (dimmed ? accentColour.withAlpha ((juce::uint8) 0x66) : accentColour);
        const auto d = 5.0f * t;
        for (size_t i = 0; i < pointCount(); ++i)
        {
            const auto p = points[i];
            // Skips points outside -1..1 (NaN included) and repeats of an earlier point, so each
            // distinct point is drawn once.
            if (! (p >= -1.0f && p <= 1.0f) || std::find (points.begin(), points.begin() + (std::ptrdiff_t) i, p) != points.begin() + (std::ptrdiff_t) i)
                continue;
            // The x comes from the inverse of the shape, so the dot sits on the drawn curve at
            // output p.
            const auto u = inputFor (p, value);
            const auto x = w * (bipolar ? u * 0.5f + 0.5f : u);
            const auto y = h * (1.0f - (bipolar ? p * 0.5f + 0.5f : p));
            g.fillEllipse (x - d * 0.5f, y - d * 0.5f, d, d);
        }
    }

    g.setColour (juce::Colours::white.withAlpha (dimmed ? (juce::uint8) 0x66 : (juce::uint8) 0xff));
    g.drawRect (juce::Rectangle<float> (0.0f, 0.0f, w, h), 0.5f * t);
}

void SimpleCurveView::mouseDown (const juce::MouseEvent& e)
{
    if (e.mods.isRightButtonDown())
        return;
    // Each left press begins a new transaction on the state's undo manager.
    if (parameterState != nullptr && parameterState->undoManager != nullptr)
        parameterState->undoManager->beginNewTransaction();
    dragStart = e.getPosition();
    valueAtDragStart = currentValue();
}

void SimpleCurveView::mouseDrag (const juce::MouseEvent& e)
{
    const auto w = (float) getWidth(), h = (float) getHeight();
    const auto half = std::sqrt (w * w + h * h) * 0.5f;
    if (e.mods.isRightButtonDown() || half <= 0.0f)
        return;
    // The drag is measured along the down-right diagonal as dx + dy. Multiplying by 0.7071
    // projects it onto the diagonal, scaled by half the diagonal. For example, in a 100 x 100
    // view, dragging 100 right and 100 down gives 200 * 0.7071 / 70.7 = 2, the full -1..1 span.
    const auto moved = (float) ((e.x + e.y) - (dragStart.x + dragStart.y));
    setValue (valueAtDragStart + moved * 0.7071f / half);
}

void SimpleCurveView::mouseDoubleClick (const juce::MouseEvent& e)
{
    if (! e.mods.isRightButtonDown())
        setValue (defaultValue);
}

void SimpleCurveView::mouseEnter (const juce::MouseEvent&)
{
    // Only flags a repaint; refresh performs it.
    hovered = true;
    needsRepaint = true;
}

void SimpleCurveView::mouseExit (const juce::MouseEvent&)
{
    hovered = false;
    needsRepaint = true;
}
