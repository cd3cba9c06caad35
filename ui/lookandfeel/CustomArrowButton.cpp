/*
 * Builds the arrow's unit triangle once, turned by direction, and scales a copy of it into the
 * button each time it is painted, one pixel right and down while pressed. The arrow is painted as
 * a drop shadow, tighter when pressed, with the arrow filled in arrowColour over it.
 */
#include "ui/lookandfeel/CustomArrowButton.h"

#include "ui/lookandfeel/LayoutMetrics.h"

CustomArrowButton::CustomArrowButton (const juce::String& name, float direction, juce::Colour fill)
    : juce::ArrowButton (name, direction, fill), arrowColour (fill)
{
    arrowPath.addTriangle (0.0f, 0.0f, 0.0f, 1.0f, 1.0f, 0.5f);
    arrowPath.applyTransform (juce::AffineTransform::rotation (direction * juce::MathConstants<float>::twoPi, 0.5f, 0.5f));
}

juce::Path CustomArrowButton::placedArrow (float width, float height, bool down) const
{
    auto placed = arrowPath;
    const float d = down ? 1.0f : 0.0f;
    // The arrow fills a square of width - 10 pixels, 5 pixels in from the left and centred
    // vertically; a 30 x 20 button gives a 20 x 20 square at (5, 0).
    const float s = width - 10.0f;
    placed.applyTransform (placed.getTransformToScaleToFit (juce::Rectangle<float> (5.0f + d, (height - s) / 2.0f + d, s, s), false));
    return placed;
}

void CustomArrowButton::paintButton (juce::Graphics& g, bool, bool shouldDrawButtonAsDown)
{
    const auto arrow = placedArrow ((float) getWidth(), (float) getHeight(), shouldDrawButtonAsDown);
    juce::DropShadow (Palette::withAlphaByte (Palette::black, Palette::shadowAlpha), shouldDrawButtonAsDown ? 2 : 4, {}).drawForPath (g, arrow);
    g.setColour (arrowColour);
    g.fillPath (arrow);
}
