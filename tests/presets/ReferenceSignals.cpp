#include "ReferenceSignals.h"

#include <cmath>
#include <cstdint>
#include <functional>

namespace referencesignal
{
namespace
{
constexpr double pi = 3.14159265358979323846;
constexpr float peakLevel = 0.4f; // -8 dBFS

int totalSamples()
{
    return (int) std::lround ((soundSeconds + tailSeconds) * sampleRate);
}

// Both channels from one mono signal, scaled to peakLevel.
juce::AudioBuffer<float> stereoFrom (const std::vector<double>& mono)
{
    double peak = 0.0;
    for (const auto x : mono)
        peak = std::max (peak, std::abs (x));
    juce::AudioBuffer<float> audio (2, (int) mono.size());
    for (int i = 0; i < (int) mono.size(); ++i)
    {
        const auto x = (float) (mono[(size_t) i] * peakLevel / peak);
        audio.setSample (0, i, x);
        audio.setSample (1, i, x);
    }
    return audio;
}

// A harmonic tone over [start, end): harmonic k has amplitude gain (k, f0)
// and stays below 16 kHz; vibrato of the given depth (cents) at 5 Hz;
// envelope (seconds since start) shapes it.
void addTone (std::vector<double>& out, double start, double end, double f0, double vibratoCents,
              const std::function<double (int, double)>& gain, const std::function<double (double)>& envelope)
{
    const int harmonics = (int) (16000.0 / (f0 * 1.01));
    std::vector<double> amplitudes ((size_t) harmonics + 1);
    for (int k = 1; k <= harmonics; ++k)
        amplitudes[(size_t) k] = gain (k, f0);

    double phase = 0.0;
    const int first = (int) std::lround (start * sampleRate), last = (int) std::lround (end * sampleRate);
    for (int i = first; i < last && i < (int) out.size(); ++i)
    {
        const double t = (i - first) / sampleRate;
        const double f = f0 * std::exp2 (vibratoCents / 1200.0 * std::sin (2.0 * pi * 5.0 * t));
        phase += 2.0 * pi * f / sampleRate;
        double x = 0.0;
        for (int k = 1; k <= harmonics; ++k)
            x += amplitudes[(size_t) k] * std::sin (k * phase);
        out[(size_t) i] += envelope (t) * x;
    }
}

// A fixed-seed white noise in [-1, 1] that is the same on every platform.
struct Noise
{
    std::uint32_t state = 1234;
    double next()
    {
        state = state * 1664525u + 1013904223u;
        return (double) (state >> 8) / 8388608.0 - 1.0;
    }
};
} // namespace

Reference voice()
{
    struct Syllable
    {
        double frequency;
        double formants[3];
    };
    const Syllable syllables[] = { { 146.83, { 730, 1090, 2440 } },
                                   { 196.00, { 270, 2290, 3010 } },
                                   { 164.81, { 530, 1840, 2480 } },
                                   { 220.00, { 300, 870, 2240 } } };

    Reference reference { "voice", {}, {}, {} };
    std::vector<double> mono ((size_t) totalSamples(), 0.0);
    double start = 0.0;
    for (const auto& s : syllables)
    {
        // Each formant a resonance of about 80 Hz bandwidth over a sawtooth-like source.
        const auto gain = [&s] (int k, double f0) {
            const double f = k * f0;
            double g = 0.0;
            for (int j = 0; j < 3; ++j)
            {
                const double detune = (f - s.formants[j]) / 40.0;
                g += std::pow (0.5, j) / std::sqrt (1.0 + detune * detune);
            }
            return g / k;
        };
        const auto envelope = [] (double t) { return std::min ({ t / 0.04, 1.0, std::max (0.0, (0.46 - t) / 0.08) }); };
        addTone (mono, start, start + 0.5, s.frequency, 10.0, gain, envelope);
        reference.notes.push_back ({ start + 0.12, start + 0.38, s.frequency });
        start += 0.5;
    }
    reference.audio = stereoFrom (mono);
    return reference;
}

Reference bass()
{
    Reference reference { "bass", {}, {}, {} };
    std::vector<double> mono ((size_t) totalSamples(), 0.0);
    double start = 0.0;
    for (const double f : { 41.20, 55.00, 73.42, 110.00 })
    {
        const auto gain = [] (int k, double f0) {
            const double ratio = k * f0 / 700.0;
            return 1.0 / (k * (1.0 + ratio * ratio));
        };
        const auto envelope = [] (double t) {
            const double pluck = 0.5 + 0.5 * std::exp (-t / 0.15);
            return std::min ({ t / 0.005, 1.0, std::max (0.0, (0.49 - t) / 0.03) }) * pluck;
        };
        addTone (mono, start, start + 0.5, f, 0.0, gain, envelope);
        reference.notes.push_back ({ start + 0.12, start + 0.45, f });
        start += 0.5;
    }
    reference.audio = stereoFrom (mono);
    return reference;
}

Reference drums()
{
    Reference reference { "drums", {}, {}, {} };
    std::vector<double> mono ((size_t) totalSamples(), 0.0);
    Noise noise;
    const double eighth = 30.0 / tempo;

    const auto add = [&mono] (double at, double seconds, const std::function<double (double)>& sound) {
        const int first = (int) std::lround (at * sampleRate);
        for (int i = 0; i < (int) (seconds * sampleRate) && first + i < (int) mono.size(); ++i)
            mono[(size_t) (first + i)] += sound (i / sampleRate);
    };

    for (int step = 0; step < 8; ++step)
    {
        const double at = step * eighth;
        reference.hits.push_back (at);

        // Hi-hat: differenced noise, fast decay.
        double previous = 0.0;
        add (at, 0.12, [&] (double t) {
            const double n = noise.next(), x = n - previous;
            previous = n;
            return 0.12 * x * std::exp (-t / 0.03);
        });

        if (step == 0 || step == 4 || step == 5)
        {
            // Kick: a sine falling from 160 to 48 Hz, with a short click.
            double phase = 0.0;
            add (at, 0.45, [&] (double t) {
                phase += 2.0 * pi * (48.0 + 112.0 * std::exp (-t / 0.04)) / sampleRate;
                const double click = t < 0.002 ? 0.3 * noise.next() : 0.0;
                return std::sin (phase) * std::exp (-t / 0.18) + click;
            });
        }
        if (step == 2 || step == 6)
        {
            // Snare: a 190 Hz body and a noise burst.
            add (at, 0.3, [&] (double t) {
                return 0.45 * std::sin (2.0 * pi * 190.0 * t) * std::exp (-t / 0.07) + 0.55 * noise.next() * std::exp (-t / 0.1);
            });
        }
    }
    reference.audio = stereoFrom (mono);
    return reference;
}

Reference saw()
{
    Reference reference { "saw", {}, {}, {} };
    std::vector<double> mono ((size_t) totalSamples(), 0.0);
    const auto envelope = [] (double t) { return std::min ({ t / 0.005, 1.0, std::max (0.0, (soundSeconds - t) / 0.005) }); };
    addTone (mono, 0.0, soundSeconds, 220.0, 0.0, [] (int k, double) { return 1.0 / k; }, envelope);
    reference.notes.push_back ({ 0.25, soundSeconds - 0.05, 220.0 });
    reference.audio = stereoFrom (mono);
    return reference;
}
} // namespace referencesignal
