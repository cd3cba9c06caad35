/*
 * Maps pixels to a logarithmic frequency axis and a linear dB axis, designs biquad sections at a
 * fixed 44.1 kHz, and turns their combined magnitude into filled response paths. buildResponsePath
 * designs each section once with designSection, then for each pixel column converts x to a
 * frequency, gets the dB level of the enabled sections from responseLevel and maps it to a row.
 * paintResponse draws those paths, and setFrequencyFromProportion writes a frequency parameter for
 * the views that drag one. The functions keep no state between calls.
 */
#include "ui/views/FilterResponse.h"

#include "ui/lookandfeel/LayoutMetrics.h"

#include "dsp/maths/NoteScale.h"
#include "processor/HostParameters.h"
#include "ui/views/ParameterSpan.h"

#include <algorithm>
#include <cmath>
#include <complex>
#include <vector>

namespace FilterAxis
{
// Example: width 1100 and x 550 give 12 * 2^(550 * 11 / 1100) = 12 * 2^5.5, about 543 Hz; the
// right edge would be 12 * 2^11 = 24576 Hz, which the min caps at maxFrequency.
float columnFrequency (float x, float width, float lowest, std::int64_t octaveCount) noexcept
{
    if (width <= 0.0f)
        return lowest;
    const auto f = lowest * std::exp2 (x * (float) octaveCount / width);
    return std::min (std::max (f, lowest), maxFrequency);
}

float frequencyToX (float frequency, float width, float lowest, std::int64_t octaveCount) noexcept
{
    // Clamp before the logarithm: log2 of 0 is -inf, and NaN compares false.
    const auto f = std::isnan (frequency) ? lowest : std::clamp (frequency, lowest, maxFrequency);
    // The inverse of columnFrequency: 1536 Hz at width 1100 gives log2(128) = 7, times 100, so
    // column 700.
    return std::log2 (f / lowest) * width / (float) octaveCount;
}

float levelToY (float levelDb, float height, float range) noexcept
{
    // Example with height 200 and range 24: +24 dB maps to row 0, 0 dB to row 100 and -24 dB to
    // row 200; levels outside the range fall above or below the view.
    return height - height / (2.0f * range) * (levelDb + range);
}

float yToLevel (float y, float height, float range) noexcept
{
    // A zero or negative height returns 0 dB instead of dividing by zero.
    return height <= 0.0f ? 0.0f : (height - y) * (2.0f * range) / height - range;
}
} // namespace FilterAxis

float biquadMagnitude (const TorvinDSP::BiquadCoefficients& c, float frequency) noexcept
{
    // Written as a negated <= so that NaN, like any frequency above 22050 Hz, returns a gain of 1.
    if (! (frequency <= FilterAxis::sampleRate * 0.5f))
        return 1.0f;
    // Evaluates H(z) = (a0 + a1 z^-1 + a2 z^-2) / (1 + b1 z^-1 + b2 z^-2) in double at z^-1 =
    // e^(-jw), where w = pi f / 22050 radians per sample.
    const auto w = juce::MathConstants<double>::pi * (double) frequency / (FilterAxis::sampleRate * 0.5);
    const auto z1 = std::polar (1.0, -w);
    const auto z2 = z1 * z1;
    const auto numerator = (double) c.a0 + (double) c.a1 * z1 + (double) c.a2 * z2;
    const auto denominator = 1.0 + (double) c.b1 * z1 + (double) c.b2 * z2;
    return (float) (std::abs (numerator) / std::abs (denominator));
}

TorvinDSP::BiquadCoefficients designSection (const FilterSection& section) noexcept
{
    TorvinDSP::BiquadCoefficients c;
    c.sampleRate = FilterAxis::sampleRate;
    // A flat section until designed, so an undesignable input draws 0 dB.
    c.a0 = 1.0f;
    // NaN takes the fallback, and infinities are clamped to the nearest limit; gain is not
    // clamped, but a non-finite gain becomes 0 dB.
    const auto clampOrDefault = [] (float v, float lo, float hi, float fallback)
    { return std::isnan (v) ? fallback : std::clamp (v, lo, hi); };
    TorvinDSP::designBiquad (c,
                             clampOrDefault (section.frequency, FilterAxis::minFrequency, FilterAxis::maxFrequency, FilterAxis::minFrequency),
                             clampOrDefault (section.resonance, -FilterAxis::rangeDb, FilterAxis::rangeDb, 0.0f),
                             std::isfinite (section.gain) ? section.gain : 0.0f,
                             section.type);
    return c;
}

float responseLevel (const TorvinDSP::BiquadCoefficients* designed, const FilterSection* sections, int count, int stages, float frequency) noexcept
{
    // The product starts at 1, so with no enabled section the result is 0 dB. Example: a magnitude
    // of 0.5 with 2 stages gives 0.25, about -12 dB; a zero magnitude gives log10(0) = -inf.
    double magnitude = 1.0;
    for (int i = 0; i < count; ++i)
        if (sections[i].enabled)
            magnitude *= std::pow ((double) biquadMagnitude (designed[i], frequency), (double) std::max (stages, 1));
    return (float) (20.0 * std::log10 (magnitude));
}

juce::Path buildResponsePath (const FilterSection* sections, int count, const ResponseStyle& style, float width, float height)
{
    juce::Path path;
    std::vector<TorvinDSP::BiquadCoefficients> designed;
    // A negative count reserves nothing and designs no section.
    designed.reserve ((size_t) std::max (count, 0));
    for (int i = 0; i < count; ++i)
        designed.push_back (designSection (sections[i]));

    // The path starts at the bottom-left corner, so closing it fills the area under the curve.
    path.startNewSubPath (0.0f, height);
    // One point per whole pixel column, using the default axis range; a fractional width is
    // truncated.
    const auto columns = (int) width;
    for (int x = 0; x < columns; ++x)
    {
        const auto f = FilterAxis::columnFrequency ((float) x, width);
        const auto level = responseLevel (designed.data(), sections, count, style.stages, f);
        // The clamp uses the style's limits, and the default lowestDb sets no practical floor, so
        // deep cuts fall below the bottom edge; a -inf level from a zero magnitude is placed on
        // the bottom edge.
        const auto y = std::isfinite (level) ? FilterAxis::levelToY (std::clamp (level, style.lowestDb, style.highestDb), height)
                                             : height;
        path.lineTo ((float) x, y);
    }
    if (style.throughMiddle)
        path.lineTo (width, height * 0.5f);
    path.lineTo (width, height);
    path.closeSubPath();
    return path;
}

void setFrequencyFromProportion (float proportion, juce::RangedAudioParameter* parameter, const ParameterSpan* span)
{
    if (parameter != nullptr && span != nullptr)
        HostParameters::setPlainValueNotifyingHost (*parameter, frequencyAtProportion (proportion, span->start, span->end));
}

void paintResponse (juce::Graphics& g, const juce::Path& response, const juce::Path* live, juce::Colour accent, bool faint, float height,
                    float lineThickness)
{
    if (live != nullptr)
    {
        // The live response is filled with each accent channel halved, at alpha 0x66, under the
        // main fill.
        g.setColour (juce::Colour ((juce::uint8) (accent.getRed() / 2), (juce::uint8) (accent.getGreen() / 2), (juce::uint8) (accent.getBlue() / 2),
                                   (juce::uint8) 0x66));
        g.fillPath (*live);
    }

    // The fill fades vertically from the middle row to the bottom edge: alpha 0xff to 0x66
    // normally, 0x66 to 0x1a when faint.
    g.setGradientFill (juce::ColourGradient (accent.withAlpha (faint ? (juce::uint8) 0x66 : (juce::uint8) 0xff), 0.0f, height * 0.5f,
                                             accent.withAlpha (faint ? (juce::uint8) 0x1a : (juce::uint8) 0x66), 0.0f, height, false));
    g.fillPath (response);

    if (live != nullptr)
    {
        g.setColour (Palette::withAlphaByte (Palette::white, 0x80));
        g.strokePath (*live, juce::PathStrokeType (lineThickness));
    }
    g.setColour (juce::Colours::white);
    g.strokePath (response, juce::PathStrokeType (lineThickness));
}
