#pragma once

#include "processor/EffectProcessor.h"
#include "dsp/CobaltDriftDSPKernel.h"

// The product's processor: its preset library (factory archive, "cdprs"
// files, "Subtle Lower Voice" at start), stereo buses "Input" and "Output",
// and its kernel.
class CobaltDriftProcessor : public EffectProcessor
{
public:
    CobaltDriftProcessor();

    // No editor yet.
    juce::AudioProcessorEditor* createEditor() override { return nullptr; }

    // The same object as kernel, with the product kernel's type.
    CobaltDriftDSPKernel& productKernel;

private:
    static BusesProperties createBuses();
};
