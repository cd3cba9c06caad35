/*
 * Test doubles for the processor tests. RecordingKernel binds the product's parameter list but
 * replaces the audio with a fixed per-channel delay, and counts refresh, parameterChanged and
 * process calls in atomics that tests may read from other threads. RecordingProcessor wraps it in
 * EffectProcessor with the factory preset archive, a stereo in/out layout and no editor. Free
 * helpers make seeded noise, run a buffer through a processor block by block, and measure the
 * largest sample difference.
 */
#pragma once

#include "dsp/CobaltDriftParameterList.h"
#include "dsp/kernel/FilterDSPKernel.h"
#include "presets/FactoryPresets.h"
#include "processor/CobaltDriftProcessor.h"
#include "processor/EffectProcessor.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <memory>
#include <random>
#include <vector>

// A kernel over the product's parameter table whose audio is easy to
// predict: each channel comes out delayed by delaySamples. It records what
// the processor hands it, and its latency can be set from a test.
class RecordingKernel : public FilterDSPKernel
{
public:
    static constexpr int delaySamples = 700;
    // The most a test sets latency to.
    static constexpr int maximumLatency = 2000;

    RecordingKernel()
    {
        bindParameters (std::make_unique<CobaltDriftParameterList>());
        // The delay lines are sized once here; refresh only zeroes them, so their length stays
        // delaySamples.
        applyDefaults();
        for (auto& line : delayLines)
            line.assign (delaySamples, 0.0f);
    }

    void refresh() override
    {
        // Clears the history but not positions, so after a refresh the next delaySamples outputs
        // are zero.
        for (auto& line : delayLines)
            std::fill (line.begin(), line.end(), 0.0f);
        ++refreshCount;
    }

    // Keeps only the latest index and value, plus a running count.
    void parameterChanged (std::int32_t index, float value) override
    {
        lastJumpIndex = index;
        lastJumpValue = value;
        ++jumpCount;
    }

    // Reports the test-set latency, which is independent of the real 700-sample delay.
    std::int32_t getLatencySamples() override { return latency.load(); }
    std::int32_t getMaximumLatencySamples() override { return maximumLatency; }

    void process (std::uint64_t numSamples, std::uint64_t startSample, std::int32_t busIndex) noexcept override
    {
        // Calls the base first, so whatever the base does with the block still happens before the
        // delay.
        FilterDSPKernel::process (numSamples, startSample, busIndex);
        ++processCalls;
        largestCall = std::max (largestCall.load(), numSamples);
        // Only bus 0 is delayed, and only when buffers are bound.
        if (busIndex != 0 || inputs.empty() || outputs.empty())
            return;

        // At most two channels, one for each delay line.
        for (int channel = 0; channel < std::min (numChannels, 2); ++channel)
        {
            const auto* in = inputs[0][channel];
            auto* out = outputs[0][channel];
            if (in == nullptr || out == nullptr)
                continue;

            auto& line = delayLines[(size_t) channel];
            auto& position = positions[(size_t) channel];
            for (std::uint64_t i = startSample; i < startSample + numSamples; ++i)
            {
                const auto input = in[i];
                // Reading before writing gives a delay of exactly delaySamples: a sample written
                // at index 0 comes out 700 samples later.
                out[i] = line[position];
                line[position] = input;
                position = (position + 1) % (size_t) delaySamples;
            }
        }
    }

    std::atomic<int> latency { 0 };
    std::atomic<int> jumpCount { 0 }, refreshCount { 0 }, processCalls { 0 };
    std::atomic<std::int32_t> lastJumpIndex { -1 };
    std::atomic<float> lastJumpValue { 0.0f };
    std::atomic<std::uint64_t> largestCall { 0 };

private:
    std::array<std::vector<float>, 2> delayLines;
    // Positions persist between calls, so the delay runs on without a seam across block
    // boundaries.
    std::array<size_t, 2> positions {};
};

// The product's processor chain over a RecordingKernel.
class RecordingProcessor : public EffectProcessor
{
public:
    RecordingProcessor()
        : EffectProcessor (std::make_unique<RecordingKernel>(),
                           std::make_unique<PresetManager> ("cdprs",
                                                            FactoryPresets::getArchiveData(),
                                                            FactoryPresets::getArchiveSize(),
                                                            FactoryPresets::defaultPresetName,
                                                            new PresetParser()),
                           BusesProperties()
                               .withInput ("Input", juce::AudioChannelSet::stereo(), true)
                               .withOutput ("Output", juce::AudioChannelSet::stereo(), true))
    {
    }

    juce::AudioProcessorEditor* createEditor() override { return nullptr; }

    // The cast relies on kernel still holding the RecordingKernel handed to the constructor.
    RecordingKernel& recordingKernel() { return static_cast<RecordingKernel&> (*kernel); }
};

// Noise in [-1, 1] from a fixed seed.
inline juce::AudioBuffer<float> makeNoise (int channels, int samples, unsigned int seed = 1234)
{
    std::mt19937 rng { seed };
    std::uniform_real_distribution<float> sample { -1.0f, 1.0f };
    juce::AudioBuffer<float> buffer (channels, samples);
    for (int channel = 0; channel < channels; ++channel)
        for (int i = 0; i < samples; ++i)
            buffer.setSample (channel, i, sample (rng));
    return buffer;
}

// Runs `input` through `processor` in blocks of blockSize samples and returns the output.
inline juce::AudioBuffer<float> processInBlocks (juce::AudioProcessor& processor, const juce::AudioBuffer<float>& input, int blockSize)
{
    // The output starts as a copy of the input and is processed in place.
    juce::AudioBuffer<float> output (input);
    juce::MidiBuffer midi;
    for (int start = 0; start < output.getNumSamples(); start += blockSize)
    {
        // The last block is shorter when the length is not a multiple of blockSize.
        const auto length = std::min (blockSize, output.getNumSamples() - start);
        // Refers to output's memory from sample start, so processBlock writes straight into
        // output.
        juce::AudioBuffer<float> block (output.getArrayOfWritePointers(), output.getNumChannels(), start, length);
        processor.processBlock (block, midi);
    }
    return output;
}

// The largest absolute difference between two buffers of the same shape.
inline float largestDifference (const juce::AudioBuffer<float>& a, const juce::AudioBuffer<float>& b)
{
    // Sizes are taken from a, so b must have at least as many channels and samples.
    float largest = 0.0f;
    for (int channel = 0; channel < a.getNumChannels(); ++channel)
        for (int i = 0; i < a.getNumSamples(); ++i)
            largest = std::max (largest, std::abs (a.getSample (channel, i) - b.getSample (channel, i)));
    return largest;
}
