#pragma once

#include <juce_core/juce_core.h>

#include <cstddef>
#include <memory>
#include <optional>

// The one way XML from outside the plug-in (host state, preset files, archive entries, the
// per-user settings file) becomes an XmlElement. It parses with expat, which is made for
// untrusted input, and refuses the whole document unless it is:
//   - valid UTF-8 (a byte-order mark may lead), at most maximumBytes long (or the size the
//     caller gives);
//   - free of document type and entity declarations and of processing instructions (the XML
//     declaration aside): only the five predefined entities and character references to valid
//     code points are read;
//   - nested at most maximumDepth elements deep, with at most maximumAttributes per element;
//   - named with the names XmlElement takes (ASCII letters, digits, '_', '-', ':' and '.').
// The tree has the shape the framework's own parser gives: one text element per run of
// character data between tags (CDATA included), runs of white space alone dropped, comments
// skipped. Never throws: running out of memory refuses the document. Any thread; no shared state.
class SafeXmlReader
{
public:
    static constexpr size_t maximumBytes = 1 << 20;
    static constexpr int maximumDepth = 32;
    static constexpr int maximumAttributes = 256;

    // The document element of the text, or null when it is refused. largestSize: the longest
    // document taken, in bytes.
    static std::unique_ptr<juce::XmlElement> parse (const void* data, size_t sizeInBytes, size_t largestSize = maximumBytes) noexcept;
    static std::unique_ptr<juce::XmlElement> parse (const juce::MemoryBlock& bytes) noexcept;

    // Whether the bytes are UTF-8 without overlong forms, surrogates or code points past U+10FFFF.
    static bool isValidUtf8 (const void* data, size_t sizeInBytes) noexcept;

    // A finite number read from a whole text ("0.5", "-12", "1.5e3", " 7 "), or nothing: empty
    // texts, trailing characters, hexadecimal, NaN, infinities and numbers beyond the range of a
    // double give nothing, never a wrapped or partial value.
    static std::optional<double> parseNumber (const juce::String& text);

private:
    static std::unique_ptr<juce::XmlElement> parseDocument (const void* data, size_t sizeInBytes, size_t largestSize);

    SafeXmlReader() = delete;
};
