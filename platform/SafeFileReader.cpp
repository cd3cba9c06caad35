/*
 * Reads whole files, reports what stands at a path and lists a folder's regular files with a given
 * suffix, answering with a status instead of throwing: missing, not regular, too large, failed or
 * read. Each platform branch checks the path's type and size, opens it, then checks the opened
 * handle again, because the path can change in between. readUpTo then reads in growing chunks,
 * capped at one byte past the limit. Each public call catches exceptions, so an allocation failure
 * becomes failed, or a partial list.
 */
#include "platform/SafeFileReader.h"

#include <algorithm>
#include <new>

#if defined(_WIN32)
 #ifndef NOMINMAX
  #define NOMINMAX
 #endif
 #include <windows.h>
#else
 #include <cerrno>
 #include <dirent.h>
 #include <fcntl.h>
 #include <sys/stat.h>
 #include <unistd.h>
#endif

namespace
{
using Status = SafeFileReader::Status;

// Grows the buffer as bytes arrive, never past limit + 1 (one byte more shows the file grew
// past the limit after its size was checked).
template <typename ReadSome>
Status readUpTo (std::vector<char>& bytes, size_t expected, size_t limit, ReadSome&& readSome)
{
    // Starting at the reported size plus one lets a file of exactly that size end with a
    // zero-length read and no resize; for example, expected 100 and limit 1000 give 101 bytes, the
    // reads bring 100, the next returns 0, and the buffer is trimmed to 100.
    bytes.resize (std::min (expected, limit) + 1);
    size_t total = 0;

    for (;;)
    {
        if (total == bytes.size())
        {
            if (bytes.size() > limit)
                return Status::tooLarge;

            // Doubling is bounded by limit + 1: with limit 1000 a full 101-byte buffer grows to
            // 202, 404, 808, then 1001, and a full 1001 returns tooLarge at the next pass.
            bytes.resize (std::min (bytes.size() * 2, limit + 1));
        }

        const auto got = readSome (bytes.data() + total, bytes.size() - total);

        if (got < 0)
            return Status::failed;

        // A zero-byte read is end of file.
        if (got == 0)
            break;

        total += (size_t) got;
    }

    if (total > limit)
        return Status::tooLarge;

    bytes.resize (total);
    return Status::read;
}

#if defined(_WIN32)
struct Handle
{
    explicit Handle (HANDLE h) : handle (h) {}
    ~Handle()
    {
        if (handle != INVALID_HANDLE_VALUE)
            CloseHandle (handle);
    }
    HANDLE handle;
};

Status inspectPath (const juce::File& file)
{
    const auto attributes = GetFileAttributesW (file.getFullPathName().toWideCharPointer());

    if (attributes == INVALID_FILE_ATTRIBUTES)
    {
        const auto error = GetLastError();
        // A missing file or a missing folder on the way counts as missing; any other error is
        // failed.
        return error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND ? Status::missing : Status::failed;
    }

    return (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0 ? Status::notRegular : Status::read;
}

Status readPath (const juce::File& file, size_t maxBytes, std::vector<char>& bytes)
{
    if (const auto status = inspectPath (file); status != Status::read)
        return status;

    // Opening a regular file does not block; the handle's own type is what counts (a device
    // name such as CON is no file on disk).
    Handle in (CreateFileW (file.getFullPathName().toWideCharPointer(), GENERIC_READ,
                            FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                            FILE_ATTRIBUTE_NORMAL | FILE_FLAG_SEQUENTIAL_SCAN, nullptr));

    if (in.handle == INVALID_HANDLE_VALUE)
        return GetLastError() == ERROR_FILE_NOT_FOUND ? Status::missing : Status::failed;

    BY_HANDLE_FILE_INFORMATION info {};

    // Devices such as CON, pipes, directories, or a handle whose information cannot be read all
    // count as not regular.
    if (GetFileType (in.handle) != FILE_TYPE_DISK || ! GetFileInformationByHandle (in.handle, &info)
        || (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0)
        return Status::notRegular;

    // The size comes in two 32-bit halves joined into one 64-bit value.
    const auto size = ((unsigned long long) info.nFileSizeHigh << 32) | info.nFileSizeLow;

    if (size > maxBytes)
        return Status::tooLarge;

    return readUpTo (bytes, (size_t) size, maxBytes, [&] (char* into, size_t room) -> long long
    {
        DWORD got = 0;
        // Each ReadFile takes at most 1 MiB, which also keeps the request within the 32-bit DWORD
        // it is passed as.
        const auto chunk = (DWORD) std::min<size_t> (room, 1u << 20);
        return ReadFile (in.handle, into, chunk, &got, nullptr) ? (long long) got : -1;
    });
}
#else
struct Descriptor
{
    explicit Descriptor (int d) : fd (d) {}
    ~Descriptor()
    {
        if (fd >= 0)
            ::close (fd);
    }
    int fd;
};

Status statusOfError (int error)
{
    // ENOENT, ENOTDIR (a component of the path is not a folder) and ELOOP (a link loop or too many
    // links) all count as missing.
    return error == ENOENT || error == ENOTDIR || error == ELOOP ? Status::missing : Status::failed;
}

Status typeOf (const struct stat& info)
{
    return S_ISREG (info.st_mode) ? Status::read : Status::notRegular;
}

Status inspectPath (const juce::File& file)
{
    struct stat info;

    if (::stat (file.getFullPathName().toRawUTF8(), &info) != 0)
        return statusOfError (errno);

    return typeOf (info);
}

Status readPath (const juce::File& file, size_t maxBytes, std::vector<char>& bytes)
{
    const auto* path = file.getFullPathName().toRawUTF8();
    struct stat info;

    // stat follows links, so a link to a regular file is read as that file.
    if (::stat (path, &info) != 0)
        return statusOfError (errno);

    if (typeOf (info) != Status::read)
        return Status::notRegular;

    if ((unsigned long long) info.st_size > maxBytes)
        return Status::tooLarge;

    // Something else may stand at the path by now: opened without blocking (a FIFO's open
    // would wait for a writer), and the open file's own type decides.
    const Descriptor in (::open (path, O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));

    if (in.fd < 0)
        return statusOfError (errno);

    // The descriptor's own type and size decide from here on, whatever the earlier stat saw.
    if (::fstat (in.fd, &info) != 0)
        return Status::failed;

    if (typeOf (info) != Status::read)
        return Status::notRegular;

    if ((unsigned long long) info.st_size > maxBytes)
        return Status::tooLarge;

    return readUpTo (bytes, (size_t) info.st_size, maxBytes, [&] (char* into, size_t room) -> long long
    {
        for (;;)
        {
            // A read interrupted by a signal is retried; any other failure returns -1, which
            // readUpTo turns into failed.
            const auto got = ::read (in.fd, into, room);

            if (got >= 0 || errno != EINTR)
                return (long long) got;
        }
    });
}
#endif
} // namespace

SafeFileReader::Result SafeFileReader::read (const juce::File& file, size_t maxBytes) noexcept
{
    Result result;

    try
    {
        // A default-constructed File names no path and is reported missing without touching the
        // file system.
        if (file == juce::File())
            result.status = Status::missing;
        else
            result.status = readPath (file, maxBytes, result.bytes);
    }
    catch (...)
    {
        result.status = Status::failed;
    }

    // Swapping with an empty vector frees the buffer's memory, so any status other than read comes
    // back with no bytes.
    if (result.status != Status::read)
        std::vector<char>().swap (result.bytes);

    return result;
}

SafeFileReader::Status SafeFileReader::inspect (const juce::File& file) noexcept
{
    try
    {
        return file == juce::File() ? Status::missing : inspectPath (file);
    }
    catch (...)
    {
        return Status::failed;
    }
}

std::vector<SafeFileReader::ListedFile> SafeFileReader::listRegularFiles (const juce::File& folder, const juce::String& suffix) noexcept
{
    std::vector<ListedFile> found;

    try
    {
        if (folder == juce::File())
            return found;

       #if defined(_WIN32)
        // On Windows the wildcard pattern does the suffix match, each match must pass inspectPath,
        // and the link flag is always false.
        for (const auto& entry : juce::RangedDirectoryIterator (folder, false, "*" + suffix, juce::File::findFiles))
            if (inspectPath (entry.getFile()) == Status::read)
                found.push_back ({ entry.getFile(), entry.getFile().getFileName(), false });
       #else
        // The suffix match is case-insensitive only where the platform's file names are.
        const bool ignoreCase = ! juce::File::areFileNamesCaseSensitive();
        // Trimming trailing slashes lets the join below add exactly one separator.
        const auto folderPath = folder.getFullPathName().trimCharactersAtEnd ("/");
        DIR* directory = ::opendir (folderPath.toRawUTF8());

        if (directory == nullptr)
            return found;

        // Closes the directory on every way out of the block, an exception included.
        struct Closer
        {
            ~Closer() { ::closedir (d); }
            DIR* d;
        } closer { directory };

        while (const auto* entry = ::readdir (directory))
        {
            auto name = juce::String (juce::CharPointer_UTF8 (entry->d_name));

            if (name == "." || name == ".." || ! (ignoreCase ? name.endsWithIgnoreCase (suffix) : name.endsWith (suffix)))
                continue;

            // The name comes from the folder itself (no separator, not "." or ".."): the path
            // needs none of the checks a path from elsewhere gets, which cost more than the
            // listing itself in a large folder.
            auto file = juce::File::createFileWithoutCheckingPath (folderPath + "/" + name);
            // The type readdir reports spares a stat for each entry on file systems that fill it
            // in.
            bool regular = entry->d_type == DT_REG, link = entry->d_type == DT_LNK;

            // Links, and file systems that report no type, need the status of what they name.
            if (entry->d_type == DT_UNKNOWN)
            {
                struct stat info;
                const bool there = ::lstat (file.getFullPathName().toRawUTF8(), &info) == 0;
                link = there && S_ISLNK (info.st_mode);
                regular = there && S_ISREG (info.st_mode);
            }

            // A link is kept only if the target it names is a regular file; a dangling link comes
            // back missing and is dropped.
            if (link)
                regular = inspectPath (file) == Status::read;

            if (regular)
                found.push_back ({ std::move (file), std::move (name), link });
        }
       #endif
    }
    catch (...)
    {
        // Out of memory part way: what was found so far is all there is.
    }

    return found;
}
