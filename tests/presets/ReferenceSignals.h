#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <string>
#include <vector>

// Short synthetic inputs the factory presets are heard on: stereo buffers of
// identical channels, of sound followed by a quarter second of silence. The
// first four last two seconds (one bar at 120 BPM) and peak at -8 dBFS, the
// level the presets' characters are measured at; the speech, the drum loop,
// the sustained bass and the test host's demo phrase last four seconds, peak
// at -3 dBFS as normalised material does, and differ from the first four
// where a preset's level depends on the material: pauses, sharp transients,
// long steady low notes, a bright aliasing tone.
// All are made here, the same on every platform.
namespace referencesignal
{
constexpr double sampleRate = 44100.0;
constexpr double tempo = 120.0;
constexpr double soundSeconds = 2.0;
constexpr double longSoundSeconds = 4.0;
constexpr double tailSeconds = 0.25;
constexpr double peakDbfs = -7.96; // a peak of 0.4
constexpr double materialPeakDbfs = -3.0;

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
// Speech-like: three phrases of words of voiced syllables with a falling
// intonation, moving formants, fricatives and plosive bursts, with short gaps
// between the words and longer pauses between the phrases.
Reference speech();
// Two bars of a drum loop with instant attacks: a kick with a click, snares
// with ghost notes, sixteenth hi-hats with accents and an open hat.
Reference drumLoop();
// Long legato bass notes (E1, G1, A1, C2), one second each, held at a steady level.
Reference sustainedBass();
// The test host's demo phrase as `cdhost tone --rate 44100` writes it (four
// seconds), raised to a true peak of -3 dBFS: a plain, aliasing sawtooth with
// a little noise singing A3 C4 E4 D4 A3 G3 in half-second notes with a
// vibrato and no release, each note a new attack.
Reference demoPhrase();
} // namespace referencesignal
