/*
 * Reads preset documents from files or archive entries with a cap of maxFileBytes, then parses
 * them with SafeXmlReader or decodes them to text. The read functions (readFile, readArchiveEntry)
 * give raw bytes or nothing, and each open function builds on them, so one cap check guards every
 * path. Failures come back as nullopt or null.
 */
#include "presets/PresetDocument.h"

#include "platform/SafeFileReader.h"
#include "platform/SafeXmlReader.h"

namespace PresetDocument
{
static std::optional<juce::String> textOfBlock (const juce::MemoryBlock& block)
{
    if ((juce::int64) block.getSize() > maxFileBytes)
        return std::nullopt;

    // Decodes UTF-8 (with or without byte-order mark) and UTF-16 with a byte-order mark.
    return juce::String::createStringFromData (block.getData(), (int) block.getSize());
}

std::optional<std::vector<char>> readFile (const juce::File& file, juce::int64 maxBytes)
{
    // A negative cap is clamped to zero before the cast to size_t, so it cannot wrap to a huge
    // limit.
    auto result = SafeFileReader::read (file, (size_t) juce::jmax ((juce::int64) 0, maxBytes));

    if (! result.ok())
        return std::nullopt;

    return std::move (result.bytes);
}

std::optional<juce::MemoryBlock> readArchiveEntry (juce::ZipFile& archive, int entryIndex, juce::int64 maxBytes)
{
    const auto* entry = archive.getEntry (entryIndex);

    if (entry == nullptr || entry->uncompressedSize > maxBytes)
        return std::nullopt;

    std::unique_ptr<juce::InputStream> in (archive.createStreamForEntry (entryIndex));

    if (in == nullptr)
        return std::nullopt;

    // The stored size is only a claim: the cap holds for what actually comes out.
    juce::MemoryBlock block;
    // Reading one byte past the cap shows an entry that decompresses to more than it claimed. With
    // a cap of 1048576, up to 1048577 bytes are read, and a block of that size is refused below.
    in->readIntoMemoryBlock (block, (ssize_t) maxBytes + 1);

    if ((juce::int64) block.getSize() > maxBytes)
        return std::nullopt;

    return block;
}

std::optional<juce::String> readArchiveEntryText (juce::ZipFile& archive, int entryIndex)
{
    if (auto block = readArchiveEntry (archive, entryIndex, maxFileBytes))
        return textOfBlock (*block);

    return std::nullopt;
}

std::unique_ptr<juce::XmlElement> open (const juce::String& text)
{
    const auto size = text.getNumBytesAsUTF8();

    if ((juce::int64) size > maxFileBytes)
        return nullptr;

    return SafeXmlReader::parse (text.toRawUTF8(), size);
}

std::unique_ptr<juce::XmlElement> openFile (const juce::File& file)
{
    // Uses readFile's default cap of maxFileBytes.
    if (auto bytes = readFile (file))
        return SafeXmlReader::parse (bytes->data(), bytes->size());

    return nullptr;
}

std::unique_ptr<juce::XmlElement> openArchiveEntry (juce::ZipFile& archive, int entryIndex)
{
    if (auto bytes = readArchiveEntry (archive, entryIndex, maxFileBytes))
        return SafeXmlReader::parse (*bytes);

    return nullptr;
}
} // namespace PresetDocument
