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

    // Message thread. The product's editor window; the host owns it and deletes it before this processor.
    juce::AudioProcessorEditor* createEditor() override;
    bool hasEditor() const override { return true; }

    // The same object as kernel, with the product kernel's type.
    CobaltDriftDSPKernel& productKernel;

private:
    static BusesProperties createBuses();
};

// Message thread. A new editor window for the processor, owned by the caller.
// The editor defines it (editor/CobaltDriftEditor.cpp), so that the processor
// compiles and reads without any of the editor's headers.
juce::AudioProcessorEditor* createCobaltDriftEditor (CobaltDriftProcessor& processor);
