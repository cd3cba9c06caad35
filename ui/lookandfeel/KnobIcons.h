#pragma once

#include <juce_graphics/juce_graphics.h>

#include <array>
#include <string>
#include <vector>

// The icons a knob can show in its centre, chosen by name and shaped by the
// knob's value. Pure geometry.
namespace KnobIcons
{
// Shape codes of the waveform icon.
enum Shape
{
    cosine = 0,
    sine = 1,
    triangle = 2,
    saw = 3,
    square = 4
};

// A waveform icon's name parsed: "waveform" followed by "|"-separated shape
// names ("cos", "sin", "tri", "saw", "sqr"), "duty" switching the pulse-width
// option on. No shape at all (also "waveform" alone) gives sin, tri, saw, sqr.
struct WaveformList
{
    std::vector<int> shapes;
    bool pulseWidth = false;
};
WaveformList parseWaveformName (const std::string& name);

// The mix at knob value v (0..1): a weight per shape code (neighbouring shapes
// of the list cross-fade linearly) and the square's pulse width (0.5, or
// narrowing to 0.15 over the last part of the range with the "duty" option).
struct WaveformMix
{
    std::array<float, 5> weights {};
    float pulseWidth = 0.5f;
};
WaveformMix waveformMix (const WaveformList& list, float v);

// The icon named name ("doublefilter", "shape", "warmth" or a name starting
// with "waveform") for value v, in the rectangle (x, y, width, height); an
// unknown name gives an empty path.
juce::Path makeKnobIcon (const std::string& name, double v, int x, int y, int width, int height);
} // namespace KnobIcons
