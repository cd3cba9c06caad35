#pragma once

#include "dsp/kernel/MidiKernel.h"
#include "processor/PluginProcessor.h"

#include <limits>
#include <vector>

// A processor for kernels that play MIDI: it can let the kernel render into
// the main output buffer directly and passes the kernel's outgoing MIDI on
// to the host.
class MidiProcessor : public PluginProcessor
{
public:
    MidiProcessor (std::unique_ptr<MidiKernel> kernel, std::unique_ptr<PresetManager> presetManager, const BusesProperties& buses);

    void prepareToPlay (double sampleRate, int maximumExpectedSamplesPerBlock) override;
    bool supportsMPE() const override { return true; }

    bool routesMidiToTarget() const override { return true; }
    // When rendersIntoOutputBuffer, the kernel gets the main output channels; then it renders bus 0.
    void processAudio (juce::AudioBuffer<float>& buffer, int numSamples, int startSample) noexcept override;
    // Moves the kernel's queued events (status, two data bytes, sample position) into destination.
    void collectOutputMidi (juce::MidiBuffer& destination) noexcept override;

    // Whether the kernel writes straight into the main output channels.
    virtual bool rendersIntoOutputBuffer() const { return false; }

protected:
    MidiKernel& midiKernel;

private:
    // One pointer per output channel; sized when playback is prepared.
    AudioMemory::Vector<float*> mainOutputPointers;
};
