#pragma once

#include "dsp/maths/AudioMemory.h"
#include "dsp/kernel/MidiKernel.h"

#include <vector>

// The base of audio effect kernels: MIDI is off, and the processor hands
// over per-bus tables of channel pointers before every process call. A
// kernel reads channel c of bus 0 at inputs[0][c] + startSample and writes
// it at outputs[0][c] + startSample.
class FilterDSPKernel : public MidiKernel
{
public:
    FilterDSPKernel()
    {
        // Room for any bus layout, so replacing the tables on the audio thread never allocates.
        inputs.reserve (16);
        outputs.reserve (16);
    }

    bool isMidiEnabled() override { return false; }

    // Per input bus, its array of channel pointers (index 0 the main input).
    AudioMemory::Vector<float**> inputs;
    // Per output bus, its array of channel pointers.
    AudioMemory::Vector<float**> outputs;
};
