/*
 * Connects a MidiKernel to the shared processor. prepareToPlay sizes a table of output pointers;
 * processAudio may fill that table with the buffer's channels before running the kernel over a
 * stretch; collectOutputMidi unpacks the kernel's queued events into a MidiBuffer and empties the
 * queue.
 */
#include "MidiProcessor.h"

MidiProcessor::MidiProcessor (std::unique_ptr<MidiKernel> kernelToUse, std::unique_ptr<PresetManager> presetManagerToUse, const BusesProperties& buses)
    : PluginProcessor (std::move (kernelToUse), std::move (presetManagerToUse), buses),
      midiKernel (static_cast<MidiKernel&> (*kernel))
{
}

void MidiProcessor::prepareToPlay (double sampleRate, int maximumExpectedSamplesPerBlock)
{
    // One slot per output channel, sized here so the audio thread never resizes it.
    mainOutputPointers.assign ((size_t) std::max (getTotalNumOutputChannels(), 0), nullptr);
    PluginProcessor::prepareToPlay (sampleRate, maximumExpectedSamplesPerBlock);
}

void MidiProcessor::processAudio (juce::AudioBuffer<float>& buffer, int numSamples, int startSample) noexcept
{
    if (rendersIntoOutputBuffer() && ! mainOutputPointers.empty())
    {
        const auto channels = std::min ((int) mainOutputPointers.size(), buffer.getNumChannels());
        // Each pointer is at a channel's first sample, since the kernel receives startSample
        // separately; slots past the buffer's channels are null.
        for (int channel = 0; channel < (int) mainOutputPointers.size(); ++channel)
            mainOutputPointers[(size_t) channel] = channel < channels ? buffer.getWritePointer (channel) : nullptr;
        midiKernel.mainOutput = mainOutputPointers.data();
    }

    midiKernel.process ((std::uint64_t) numSamples, (std::uint64_t) startSample, 0);
}

void MidiProcessor::collectOutputMidi (juce::MidiBuffer& destination) noexcept
{
    for (const auto event : midiKernel.outgoingMidi)
    {
        // Each queued event packs the status byte in bits 0 to 7, the data bytes in bits 8 to 23,
        // and the sample position from bit 32 up.
        const juce::uint8 bytes[] = { (juce::uint8) (event & 0xff), (juce::uint8) ((event >> 8) & 0xff), (juce::uint8) ((event >> 16) & 0xff) };
        const auto length = juce::MidiMessage::getMessageLengthFromFirstByte (bytes[0]);
        // Only two- and three-byte messages pass; positions beyond int's range are clamped.
        if (length == 2 || length == 3)
            destination.addEvent (bytes, length, (int) std::min<std::uint64_t> (event >> 32, (std::uint64_t) std::numeric_limits<int>::max()));
    }
    midiKernel.outgoingMidi.clear();
}
