#pragma once

#include <juce_core/juce_core.h>

#include <memory>
#include <optional>

// Preset and pack-info files are untrusted input: these helpers read them with a size cap and
// refuse documents that declare entities, before any XML parser sees them.
namespace PresetDocument
{
// Largest preset or pack-info file that is read at all, in bytes.
constexpr juce::int64 maxFileBytes = 1 << 20;

// The text of a regular file of at most maxFileBytes; nothing when missing, unreadable or larger.
std::optional<juce::String> readFileText (const juce::File& file);

// The bytes of one archive entry when it decompresses to at most maxBytes; nothing otherwise.
std::optional<juce::MemoryBlock> readArchiveEntry (juce::ZipFile& archive, int entryIndex, juce::int64 maxBytes);

// The text of one archive entry of at most maxFileBytes once decompressed; nothing otherwise.
std::optional<juce::String> readArchiveEntryText (juce::ZipFile& archive, int entryIndex);

// A document over the text, or null when the text is longer than maxFileBytes or declares an
// entity (no entity is ever expanded, and no external file is ever opened while parsing).
std::unique_ptr<juce::XmlDocument> open (const juce::String& text);

// open() over readFileText(); null when either refuses.
std::unique_ptr<juce::XmlDocument> openFile (const juce::File& file);
} // namespace PresetDocument
