#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <string>
#include <vector>

// Short synthetic inputs the factory presets are heard on: stereo buffers of
// identical channels, two seconds (one bar at 120 BPM) of sound followed by
// a quarter second of silence, peaking at -8 dBFS.
namespace referencesignal
{
constexpr double sampleRate = 44100.0;
constexpr double tempo = 120.0;
constexpr double soundSeconds = 2.0;
constexpr double tailSeconds = 0.25;

// A stretch of steady pitch: where it starts and ends (seconds) and its fundamental (Hz).
struct Note
{
    double start, end, frequency;
};

struct Reference
{
    std::string name;
    juce::AudioBuffer<float> audio;
    std::vector<Note> notes; // empty for unpitched material
    std::vector<double> hits; // onsets of the drum pattern, seconds
};

// A sung line: four syllables (D3, G3, E3, A3) of a sawtooth-like glottal
// source with a slight vibrato, shaped by the formants of four vowels.
Reference voice();
// A plucked bass line of quarter notes: E1, A1, D2, A2 (41 to 110 Hz).
Reference bass();
// A bar of drums: kick on 1, 3 and the half after 3, snare on 2 and 4, hi-hat on every eighth.
Reference drums();
// A steady band-limited 220 Hz sawtooth.
Reference saw();
} // namespace referencesignal
