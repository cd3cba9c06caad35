/*
 * Paints and drives an XY pad that adds a momentary stop parameter. A left press sets stop to 1
 * through the host, and a left release sets it back to 0 and resets the drawn position to the
 * origin. resized derives the label, box and margin sizes from the view and clears the cached
 * icon, which paint rebuilds when it next runs. paint draws the base pad, a centre square that
 * grows while stop is non-zero, the time readout, a decay curve only when stop is exactly 1, and
 * the ring icon clipped to the view's ellipse.
 */
#include "ui/views/FreezeXYControlView.h"

#include "processor/HostParameters.h"
#include "ui/lookandfeel/LayoutMetrics.h"

#include <cmath>

FreezeXYControlView::FreezeXYControlView() : timeLabel (std::make_unique<juce::Label>())
{
    showHandle = false;
    // The label lets clicks through, so presses on it still reach the pad.
    timeLabel->setInterceptsMouseClicks (false, false);
    addAndMakeVisible (*timeLabel);
}

FreezeXYControlView::~FreezeXYControlView() = default;

juce::String FreezeXYControlView::timeText (float yp)
{
    // Linear map of yp 0..1 onto 50..2000, truncated toward zero: yp 0.5 gives 0.5 x 1950 + 50 =
    // 1025, so "1025ms".
    return juce::String ((int) (yp * 1950.0f + 50.0f)) + "ms";
}

juce::Path FreezeXYControlView::decayPath (float xp, float m, float b, float l, float h)
{
    juce::Path p;
    // The box is b wide and l tall, m in from the left and m up from the bottom; the outline
    // returns to its bottom-left corner before the curve starts.
    p.startNewSubPath (m, h - m);
    p.lineTo (m + b, h - m);
    p.lineTo (m + b, h - l - m);
    p.lineTo (m, h - l - m);
    p.lineTo (m, h - m);
    // xp 0..1 maps e onto -4..4, and k follows from e: xp 0 gives e -4 and k 5; xp 0.5 gives k 1,
    // a straight diagonal; xp 1 gives e 4 and k 1 / 2.2, about 0.45.
    const auto e = (2.0f * xp - 1.0f) * 4.0f;
    const auto k = e > 0.0f ? 1.0f / (0.3f * e + 1.0f) : 1.0f - e;
    // These 41 points run from the box's top-left (u 0) to its bottom-right (u 1). A large k keeps
    // u^k small, so the curve stays high and drops late; a k below 1 drops early.
    for (int n = 0; n <= 40; ++n)
    {
        const auto u = (float) n / 40.0f;
        p.lineTo (u * b + m, h - l + l * std::pow (u, k) - m);
    }
    return p;
}

juce::Path FreezeXYControlView::iconOutline()
{
    // A ring around the centre (47.5, 48): an outer circle of 24 cubic
    // segments and an inner one of 24 running the other way, so the centre
    // square and the pad's fills show through the hole.
    constexpr int segmentsPerCircle = 24;
    const auto centre = juce::Point<float> (47.5f, 48.0f);
    const auto step = juce::MathConstants<float>::twoPi / (float) segmentsPerCircle;
    // Tangent length of a cubic arc over the step angle, per unit radius.
    const auto handle = 4.0f / 3.0f * std::tan (step / 4.0f);

    juce::Path p;
    const auto addCircle = [&] (float radius, float direction)
    {
        const auto pointAt = [&] (float a) { return centre + juce::Point<float> (std::sin (a), -std::cos (a)) * radius; };
        const auto tangentAt = [&] (float a) { return juce::Point<float> (std::cos (a), std::sin (a)) * radius * handle * direction; };
        p.startNewSubPath (pointAt (0.0f));
        for (int i = 0; i < segmentsPerCircle; ++i)
        {
            const auto a0 = direction * (float) i * step;
            const auto a1 = direction * (float) (i + 1) * step;
            // The control points sit one scaled tangent after the start and one before the end,
            // which bends each segment into a circular arc.
            p.cubicTo (pointAt (a0) + tangentAt (a0), pointAt (a1) - tangentAt (a1), pointAt (a1));
        }
        p.closeSubPath();
    };
    // Radii 43.5 and 36 leave a ring 7.5 units wide in the 100-unit design square.
    addCircle (43.5f, 1.0f);
    addCircle (36.0f, -1.0f);
    return p;
}

void FreezeXYControlView::resized()
{
    const auto w = (float) getWidth();
    const auto h = (float) getHeight();
    // Sizes follow the view: a 400 x 300 view gives label height 30, box width 64 and margin 6.
    labelHeight = 0.1f * h;
    boxWidth = 0.16f * w;
    margin = 0.015f * w;
    // The label spans two box widths and ends where the decay box's top edge lies (h - l - m), so
    // it sits directly above the box.
    timeLabel->setBounds (0, (int) (h - 2.0f * labelHeight - margin), (int) (2.0f * boxWidth), (int) labelHeight);
    timeLabel->setFont (getUIFont().withHeight (0.7f * labelHeight));
    // Emptying the icon path makes paint rebuild it at the new scale.
    iconPath.clear();
}

void FreezeXYControlView::mouseDown (const juce::MouseEvent& e)
{
    // Right-clicks are ignored completely, so they neither reach the base pad nor touch stop.
    if (e.mods.isRightButtonDown())
        return;
    XYControlView::mouseDown (e);
    if (stopParameter != nullptr)
        HostParameters::setPlainValueNotifyingHost (*stopParameter, 1.0f);
}

void FreezeXYControlView::mouseUp (const juce::MouseEvent& e)
{
    // Only a left release resets stop and the position; dragging is cleared for either button.
    if (! e.mods.isRightButtonDown())
    {
        if (stopParameter != nullptr)
            HostParameters::setPlainValueNotifyingHost (*stopParameter, 0.0f);
        xProportion = 0.0f;
        yProportion = 0.0f;
        repaint();
    }
    dragging = false;
}

void FreezeXYControlView::refresh()
{
    XYControlView::refresh();
}

void FreezeXYControlView::paint (juce::Graphics& g)
{
    XYControlView::paint (g);

    const auto t = getLineThickness();
    const auto w = (float) getWidth();
    const auto h = (float) getHeight();
    // Read guarded: the view may paint before its container attached it.
    const auto s = stopParameter != nullptr ? HostParameters::getPlainValue (*stopParameter) : 0.0f;

    // The square is larger while stop is non-zero: with h 340 its side is 100 rather than about
    // 94.4.
    const auto d = s != 0.0f ? h / 3.4f : h / 3.6f;
    g.setColour (juce::Colours::white.withAlpha (dimmed ? (juce::uint8) 0x66 : (juce::uint8) 0xff));
    g.fillRoundedRectangle (0.5f * (w - d), 0.5f * (h - d), d, d, 0.1f * d);

    // The readout is blank whenever stop is 0.
    timeLabel->setText (s != 0.0f ? timeText (yProportion) : juce::String(), juce::dontSendNotification);

    // The decay curve needs stop exactly 1; a fractional stop shows the readout but no curve.
    if (s == 1.0f)
    {
        g.setColour (juce::Colours::white);
        g.strokePath (decayPath (xProportion, margin, boxWidth, labelHeight, h),
                      juce::PathStrokeType (1.5f * t, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
    }

    if (iconPath.isEmpty())
    {
        iconPath = iconOutline();
        // Scales the 100-unit design square to the view height, then centres it horizontally. With
        // w 400 and h 300, the scale is 3 and the shift is 50.
        iconPath.applyTransform (juce::AffineTransform::scale (h / 100.0f).translated ((w - h) * 0.5f, 0.0f));
    }
    // Restores the clip when paint returns.
    juce::Graphics::ScopedSaveState clip (g);
    juce::Path ellipse;
    ellipse.addEllipse (getLocalBounds().toFloat());
    // Clips to the ellipse inscribed in the bounds, so any part of the ring outside that oval is
    // cut away.
    g.reduceClipRegion (ellipse);
    g.setColour (accentColour.withAlpha (dimmed ? (juce::uint8) 0x66 : (juce::uint8) 0xff));
    g.fillPath (iconPath);
}
