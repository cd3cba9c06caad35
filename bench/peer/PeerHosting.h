#pragma once

// What the peer benchmarks share: the input both plug-ins process, an
// instance created and prepared as a host does it, and a parameter of ours
// found by its id.

#include <juce_audio_processors/juce_audio_processors.h>

#include <cmath>
#include <memory>
#include <random>

namespace peer
{
constexpr double sampleRate = 48000.0;
const char* const peerUri = "http://gareus.org/oss/lv2/fat1";
const char* const peerName = "x42 autotune (fat1.lv2)";

// A harmonic-rich tone at 110 Hz with a little noise, as the kernel benchmark uses.
inline juce::AudioBuffer<float> makeInput (int channels, int length)
{
    std::mt19937 rng { 1234 };
    std::uniform_real_distribution<float> noise { -0.05f, 0.05f };
    juce::AudioBuffer<float> input (channels, length);
    for (int i = 0; i < length; ++i)
    {
        double x = 0.0;
        for (int k = 1; k <= 24; ++k)
            x += std::sin (juce::MathConstants<double>::twoPi * 110.0 * k * i / sampleRate) / k;
        for (int c = 0; c < channels; ++c)
            input.setSample (c, i, (float) ((0.25 - 0.05 * c) * x) + noise (rng));
    }
    return input;
}

inline std::unique_ptr<juce::AudioPluginInstance> createAndPrepare (juce::AudioPluginFormat& format,
                                                                    const juce::PluginDescription& description,
                                                                    int channels, int block)
{
    juce::String error;
    auto instance = format.createInstanceFromDescription (description, sampleRate, block, error);
    if (instance == nullptr)
        return instance;

    const auto set = channels == 1 ? juce::AudioChannelSet::mono() : juce::AudioChannelSet::stereo();
    juce::AudioProcessor::BusesLayout layout;
    layout.inputBuses.add (set);
    layout.outputBuses.add (set);
    instance->setBusesLayout (layout);
    instance->setRateAndBufferSizeDetails (sampleRate, block);
    instance->prepareToPlay (sampleRate, block);
    return instance;
}

// Plug-ins made with this framework publish each parameter under a 31-bit hash of its string id.
inline juce::AudioProcessorParameter* findParameter (juce::AudioPluginInstance& instance, const juce::String& id)
{
    const auto hosted = juce::String ((juce::uint32) id.hashCode() & 0x7fffffffu);
    for (auto* parameter : instance.getParameters())
        if (auto* p = dynamic_cast<juce::HostedAudioProcessorParameter*> (parameter); p != nullptr && p->getParameterID() == hosted)
            return parameter;
    return nullptr;
}
} // namespace peer
