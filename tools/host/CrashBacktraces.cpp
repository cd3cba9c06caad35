#include "CrashBacktraces.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <string>

#include <execinfo.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

namespace cdhost
{
namespace
{
// Everything the handler uses is made before any crash: it makes async-signal-safe calls only.
char gdbPath[4096] {};
char pidText[24] {};
const char* gdbArguments[] { "gdb", "-q", "-batch", "-nx", "-p", pidText, "-ex", "set pagination off",
                             "-ex", "thread apply all bt", nullptr };
// The main thread's handler runs here, so that a crash that used up its stack still reports.
char handlerStack[256 * 1024];
std::atomic<bool> crashed { false };
const int crashSignals[] { SIGSEGV, SIGBUS, SIGILL, SIGFPE, SIGABRT };

void say (const char* text)
{
    [[maybe_unused]] const auto written = ::write (STDERR_FILENO, text, std::strlen (text));
}

// The decimal digits of a non-negative number, into text (at least 12 bytes).
void toDecimal (long number, char* text)
{
    char digits[24];
    int count = 0;

    do
    {
        digits[count++] = (char) ('0' + number % 10);
        number /= 10;
    } while (number > 0 && count < 20);

    for (int i = 0; i < count; ++i)
        text[i] = digits[count - 1 - i];

    text[count] = 0;
}

void onCrash (int signalNumber)
{
    // A second thread that crashes meanwhile waits: the first one's report shows it too.
    if (crashed.exchange (true))
        for (;;)
            pause();

    char number[24];
    toDecimal (signalNumber, number);
    say ("\ncdhost: crashed with signal ");
    say (number);
    say (gdbPath[0] != 0 ? "; the backtrace of every thread follows\n" : "; no gdb on PATH: this thread's backtrace follows\n");

    if (gdbPath[0] != 0)
    {
        // Where the system lets only a process's ancestors trace it.
        prctl (PR_SET_PTRACER, PR_SET_PTRACER_ANY, 0, 0, 0);
        const pid_t child = vfork();

        if (child == 0)
        {
            dup2 (STDERR_FILENO, STDOUT_FILENO);
            execv (gdbPath, const_cast<char* const*> (gdbArguments));
            _exit (127);
        }

        int status = 0;
        while (child > 0 && waitpid (child, &status, 0) < 0 && errno == EINTR)
        {
        }
    }
    else
    {
        void* frames[128];
        backtrace_symbols_fd (frames, backtrace (frames, 128), STDERR_FILENO);
    }

    // Dies of the signal, as it would have without this handler.
    signal (signalNumber, SIG_DFL);
    raise (signalNumber);
}

std::string findOnPath (const char* program)
{
    const char* path = std::getenv ("PATH");
    std::string folders = path != nullptr ? path : "/usr/bin:/bin";

    for (size_t start = 0; start <= folders.size();)
    {
        const auto end = std::min (folders.find (':', start), folders.size());
        const auto candidate = folders.substr (start, end - start) + "/" + program;

        if (end > start && access (candidate.c_str(), X_OK) == 0)
            return candidate;

        start = end + 1;
    }

    return {};
}
} // namespace

void printBacktracesOnCrash()
{
    const auto gdb = findOnPath ("gdb");
    if (gdb.size() < sizeof (gdbPath))
        std::strcpy (gdbPath, gdb.c_str());

    toDecimal ((long) getpid(), pidText);

    // The first call loads what backtrace needs, which the handler must not do.
    void* frame[1];
    backtrace (frame, 1);

    stack_t stack {};
    stack.ss_sp = handlerStack;
    stack.ss_size = sizeof (handlerStack);
    sigaltstack (&stack, nullptr);

    struct sigaction action {};
    action.sa_handler = onCrash;
    action.sa_flags = SA_ONSTACK;
    sigemptyset (&action.sa_mask);

    // A handler that is there already stays: a sanitizer's reports say more.
    for (const auto signalNumber : crashSignals)
    {
        struct sigaction current {};
        if (sigaction (signalNumber, nullptr, &current) == 0 && current.sa_handler == SIG_DFL)
            sigaction (signalNumber, &action, nullptr);
    }
}
} // namespace cdhost
