#pragma once

#include <juce_core/juce_core.h>

#include <memory>
#include <optional>
#include <vector>

// Preset and pack-info files are untrusted input: these helpers read them with a size cap and
// parse them with SafeXmlReader, which refuses anything but plain, well-formed UTF-8 XML.
namespace PresetDocument
{
// Largest preset or pack-info file that is read at all, in bytes.
constexpr juce::int64 maxFileBytes = 1 << 20;

// The bytes of a regular file (after links) of at most maxBytes; nothing when missing,
// unreadable, larger, or not a regular file (a FIFO or device is never read, nothing blocks).
std::optional<std::vector<char>> readFile (const juce::File& file, juce::int64 maxBytes = maxFileBytes);

// The bytes of one archive entry when it decompresses to at most maxBytes; nothing otherwise.
std::optional<juce::MemoryBlock> readArchiveEntry (juce::ZipFile& archive, int entryIndex, juce::int64 maxBytes);

// The text of one archive entry of at most maxFileBytes once decompressed; nothing otherwise.
std::optional<juce::String> readArchiveEntryText (juce::ZipFile& archive, int entryIndex);

// The document element of the text, or null when the text is longer than maxFileBytes or the
// reader refuses it (no entity is ever declared or expanded, no external file ever opened).
std::unique_ptr<juce::XmlElement> open (const juce::String& text);

// The document element of a file read by readFile(); null when either refuses. Never throws.
std::unique_ptr<juce::XmlElement> openFile (const juce::File& file);

// The document element of an archive entry of at most maxFileBytes once decompressed; null otherwise.
std::unique_ptr<juce::XmlElement> openArchiveEntry (juce::ZipFile& archive, int entryIndex);
} // namespace PresetDocument
