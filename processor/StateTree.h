#pragma once

#include <juce_core/juce_core.h>

// The names in the processor's state tree, as hosts and the preset library
// keep it: a "Parameters" root with one "PARAM" child (id, value) per
// parameter, and on the root the name of the loaded preset and whether it was
// changed since; in a host's saved state also the seed of its random modulation.
namespace StateTree
{
inline const juce::Identifier rootType { "Parameters" };
inline const juce::Identifier parameterType { "PARAM" };
inline const juce::Identifier idAttribute { "id" };
inline const juce::Identifier valueAttribute { "value" };
inline const juce::Identifier presetNameAttribute { "PresetName" };
inline const juce::Identifier modifiedAttribute { "HasPresetBeenModified" };
// The seed of the instance's random modulation (saved state only, never in presets).
inline const juce::Identifier randomSeedAttribute { "RandomSeed" };
} // namespace StateTree
