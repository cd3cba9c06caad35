#include "platform/SafeFileWriter.h"

#include "platform/SafeFileReader.h"

#include <algorithm>
#include <cstring>
#include <map>
#include <set>
#include <vector>

#if defined(_WIN32)
 #ifndef NOMINMAX
  #define NOMINMAX
 #endif
 #include <windows.h>
#else
 #include <cerrno>
 #include <cstdio>
 #include <cstdlib>
 #include <fcntl.h>
 #include <sys/stat.h>
 #include <unistd.h>
#endif

namespace
{
const char* const temporaryMarker = "_temp";
constexpr int temporaryDigits = 8;
static_assert (SafeFileWriter::temporaryNameExtraBytes == 1 + 5 + temporaryDigits, "a dot, the marker and the digits");

// Renames in one step, replacing the target when replace is set; never deletes it first.
bool renameFile (const juce::File& from, const juce::File& to, bool replace)
{
   #if defined(_WIN32)
    const DWORD flags = MOVEFILE_WRITE_THROUGH | (replace ? MOVEFILE_REPLACE_EXISTING : 0);
    return MoveFileExW (from.getFullPathName().toWideCharPointer(), to.getFullPathName().toWideCharPointer(), flags) != 0;
   #else
    if (! replace)
    {
        // A hard link fails when the name is taken; folders and some file systems take none.
        if (::link (from.getFullPathName().toRawUTF8(), to.getFullPathName().toRawUTF8()) == 0)
        {
            // Should the old name stay, both name the same file: nothing is lost.
            ::unlink (from.getFullPathName().toRawUTF8());
            return true;
        }

        if (errno == EEXIST || to.exists() || to.isSymbolicLink())
            return false;
    }

    return ::rename (from.getFullPathName().toRawUTF8(), to.getFullPathName().toRawUTF8()) == 0;
   #endif
}
} // namespace

namespace SafeFileWriter
{
namespace
{
#if defined(_WIN32)
WriteProblem problemOf (DWORD error)
{
    switch (error)
    {
        case ERROR_DISK_FULL:
        case ERROR_HANDLE_DISK_FULL:    return WriteProblem::diskFull;
       #if defined(ERROR_DISK_QUOTA_EXCEEDED)
        case ERROR_DISK_QUOTA_EXCEEDED: return WriteProblem::overQuota;
       #endif
       #if defined(ERROR_FILE_TOO_LARGE)
        case ERROR_FILE_TOO_LARGE:      return WriteProblem::fileTooLarge;
       #endif
        case ERROR_ACCESS_DENIED:
        case ERROR_WRITE_PROTECT:       return WriteProblem::noPermission;
        case ERROR_NOT_ENOUGH_MEMORY:
        case ERROR_OUTOFMEMORY:         return WriteProblem::noMemory;
        default:                        return WriteProblem::notWritten;
    }
}

// Writes every byte to a new file at path and flushes it to the disk.
WriteProblem writeNewFile (const juce::File& path, const void* data, size_t size, const void* /*keep*/ = nullptr)
{
    const auto handle = CreateFileW (path.getFullPathName().toWideCharPointer(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                     FILE_ATTRIBUTE_NORMAL, nullptr);

    if (handle == INVALID_HANDLE_VALUE)
        return problemOf (GetLastError());

    auto problem = WriteProblem::none;
    const auto* bytes = static_cast<const char*> (data);

    while (size > 0 && problem == WriteProblem::none)
    {
        const auto chunk = (DWORD) std::min (size, (size_t) (1u << 30));
        DWORD written = 0;

        if (! WriteFile (handle, bytes, chunk, &written, nullptr))
            problem = problemOf (GetLastError());
        else if (written == 0)
            problem = WriteProblem::diskFull;

        bytes += written;
        size -= std::min (size, (size_t) written);
    }

    if (problem == WriteProblem::none && ! FlushFileBuffers (handle))
        problem = problemOf (GetLastError());

    if (! CloseHandle (handle) && problem == WriteProblem::none)
        problem = problemOf (GetLastError());

    return problem;
}

WriteProblem lastProblem()
{
    return problemOf (GetLastError());
}
#else
WriteProblem problemOf (int error)
{
    switch (error)
    {
        case ENOSPC: return WriteProblem::diskFull;
       #if defined(EDQUOT)
        case EDQUOT: return WriteProblem::overQuota;
       #endif
        case EFBIG:  return WriteProblem::fileTooLarge;
        case EACCES:
        case EPERM:
        case EROFS:  return WriteProblem::noPermission;
        case ENOMEM: return WriteProblem::noMemory;
        default:     return WriteProblem::notWritten;
    }
}

// Writes every byte at the descriptor's offset. A write may take fewer bytes than asked (a
// nearly full disk, a file-size limit): the rest is written again, and the write that cannot go
// on says why.
WriteProblem writeAll (int fd, const void* data, size_t size)
{
    const auto* bytes = static_cast<const char*> (data);

    while (size > 0)
    {
        const auto written = ::write (fd, bytes, std::min (size, (size_t) (1u << 30)));

        if (written < 0 && errno == EINTR)
            continue;

        if (written < 0)
            return problemOf (errno);

        if (written == 0)
            return WriteProblem::diskFull;

        bytes += written;
        size -= (size_t) written;
    }

    return WriteProblem::none;
}

// Writes every byte to a new file at path and flushes it to the disk. With keep (the status of
// the file it is to replace), the new file takes that file's owner where this process may give
// it, and its permissions.
WriteProblem writeNewFile (const juce::File& path, const void* data, size_t size, const struct stat* keep = nullptr)
{
    const int fd = ::open (path.getFullPathName().toRawUTF8(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);

    if (fd < 0)
        return problemOf (errno);

    if (keep != nullptr)
    {
        // A user may give a file only a group of their own, and only root another owner.
        if (keep->st_uid != ::geteuid() && ::fchown (fd, keep->st_uid, keep->st_gid) != 0 && keep->st_gid != ::getegid())
            (void) ::fchown (fd, (uid_t) -1, keep->st_gid);
        else if (keep->st_uid == ::geteuid() && keep->st_gid != ::getegid())
            (void) ::fchown (fd, (uid_t) -1, keep->st_gid);

        (void) ::fchmod (fd, keep->st_mode & 0777);
    }

    auto problem = writeAll (fd, data, size);

    // Space a file system promised may only be found missing when the data reaches the disk.
    if (problem == WriteProblem::none && ::fsync (fd) != 0)
        problem = problemOf (errno);

    if (::close (fd) != 0 && problem == WriteProblem::none && errno != EINTR)
        problem = problemOf (errno);

    return problem;
}

// Writes the bytes over the regular file at path in place, so that every other name it has (a
// hard link kept in a dotfiles folder) keeps naming it, with its mode and owner. Its old bytes
// are read first and the room the new ones need is reserved where the file system can; a write
// that fails part way puts the old bytes back, so a failure leaves the file as it was.
WriteProblem writeInPlace (const juce::File& path, const void* data, size_t size)
{
    const int fd = ::open (path.getFullPathName().toRawUTF8(), O_RDWR | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);

    if (fd < 0)
        return problemOf (errno);

    struct Closer
    {
        ~Closer() { ::close (fd); }
        int fd;
    } closer { fd };

    struct stat info;

    if (::fstat (fd, &info) != 0 || ! S_ISREG (info.st_mode))
        return WriteProblem::notWritten;

    std::vector<char> old ((size_t) info.st_size);

    for (size_t got = 0; got < old.size();)
    {
        const auto read = ::pread (fd, old.data() + got, old.size() - got, (off_t) got);

        if (read < 0 && errno == EINTR)
            continue;

        if (read <= 0)
            return read < 0 ? problemOf (errno) : WriteProblem::notWritten;

        got += (size_t) read;
    }

   #if defined(__linux__)
    // A full disk or quota shows here, before anything changed; file systems without it go on.
    if (size > old.size() && ::fallocate (fd, FALLOC_FL_KEEP_SIZE, 0, (off_t) size) != 0 && errno != EOPNOTSUPP && errno != ENOSYS)
        return problemOf (errno);
   #endif

    const auto writeFrom0 = [fd] (const void* bytes, size_t count)
    {
        if (::lseek (fd, 0, SEEK_SET) != 0)
            return problemOf (errno);

        auto problem = writeAll (fd, bytes, count);

        if (problem == WriteProblem::none && ::ftruncate (fd, (off_t) count) != 0)
            problem = problemOf (errno);

        if (problem == WriteProblem::none && ::fsync (fd) != 0)
            problem = problemOf (errno);

        return problem;
    };

    const auto problem = writeFrom0 (data, size);

    if (problem != WriteProblem::none)
        writeFrom0 (old.data(), old.size());

    return problem;
}
WriteProblem lastProblem()
{
    return problemOf (errno);
}
#endif

enum class Placed
{
    yes,       // it stands under the name now
    nameTaken, // something took the name first: the next is tried
    no         // it could not be placed under any name
};

// Places what stands at source under the first free sibling name of source's name with the
// suffix ("-2", "-3" and on appended when it is taken) with place, which never replaces
// anything; the name it went to, or an empty File.
template <typename Place>
juce::File placeAside (const juce::File& source, const juce::String& suffix, Place&& place) noexcept
{
    try
    {
        const auto base = source.getFileName() + suffix;

        for (int attempt = 1; attempt < 100; ++attempt)
        {
            const auto aside = source.getSiblingFile (attempt == 1 ? base : base + "-" + juce::String (attempt));

            if (aside.exists() || aside.isSymbolicLink())
                continue;

            if (const auto placed = place (aside); placed != Placed::nameTaken)
                return placed == Placed::yes ? aside : juce::File();
        }
    }
    catch (...)
    {
    }

    return {};
}
} // namespace

WriteProblem replace (const juce::File& target, const void* data, size_t size, const juce::File& keptAside) noexcept
{
    juce::File temporary;

    try
    {
        if (target == juce::File() || (data == nullptr && size > 0))
            return WriteProblem::notWritten;

       #if defined(_WIN32)
        if (const auto attributes = GetFileAttributesW (target.getFullPathName().toWideCharPointer());
            attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_READONLY) != 0)
            return WriteProblem::readOnly;

        const void* keep = nullptr;
       #else
        struct stat info;
        const auto* keep = ::lstat (target.getFullPathName().toRawUTF8(), &info) == 0 && S_ISREG (info.st_mode) ? &info : nullptr;

        // Read-only by its owner's choice, whoever this process runs as.
        if (keep != nullptr && (keep->st_mode & S_IWUSR) == 0)
            return WriteProblem::readOnly;

        // A new file would take this name only: the others would keep the old bytes. The name
        // the caller kept the old bytes under is not one to keep.
        if (keep != nullptr && keep->st_nlink > 1)
        {
            struct stat aside;
            const bool oneIsAside = keptAside != juce::File() && ::lstat (keptAside.getFullPathName().toRawUTF8(), &aside) == 0
                                    && aside.st_ino == keep->st_ino && aside.st_dev == keep->st_dev;

            if (keep->st_nlink > (oneIsAside ? 2u : 1u))
                return writeInPlace (target, data, size);
        }
       #endif

        temporary = temporaryFileFor (target);

        if (temporary == juce::File())
            return WriteProblem::notWritten;

        auto problem = writeNewFile (temporary, data, size, keep);

        if (problem == WriteProblem::none && ! renameFile (temporary, target, true))
            problem = lastProblem();

        if (problem == WriteProblem::none)
            return problem;

        temporary.deleteFile();
        return problem;
    }
    catch (...)
    {
        if (temporary != juce::File())
            temporary.deleteFile();

        return WriteProblem::noMemory;
    }
}

bool replaceWithBytes (const juce::File& target, const void* data, size_t size) noexcept
{
    return replace (target, data, size, {}) == WriteProblem::none;
}

WriteTarget writeTarget (const juce::File& path)
{
    // More than any sensible chain; a longer one is taken for a circle, as the system does.
    constexpr int mostLinks = 32;
    auto file = path;

    for (int hop = 0;; ++hop)
    {
       #if defined(_WIN32)
        const bool exists = file.exists(), link = file.isSymbolicLink(), regular = file.existsAsFile() && ! link;
       #else
        struct stat info;
        const bool exists = ::lstat (file.getFullPathName().toRawUTF8(), &info) == 0;
        const bool link = exists && S_ISLNK (info.st_mode), regular = exists && S_ISREG (info.st_mode);
       #endif

        if (hop > 0 && ! exists && ! link)
            return file.getParentDirectory().isDirectory() ? WriteTarget { file, WriteProblem::none }
                                                           : WriteTarget { file, WriteProblem::brokenLink };

        if (regular || ! link)
            return { regular ? file : path, WriteProblem::none };

        if (hop == mostLinks)
            return { {}, WriteProblem::linkLoop };

       #if defined(_WIN32)
        const auto next = file.getLinkedTarget();
       #else
        // A target's ".." leads out of the folder the link really is in, which a linked folder
        // on the way to it does not show.
        auto folder = file.getParentDirectory();

        if (char* real = ::realpath (folder.getFullPathName().toRawUTF8(), nullptr); real != nullptr)
        {
            folder = juce::File (juce::CharPointer_UTF8 (real));
            ::free (real);
        }

        std::vector<char> target ((size_t) info.st_size + 2);
        const auto length = ::readlink (file.getFullPathName().toRawUTF8(), target.data(), target.size() - 1);

        // Changed meanwhile, or unreadable: the write replaces the link as it stands.
        if (length <= 0 || (size_t) length >= target.size() - 1)
            return { path, WriteProblem::none };

        const auto next = folder.getChildFile (juce::String (juce::CharPointer_UTF8 (target.data()), juce::CharPointer_UTF8 (target.data() + length)));
       #endif

        if (next == file)
            return { {}, WriteProblem::linkLoop };

        file = next;
    }
}

juce::File temporaryFileFor (const juce::File& target)
{
    static juce::CriticalSection randomLock;
    static juce::Random random;
    const auto prefix = "." + target.getFileNameWithoutExtension() + temporaryMarker;
    const auto extension = target.getFileExtension();

    for (int attempt = 0; attempt < 100; ++attempt)
    {
        juce::uint32 bits = 0;

        {
            const juce::ScopedLock sl (randomLock);
            bits = (juce::uint32) random.nextInt();
        }

        const auto candidate = target.getSiblingFile (prefix + juce::String::toHexString ((juce::int64) bits).paddedLeft ('0', temporaryDigits)
                                                      + extension);

        if (! candidate.exists() && ! candidate.isSymbolicLink())
            return candidate;
    }

    return {};
}

bool isTemporaryFileName (const juce::String& fileName, const juce::String& extension)
{
    if (! fileName.startsWithChar ('.') || ! fileName.endsWithIgnoreCase (extension))
        return false;

    const auto stem = fileName.dropLastCharacters (extension.length());
    const auto digits = stem.getLastCharacters (temporaryDigits);

    return stem.length() >= 1 + (int) std::strlen (temporaryMarker) + temporaryDigits
           && stem.dropLastCharacters (temporaryDigits).endsWith (temporaryMarker)
           && digits.containsOnly ("0123456789abcdef");
}

juce::File moveAside (const juce::File& source, const juce::String& suffix) noexcept
{
    return placeAside (source, suffix, [&source] (const juce::File& aside)
    {
        if (renameFile (source, aside, false))
            return Placed::yes;

        return source.exists() || source.isSymbolicLink() ? Placed::nameTaken : Placed::no;
    });
}

juce::File keepAside (const juce::File& source, const juce::String& suffix) noexcept
{
   #if ! defined(_WIN32)
    struct stat info;

    if (::lstat (source.getFullPathName().toRawUTF8(), &info) == 0 && S_ISREG (info.st_mode))
        return placeAside (source, suffix, [&source, sharedAlready = info.st_nlink > 1] (const juce::File& aside)
        {
            // A file with other names already is written in place: a second name would change
            // with it, so it gets a copy.
            if (! sharedAlready)
            {
                if (::link (source.getFullPathName().toRawUTF8(), aside.getFullPathName().toRawUTF8()) == 0)
                    return Placed::yes;

                if (errno == EEXIST)
                    return Placed::nameTaken;
            }

            // A copy (also on a file system without second names), written whole before it
            // takes the name.
            juce::MemoryBlock bytes;
            const auto temporary = temporaryFileFor (aside);

            if (temporary == juce::File() || ! source.loadFileAsData (bytes)
                || writeNewFile (temporary, bytes.getData(), bytes.getSize()) != WriteProblem::none)
            {
                temporary.deleteFile();
                return Placed::no;
            }

            if (renameFile (temporary, aside, false))
                return Placed::yes;

            temporary.deleteFile();
            return aside.exists() || aside.isSymbolicLink() ? Placed::nameTaken : Placed::no;
        });
   #endif

    return moveAside (source, suffix);
}

void removeLeftoverTemporaries (const std::vector<juce::File>& targets, juce::int64 minimumAgeMilliseconds) noexcept
{
    try
    {
        // The names written to, by folder (after links, where the writer makes its temporaries).
        std::map<juce::File, std::set<juce::String>> namesByFolder;

        for (const auto& path : targets)
            if (const auto target = writeTarget (path); target.problem == WriteProblem::none && target.file != juce::File())
                namesByFolder[target.file.getParentDirectory()].insert (target.file.getFileName());

        const auto now = juce::Time::getCurrentTime();

        for (const auto& [folder, names] : namesByFolder)
        {
            std::set<juce::String> extensions;

            for (const auto& name : names)
                extensions.insert (juce::File::createFileWithoutCheckingPath (name).getFileExtension());

            for (const auto& extension : extensions)
                for (const auto& listed : SafeFileReader::listRegularFiles (folder, extension))
                {
                    if (! isTemporaryFileName (listed.name, extension) || listed.isLink)
                        continue;

                    // "." + the target's name without its extension + the marker and digits + the extension.
                    const auto stem = listed.name.substring (1, listed.name.length() - extension.length() - temporaryNameExtraBytes + 1);

                    if (names.count (stem + extension) > 0
                        && (now - listed.file.getLastModificationTime()).inMilliseconds() >= minimumAgeMilliseconds)
                        listed.file.deleteFile();
                }
        }
    }
    catch (...)
    {
    }
}
} // namespace SafeFileWriter
