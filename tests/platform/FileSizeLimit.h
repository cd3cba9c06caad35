#pragma once

#include <functional>

#include <csignal>
#include <sys/resource.h>

namespace filelimit
{
// Runs body while this process may write files of at most limitBytes (a write past it fails
// with EFBIG instead of killing the process), then puts the limit and the signal's handling
// back, and gives back what body returned, 127 when it threw, or 126 when the limit could not
// be set. In this process, on its own threads, as a host would meet the limit.
inline int withFileSizeLimit (rlim_t limitBytes, const std::function<int()>& body)
{
    struct rlimit saved;
    ::getrlimit (RLIMIT_FSIZE, &saved);
    auto limit = saved;
    limit.rlim_cur = limitBytes;

    const auto previousHandler = std::signal (SIGXFSZ, SIG_IGN);
    if (::setrlimit (RLIMIT_FSIZE, &limit) != 0)
    {
        std::signal (SIGXFSZ, previousHandler);
        return 126;
    }

    int result = 127;

    try
    {
        result = body();
    }
    catch (...)
    {
    }

    ::setrlimit (RLIMIT_FSIZE, &saved);
    std::signal (SIGXFSZ, previousHandler);
    return result;
}
} // namespace filelimit
