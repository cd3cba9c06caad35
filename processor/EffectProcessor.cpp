/*
 * Connects the host buffer to the filter kernel. The constructor makes one two-pointer array per
 * bus and one table entry pointing at each. Each processAudio call refills those arrays from the
 * buffer, hands the tables to the kernel, then renders every output bus over the call's samples.
 */
#include "EffectProcessor.h"

EffectProcessor::EffectProcessor (std::unique_ptr<FilterDSPKernel> kernelToUse,
                                  std::unique_ptr<PresetManager> presetManagerToUse,
                                  const BusesProperties& buses)
    : MidiProcessor (std::move (kernelToUse), std::move (presetManagerToUse), buses),
      effectKernel (static_cast<FilterDSPKernel&> (*kernel)),
      inputBusPointers ((size_t) getBusCount (true), BusPointers {}),
      outputBusPointers ((size_t) getBusCount (false), BusPointers {})
{
    // Each table entry points into a BusPointers array; nothing here resizes the arrays
    // afterwards, so these addresses stay valid from block to block.
    for (auto& pointers : inputBusPointers)
        inputTables.push_back (pointers.data());
    for (auto& pointers : outputBusPointers)
        outputTables.push_back (pointers.data());
}

void EffectProcessor::processAudio (juce::AudioBuffer<float>& buffer, int numSamples, int startSample) noexcept
{
    const auto bufferChannels = buffer.getNumChannels();
    // Gives null when the bus layout places the channel beyond the buffer's channels, so the
    // kernel never gets a pointer past the buffer.
    const auto channelOf = [this, bufferChannels, &buffer] (bool isInput, int bus, int channel) -> float* {
        const auto index = getChannelIndexInProcessBlockBuffer (isInput, bus, channel);
        return index < bufferChannels ? buffer.getWritePointer (index) : nullptr;
    };

    const auto mainInputChannels = getMainBusNumInputChannels();
    const auto mainOutputChannels = getMainBusNumOutputChannels();

    // Outputs without an input to start from; only this call's stretch is ours to clear.
    for (int channel = mainInputChannels; channel < std::min (mainOutputChannels, bufferChannels); ++channel)
        buffer.clear (channel, startSample, numSamples);

    for (size_t bus = 0; bus < inputBusPointers.size(); ++bus)
    {
        const auto channels = getChannelCountOfBus (true, (int) bus);
        // Slots past the bus's channel count are null, e.g. a mono input bus gets {left, null}; a
        // bus with more than two channels hands over only its first two.
        for (int channel = 0; channel < (int) BusPointers {}.size(); ++channel)
            inputBusPointers[bus][(size_t) channel] = channel < channels ? channelOf (true, (int) bus, channel) : nullptr;
    }

    for (size_t bus = 0; bus < outputBusPointers.size(); ++bus)
    {
        // Output buses are also capped at the main output's channel count.
        const auto channels = std::min (getChannelCountOfBus (false, (int) bus), mainOutputChannels);
        for (int channel = 0; channel < (int) BusPointers {}.size(); ++channel)
            outputBusPointers[bus][(size_t) channel] = channel < channels ? channelOf (false, (int) bus, channel) : nullptr;
    }

    // Same sizes every call, so these copies reuse the kernel's reserved storage.
    effectKernel.inputs = inputTables;
    effectKernel.outputs = outputTables;

    for (size_t bus = 0; bus < outputBusPointers.size(); ++bus)
        effectKernel.process ((std::uint64_t) numSamples, (std::uint64_t) startSample, (std::int32_t) bus);
}
