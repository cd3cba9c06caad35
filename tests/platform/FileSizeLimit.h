#pragma once

#include <functional>

#include <csignal>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace filelimit
{
// Runs body in a child process that may write files of at most limitBytes (a write past it
// fails with EFBIG instead of killing the process) and gives back what body returned (0 to
// 125), or -1 when the child did not finish within ten seconds or crashed. The parent's own
// limit stays as it was.
inline int inChildWithFileSizeLimit (rlim_t limitBytes, const std::function<int()>& body)
{
    const auto child = ::fork();

    if (child < 0)
        return -1;

    if (child == 0)
    {
        ::alarm (10);
        std::signal (SIGXFSZ, SIG_IGN);
        struct rlimit limit;
        ::getrlimit (RLIMIT_FSIZE, &limit);
        limit.rlim_cur = limitBytes;

        if (::setrlimit (RLIMIT_FSIZE, &limit) != 0)
            ::_exit (126);

        int result = 127;

        try
        {
            result = body();
        }
        catch (...)
        {
        }

        ::_exit (result);
    }

    int status = 0;

    while (::waitpid (child, &status, 0) < 0)
    {
    }

    return WIFEXITED (status) ? WEXITSTATUS (status) : -1;
}
} // namespace filelimit
