#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <memory>

// Reading the state block a host hands back. The block is untrusted input:
// anything malformed is refused whole, and a well-formed block only
// contributes the values it holds that are known and valid.
namespace HostState
{
// Tag of the framework's binary XML block ("VC2!" little-endian).
constexpr juce::uint32 blockMagic = 0x21324356;
// Larger XML texts are refused; a real state is a few kilobytes.
constexpr int maximumTextBytes = 1 << 20;

// The root element of a framework binary XML block: magic, a positive
// length, at most min (length, size - 8) bytes of valid UTF-8 that parse
// as XML without a document type declaration. Null otherwise.
std::unique_ptr<juce::XmlElement> parseBlock (const void* data, int sizeInBytes);

// Reads a whole text as a finite number ("0.5", "-12", "1e3"); false for
// empty texts, trailing characters, NaN and infinities.
bool parseFiniteNumber (const juce::String& text, float& result);

// A complete parameter tree for `state`: every parameter the state has
// gets the value of the element's PARAM child with its id when that value
// is a finite number (clamped to the parameter's range), else its default
// (what the host parameter can hold of it).
// Child order and type follow the state's current tree; the root takes the
// element's "PresetName" and "HasPresetBeenModified" attributes when present.
juce::ValueTree makeRestoredTree (const juce::XmlElement& element, juce::AudioProcessorValueTreeState& state);
} // namespace HostState
