#pragma once

#include <juce_core/juce_core.h>

#include <cmath>
#include <iterator>

namespace cdhost
{
// The demo phrase's melody, note numbers (69 = 440 Hz), sung over and over.
inline constexpr int demoPhraseNotes[] = { 57, 60, 64, 62, 57, 55 };
inline constexpr int demoPhraseLength = (int) std::size (demoPhraseNotes);
// The length of each note, seconds.
inline constexpr double demoPhraseNoteSeconds = 0.5;

// The test host's demo phrase: a bright, slightly breathy sawtooth voice
// singing the melody above, over and over. Writes count samples at rate into
// out (mono); the same samples on every call.
inline void renderDemoPhrase (float* out, int count, double rate)
{
    juce::Random noise (1234);
    double phase = 0.0;
    for (int i = 0; i < count; ++i)
    {
        const double t = i / rate;
        const double note = demoPhraseNotes[(int) (t / demoPhraseNoteSeconds) % demoPhraseLength];
        const double vibrato = 0.15 * std::sin (2.0 * juce::MathConstants<double>::pi * 5.5 * t);
        phase += 440.0 * std::pow (2.0, (note + vibrato - 69.0) / 12.0) / rate;
        phase -= std::floor (phase);
        const double saw = 2.0 * phase - 1.0;
        const double envelope = juce::jmin (1.0, std::fmod (t, demoPhraseNoteSeconds) * 40.0) * 0.35;
        out[i] = (float) (envelope * saw + 0.01 * (noise.nextFloat() * 2.0f - 1.0f));
    }
}
} // namespace cdhost
