#include "platform/UserFileLock.h"

#include "platform/SafeFileWriter.h"

#if defined(_WIN32)
 #ifndef NOMINMAX
  #define NOMINMAX
 #endif
 #include <windows.h>
#else
 #include <cerrno>
 #include <fcntl.h>
 #include <sys/file.h>
 #include <sys/stat.h>
 #include <unistd.h>
#endif

namespace
{
// A holder keeps the lock for a write of a few milliseconds: a waiter that looks often catches
// the moment it is let go, also among many waiters.
constexpr int retryMilliseconds = 1;

// Whether something other than a regular file stands at the path (a link is not followed).
bool holdsSomethingElse (const juce::File& file)
{
   #if defined(_WIN32)
    return file.isDirectory();
   #else
    struct stat info;
    return ::lstat (file.getFullPathName().toRawUTF8(), &info) == 0 && ! S_ISREG (info.st_mode);
   #endif
}
} // namespace

UserFileLock::UserFileLock (const juce::File& lockFile, int timeoutMilliseconds) noexcept
{
    try
    {
        if (lockFile == juce::File())
            return;

        const auto deadline = juce::Time::getMillisecondCounter() + (juce::uint32) juce::jmax (0, timeoutMilliseconds);

        // Another instance may move it first; then the lock file is made below all the same.
        if (holdsSomethingElse (lockFile))
            SafeFileWriter::moveAside (lockFile, ".damaged");

       #if defined(_WIN32)
        // Opened without sharing: a second opener gets a sharing violation until this one closes.
        for (;;)
        {
            const auto path = lockFile.getFullPathName();
            auto h = CreateFileW (path.toWideCharPointer(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_ALWAYS,
                                  FILE_ATTRIBUTE_NORMAL, nullptr);
            DWORD error = h == INVALID_HANDLE_VALUE ? GetLastError() : (DWORD) ERROR_SUCCESS;

            // A file this user may only read excludes other openers all the same.
            if (h == INVALID_HANDLE_VALUE && error == ERROR_ACCESS_DENIED)
            {
                h = CreateFileW (path.toWideCharPointer(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
                error = h == INVALID_HANDLE_VALUE ? GetLastError() : (DWORD) ERROR_SUCCESS;
            }

            if (h != INVALID_HANDLE_VALUE)
            {
                if (GetFileType (h) != FILE_TYPE_DISK)
                {
                    CloseHandle (h);
                    return;
                }

                handle = h;
                outcome = Outcome::locked;
                return;
            }

            if (error != ERROR_SHARING_VIOLATION)
            {
                outcome = error == ERROR_ACCESS_DENIED || error == ERROR_WRITE_PROTECT || error == ERROR_FILE_NOT_FOUND ? Outcome::denied
                                                                                                                     : Outcome::failed;
                return;
            }

            if (juce::Time::getMillisecondCounter() >= deadline)
            {
                outcome = Outcome::busy;
                return;
            }

            Sleep (retryMilliseconds);
        }
       #else
        // flock belongs to the open file description: two instances of one process exclude
        // each other as two processes do (fcntl locks would not).
        const auto* path = lockFile.getFullPathName().toRawUTF8();
        const int flags = O_NONBLOCK | O_NOFOLLOW | O_NOCTTY | O_CLOEXEC;
        fd = ::open (path, O_RDWR | O_CREAT | flags, 0600);

        // flock takes a descriptor opened for reading only as well.
        if (fd < 0 && (errno == EACCES || errno == EROFS || errno == EPERM))
            fd = ::open (path, O_RDONLY | flags);

        if (fd < 0)
        {
            outcome = errno == EACCES || errno == EROFS || errno == EPERM || errno == ENOENT ? Outcome::denied : Outcome::failed;
            return;
        }

        struct stat info;

        if (::fstat (fd, &info) != 0 || ! S_ISREG (info.st_mode))
            return;

        for (;;)
        {
            if (::flock (fd, LOCK_EX | LOCK_NB) == 0)
            {
                outcome = Outcome::locked;
                return;
            }

            if (errno != EWOULDBLOCK && errno != EINTR)
                return;

            if (juce::Time::getMillisecondCounter() >= deadline)
            {
                outcome = Outcome::busy;
                return;
            }

            ::usleep (retryMilliseconds * 1000);
        }
       #endif
    }
    catch (...)
    {
        outcome = Outcome::failed;
    }
}

UserFileLock::~UserFileLock()
{
   #if defined(_WIN32)
    if (handle != nullptr)
        CloseHandle ((HANDLE) handle);
   #else
    if (fd >= 0)
    {
        if (outcome == Outcome::locked)
            ::flock (fd, LOCK_UN);

        ::close (fd);
    }
   #endif
}
