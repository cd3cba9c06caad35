/*
 * Builds the reference signals deterministically in double precision. Each generator fills a mono
 * vector sized for its sound plus a silent tail, either by summing harmonic tones through addTone
 * or by adding enveloped hits through a local add lambda. It records the pitched stretches or drum
 * onsets it placed, and stereoFrom then scales the result to a target peak and copies it to both
 * channels. One Noise generator per signal is shared by all its hits, so the noise each hit gets
 * depends on the order the hits are added. demoPhrase instead renders the host's phrase and levels
 * it by true peak.
 */
#include "ReferenceSignals.h"

#include "AudioMeasures.h"
#include "tools/host/DemoPhrase.h"

#include <cmath>
#include <algorithm>
#include <cstdint>
#include <functional>

namespace referencesignal
{
namespace
{
constexpr double pi = 3.14159265358979323846;
constexpr float peakLevel = 0.4f; // peakDbfs (-7.96 dBFS)
// 10^(-3/20), about 0.708.
const float materialPeakLevel = (float) std::pow (10.0, materialPeakDbfs / 20.0);

int totalSamples (double seconds = soundSeconds)
{
    // Two seconds plus the quarter-second tail at 44.1 kHz gives 99225 samples; the four-second
    // signals get 187425.
    return (int) std::lround ((seconds + tailSeconds) * sampleRate);
}

// Both channels from one mono signal, scaled to peak.
juce::AudioBuffer<float> stereoFrom (const std::vector<double>& mono, float peakTo = peakLevel)
{
    // Scaling divides by the largest absolute sample, so that sample lands exactly on peakTo: a
    // peak of 2.5 scaled to 0.4 multiplies every sample by 0.16.
    double peak = 0.0;
    for (const auto x : mono)
        peak = std::max (peak, std::abs (x));
    juce::AudioBuffer<float> audio (2, (int) mono.size());
    for (int i = 0; i < (int) mono.size(); ++i)
    {
        const auto x = (float) (mono[(size_t) i] * peakTo / peak);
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
    // The 1% margin leaves room for vibrato raising the pitch: at 220 Hz, 16000 / 222.2 gives 72
    // harmonics, the highest at 15840 Hz, and 10 cents of vibrato lifts that by only about 0.6%.
    const int harmonics = (int) (16000.0 / (f0 * 1.01));
    // Indexed by harmonic number, so slot 0 stays unused.
    std::vector<double> amplitudes ((size_t) harmonics + 1);
    for (int k = 1; k <= harmonics; ++k)
        amplitudes[(size_t) k] = gain (k, f0);

    double phase = 0.0;
    const int first = (int) std::lround (start * sampleRate), last = (int) std::lround (end * sampleRate);
    // Writing stops at the end of out, so a tone running past the buffer is cut off rather than
    // overflowing.
    for (int i = first; i < last && i < (int) out.size(); ++i)
    {
        const double t = (i - first) / sampleRate;
        const double f = f0 * std::exp2 (vibratoCents / 1200.0 * std::sin (2.0 * pi * 5.0 * t));
        // The phase is accumulated rather than computed as f·t, so the vibrato's changing
        // frequency never makes the waveform jump.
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
        // The top 24 bits, 0 to 2^24 − 1, divided by 2^23 give [0, 2), shifted to [−1, 1); the
        // unsigned arithmetic wraps identically on every platform.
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
                // Detune counts 40 Hz steps from the formant, so 1 / sqrt(1 + d²) falls to about
                // 0.71 at ±40 Hz; the three formants are weighted 1, 0.5 and 0.25, and dividing by
                // k gives the source's sawtooth-like slope.
                const double detune = (f - s.formants[j]) / 40.0;
                g += std::pow (0.5, j) / std::sqrt (1.0 + detune * detune);
            }
            return g / k;
        };
        // A 40 ms rise, then a fade from 0.38 s reaching silence at 0.46 s, leaving a short gap
        // before the next syllable at 0.5 s.
        const auto envelope = [] (double t) { return std::min ({ t / 0.04, 1.0, std::max (0.0, (0.46 - t) / 0.08) }); };
        addTone (mono, start, start + 0.5, s.frequency, 10.0, gain, envelope);
        // The note covers only the steady middle of the syllable, after the rise and before the
        // fade.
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
            // A low-pass around 700 Hz on a 1/k spectrum: at 41.2 Hz the 17th harmonic sits near
            // 700 Hz and is halved again.
            return 1.0 / (k * (1.0 + ratio * ratio));
        };
        const auto envelope = [] (double t) {
            // The level decays from 1 toward 0.5 with a 150 ms time constant, a pluck settling
            // into a held note.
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
    // One eighth note at 120 BPM is 0.25 s, so the eight steps fill the two seconds.
    const double eighth = 30.0 / tempo;

    // The length is truncated to whole samples and writing stops at the end of mono; the sound
    // function is called once per sample in order, so it can keep state between calls.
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
            // Subtracting the previous sample is a first difference, which tilts the noise toward
            // high frequencies.
            const double n = noise.next(), x = n - previous;
            previous = n;
            return 0.12 * x * std::exp (-t / 0.03);
        });

        // Steps 0, 4 and 5 fall at 0, 1.0 and 1.25 s.
        if (step == 0 || step == 4 || step == 5)
        {
            // Kick: a sine falling from 160 to 48 Hz, with a short click.
            double phase = 0.0;
            add (at, 0.45, [&] (double t) {
                // At t = 0 this is 48 + 112 = 160 Hz, falling toward 48 Hz with a 40 ms time
                // constant.
                phase += 2.0 * pi * (48.0 + 112.0 * std::exp (-t / 0.04)) / sampleRate;
                // The click lasts the first 2 ms, about 88 samples.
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

namespace referencesignal
{
namespace
{
// A two-pole resonance at frequency Hz with the given bandwidth, unity gain at its peak.
struct Resonator
{
    // The last two outputs; they carry over between calls, so one resonator must process one
    // continuous signal.
    double y1 = 0.0, y2 = 0.0;

    double process (double x, double frequency, double bandwidth)
    {
        // The pole radius: a 60 Hz bandwidth at 44.1 kHz gives about 0.9957, closer to 1 for
        // narrower peaks.
        const double r = std::exp (-pi * bandwidth / sampleRate);
        // The coefficients are recomputed every sample so the centre frequency can glide while the
        // filter keeps its state.
        const double c = 2.0 * r * std::cos (2.0 * pi * frequency / sampleRate);
        const double y = (1.0 - r) * x + c * y1 - r * r * y2;
        y2 = y1;
        y1 = y;
        return y;
    }
};

// A sawtooth with its steps smoothed over a sample on either side (PolyBLEP).
double polyBlepSaw (double phase, double increment)
{
    // phase is expected in [0, 1) and increment is its step per sample; away from the wrap this is
    // the plain ramp from −1 to 1.
    double x = 2.0 * phase - 1.0;
    if (phase < increment)
    {
        const double t = phase / increment;
        x -= t + t - t * t - 1.0;
    }
    else if (phase > 1.0 - increment)
    {
        const double t = (phase - 1.0) / increment;
        x -= t * t + t + t + 1.0;
    }
    return x;
}
} // namespace

Reference speech()
{
    // Formants of the vowels (Hz): a, i, e, o, u.
    constexpr double vowels[5][3] = { { 730, 1090, 2440 }, { 270, 2290, 3010 }, { 530, 1840, 2480 }, { 570, 840, 2410 }, { 300, 870, 2240 } };
    enum Onset
    {
        voiced,
        plosive,
        fricative
    };
    struct Syllable
    {
        int vowel;
        double seconds;
        Onset onset;
        double accent;   // pitch rise in semitones
        double gapAfter; // silence after it, seconds
    };
    // Three phrases; words end with a short gap, phrases with a pause.
    const Syllable syllables[] = {
        { 0, 0.16, plosive, 2.0, 0.0 },   { 2, 0.14, voiced, 0.0, 0.07 },   { 1, 0.18, fricative, 1.0, 0.0 },
        { 3, 0.20, voiced, 0.0, 0.09 },   { 4, 0.12, plosive, 0.5, 0.0 },   { 0, 0.24, voiced, -1.0, 0.35 },
        { 2, 0.15, fricative, 3.0, 0.0 }, { 1, 0.13, voiced, 0.0, 0.06 },   { 0, 0.20, plosive, 1.5, 0.0 },
        { 3, 0.17, voiced, 0.0, 0.0 },    { 4, 0.22, voiced, -0.5, 0.40 },  { 1, 0.14, plosive, 2.5, 0.0 },
        { 2, 0.19, fricative, 0.0, 0.08 }, { 0, 0.16, voiced, 1.0, 0.0 },   { 3, 0.22, voiced, -2.0, 0.0 },
    };

    Reference reference { "speech", {}, {}, {} };
    std::vector<double> mono ((size_t) totalSamples (longSoundSeconds), 0.0);
    Noise noise;
    Resonator formants[3];
    double phase = 0.0, at = 0.05, phraseStart = at;
    int previousVowel = 0;

    for (const auto& s : syllables)
    {
        // The pitch falls over each phrase (150 to about 105 Hz) and rises on accents.
        const double declination = std::exp2 (-0.5 * std::min (1.0, (at - phraseStart) / 1.2));
        // An accent of 2 semitones multiplies the pitch by about 1.12.
        const double f0 = 150.0 * declination * std::exp2 (s.accent / 12.0);

        const int first = (int) std::lround (at * sampleRate), count = (int) std::lround (s.seconds * sampleRate);
        // A fricative onset is 3087 samples (70 ms) and a plosive 529 (12 ms); a voiced onset has
        // none.
        const int consonant = s.onset == fricative ? (int) (0.07 * sampleRate) : s.onset == plosive ? (int) (0.012 * sampleRate) : 0;
        double previousNoise = 0.0;
        for (int i = 0; i < consonant && first + i < (int) mono.size(); ++i)
        {
            // Fricatives: hiss (differenced noise); plosives: a short broad burst.
            const double n = noise.next(), hiss = n - previousNoise;
            previousNoise = n;
            const double t = (double) i / consonant;
            // Fricative hiss swells and fades under a half sine; a plosive burst starts at full
            // level and falls off linearly.
            mono[(size_t) (first + i)] += s.onset == fricative ? 0.18 * hiss * std::sin (pi * t) : 0.5 * n * (1.0 - t);
        }

        const int voicedStart = first + consonant;
        for (int i = 0; i < count && voicedStart + i < (int) mono.size(); ++i)
        {
            const double t = (double) i / sampleRate;
            // The formants glide from the previous vowel's to this one's over the first 40% of the
            // syllable; previousVowel starts at 0, so the first syllable, also vowel 0, does not
            // move.
            const double glide = std::min (1.0, t / (0.4 * s.seconds));
            const double f = f0 * (1.0 - 0.06 * (double) i / count); // each syllable sags a little
            phase += f / sampleRate;
            // Keeping the phase in [0, 1) is what polyBlepSaw expects; the phase and the
            // resonators carry across syllables, so the source has no reset at each one.
            phase -= std::floor (phase);
            const double source = polyBlepSaw (phase, f / sampleRate) + 0.02 * noise.next();
            double x = 0.0;
            for (int j = 0; j < 3; ++j)
            {
                const double frequency = vowels[previousVowel][j] + (vowels[s.vowel][j] - vowels[previousVowel][j]) * glide;
                // Bandwidths widen with each formant: 60, 100 and 140 Hz.
                x += std::pow (0.5, j) * formants[j].process (source, frequency, 60.0 + 40.0 * j);
            }
            const double envelope = std::min ({ t / 0.015, 1.0, (s.seconds - t) / 0.03 });
            mono[(size_t) (voicedStart + i)] += std::max (0.0, envelope) * x;
        }
        previousVowel = s.vowel;
        // The next syllable starts after this one's consonant and vowel plus its gap.
        at += (double) (consonant + count) / sampleRate + s.gapAfter;
        // Only the long pauses, 0.35 s and 0.40 s, start a new phrase and reset the falling pitch.
        if (s.gapAfter >= 0.3)
            phraseStart = at;
    }
    reference.audio = stereoFrom (mono, materialPeakLevel);
    return reference;
}

Reference drumLoop()
{
    Reference reference { "drum loop", {}, {}, {} };
    std::vector<double> mono ((size_t) totalSamples (longSoundSeconds), 0.0);
    Noise noise;
    // One sixteenth at 120 BPM is 0.125 s, so the 32 steps fill four seconds.
    const double sixteenth = 15.0 / tempo;

    const auto add = [&mono] (double at, double seconds, const std::function<double (double)>& sound) {
        const int first = (int) std::lround (at * sampleRate);
        for (int i = 0; i < (int) (seconds * sampleRate) && first + i < (int) mono.size(); ++i)
            mono[(size_t) (first + i)] += sound (i / sampleRate);
    };
    const auto kick = [&] (double at, double velocity) {
        double phase = 0.25; // starts at the top of the cosine: a full-scale first sample
        add (at, 0.5, [&, velocity] (double t) {
            // The phase is counted in cycles here: the pitch falls from 180 Hz toward 50 Hz with a
            // 30 ms time constant.
            phase += (50.0 + 130.0 * std::exp (-t / 0.03)) / sampleRate;
            const double click = t < 0.0015 ? 0.8 * noise.next() * (1.0 - t / 0.0015) : 0.0;
            return velocity * (std::sin (2.0 * pi * phase) * std::exp (-t / 0.22) + click);
        });
    };
    const auto snare = [&] (double at, double velocity) {
        double previous = 0.0;
        add (at, 0.35, [&, velocity] (double t) {
            // Subtracting half the previous sample is a milder high-pass than the hi-hat's,
            // keeping some body in the crack.
            const double n = noise.next(), crack = n - 0.5 * previous;
            previous = n;
            const double body = std::sin (2.0 * pi * 185.0 * t) + 0.5 * std::sin (2.0 * pi * 330.0 * t);
            return velocity * (0.6 * body * std::exp (-t / 0.05) + 0.7 * crack * std::exp (-t / 0.12));
        });
    };
    const auto hat = [&] (double at, double velocity, double decay, double length) {
        double previous = 0.0, previous2 = 0.0;
        add (at, length, [&, velocity, decay] (double t) {
            // A second difference of the noise.
            const double n = noise.next(), x = n - 2.0 * previous + previous2; // a steep high-pass
            previous2 = previous;
            previous = n;
            return velocity * 0.22 * x * std::exp (-t / decay);
        });
    };

    // Sixteenth steps of two bars; velocities 0..1.
    const int kicks[] = { 0, 6, 8, 10, 16, 19, 24, 27, 30 };
    const int snares[] = { 4, 12, 20, 28 };
    const int ghosts[] = { 7, 15, 23, 29, 31 };
    for (const int step : kicks)
    {
        // Kicks on the downbeats, steps 0, 8, 16 and 24, play at full velocity; the rest at 0.8.
        kick (step * sixteenth, step % 8 == 0 ? 1.0 : 0.8);
        // Only kicks and main snares are recorded as hits; ghost notes and hats are not.
        reference.hits.push_back (step * sixteenth);
    }
    for (const int step : snares)
    {
        snare (step * sixteenth, 0.9);
        reference.hits.push_back (step * sixteenth);
    }
    for (const int step : ghosts)
        snare (step * sixteenth, 0.2);
    for (int step = 0; step < 32; ++step)
    {
        if (step == 14 || step == 30)
            hat (step * sixteenth, 0.8, 0.25, 2.0 * sixteenth); // open, choked by the next closed one
        else
            hat (step * sixteenth, step % 2 == 0 ? 1.0 : 0.45, 0.03, 0.1);
    }
    // Hits are appended instrument by instrument, so sorting puts them in time order.
    std::sort (reference.hits.begin(), reference.hits.end());
    reference.audio = stereoFrom (mono, materialPeakLevel);
    return reference;
}

Reference sustainedBass()
{
    Reference reference { "sustained bass", {}, {}, {} };
    std::vector<double> mono ((size_t) totalSamples (longSoundSeconds), 0.0);
    double start = 0.0;
    for (const double f : { 41.20, 49.00, 55.00, 65.41 })
    {
        // A low-passed sawtooth over a sub sine, legato: each note overlaps the next by 20 ms.
        const auto gain = [] (int k, double f0) {
            const double ratio = k * f0 / 450.0;
            // The fundamental is raised by 1.6 to stand for the sub sine; the rest roll off above
            // about 450 Hz.
            return (k == 1 ? 1.6 : 1.0) / (k * (1.0 + ratio * ratio));
        };
        const auto envelope = [] (double t) { return std::min ({ t / 0.02, 1.0, std::max (0.0, (1.02 - t) / 0.02) }); };
        // Each tone runs 1.02 s but the next starts after 1.0 s, so neighbours overlap by the
        // envelope's 20 ms fade.
        addTone (mono, start, start + 1.02, f, 0.0, gain, envelope);
        reference.notes.push_back ({ start + 0.1, start + 0.95, f });
        start += 1.0;
    }
    reference.audio = stereoFrom (mono, materialPeakLevel);
    return reference;
}

Reference demoPhrase()
{
    Reference reference { "demo phrase", {}, {}, {} };
    // sound is 176400 samples; the tail up to total stays silent because the buffer was cleared.
    const int total = totalSamples (longSoundSeconds), sound = (int) (longSoundSeconds * sampleRate);
    juce::AudioBuffer<float> audio (2, total);
    audio.clear();
    cdhost::renderDemoPhrase (audio.getWritePointer (0), sound, sampleRate);
    // Only channel 0 is rendered; the copy makes both channels identical.
    audio.copyFrom (1, 0, audio, 0, 0, sound);
    constexpr double noteLength = cdhost::demoPhraseNoteSeconds;
    for (int k = 0; k < 8; ++k)
        reference.notes.push_back ({ noteLength * k + 0.1, noteLength * k + 0.9 * noteLength,
                                     440.0 * std::exp2 ((cdhost::demoPhraseNotes[k % cdhost::demoPhraseLength] - 69) / 12.0) });
    // Its plain edges overshoot between the samples by 2 dB: it is brought to
    // -3 dBFS by its true peak, which is what a meter shows and the presets are held to.
    audio.applyGain (materialPeakLevel / (float) std::pow (10.0, audiomeasure::truePeakDb (audio) / 20.0));
    reference.audio = std::move (audio);
    return reference;
}
} // namespace referencesignal
