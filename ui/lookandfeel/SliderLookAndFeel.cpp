/*
 * Draws rotary knobs and linear bars for one slider, keeping the knob, icon and modulation paths
 * between paints. Each draw call first runs updateCache, which clears all three paths when the
 * value or bounds differ from the last call. Each path is then rebuilt only while it is empty, and
 * only the value and the bounds are compared there. The flags and texts (dimmed, showModulation,
 * modulatedValue, centredFill, drawsIcon, the item list, the override) are read at draw time.
 * valueText picks the shown text from an override, an item list or a parameter, in that order.
 */
#include "ui/lookandfeel/SliderLookAndFeel.h"

#include "dsp/parameters/Parameter.h"
#include "ui/lookandfeel/Contrast.h"
#include "ui/lookandfeel/KnobIcons.h"

#include <algorithm>
#include <cmath>

namespace
{
constexpr float pi = juce::MathConstants<float>::pi;
} // namespace

void SliderLookAndFeel::updateCache (double value, int x, int y, int width, int height)
{
    // cachedValue is a float, so the slider's double is compared with its float-narrowed copy. Any
    // change in value or in a bound drops every cached path.
    if (value == (double) cachedValue && cachedBounds[0] == x && cachedBounds[1] == y && cachedBounds[2] == width
        && cachedBounds[3] == height)
        return;

    cachedValue = (float) value;
    cachedBounds[0] = x;
    cachedBounds[1] = y;
    cachedBounds[2] = width;
    cachedBounds[3] = height;
    knobPath.clear();
    iconPath.clear();
    modulationPath.clear();
}

juce::Slider::SliderLayout SliderLookAndFeel::getSliderLayout (juce::Slider& slider)
{
    juce::Slider::SliderLayout layout;
    // The whole local area is the track, with no room set aside for a text box.
    layout.sliderBounds = slider.getLocalBounds();
    return layout;
}

juce::String SliderLookAndFeel::valueText (juce::Slider& slider) const
{
    if (valueTextOverride.isNotEmpty())
        return valueTextOverride;

    const auto value = slider.getValue();
    if (! itemTexts.empty())
    {
        // Out-of-range values show the nearest item rather than reading past the list.
        const auto last = (double) itemTexts.size() - 1.0;
        // A non-finite value reads item 0. With three items, 1.9 truncates to item 1, and 5 or -1
        // clamp to items 2 and 0.
        const auto index = (size_t) std::clamp (std::trunc (std::isfinite (value) ? value : 0.0), 0.0, last);
        return juce::String (itemTexts[index]);
    }
    if (parameter != nullptr)
        return juce::String (parameter->getText ((float) value));
    return {};
}

void SliderLookAndFeel::drawRotarySlider (juce::Graphics& g, int x, int y, int width, int height, float position,
                                          float startAngle, float endAngle, juce::Slider& slider)
{
    updateCache (slider.getValue(), x, y, width, height);

    const float cx = (float) x + (float) width * 0.5f;
    const float cy = (float) y + (float) height * 0.5f;
    // The radius comes from integer halves of the smaller side, so 41 x 60 gives 20.
    const float R = (float) std::min (height / 2, width / 2);
    // a is the pointer angle for position 0..1 between the start and end angles.
    const float a = startAngle + position * (endAngle - startAngle);
    const bool modulationShown = ! dimmed && showModulation;

    if (knobPath.isEmpty())
    {
        // The ring is inset by a stroke width and leaves a 0.2 pi gap at the bottom, where the dot
        // also sits. Rotating by a - pi turns both the gap and the dot to the value's angle a.
        const float r = R - getStrokeWidth();
        knobPath.addCentredArc (cx, cy, r, r, 0.0f, -0.9f * pi, 0.9f * pi, true);
        const float d = 0.18f * r;
        knobPath.addEllipse (cx - 0.5f * d, cy + r - 2.0f * d, d, d);
        knobPath.applyTransform (juce::AffineTransform::rotation (a - pi, cx, cy));
    }

    if (modulationShown && modulationPath.isEmpty())
    {
        const float span = endAngle - startAngle;
        const float m = modulatedValue - position;
        const float radius = R - 0.4f * getStrokeWidth();
        // The arc is built from angle 0 (the top), then rotated by a so it starts at the pointer.
        // For position 0.5 and modulatedValue 0.8 it runs 0.3 of the span clockwise, and a
        // negative m draws it backward.
        modulationPath.addCentredArc (cx, cy, radius, radius, 0.0f, span * std::min (0.0f, m), span * std::max (0.0f, m), true);
        modulationPath.applyTransform (juce::AffineTransform::rotation (a, cx, cy));
    }

    if (modulationShown)
    {
        // Half-brightness accent, drawn under the knob ring so the ring stays on top.
        g.setColour (Palette::scaledRGB (accentColour, 0.5f));
        g.strokePath (modulationPath, juce::PathStrokeType (0.8f * getStrokeWidth(), juce::PathStrokeType::mitered, juce::PathStrokeType::butt));
    }

    g.setColour (dimmed ? Palette::withAlphaByte (accentColour, Palette::dimmedAlpha) : accentColour);
    g.strokePath (knobPath, juce::PathStrokeType (getLineThickness(), juce::PathStrokeType::mitered, juce::PathStrokeType::butt));

    g.setColour (dimmed ? Palette::withAlphaByte (Palette::white, Palette::dimmedAlpha) : Palette::white);
    auto font = getUIFont();
    // The font is capped at 40 % of the height.
    font.setHeight (std::min (font.getHeight(), 0.4f * (float) height));
    g.setFont (font);

    // An icon replaces the value text, in the white or dimmed colour set just above.
    if (drawsIcon)
    {
        drawKnobIcon (g, x, y, width, height, slider);
        return;
    }

    const float fh = font.getHeight();
    // A box half the width, starting a quarter in, one font height tall and centred on cy. The
    // text may wrap to two lines.
    g.drawFittedText (valueText (slider),
                      juce::Rectangle<int> ((int) ((float) width * 0.25f), (int) (cy - fh * 0.5f), (int) ((float) width * 0.5f), (int) fh),
                      juce::Justification::centred, 2);
}

void SliderLookAndFeel::drawKnobIcon (juce::Graphics& g, int x, int y, int width, int height, juce::Slider& slider)
{
    if (iconPath.isEmpty())
        iconPath = KnobIcons::makeKnobIcon (iconName, slider.getValue(), x, y, width, height);
    g.strokePath (iconPath, juce::PathStrokeType (2.0f * getLineThickness(), juce::PathStrokeType::mitered, juce::PathStrokeType::butt));
}

void SliderLookAndFeel::drawLinearSlider (juce::Graphics& g, int x, int y, int width, int height, float position, float, float,
                                          juce::Slider::SliderStyle style, juce::Slider& slider)
{
    updateCache (slider.getValue(), x, y, width, height);

    const bool horizontal = style == juce::Slider::LinearHorizontal;
    const bool modulationShown = ! dimmed && showModulation;
    const float fx = (float) x, fy = (float) y, fw = (float) width, fh = (float) height;

    if (knobPath.isEmpty())
    {
        if (horizontal)
        {
            // With centredFill the bar grows from the middle toward position on either side;
            // otherwise it grows from the left edge.
            const float from = centredFill ? (float) (x + width / 2) : fx;
            knobPath.addRectangle (juce::Rectangle<float>::leftTopRightBottom (std::min (from, position), fy, std::max (from, position), fy + fh));
        }
        else
        {
            // A vertical bar fills from position down to the bottom edge.
            knobPath.addRectangle (juce::Rectangle<float>::leftTopRightBottom (fx, std::min (position, fy + fh), fx + fw, std::max (position, fy + fh)));
        }
    }

    if (modulationShown && modulationPath.isEmpty())
    {
        if (horizontal)
        {
            // The target lies modulatedValue of the width in, and a thin band over the middle
            // tenth of the height joins it to position.
            const float to = modulatedValue * fw;
            modulationPath.addRectangle (juce::Rectangle<float>::leftTopRightBottom (std::min (position, to), fy + 0.45f * fh,
                                                                                     std::max (position, to), fy + 0.55f * fh));
        }
        else
        {
            // Inverted so that high values sit near the top, matching a bar that fills upward.
            const float to = (1.0f - modulatedValue) * fh;
            modulationPath.addRectangle (juce::Rectangle<float>::leftTopRightBottom (fx + 0.45f * fw, std::min (position, to),
                                                                                     fx + 0.55f * fw, std::max (position, to)));
        }
    }

    const auto top = dimmed ? Palette::withAlphaByte (accentColour, Palette::dimmedAlpha) : accentColour;
    const auto foot = Palette::withAlphaByte (accentColour, dimmed ? Palette::sliderFootDimmedAlpha : Palette::sliderFootAlpha);
    // A vertical gradient: the top colour holds down to half height, then fades to the foot colour
    // at the bottom.
    g.setGradientFill (juce::ColourGradient (top, 0.0f, (float) (height / 2), foot, 0.0f, fh, false));
    g.fillPath (knobPath);

    if (modulationShown)
    {
        g.setColour (Palette::scaledRGB (accentColour, 0.5f));
        g.fillPath (modulationPath);
    }

    g.setColour (dimmed ? Palette::withAlphaByte (Palette::white, Palette::dimmedAlpha) : Palette::white);
    // The frame uses half a line thickness in white, dimmed when the slider is.
    g.drawRect (juce::Rectangle<float> (fx, fy, fw, fh), getHalfLineThickness());

    // A centred bar shows no value text. A horizontal one gets a rounded thumb at position, and a
    // vertical one gets nothing more.
    if (centredFill)
    {
        if (horizontal)
        {
            const float s = 2.0f * getLineThickness();
            g.fillRoundedRectangle (position - 0.5f * s, fy + 0.15f * fh, s, 0.7f * fh, 0.4f * s);
        }
        return;
    }

    auto font = getUIFont();
    const float uiHeight = font.getHeight();
    // The font is capped at 45 % of the width, so narrow vertical bars shrink it.
    font.setHeight (std::min (uiHeight, 0.45f * fw));
    g.setFont (font);
    const float th = font.getHeight();

    juce::Rectangle<float> box;
    // Near the left end the box goes right of position, outside the fill; otherwise it goes left,
    // inside the fill.
    if (horizontal)
        box = position < 2.0f * uiHeight ? juce::Rectangle<float> (position, fy, 2.0f * th, fh)
                                         : juce::Rectangle<float> (position - 2.0f * th, fy, 2.0f * th, fh);
    else
        box = position < uiHeight ? juce::Rectangle<float> (0.0f, position, fw, th)
                                  : juce::Rectangle<float> (0.0f, position - th, fw, th);

    // Text that falls inside the bar takes the colour that stands out against the bar's fill
    // there (dark on a light bar), not white whatever is under it.
    const bool insideBar = horizontal ? position >= 2.0f * uiHeight : position < uiHeight;
    if (insideBar)
    {
        const auto centre = box.getCentreY() - fy;
        const auto half = (float) (height / 2);
        // along is how far the text centre lies through the gradient's lower half. With fh = 100
        // and a centre at 80 it is 0.6. The fh > half test keeps the division off zero.
        const auto along = fh > half && centre > half ? std::min (1.0f, (centre - half) / (fh - half)) : 0.0f;
        const auto fill = top.interpolatedWith (foot, along);
        // The bar's fill is partly transparent, so it is laid over the dark panel to get the
        // colour the eye sees.
        const auto under = Palette::dark.overlaidWith (fill);
        const auto text = Contrast::readableOn (under, Palette::white, Palette::black);
        g.setColour (dimmed ? Palette::withAlphaByte (text, Palette::dimmedAlpha) : text);
    }

    // Outside the bar the text keeps the white or dimmed white set for the frame.
    g.drawFittedText (valueText (slider),
                      juce::Rectangle<int> ((int) box.getX(), (int) box.getY(), (int) box.getWidth(), (int) box.getHeight()),
                      juce::Justification::centred, 2);
}
