/*
 * Derives the interface's fonts and stroke widths from the shared LayoutMetrics values. scaled
 * converts a reference-size unit into pixels, and the line and layout getters floor that at one
 * pixel. Each embedded face is built once into a typeface that takes glyphs it lacks from a system
 * font.
 */
#include "ui/lookandfeel/LayoutMetrics.h"

#include "ui/lookandfeel/FallbackTypeface.h"

#include <CobaltDriftFonts.h>

#include <algorithm>

float LayoutMetrics::scaled (float unit) noexcept
{
    // For example, a currentHeight of 720 over a referenceHeight of 360, with contentFraction 0.8
    // and unit 20, gives 2 x 16 = 32.
    const float scale = currentHeight / referenceHeight;
    const float size = contentFraction * unit;
    return scale * size;
}

void LayoutMetrics::reset() noexcept
{
    currentHeight = referenceHeight = contentFraction = 1.0f;
    lineUnit = fontUnit = strokeUnit = 1.0f;
    headerHeight = pageSelectorHeight = stripHeight = 1.0f;
}

namespace
{
// The embedded face, with characters it has no glyph for taken from a system font.
juce::Font makeFont (const char* data, int size)
{
    auto face = juce::Typeface::createSystemTypefaceFor (data, (size_t) size);
    // The new typeface is handed to a reference-counted Typeface::Ptr, which owns it from then on.
    return juce::Font (juce::Typeface::Ptr (new FallbackTypeface (std::move (face), CharacterCoverage::fromFontData (data, (size_t) size))));
}

// The maximum in double precision, narrowed back, as every scaled line width is formed.
float atLeastOne (float value)
{
    return (float) std::max (1.0, (double) value);
}
} // namespace

juce::Font getLightFont()
{
    // A function-local static is initialised once on the first call; C++ makes that initialisation
    // thread-safe. Each caller gets its own copy.
    static const juce::Font font = makeFont (CobaltDriftFonts::Oswald_300Light_ttf, CobaltDriftFonts::Oswald_300Light_ttfSize);
    return font;
}

juce::Font getBoldFont()
{
    static const juce::Font font = makeFont (CobaltDriftFonts::Oswald_700Bold_ttf, CobaltDriftFonts::Oswald_700Bold_ttfSize);
    return font;
}

juce::Font getUIFont()
{
    auto font = getLightFont();
    // Only the height follows the current scale, so the value changes when currentHeight does.
    font.setHeight (LayoutMetrics::scaled (LayoutMetrics::fontUnit));
    return font;
}

float getLineThickness()
{
    return atLeastOne (LayoutMetrics::scaled (LayoutMetrics::lineUnit));
}

float getHalfLineThickness()
{
    return 0.5f * getLineThickness();
}

float getStrokeWidth()
{
    return 2.0f * atLeastOne (LayoutMetrics::scaled (LayoutMetrics::strokeUnit));
}

float getLayoutUnit()
{
    return atLeastOne (LayoutMetrics::scaled (LayoutMetrics::strokeUnit));
}
