#pragma once

#include "dsp/CobaltDriftDSPKernel.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <memory>
#include <random>
#include <utility>
#include <vector>

constexpr double twoPi = 6.283185307179586;

// Drives one CobaltDriftDSPKernel as the processor does: stores the rate and
// channel count, applies settings, prepares, then renders whole signals in
// host blocks of a chosen length, in place, with the transport advanced per block.
struct KernelRig
{
    using Signal = std::vector<std::vector<float>>; // [channel][sample]
    using Settings = std::vector<std::pair<std::int32_t, float>>;

    KernelRig (double rate, int channels, const Settings& settings = {})
        : kernel (std::make_unique<CobaltDriftDSPKernel>()), sampleRate (rate), numChannels (channels)
    {
        kernel->sampleRate = rate;
        kernel->nyquist = (float) (rate * 0.5);
        kernel->inverseNyquist = 1.0f / kernel->nyquist;
        kernel->numChannels = channels;
        // Ramp length 0: every setting takes effect at the first block.
        for (const auto& [index, value] : settings)
            kernel->setParameter (index, value, 0);
        kernel->prepare();
    }

    // Renders input in blocks of blockSize samples and returns the output.
    // With playing set the transport runs at bpm from position 0.
    Signal render (const Signal& input, int blockSize, bool playing = false, double bpm = 120.0)
    {
        Signal buffer = input;
        const int length = (int) buffer[0].size();
        std::vector<float*> pointers ((size_t) numChannels);

        for (int start = 0; start < length; start += blockSize)
        {
            const int n = std::min (blockSize, length - start);
            for (int c = 0; c < numChannels; ++c)
                pointers[(size_t) c] = buffer[(size_t) c].data() + start;

            processBlock (pointers.data(), n, playing, bpm);
        }
        return buffer;
    }

    // One host block, in place on the given channel pointers, with the
    // transport's beat and sample position at its first sample.
    void processBlock (float** channels, int n, bool playing = false, double bpm = 120.0)
    {
        kernel->transport.isPlaying = playing;
        kernel->transport.bpm = bpm;
        double beats = (double) renderedSamples / sampleRate * bpm / 60.0;
        if (ppqGrid > 0)
            beats = std::round (beats * ppqGrid) / ppqGrid;
        kernel->transport.ppqPosition = beats;
        kernel->transport.timeInSamples = (double) renderedSamples;
        kernel->transport.hasTimeInSamples = true;
        kernel->inputs.assign (1, channels);
        kernel->outputs.assign (1, channels);
        kernel->process ((std::uint64_t) n, 0, 0);
        renderedSamples += n;
    }

    std::unique_ptr<CobaltDriftDSPKernel> kernel;
    double sampleRate;
    int numChannels;
    std::int64_t renderedSamples = 0;
    // Above 0, the beat position handed to the kernel is rounded to 1/ppqGrid
    // beat, as some hosts round it (Ardour: 1920); the sample position stays exact.
    int ppqGrid = 0;
};

// numChannels copies of a generated signal of length samples; channel c gets generator (c, i).
template <typename Generator>
KernelRig::Signal makeSignal (int numChannels, int length, Generator&& generator)
{
    KernelRig::Signal signal ((size_t) numChannels, std::vector<float> ((size_t) length));
    for (int c = 0; c < numChannels; ++c)
        for (int i = 0; i < length; ++i)
            signal[(size_t) c][(size_t) i] = generator (c, i);
    return signal;
}

// White noise in [-0.5, 0.5], different per channel, from a fixed seed.
inline KernelRig::Signal makeNoise (int numChannels, int length)
{
    std::mt19937 rng { 1234 };
    std::uniform_real_distribution<float> noise { -0.5f, 0.5f };
    return makeSignal (numChannels, length, [&] (int, int) { return noise (rng); });
}

// A sine of amplitude 0.5 at frequency Hz on every channel.
inline KernelRig::Signal makeSine (int numChannels, int length, double frequency, double sampleRate)
{
    return makeSignal (numChannels, length, [&] (int, int i) {
        return (float) (0.5 * std::sin (twoPi * frequency * i / sampleRate));
    });
}

// The frequency of x[from .. to) from its rising zero crossings, interpolated between samples.
inline double measureFrequency (const std::vector<float>& x, int from, int to, double sampleRate)
{
    double first = -1.0, last = -1.0;
    int crossings = 0;
    for (int i = std::max (from, 1); i < to; ++i)
    {
        if (x[(size_t) i - 1] < 0.0f && x[(size_t) i] >= 0.0f)
        {
            const double t = (i - 1) + x[(size_t) i - 1] / (double) (x[(size_t) i - 1] - x[(size_t) i]);
            if (crossings == 0)
                first = t;
            last = t;
            ++crossings;
        }
    }
    return crossings > 1 ? (crossings - 1) * sampleRate / (last - first) : 0.0;
}

inline bool allFinite (const KernelRig::Signal& signal)
{
    for (const auto& channel : signal)
        for (float x : channel)
            if (! std::isfinite (x))
                return false;
    return true;
}

// The largest difference between two signals of the same shape, over every channel and sample.
inline float largestDifference (const KernelRig::Signal& a, const KernelRig::Signal& b)
{
    float largest = 0.0f;
    for (size_t c = 0; c < a.size(); ++c)
        for (size_t i = 0; i < a[c].size(); ++i)
            largest = std::max (largest, std::abs (a[c][i] - b[c][i]));
    return largest;
}
