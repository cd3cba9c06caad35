#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <vector>

// Measurements of rendered audio for the factory-preset tests: loudness and
// true peak as broadcast meters take them, spectral shares and how a
// signal's level or brightness moves over time.
namespace audiomeasure
{
// 10 log10 (ratio), with -200 dB for nothing.
double decibels (double powerRatio);

// Integrated loudness in LUFS over every channel (each weighted 1): K-weighted
// mean squares of 400 ms blocks every 100 ms, gated at -70 LUFS and then at
// 10 LU below the mean of the blocks that pass; -200 when no block passes.
double integratedLoudness (const juce::AudioBuffer<float>& audio, double sampleRate);

// The largest absolute value of any channel, 4x oversampled, in dBTP.
double truePeakDb (const juce::AudioBuffer<float>& audio);

// The mean of the channels of samples [start, start + length), clipped to the buffer.
std::vector<float> monoSegment (const juce::AudioBuffer<float>& audio, int start, int length);

// Welch power spectrum of a mono signal: Hann-windowed frames of fftSize (a
// power of two, 64 to 32768) with half overlap, zero-padded when shorter.
class PowerSpectrum
{
public:
    PowerSpectrum (const std::vector<float>& signal, double sampleRate, int fftSize);

    // Power summed over the bins from lowHz to highHz inclusive.
    double energy (double lowHz, double highHz) const;
    double total() const;
    // energy (low, high) / total(), in dB.
    double shareDb (double lowHz, double highHz) const;
    // Power within +-semitones of frequency, in dB of the total.
    double shareNearDb (double frequency, double semitones) const;
    // The bin frequency with the most power between lowHz and highHz.
    double peakFrequency (double lowHz, double highHz) const;

private:
    std::vector<double> bins;
    double binHz;
};

// Side over mid power of a two-channel buffer, in dB (-200 for mono content).
double sideToMidDb (const juce::AudioBuffer<float>& audio);

// The correlation coefficient of a and b over the samples where both exist.
double correlation (const std::vector<float>& a, const std::vector<float>& b);

// A feature of a mono signal once per hop of hopSamples, from frames of
// 2048 samples centred on the hop: level in dB, or spectral centroid in
// semitones above 1 Hz (of the frame's power from 30 Hz to 16 kHz).
enum class Feature
{
    level,
    centroid
};
struct Track
{
    std::vector<double> values;
    double framesPerSecond = 0.0;
};
Track featureTrack (const std::vector<float>& signal, double sampleRate, Feature feature, int hopSamples = 256);

// The amplitude (half peak-to-peak) of the sinusoid at rateHz in the track.
double modulationAmplitude (const Track& track, double rateHz);

// How a track moves on a grid of steps of stepSeconds from its first value:
// the spread (standard deviation) of the steps' medians, and that spread
// over the typical spread inside a step (the middle half of each step).
struct StepMovement
{
    double between = 0.0;
    double contrast = 0.0;
};
StepMovement stepMovement (const Track& track, double stepSeconds);

// Least-squares slope of the track, units per second, and its correlation with time.
struct Trend
{
    double slope = 0.0;
    double correlation = 0.0;
};
Trend trend (const Track& track);
} // namespace audiomeasure
