#pragma once

#include <juce_graphics/juce_graphics.h>

#include <algorithm>
#include <cmath>

// Luminance contrast between colours, as the usual legibility guidelines measure it: text
// wants at least 4.5 : 1 against what is drawn under it.
namespace Contrast
{
// Relative luminance of an opaque sRGB colour, 0 (black) to 1 (white); alpha is ignored.
inline float luminance (juce::Colour colour) noexcept
{
    const auto linear = [] (juce::uint8 channel)
    {
        const auto c = (float) channel / 255.0f;
        return c <= 0.04045f ? c / 12.92f : std::pow ((c + 0.055f) / 1.055f, 2.4f);
    };
    return 0.2126f * linear (colour.getRed()) + 0.7152f * linear (colour.getGreen()) + 0.0722f * linear (colour.getBlue());
}

// (lighter + 0.05) / (darker + 0.05): 1 for equal luminances, 21 for black on white.
inline float ratio (juce::Colour a, juce::Colour b) noexcept
{
    const auto la = luminance (a), lb = luminance (b);
    return (std::max (la, lb) + 0.05f) / (std::min (la, lb) + 0.05f);
}

// Of two text colours, the one that stands out more against background (opaque).
inline juce::Colour readableOn (juce::Colour background, juce::Colour light, juce::Colour dark) noexcept
{
    return ratio (light, background) >= ratio (dark, background) ? light : dark;
}

// The text colour moved toward white (toward black on a light background) just far enough to
// stand out from the opaque background by target : 1; unchanged when it already does.
inline juce::Colour atLeast (juce::Colour text, juce::Colour background, float target) noexcept
{
    const auto toward = luminance (background) < 0.18f ? juce::Colours::white : juce::Colours::black;
    for (int step = 0; step <= 50; ++step)
    {
        const auto candidate = text.interpolatedWith (toward, (float) step / 50.0f);
        if (ratio (candidate, background) >= target)
            return candidate;
    }
    return toward;
}
} // namespace Contrast
