#include "processor/SettingsFile.h"

#include "platform/SafeFileReader.h"
#include "platform/SafeFileWriter.h"
#include "platform/SafeXmlReader.h"
#include "platform/UserFileLock.h"

#include <juce_data_structures/juce_data_structures.h>

#include <cstring>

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

// Writes text as an attribute value: the markup characters and the white space that a reader
// would change escaped, characters XML 1.0 cannot carry (not even as references) left out, so
// the file stays readable; everything else as its UTF-8 bytes, in runs.
void writeAttributeValue (juce::MemoryOutputStream& out, const juce::String& text)
{
    const auto* p = text.toRawUTF8();
    const auto* run = p;

    const auto flush = [&] (const char* upTo)
    {
        if (upTo > run)
            out.write (run, (size_t) (upTo - run));
    };

    while (*p != 0)
    {
        const auto byte = (unsigned char) *p;
        const char* escaped = nullptr;

        if (byte >= 0x80)
        {
            auto next = juce::CharPointer_UTF8 (p);
            const auto c = next.getAndAdvance();
            const auto* after = next.getAddress();

            // Written as the character's own UTF-8 form: bytes that are not UTF-8 (a file name
            // can hold any) would make the reader refuse the whole file.
            char encoded[8] = {};
            size_t length = 0;

            if (isXmlCharacter (c))
            {
                juce::CharPointer_UTF8 end (encoded);
                end.write (c);
                length = (size_t) (end.getAddress() - encoded);
            }

            if (length != (size_t) (after - p) || std::memcmp (encoded, p, length) != 0)
            {
                flush (p);

                if (length > 0)
                    out.write (encoded, length);

                run = after;
            }

            p = after;
            continue;
        }

        switch (byte)
        {
            case '&':  escaped = "&amp;"; break;
            case '<':  escaped = "&lt;"; break;
            case '>':  escaped = "&gt;"; break;
            case '"':  escaped = "&quot;"; break;
            case '\n': escaped = "&#10;"; break;
            case '\r': escaped = "&#13;"; break;
            case '\t': escaped = "&#9;"; break;
            default:   break;
        }

        if (escaped != nullptr || byte < 0x20)
        {
            flush (p);

            if (escaped != nullptr)
                out << escaped;

            run = p + 1;
        }

        ++p;
    }

    flush (p);
}

} // namespace

juce::MemoryBlock SettingsFile::serialise (const std::map<juce::String, juce::String>& values)
{
    size_t size = 96;

    for (const auto& [name, value] : values)
        size += name.getNumBytesAsUTF8() + value.getNumBytesAsUTF8() + 32;

    juce::MemoryBlock bytes;

    {
        // Written straight into the block, which is trimmed to what was written at the end.
        juce::MemoryOutputStream out (bytes, false);
        // Room for a line break written as a reference in every 32 bytes.
        out.preallocate (size + size / 8);
        out << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n\n<" << fileTag << ">\n";

        for (const auto& [name, value] : values)
        {
            out << "  <" << valueTag << " " << nameAttribute.toString() << "=\"";
            writeAttributeValue (out, name);
            out << "\" " << valueAttribute.toString() << "=\"";
            writeAttributeValue (out, value);
            out << "\"/>\n";
        }

        out << "</" << fileTag << ">\n";
    }

    return bytes;
}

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

    const auto document = SafeXmlReader::parse (data, size, maximumBytes);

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

SettingsFile::Disk SettingsFile::readDisk()
{
    Disk disk;
    const auto read = SafeFileReader::read (file, maximumBytes);

    // A large file (many favourites) costs milliseconds to parse: the bytes this instance read
    // or wrote last are not parsed again.
    if (read.status == SafeFileReader::Status::read && ! read.bytes.empty())
    {
        const juce::ScopedLock sl (lock);

        if (knownBytes.matches (read.bytes.data(), read.bytes.size()))
            return knownDisk;
    }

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

            {
                const juce::ScopedLock sl (lock);
                knownBytes.replaceAll (read.bytes.data(), read.bytes.size());
                knownDisk = disk;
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

void SettingsFile::setProblem (Problem newProblem)
{
    const juce::ScopedLock sl (lock);
    problem = newProblem;
}

SettingsFile::Problem SettingsFile::getLastProblem() const
{
    const juce::ScopedLock sl (lock);
    return problem;
}

std::unique_ptr<UserFileLock> SettingsFile::lockForWriting (int lockTimeout)
{
    if (! file.getParentDirectory().createDirectory())
    {
        setProblem (Problem::noFolder);
        return nullptr;
    }

    auto fileLock = std::make_unique<UserFileLock> (getLockFile(), lockTimeout);

    if (! fileLock->isLocked())
    {
        setProblem (Problem::locked);
        return nullptr;
    }

    return fileLock;
}

bool SettingsFile::writeLocked (const Disk& disk, const std::map<juce::String, juce::String>& extra)
{
    // What cannot be read is not replaced: its keys would be lost.
    if (disk.state == DiskState::unreadable)
    {
        setProblem (Problem::unreadable);
        return false;
    }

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

        for (const auto& [key, value] : extra)
            written[key] = merged[key] = value;
    }

    const auto text = serialise (merged);

    // The next reader would call such a file damaged and read none of it.
    if (text.getSize() > maximumBytes)
    {
        setProblem (Problem::tooLarge);
        return false;
    }

    if (disk.state == DiskState::damaged && SafeFileWriter::moveAside (file, damagedSuffix) == juce::File())
    {
        setProblem (Problem::notWritten);
        return false;
    }

    if (! SafeFileWriter::replaceWithBytes (file, text.getData(), text.getSize()))
    {
        setProblem (Problem::notWritten);
        return false;
    }

    const juce::ScopedLock sl (lock);
    knownBytes = text;
    knownDisk = Disk { DiskState::read, Contents { merged, true } };

    // A key set again while the file was being written still waits for the next write.
    for (const auto& [key, value] : written)
        if (extra.count (key) > 0 || values[key] == value)
            changedKeys.erase (key);

    for (const auto& [key, value] : merged)
        if (changedKeys.count (key) == 0)
            values[key] = value;

    damaged = false;
    problem = Problem::none;
    return true;
}

bool SettingsFile::saveIfNeeded() noexcept
{
    try
    {
        {
            const juce::ScopedLock sl (lock);

            if (changedKeys.empty())
            {
                problem = Problem::none;
                return true;
            }
        }

        const auto fileLock = lockForWriting (lockTimeoutMilliseconds);
        return fileLock != nullptr && writeLocked (readDisk());
    }
    catch (...)
    {
        setProblem (Problem::notWritten);
        return false;
    }
}

std::optional<juce::String> SettingsFile::update (const juce::String& key,
                                                  const std::function<juce::String (const juce::String&)>& change,
                                                  int lockTimeout) noexcept
{
    try
    {
        const auto fileLock = lockForWriting (lockTimeout);

        if (fileLock == nullptr)
            return std::nullopt;

        // Read under the lock, but only ever a regular file of bounded size: nothing here waits
        // on anything but the disk.
        const auto disk = readDisk();

        if (disk.state == DiskState::unreadable)
        {
            setProblem (Problem::unreadable);
            return std::nullopt;
        }

        juce::String current;

        {
            const juce::ScopedLock sl (lock);

            if (const auto found = disk.contents.values.find (key); found != disk.contents.values.end())
                current = found->second;
            else if (disk.state != DiskState::read)
                current = values[key];
        }

        // Kept here only once it is written: the caller decides whether to try again.
        const auto changed = change (current);

        if (! writeLocked (disk, { { key, changed } }))
            return std::nullopt;

        return changed;
    }
    catch (...)
    {
        setProblem (Problem::notWritten);
        return std::nullopt;
    }
}
