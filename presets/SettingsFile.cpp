#include "presets/SettingsFile.h"

#include "platform/SafeFileReader.h"
#include "platform/SafeFileWriter.h"
#include "platform/UserFileLock.h"
#include "presets/SettingsText.h"

#include <juce_data_structures/juce_data_structures.h>

#include <algorithm>
#include <cstring>

#if ! defined(_WIN32)
 #include <fcntl.h>
 #include <sys/stat.h>
 #include <unistd.h>
#endif

namespace
{
const char* const fileTag = "PROPERTIES";
const char* const valueTag = "VALUE";
const char* const nameAttribute = "name";
const char* const valueAttribute = "val";
const char* const damagedSuffix = ".damaged";

// Whether this user may make files in the folder (the framework's own check answers yes for
// root, even where root may not).
bool mayWriteInto (const juce::File& folder)
{
   #if defined(_WIN32)
    return folder.hasWriteAccess();
   #else
    return ::access (folder.getFullPathName().toRawUTF8(), W_OK) == 0;
   #endif
}

// The number of bytes of the well-formed, shortest UTF-8 form of a character beyond ASCII that
// XML 1.0 can carry, starting at p; 0 for anything else (the terminating zero included).
size_t wellFormedXmlCharacterLength (const unsigned char* p) noexcept
{
    const auto continues = [] (unsigned char b) { return (b & 0xc0) == 0x80; };
    const juce::uint32 b = p[0];

    if (b >= 0xc2 && b <= 0xdf)
        return continues (p[1]) ? 2 : 0;

    if (b >= 0xe0 && b <= 0xef)
    {
        if (! continues (p[1]) || ! continues (p[2]))
            return 0;

        const auto c = ((b & 0x0f) << 12) | ((p[1] & 0x3fu) << 6) | (p[2] & 0x3fu);
        return c >= 0x800 && ! (c >= 0xd800 && c <= 0xdfff) && c != 0xfffe && c != 0xffff ? 3 : 0;
    }

    if (b >= 0xf0 && b <= 0xf4)
    {
        if (! continues (p[1]) || ! continues (p[2]) || ! continues (p[3]))
            return 0;

        const auto c = ((b & 0x07) << 18) | ((p[1] & 0x3fu) << 12) | ((p[2] & 0x3fu) << 6) | (p[3] & 0x3fu);
        return c >= 0x10000 && c <= 0x10ffff ? 4 : 0;
    }

    return 0;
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

        // Megabytes of favourites pass here: the common characters take one test each.
        if (byte >= 0x20 && byte < 0x80 && byte != '&' && byte != '<' && byte != '>' && byte != '"')
        {
            ++p;
            continue;
        }

        // A character of three bytes outside the surrogates and U+FFFE, U+FFFF (most CJK).
        if (byte >= 0xe1 && byte <= 0xee && byte != 0xed && (p[1] & 0xc0) == 0x80 && (p[2] & 0xc0) == 0x80)
        {
            p += 3;
            continue;
        }

        if (byte >= 0x80)
        {
            // Most such bytes are well-formed characters: they stay in the run as they are.
            if (const auto length = wellFormedXmlCharacterLength (reinterpret_cast<const unsigned char*> (p)); length > 0)
            {
                p += length;
                continue;
            }

            auto next = juce::CharPointer_UTF8 (p);
            const auto c = next.getAndAdvance();
            const auto* after = next.getAddress();

            // Written as the character's own UTF-8 form: bytes that are not UTF-8 (a file name
            // can hold any) would make the reader refuse the whole file.
            char encoded[8] = {};
            size_t length = 0;

            if (SettingsText::isXmlCharacter ((juce::uint32) c))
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

// Whether two sets of values are equal, by their UTF-8 bytes: the framework's comparison
// decodes every character, which for megabytes of favourites is felt.
bool sameValues (const SettingsFile::Values& a, const SettingsFile::Values& b) noexcept
{
    const auto same = [] (const juce::String& x, const juce::String& y)
    {
        const auto* p = x.toRawUTF8();
        const auto* q = y.toRawUTF8();
        return p == q || std::strcmp (p, q) == 0;
    };

    return a.size() == b.size()
           && std::equal (a.begin(), a.end(), b.begin(), [&] (const auto& x, const auto& y)
                          { return same (x.first, y.first) && same (x.second, y.second); });
}
} // namespace

juce::MemoryBlock SettingsFile::serialise (const Values& values)
{
    size_t size = 96;

    for (const auto& [name, value] : values)
        size += std::strlen (name.toRawUTF8()) + std::strlen (value.toRawUTF8()) + 32;

    juce::MemoryBlock bytes;

    {
        // Written straight into the block, which is trimmed to what was written at the end.
        juce::MemoryOutputStream out (bytes, false);
        // Room for a line break written as a reference in every 32 bytes.
        out.preallocate (size + size / 8);
        out << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n\n<" << fileTag << ">\n";

        for (const auto& [name, value] : values)
        {
            out << "  <" << valueTag << " " << nameAttribute << "=\"";
            writeAttributeValue (out, name);
            out << "\" " << valueAttribute << "=\"";
            writeAttributeValue (out, value);
            out << "\"/>\n";
        }

        out << "</" << fileTag << ">\n";
    }

    return bytes;
}

SettingsFile::SettingsFile (juce::File location, Keys keysOfLines) noexcept : file (std::move (location)), lineKeys (std::move (keysOfLines))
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

std::optional<SettingsFile::Contents> SettingsFile::parse (const void* data, size_t size, const Keys& lineKeys)
{
    if (size > maximumBytes)
        return std::nullopt;

    // Made empty (by the user, or a tool that truncates before it writes): no key has a value.
    if (size == 0)
        return Contents {};

    // The form this product writes is read without a tree: megabytes of favourites read in
    // milliseconds, which every new instance pays for.
    if (auto values = SettingsText::readPlain (data, size))
        return Contents { std::move (*values), true, {} };

    if (auto contents = SettingsText::readXml (data, size, maximumBytes))
        return contents;

    return SettingsText::recover (data, size, lineKeys);
}

SettingsFile::~SettingsFile()
{
    unpin();
}

SettingsFile::Identity SettingsFile::identityOnDisk() const
{
   #if defined(_WIN32)
    return {};
   #else
    struct stat info;

    // A file with other names is written in place: a write of the same size within one tick of
    // the clock would leave every field as it was. It is read again each time instead.
    if (::lstat (file.getFullPathName().toRawUTF8(), &info) != 0 || ! S_ISREG (info.st_mode) || info.st_nlink > 1)
        return {};

    return { true, (juce::uint64) info.st_dev, (juce::uint64) info.st_ino, (juce::int64) info.st_size,
             (juce::int64) info.st_mtim.tv_sec * 1000000000 + info.st_mtim.tv_nsec,
             (juce::int64) info.st_ctim.tv_sec * 1000000000 + info.st_ctim.tv_nsec };
   #endif
}

void SettingsFile::unpin()
{
   #if ! defined(_WIN32)
    if (pinnedFile >= 0)
        ::close (pinnedFile);
   #endif

    pinnedFile = -1;
    knownIdentity = {};
}

void SettingsFile::pin()
{
    unpin();

   #if ! defined(_WIN32)
    // Held open, the file keeps its inode: no other file can have it while this one is known,
    // so the same inode (with the same size and times) at the path is this very file. Every
    // write replaces the file with a new one, so a change by anyone shows as another inode.
    const auto before = identityOnDisk();
    pinnedFile = ::open (file.getFullPathName().toRawUTF8(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    struct stat info;

    if (pinnedFile < 0 || ::fstat (pinnedFile, &info) != 0 || ! before.known || (juce::uint64) info.st_ino != before.inode
        || (juce::uint64) info.st_dev != before.device || ! (identityOnDisk() == before))
    {
        unpin();
        return;
    }

    knownIdentity = before;
   #endif
}

SettingsFile::Disk SettingsFile::readDisk()
{
    // The file this instance read or wrote last, untouched since (see pin): a large file (many
    // favourites) costs milliseconds to read again.
    const auto identity = identityOnDisk();

    {
        const juce::ScopedLock sl (lock);

        if (identity.known && identity == knownIdentity && pinnedFile >= 0 && ! knownBytes.isEmpty())
            return knownDisk;

        unpin();
    }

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

            // A link that leads nowhere a write could go is no settings file not made yet.
            if (file.isSymbolicLink())
                if (const auto target = SafeFileWriter::writeTarget (file); target.problem != WriteProblem::none)
                {
                    disk.problem = target.problem;
                    disk.fault = target.problem == WriteProblem::brokenLink ? target.file.getParentDirectory() : file;
                }
            break;

        case SafeFileReader::Status::read:
            if (auto contents = parse (read.bytes.data(), read.bytes.size(), lineKeys))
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

                // Only when the file at the path is still the one read: one replaced meanwhile
                // is read again next time.
                if (identity.known && identityOnDisk() == identity)
                    pin();

                if (! (knownIdentity == identity))
                    unpin();
            }
            break;

        case SafeFileReader::Status::notRegular:
        case SafeFileReader::Status::tooLarge:
            disk.state = DiskState::damaged;
            break;

        case SafeFileReader::Status::failed:
            disk.state = DiskState::unreadable;
            disk.problem = WriteProblem::unreadable;
            disk.fault = file;
            break;
    }

    return disk;
}

void SettingsFile::setValues (Values newValues)
{
    const juce::ScopedLock sl (lock);

    if (! sameValues (newValues, values))
    {
        values = std::move (newValues);
        ++generation;
    }
}

void SettingsFile::take (const Disk& disk)
{
    Values read;

    {
        const juce::ScopedLock sl (lock);
        damaged = disk.state == DiskState::damaged;

        // A file read whole (or none at all) is the truth; a damaged one only adds what could
        // be read of it to what was known (a refused file changes no value).
        if (disk.state == DiskState::damaged)
        {
            read = values;

            for (const auto& [key, value] : disk.contents.values)
                read[key] = value;
        }
        else
        {
            read = disk.contents.values;
        }
    }

    setValues (std::move (read));
}

void SettingsFile::noteRead (const Disk& disk)
{
    const juce::ScopedLock sl (lock);
    readProblem = disk.problem;
    readFault = disk.fault;
    leftOut = disk.contents.leftOut;
}

WriteProblem SettingsFile::fault (WriteProblem problem, const juce::File& at)
{
    const juce::ScopedLock sl (lock);
    writeProblem = problem;
    writeFault = at;
    return problem;
}

bool SettingsFile::reload() noexcept
{
    try
    {
        const auto disk = readDisk();
        noteRead (disk);

        if (disk.state == DiskState::unreadable)
            return false;

        take (disk);
        return disk.state == DiskState::read || disk.state == DiskState::missing;
    }
    catch (...)
    {
        return false;
    }
}

SettingsFile::Snapshot SettingsFile::snapshot() const
{
    const juce::ScopedLock sl (lock);
    return { values, generation };
}

juce::String SettingsFile::getValue (const juce::String& key) const
{
    const juce::ScopedLock sl (lock);
    const auto found = values.find (key);
    return found != values.end() ? found->second : juce::String();
}

bool SettingsFile::isDamaged() const
{
    const juce::ScopedLock sl (lock);
    return damaged;
}

SettingsText::LeftOut SettingsFile::getLeftOut() const
{
    const juce::ScopedLock sl (lock);
    return leftOut;
}

WriteProblem SettingsFile::getReadProblem() const
{
    const juce::ScopedLock sl (lock);
    return readProblem;
}

juce::String SettingsFile::shownPath (const juce::File& path)
{
   #if ! defined(_WIN32)
    if (const auto home = juce::File::getSpecialLocation (juce::File::userHomeDirectory); path.isAChildOf (home))
        return "~/" + path.getRelativePathFrom (home);
   #endif

    return path.getFullPathName();
}

juce::String SettingsFile::describe (WriteProblem problem) const
{
    juce::File at;

    {
        const juce::ScopedLock sl (lock);
        at = problem == writeProblem ? writeFault : problem == readProblem ? readFault : juce::File();
    }

    if (at == juce::File())
        return WriteProblems::describe (problem);

    const auto shown = shownPath (at);

    if (problem == WriteProblem::noPermission)
        return "you have no permission to write the folder " + shown;

    if (problem == WriteProblem::noFolder)
        return "the folder " + shown + " cannot be made";

    if (problem == WriteProblem::readOnly)
        return shown + " is read-only";

    if (problem == WriteProblem::unreadable)
        return shown + " cannot be read";

    if (problem == WriteProblem::brokenLink)
        return "the file is a link into " + shown + ", a folder that does not exist";

    return WriteProblems::describe (problem);
}

void SettingsFile::removeLeftoverTemporaries() const
{
    // Only this file's own temporaries (other products of the maker keep theirs here too), and
    // only ones far older than any write takes, so none that a writer is still making.
    SafeFileWriter::removeLeftoverTemporaries ({ file }, leftoverTemporaryAgeMilliseconds);
}

WriteProblem SettingsFile::writeLocked (const Disk& disk, const Values& newValues, juce::File& setAside)
{
    const auto text = serialise (newValues);

    // The next reader would call such a file damaged and read none of it.
    if (text.getSize() > maximumBytes)
        return fault (WriteProblem::tooLarge, {});

    // Dotfiles kept elsewhere are often linked in: the file the link leads to is replaced (or
    // made), in its own folder, and the link stays. A link to anything but a regular file is
    // itself what is set aside and replaced.
    const auto target = SafeFileWriter::writeTarget (file);

    if (target.problem != WriteProblem::none)
        return fault (target.problem, target.problem == WriteProblem::brokenLink ? target.file.getParentDirectory() : file);

    // The folder at fault is the one the file is in, after links, not the link's.
    const auto folderProblem = [this, &target] (WriteProblem problem)
    {
        const auto folder = target.file.getParentDirectory();

        // The framework's own check answers yes for root, even where root may not.
        if (problem == WriteProblem::notWritten && ! mayWriteInto (folder))
            problem = WriteProblem::noPermission;

        return fault (problem, problem == WriteProblem::noPermission ? folder : target.file);
    };

    // A damaged file stays where it is until the new one takes its place: a write that fails
    // (a full disk) leaves every file as it was.
    if (disk.state == DiskState::damaged && (setAside = SafeFileWriter::keepAside (target.file, damagedSuffix)) == juce::File())
        return folderProblem (WriteProblem::notWritten);

    if (const auto problem = SafeFileWriter::replace (target.file, text.getData(), text.getSize(), setAside); problem != WriteProblem::none)
    {
        // Kept aside as a second name (or a copy) of a file that stays: that name goes again.
        if (setAside != juce::File() && target.file.existsAsFile())
            setAside.deleteFile();

        setAside = juce::File();
        return folderProblem (problem);
    }

    {
        const juce::ScopedLock sl (lock);
        knownBytes = text;
        knownDisk = Disk { DiskState::read, Contents { newValues, true, {} }, WriteProblem::none, {} };
        // Under the lock file: nobody else replaced it since.
        pin();
        damaged = false;
    }

    setValues (newValues);
    return WriteProblem::none;
}

SettingsFile::Written SettingsFile::update (const std::function<void (Values&, juce::uint64)>& change, int lockTimeout) noexcept
{
    juce::File setAside;
    SettingsText::LeftOut leftOutOfDisk;
    const auto result = [this, &setAside, &leftOutOfDisk] (WriteProblem problem)
    {
        const juce::ScopedLock sl (lock);
        return Written { problem, generation, setAside, setAside != juce::File() ? leftOutOfDisk : SettingsText::LeftOut() };
    };

    try
    {
        if (file == juce::File())
            return result (WriteProblem::noFolder);

        if (const auto folder = file.getParentDirectory(); ! folder.createDirectory())
        {
            // The nearest folder that is there is the one at fault when it may not be written.
            auto existing = folder;

            while (! existing.exists() && existing.getParentDirectory() != existing)
                existing = existing.getParentDirectory();

            return result (existing.isDirectory() && ! mayWriteInto (existing) ? fault (WriteProblem::noPermission, existing)
                                                                                : fault (WriteProblem::noFolder, folder));
        }

        const UserFileLock fileLock (getLockFile(), lockTimeout);

        switch (fileLock.getOutcome())
        {
            case UserFileLock::Outcome::locked: break;
            case UserFileLock::Outcome::busy:   return result (WriteProblem::busy);
            case UserFileLock::Outcome::denied: return result (fault (WriteProblem::noPermission, file.getParentDirectory()));
            case UserFileLock::Outcome::failed: return result (WriteProblem::notWritten);
        }

        // Read under the lock, but only ever a regular file of bounded size: nothing here waits
        // on anything but the disk.
        const auto disk = readDisk();
        noteRead (disk);
        leftOutOfDisk = disk.contents.leftOut;

        // What cannot be read is not replaced: its keys would be lost.
        if (disk.state == DiskState::unreadable)
            return result (fault (WriteProblem::unreadable, file));

        take (disk);
        removeLeftoverTemporaries();

        auto changed = snapshot();
        const auto before = changed.values;
        change (changed.values, changed.generation);

        // A damaged file is replaced even by an unchanged set of values: it is set aside whole.
        if (sameValues (changed.values, before) && disk.state != DiskState::damaged)
            return result (WriteProblem::none);

        return result (writeLocked (disk, changed.values, setAside));
    }
    catch (...)
    {
        return result (WriteProblem::noMemory);
    }
}
