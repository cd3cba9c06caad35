#include "processor/SettingsFile.h"

#include "platform/SafeFileReader.h"
#include "platform/SafeFileWriter.h"
#include "platform/SafeXmlReader.h"
#include "platform/UserFileLock.h"

#include <juce_data_structures/juce_data_structures.h>

namespace
{
const char* const fileTag = "PROPERTIES";
const char* const valueTag = "VALUE";
const juce::Identifier nameAttribute { "name" };
const juce::Identifier valueAttribute { "val" };
const char* const damagedSuffix = ".damaged";

bool isXmlCharacter (juce::juce_wchar c) noexcept
{
    return c == 0x9 || c == 0xa || c == 0xd || (c >= 0x20 && c <= 0xd7ff) || (c >= 0xe000 && c <= 0xfffd)
           || (c >= 0x10000 && c <= 0x10ffff);
}

// Characters XML 1.0 cannot carry, not even as references: the file must stay readable.
juce::String withXmlCharactersOnly (const juce::String& text)
{
    for (auto p = text.getCharPointer(); ! p.isEmpty();)
    {
        if (! isXmlCharacter (p.getAndAdvance()))
        {
            juce::String kept;

            for (auto q = text.getCharPointer(); ! q.isEmpty();)
                if (const auto c = q.getAndAdvance(); isXmlCharacter (c))
                    kept << juce::String::charToString (c);

            return kept;
        }
    }

    return text;
}
} // namespace

SettingsFile::SettingsFile (juce::File location) noexcept : file (std::move (location))
{
    reload();
}

juce::File SettingsFile::defaultLocation()
{
    juce::PropertiesFile::Options options;
    options.applicationName = "TORVIN Cobalt Drift";
    options.filenameSuffix = ".settings";
    options.osxLibrarySubFolder = "Application Support";
   #if JUCE_LINUX || JUCE_BSD
    options.folderName = ".config/TORVIN";
   #else
    options.folderName = "TORVIN";
   #endif
    return options.getDefaultFile();
}

juce::File SettingsFile::getLockFile() const
{
    return file.getSiblingFile (file.getFileName() + ".lock");
}

std::optional<SettingsFile::Contents> SettingsFile::parse (const void* data, size_t size)
{
    if (size > maximumBytes)
        return std::nullopt;

    const auto document = SafeXmlReader::parse (data, size);

    if (document == nullptr || ! document->hasTagName (fileTag))
        return std::nullopt;

    Contents contents;

    for (const auto* element = document->getFirstChildElement(); element != nullptr; element = element->getNextElement())
    {
        const auto name = element->getStringAttribute (nameAttribute);
        const auto* child = element->getFirstChildElement();

        if (! element->hasTagName (valueTag) || name.isEmpty())
        {
            contents.complete = false;
            continue;
        }

        // Nothing this product writes keeps a value any other way.
        if (child == nullptr && element->hasAttribute (valueAttribute))
            contents.values[name] = element->getStringAttribute (valueAttribute);
        else
            contents.complete = false;
    }

    return contents;
}

SettingsFile::Disk SettingsFile::readDisk() const
{
    Disk disk;
    const auto read = SafeFileReader::read (file, maximumBytes);

    switch (read.status)
    {
        case SafeFileReader::Status::missing:
            disk.state = DiskState::missing;
            break;

        case SafeFileReader::Status::read:
            if (auto contents = parse (read.bytes.data(), read.bytes.size()))
            {
                disk.contents = std::move (*contents);
                disk.state = disk.contents.complete ? DiskState::read : DiskState::damaged;
            }
            else
            {
                disk.state = DiskState::damaged;
            }
            break;

        case SafeFileReader::Status::notRegular:
        case SafeFileReader::Status::tooLarge:
            disk.state = DiskState::damaged;
            break;

        case SafeFileReader::Status::failed:
            disk.state = DiskState::unreadable;
            break;
    }

    return disk;
}

void SettingsFile::take (const Disk& disk)
{
    const juce::ScopedLock sl (lock);

    // A file read whole is the truth; a damaged one only adds what could be read of it to what
    // was known (a refused file changes no value).
    auto read = disk.state == DiskState::read ? disk.contents.values : values;

    if (disk.state == DiskState::damaged)
        for (const auto& [key, value] : disk.contents.values)
            read[key] = value;

    for (const auto& key : changedKeys)
        read[key] = values[key];

    values = std::move (read);
    damaged = disk.state == DiskState::damaged;
}

bool SettingsFile::reload() noexcept
{
    try
    {
        const auto disk = readDisk();

        if (disk.state == DiskState::missing)
        {
            const juce::ScopedLock sl (lock);
            damaged = false;
            return true;
        }

        if (disk.state == DiskState::unreadable)
            return false;

        take (disk);
        return disk.state == DiskState::read;
    }
    catch (...)
    {
        return false;
    }
}

juce::String SettingsFile::getValue (const juce::String& key) const
{
    const juce::ScopedLock sl (lock);
    const auto found = values.find (key);
    return found != values.end() ? found->second : juce::String();
}

void SettingsFile::setValue (const juce::String& key, const juce::String& value)
{
    const juce::ScopedLock sl (lock);
    auto& stored = values[key];

    if (stored != value || changedKeys.count (key) > 0)
    {
        stored = value;
        changedKeys.insert (key);
    }
}

bool SettingsFile::isDamaged() const
{
    const juce::ScopedLock sl (lock);
    return damaged;
}

bool SettingsFile::writeLocked (const Disk& disk)
{
    // What cannot be read is not replaced: its keys would be lost.
    if (disk.state == DiskState::unreadable)
        return false;

    std::map<juce::String, juce::String> merged, written;

    {
        const juce::ScopedLock sl (lock);
        // A damaged file's readable keys are in values already (reload or update took them).
        merged = disk.state == DiskState::read ? disk.contents.values : values;

        if (disk.state == DiskState::damaged)
            for (const auto& [key, value] : disk.contents.values)
                if (changedKeys.count (key) == 0)
                    merged[key] = value;

        for (const auto& key : changedKeys)
            written[key] = merged[key] = values[key];
    }

    if (disk.state == DiskState::damaged && SafeFileWriter::moveAside (file, damagedSuffix) == juce::File())
        return false;

    juce::XmlElement document (fileTag);

    for (const auto& [name, value] : merged)
    {
        auto* element = document.createNewChildElement (valueTag);
        element->setAttribute (nameAttribute, withXmlCharactersOnly (name));
        element->setAttribute (valueAttribute, withXmlCharactersOnly (value));
    }

    juce::MemoryOutputStream text;
    document.writeTo (text);

    if (! SafeFileWriter::replaceWithBytes (file, text.getData(), text.getDataSize()))
        return false;

    const juce::ScopedLock sl (lock);

    // A key set again while the file was being written still waits for the next write.
    for (const auto& [key, value] : written)
        if (values[key] == value)
            changedKeys.erase (key);

    for (const auto& [key, value] : merged)
        if (changedKeys.count (key) == 0)
            values[key] = value;

    damaged = false;
    return true;
}

bool SettingsFile::saveIfNeeded() noexcept
{
    try
    {
        {
            const juce::ScopedLock sl (lock);

            if (changedKeys.empty())
                return true;
        }

        if (! file.getParentDirectory().createDirectory())
            return false;

        const UserFileLock fileLock (getLockFile(), lockTimeoutMilliseconds);
        return fileLock.isLocked() && writeLocked (readDisk());
    }
    catch (...)
    {
        return false;
    }
}

std::optional<juce::String> SettingsFile::update (const juce::String& key,
                                                  const std::function<juce::String (const juce::String&)>& change) noexcept
{
    try
    {
        if (! file.getParentDirectory().createDirectory())
            return std::nullopt;

        const UserFileLock fileLock (getLockFile(), lockTimeoutMilliseconds);

        if (! fileLock.isLocked())
            return std::nullopt;

        // Read under the lock, but only ever a regular file of bounded size: nothing here waits
        // on anything but the disk.
        const auto disk = readDisk();

        if (disk.state == DiskState::unreadable)
            return std::nullopt;

        juce::String current;

        {
            const juce::ScopedLock sl (lock);

            if (const auto found = disk.contents.values.find (key); found != disk.contents.values.end())
                current = found->second;
            else if (disk.state != DiskState::read)
                current = values[key];
        }

        const auto changed = change (current);
        setValue (key, changed);

        if (! writeLocked (disk))
            return std::nullopt;

        return changed;
    }
    catch (...)
    {
        return std::nullopt;
    }
}
