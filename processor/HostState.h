#pragma once

#include "processor/HostStateBlock.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <map>
#include <memory>

// Reading the state block a host hands back. The block is untrusted input:
// anything malformed is refused whole, and a well-formed block only
// contributes the values it holds that are known and valid.
namespace HostState
{
// The value each parameter of `state` takes from the element, by id: its PARAM child's value
// when that is a finite number (clamped to the parameter's range), else its default (what the
// host parameter can hold of it). Reads no tree: any thread.
std::map<juce::String, float> restoredValues (const juce::XmlElement& element, juce::AudioProcessorValueTreeState& state);

// A complete parameter tree for `state`: every parameter the state has
// gets the value of the element's PARAM child with its id when that value
// is a finite number (clamped to the parameter's range), else its default
// (what the host parameter can hold of it).
// Child order and type follow the state's current tree; the root takes the
// element's "PresetName" and "HasPresetBeenModified" attributes when present.
juce::ValueTree makeRestoredTree (const juce::XmlElement& element, juce::AudioProcessorValueTreeState& state);

// The random seed a state's text holds: decimal digits only, 0 to 2^32 - 1.
// False (seed unchanged) for anything else, an empty text included.
bool parseRandomSeed (const juce::String& text, std::uint32_t& seed);
} // namespace HostState
