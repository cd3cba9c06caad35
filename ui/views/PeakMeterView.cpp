/*
 * Paints one bar per channel. barAcross splits the cross axis into equal bars with gaps,
 * displayValue maps a level onto the bar scale, and filledSpan turns that value into a stretch
 * along the level axis. paint draws a faint full-length track and then the filled part, swapping
 * the axes when horizontal.
 */
#include "PeakMeterView.h"

#include "ui/lookandfeel/LayoutMetrics.h"

#include <algorithm>

PeakMeterView::BarGeometry PeakMeterView::barAcross (int i, int n, int extent, float lineThickness) const noexcept
{
    // narrow keeps 60 % of the extent, centred by the integer half of the rest, with gaps of two
    // line thicknesses. Extent 100, thickness 1 and two bars give f 29, with bars at 20 and 51.
    const auto b = narrow ? (int) ((float) extent * 0.6f) : extent;
    const auto g = 2.0f * lineThickness;
    const auto f = ((float) b - (float) (n - 1) * g) / (float) n;
    return { (f + g) * (float) i + (float) ((extent - b) / 2), f };
}

float PeakMeterView::displayValue (float level) const noexcept
{
    if (decibels)
        return std::min (std::max ((1.0f - (level - 20.0f) / 80.0f) * 1.5f, 0.0f), 1.0f);
    return std::min (std::max (level, bipolar ? -1.0f : 0.0f), 1.0f);
}

juce::Range<float> PeakMeterView::filledSpan (float v, float length) const noexcept
{
    if (bipolar)
    {
        const auto middle = length / 2.0f;
        // A positive v fills upward from the middle and a negative v fills downward.
        return v > 0.0f ? juce::Range<float> (middle - v * middle, middle) : juce::Range<float> (middle, middle - v * middle);
    }
    if (inverted)
        return { v * length, length };
    // A non-inverted bar fills from the top (along 0) down to v x length.
    return { 0.0f, v * length };
}

void PeakMeterView::paint (juce::Graphics& g)
{
    const auto n = stereo ? 2 : 1;
    const auto t = getLineThickness();
    const auto across = horizontal ? getHeight() : getWidth();
    const auto length = (float) (horizontal ? getWidth() : getHeight());

    auto barColour = dimmed ? accentColour.withAlpha ((juce::uint8) 0x66) : accentColour;
    // Blinking: the bar dims for half of every second of frames at 60 Hz.
    if (blink && (frameCounter / 30) % 2 == 1)
        barColour = barColour.withAlpha ((juce::uint8) 0x66);

    // A bar laid out vertically (along: 0 = top) or, when horizontal, turned so that up is right.
    auto place = [this, length] (float x, float f, juce::Range<float> along) {
        if (! horizontal)
            return juce::Rectangle<float> (x, along.getStart(), f, along.getLength());
        // Flips the level axis into x: along 0 becomes the right edge.
        return juce::Rectangle<float> (length - along.getEnd(), x, along.getLength(), f);
    };

    for (int i = 0; i < n; ++i)
    {
        const auto bar = barAcross (i, n, across, t);
        g.setColour (accentColour.withAlpha ((juce::uint8) 0x26));
        g.fillRect (place (bar.x, bar.f, { 0.0f, length }));

        // n is at most 2, matching the two entries of shownLevels.
        const auto level = shownLevels[(size_t) i];
        const auto span = filledSpan (displayValue (level), length);
        g.setColour (barColour);
        g.fillRect (place (bar.x, bar.f, span));
    }
}
