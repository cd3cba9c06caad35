#include "ProcessorTestSupport.h"
#include "support/AllocationCounter.h"

#include <gtest/gtest.h>

namespace
{
constexpr double sampleRate = 44100.0;
constexpr int blockSize = 512;
// The fade lasts 10 ms.
constexpr int fadeSamples = 441;

void setBypass (PluginProcessor& processor, bool on)
{
    processor.getBypassParameter()->setValueNotifyingHost (on ? 1.0f : 0.0f);
}

bool isBypassed (PluginProcessor& processor)
{
    return processor.getBypassParameter()->getValue() >= 0.5f;
}

// The input delayed by latency samples (silence before it).
float delayed (const juce::AudioBuffer<float>& input, int channel, int sample, int latency)
{
    return sample >= latency ? input.getSample (channel, sample - latency) : 0.0f;
}
} // namespace

// The recording kernel delays by 700 samples but reports 300: bypassed, the
// output follows the reported latency, not the effect.
TEST (ProcessorBypass, BypassedOutputIsTheInputDelayedByTheReportedLatencyAndFadesBack)
{
    RecordingProcessor processor;
    auto& kernel = processor.recordingKernel();
    kernel.latency = 300;
    processor.setRateAndBufferSizeDetails (sampleRate, blockSize);
    processor.prepareToPlay (sampleRate, blockSize);

    // Switched on before the first block: bypassed from the first sample.
    setBypass (processor, true);
    const auto input = makeNoise (2, 20 * blockSize);
    auto output = input;
    juce::MidiBuffer midi;
    const int switchOffBlock = 10;
    for (int block = 0; block < 20; ++block)
    {
        if (block == switchOffBlock)
            setBypass (processor, false);

        juce::AudioBuffer<float> view (output.getArrayOfWritePointers(), 2, block * blockSize, blockSize);
        AllocationCounter allocations;
        processor.processBlock (view, midi);
        EXPECT_EQ (allocations.count(), 0) << "block " << block;
    }
    EXPECT_EQ (processor.getLatencySamples(), 300) << "bypass leaves the reported latency alone";

    const int switchOff = switchOffBlock * blockSize;
    for (int channel = 0; channel < 2; ++channel)
    {
        SCOPED_TRACE (channel);
        for (int i = 0; i < switchOff; ++i)
            ASSERT_EQ (output.getSample (channel, i), delayed (input, channel, i, 300)) << "sample " << i;

        // Halfway through the fade both signals are heard; once it ends, the effect alone.
        const int halfway = switchOff + fadeSamples / 2;
        const auto effect = delayed (input, channel, halfway, RecordingKernel::delaySamples);
        const auto bypassed = delayed (input, channel, halfway, 300);
        EXPECT_NEAR (output.getSample (channel, halfway), 0.5f * (effect + bypassed), 0.01f);
        for (int i = switchOff + fadeSamples + 1; i < input.getNumSamples(); ++i)
            ASSERT_EQ (output.getSample (channel, i), delayed (input, channel, i, RecordingKernel::delaySamples)) << "sample " << i;
    }
}

TEST (ProcessorBypass, SavedWithTheHostStateAndKeptByPresetLoads)
{
    RecordingProcessor processor;
    setBypass (processor, true);

    juce::MemoryBlock state;
    processor.getStateInformation (state);
    RecordingProcessor restored;
    restored.setStateInformation (state.getData(), (int) state.getSize());
    EXPECT_TRUE (isBypassed (restored));

    // Presets hold the sound, not the switch: loading one keeps the bypass either way.
    for (const bool on : { true, false })
    {
        SCOPED_TRACE (on ? "bypassed" : "not bypassed");
        setBypass (restored, on);
        for (const auto* name : { "Alien Abduction", FactoryPresets::defaultPresetName })
        {
            ASSERT_TRUE (restored.presetManager->loadPresetByName (name, true)) << name;
            EXPECT_EQ (isBypassed (restored), on) << name;
        }
    }

    // What a preset file would be written from has no bypass in it.
    EXPECT_FALSE (restored.copyState().getChildWithProperty ("id", "Bypass").isValid());
    EXPECT_EQ (restored.copyState().getNumChildren(), 80);
}
