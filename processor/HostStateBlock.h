#pragma once

#include <juce_core/juce_core.h>

#include <memory>

// The outer layer of the state block a host hands back, which needs nothing
// but the core library (the fuzzing harness links it alone).
namespace HostState
{
// Tag of the framework's binary XML block ("VC2!" little-endian).
constexpr juce::uint32 blockMagic = 0x21324356;
// Larger XML texts are refused; a real state is a few kilobytes.
constexpr int maximumTextBytes = 1 << 20;

// The root element of a framework binary XML block: magic, a positive
// length, then the text of at most min (length, size - 8) bytes, up to a
// zero byte, as SafeXmlReader takes it (valid UTF-8, no document type, no
// entities of its own, limited depth). Null otherwise.
std::unique_ptr<juce::XmlElement> parseBlock (const void* data, int sizeInBytes);

// Reads a whole text as a finite number ("0.5", "-12", "1e3"); false for
// empty texts, trailing characters, NaN and infinities.
bool parseFiniteNumber (const juce::String& text, float& result);

} // namespace HostState
