#pragma once

#include "dsp/blocks/BiquadFilter.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <cstdint>

struct ParameterSpan;

// The frequency and level axes of the filter drawings, the magnitude
// responses drawn on them, and the writing of a frequency parameter from a
// proportion of its span (also used by the double slider). Pure functions;
// message thread.
namespace FilterAxis
{
// Lowest frequency of the axis, Hz.
constexpr float minFrequency = 12.0f;
// Octaves across the width (12 Hz .. 24576 Hz, limited to maxFrequency).
constexpr std::int64_t octaves = 11;
// Highest frequency drawn or read out, Hz.
constexpr float maxFrequency = 21940.299f;
// Decibels above and below the middle line.
constexpr float rangeDb = 24.0f;
// Responses are evaluated at this rate.
constexpr float sampleRate = 44100.0f;

// The frequency column x of a view width pixels wide shows, Hz.
float columnFrequency (float x, float width, float lowest = minFrequency, std::int64_t octaveCount = octaves) noexcept;
// The column of a frequency: the frequency is first clamped to
// [lowest, maxFrequency], so 0, negative and NaN frequencies land on the left edge.
float frequencyToX (float frequency, float width, float lowest = minFrequency, std::int64_t octaveCount = octaves) noexcept;
// The row of a level in dB (+range at the top, 0 in the middle).
float levelToY (float levelDb, float height, float range = rangeDb) noexcept;
// The level of a row y (the inverse of levelToY).
float yToLevel (float y, float height, float range = rangeDb) noexcept;
} // namespace FilterAxis

// One biquad section of a drawn response.
struct FilterSection
{
    // Hz and dB; clamped to the axis (12 .. 21940.299 Hz, -24 .. 24 dB) before designing.
    float frequency = 1000.0f;
    float resonance = 0.0f;
    float gain = 0.0f;
    // designBiquad type.
    int type = TorvinDSP::biquadLowPass;
    // Disabled sections are left out of the product.
    bool enabled = true;
};

// |H(e^(j pi f / 22050))| of a designed section; 1 for f above 22050 Hz.
float biquadMagnitude (const TorvinDSP::BiquadCoefficients& coefficients, float frequency) noexcept;
// Designs one section at the axis rate with its inputs clamped to the axis.
TorvinDSP::BiquadCoefficients designSection (const FilterSection& section) noexcept;

// How a response path is shaped.
struct ResponseStyle
{
    // The magnitude of each section is raised to this power.
    int stages = 1;
    // Levels are limited to [lowestDb, highestDb]; a non-finite level (a zero
    // magnitude) is drawn at the bottom edge.
    float lowestDb = -1.0e9f;
    float highestDb = FilterAxis::rangeDb;
    // Close through (w, h/2) before (w, h).
    bool throughMiddle = false;
};

// The level in dB at frequency f of the enabled sections together (0 dB when none is enabled).
float responseLevel (const TorvinDSP::BiquadCoefficients* designed, const FilterSection* sections, int count, int stages, float frequency) noexcept;
// The closed response path over a w x h view: one point per pixel column.
juce::Path buildResponsePath (const FilterSection* sections, int count, const ResponseStyle& style, float width, float height);

// Paints a filter view's response over a view of the given height: the live
// response (when given) filled in the half-dark accent, the response filled
// with the accent fading from the middle down (fainter when faint), the live
// outline in half-white, then the response outline in white.
void paintResponse (juce::Graphics& g, const juce::Path& response, const juce::Path* live, juce::Colour accent, bool faint, float height,
                    float lineThickness);

// Writes the frequency at a proportion of the span in note space
// (frequencyAtProportion) to the parameter (snapped to its range; the host is
// told only of a change). Nothing without a parameter or span.
void setFrequencyFromProportion (float proportion, juce::RangedAudioParameter* parameter, const ParameterSpan* span);
