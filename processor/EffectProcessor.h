#pragma once

#include "dsp/maths/AudioMemory.h"

#include "dsp/kernel/FilterDSPKernel.h"
#include "processor/MidiProcessor.h"

#include <array>
#include <vector>

// The processor of audio effects: the kernel reads and writes the host
// buffer in place through one table of channel pointers per bus.
class EffectProcessor : public MidiProcessor
{
public:
    EffectProcessor (std::unique_ptr<FilterDSPKernel> kernel, std::unique_ptr<PresetManager> presetManager, const BusesProperties& buses);

    bool supportsMPE() const override { return false; }
    bool routesMidiToTarget() const override { return false; }

    // Points the bus tables at the host buffer, then renders every output bus.
    void processAudio (juce::AudioBuffer<float>& buffer, int numSamples, int startSample) noexcept override;

protected:
    FilterDSPKernel& effectKernel;

private:
    // Channel pointers handed to the kernel: two per bus (left, right; null when absent).
    using BusPointers = std::array<float*, 2>;
    // Written every block: in AudioMemory.
    AudioMemory::Vector<BusPointers> inputBusPointers, outputBusPointers;
    // The kernel's tables: one pointer per bus into the arrays above.
    AudioMemory::Vector<float**> inputTables, outputTables;
};
