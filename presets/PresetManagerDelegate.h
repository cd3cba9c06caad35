#pragma once

#include <juce_core/juce_core.h>
#include <juce_data_structures/juce_data_structures.h>

class ParameterList;

// The processor's side of the preset library: how the PresetManager reaches the parameters.
class PresetManagerDelegate
{
public:
    virtual ~PresetManagerDelegate() = default;

    // Replaces the plug-in's parameter state with this tree (a deep copy made for the call),
    // synchronously, on the calling (message) thread.
    virtual void applyPresetState (juce::ValueTree state) = 0;

    // The kernel's parameter list, which reading and writing choice values needs.
    virtual ParameterList* getParameterList() = 0;

    // A copy of the current parameter state tree, as saved in a preset.
    virtual juce::ValueTree copyState() = 0;
};
