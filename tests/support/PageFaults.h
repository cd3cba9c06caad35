#pragma once

#if defined(__linux__)
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

// What a fork elsewhere in the host process does to the audio thread: every private page turns
// copy-on-write, and the next write to each takes a page fault. Linux only.
namespace PageFaults
{
// Minor page faults this thread has taken so far.
inline long ofThisThread()
{
    rusage usage {};
    getrusage (RUSAGE_THREAD, &usage);
    return usage.ru_minflt;
}

// Starts a child process that ends at once, as the framework does to ask the desktop for a
// setting, and waits for it; false when no child could be made.
inline bool startChildProcess()
{
    const auto child = fork();
    if (child == 0)
        _exit (0);
    if (child < 0)
        return false;
    int status = 0;
    waitpid (child, &status, 0);
    return true;
}
} // namespace PageFaults
#endif
