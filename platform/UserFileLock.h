#pragma once

#include <juce_core/juce_core.h>

// An exclusive lock between processes, and between instances in one process, held on a lock
// file that lives beside what it guards, in the user's own folder: instances of other users,
// or of another HOME, never wait for each other. Taken with a timeout, so one stuck holder
// cannot stop the others for good. Only a regular file serves as the lock file; it is created
// when missing and never deleted. Anything else at its path (a link, a FIFO, a folder, a device)
// would make every lock fail for good: it is moved aside, to a sibling named with the suffix
// ".damaged" (never deleted), and replaced. Never throws; any thread.
class UserFileLock
{
public:
    // Tries to take the lock for up to timeoutMilliseconds; check isLocked().
    UserFileLock (const juce::File& lockFile, int timeoutMilliseconds) noexcept;
    // Releases the lock when held.
    ~UserFileLock();

    bool isLocked() const noexcept { return locked; }

private:
   #if defined(_WIN32)
    void* handle = nullptr;
   #else
    int fd = -1;
   #endif
    bool locked = false;

    JUCE_DECLARE_NON_COPYABLE (UserFileLock)
};
