#pragma once

#include <juce_core/juce_core.h>

// An exclusive lock between processes, and between instances in one process, held on a lock
// file that lives beside what it guards, in the user's own folder: instances of other users,
// or of another HOME, never wait for each other. Taken with a timeout, so one stuck holder
// cannot stop the others for good. Only a regular file serves as the lock file; it is created
// when missing and never deleted. Anything else at its path (a link, a FIFO, a folder, a device)
// would make every lock fail for good: it is moved aside, to a sibling named with the suffix
// ".damaged" (never deleted), and replaced. A lock file this user may read but not write (left
// read-only, owned by another user after a run with more rights) serves all the same: the lock
// needs no write access. Never throws; any thread.
class UserFileLock
{
public:
    // Tries to take the lock for up to timeoutMilliseconds; check isLocked().
    UserFileLock (const juce::File& lockFile, int timeoutMilliseconds) noexcept;
    // Releases the lock when held.
    ~UserFileLock();

    // What became of the attempt.
    enum class Outcome
    {
        locked,
        busy,   // another holder kept it past the timeout
        denied, // the lock file can neither be opened nor made by this user (read-only folder or file system)
        failed  // anything else (no path, no handle)
    };

    bool isLocked() const noexcept { return outcome == Outcome::locked; }
    Outcome getOutcome() const noexcept { return outcome; }

private:
   #if defined(_WIN32)
    void* handle = nullptr;
   #else
    int fd = -1;
   #endif
    Outcome outcome = Outcome::failed;

    JUCE_DECLARE_NON_COPYABLE (UserFileLock)
};
