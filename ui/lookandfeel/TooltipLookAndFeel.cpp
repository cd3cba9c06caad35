/*
 * Lays out and paints tooltips. tipFont takes the user-interface font, raised to the legible floor
 * when smaller. tipLines wraps the text into the width the editor leaves after padding and
 * margins. tipBounds sizes the box to its widest line and places it by the pointer inside the
 * area. getTooltipBounds and drawTooltip both use tipFont, so the box that is measured and the
 * text painted into it share one font. drawTooltip wraps the text again at the box's inner width
 * instead of being handed the lines, so its breaks depend on that width matching the one tipBounds
 * produced.
 */
#include "ui/lookandfeel/TooltipLookAndFeel.h"

#include "ui/lookandfeel/LayoutMetrics.h"
#include "ui/lookandfeel/TextFit.h"

#include <algorithm>
#include <cmath>

const juce::Colour TooltipLookAndFeel::textColour = Palette::light;
const juce::Colour TooltipLookAndFeel::fillColour = Palette::dark;

namespace
{
// Around the text, and between the tip and the editor's edge, in parts of the font's height.
constexpr float padding = 0.4f, margin = 0.25f;
// How far under the pointer the tip begins: clear of an arrow pointer's tip.
constexpr float belowPointer = 1.2f;

// Converts a share of the font height to whole pixels, never fewer than 2. At a 13 px font,
// padding 0.4 gives 5 and margin 0.25 gives 3, since 3.25 rounds down.
int inPixels (const juce::Font& font, float share)
{
    return std::max (2, juce::roundToInt (font.getHeight() * share));
}
} // namespace

juce::Font TooltipLookAndFeel::tipFont()
{
    auto font = getUIFont();
    font.setHeight (std::max (font.getHeight(), TextFit::minimumHeight));
    return font;
}

juce::StringArray TooltipLookAndFeel::tipLines (const juce::String& tipText, const juce::Font& font, int areaWidth)
{
    // The text's room is the area width less padding and margin on both sides: at a 13 px font and
    // an 800 px area, 800 - 2 * (5 + 3) = 784. It is clamped to at least 1, so a very narrow area
    // still yields lines, one character each at worst.
    const auto room = (float) (areaWidth - 2 * (inPixels (font, padding) + inPixels (font, margin)));
    return TextFit::wrapped (font, tipText, std::max (1.0f, room));
}

juce::Rectangle<int> TooltipLookAndFeel::tipBounds (const juce::String& tipText, const juce::Font& font, juce::Point<int> pointer,
                                                    juce::Rectangle<int> area)
{
    const auto lines = tipLines (tipText, font, area.getWidth());
    float widest = 0.0f;
    for (const auto& line : lines)
        widest = std::max (widest, font.getStringWidthFloat (line));

    const auto pad = inPixels (font, padding);
    // Both sizes are rounded up so the widest line never reaches into the padding; the height
    // allows one font height per line.
    const auto width = (int) std::ceil (widest) + 2 * pad;
    const auto height = (int) std::ceil (font.getHeight() * (float) lines.size()) + 2 * pad;
    const auto inside = area.reduced (inPixels (font, margin));

    const auto below = pointer.y + inPixels (font, belowPointer);
    // The tip goes below the pointer by belowPointer font heights when it ends above the inner
    // bottom, otherwise it ends a margin above the pointer.
    const auto y = below + height <= inside.getBottom() ? below : pointer.y - inPixels (font, margin) - height;
    // The tip is centred on the pointer's x, then moved to lie within the area less its margin.
    return juce::Rectangle<int> (pointer.x - width / 2, y, width, height).constrainedWithin (inside);
}

juce::Rectangle<int> TooltipLookAndFeel::getTooltipBounds (const juce::String& tipText, juce::Point<int> screenPos,
                                                           juce::Rectangle<int> parentArea)
{
    return tipBounds (tipText, tipFont(), screenPos, parentArea);
}

void TooltipLookAndFeel::drawTooltip (juce::Graphics& g, const juce::String& text, int width, int height)
{
    // The fill comes first and the 1 px frame goes over its edge.
    const auto bounds = juce::Rectangle<int> (width, height);
    g.setColour (fillColour);
    g.fillRect (bounds);
    g.setColour (textColour);
    g.drawRect (bounds, 1);

    // The lines the bounds were made for: the tip is as wide as its widest line and its padding.
    const auto font = tipFont();
    const auto pad = inPixels (font, padding);
    // Here width - 2 * pad equals the rounded-up widest line; the extra half pixel adds slack so
    // the lines break where they did when the box was sized.
    const auto lines = TextFit::wrapped (font, text, (float) (width - 2 * pad) + 0.5f);
    g.setFont (font);
    auto rows = bounds.reduced (pad).toFloat();
    for (const auto& line : lines)
        g.drawText (line, rows.removeFromTop (font.getHeight()), juce::Justification::centredLeft, false);
}
