#include "platform/AssertionHook.h"

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace cobalt
{
namespace
{
std::atomic<long> assertionCount { 0 };
std::atomic<AssertionHandler> assertionHandler { nullptr };

// A host running the plug-in under test sets COBALT_PRINT_ASSERTIONS, so that
// each failing assertion writes one line to stderr: the plug-in's module has
// no other way to tell a process that merely loaded it.
const bool printAssertions = std::getenv ("COBALT_PRINT_ASSERTIONS") != nullptr;

// "assertion failed: FILE:LINE", written without allocating.
void printAssertion (const char* file, int line) noexcept
{
    char digits[16];
    int n = 0;
    auto value = (unsigned long) (line < 0 ? 0 : line);
    do
    {
        digits[n++] = (char) ('0' + value % 10);
        value /= 10;
    } while (value != 0 && n < (int) sizeof (digits));

    char text[512];
    size_t length = 0;
    auto append = [&] (const char* s, size_t count) {
        count = count < sizeof (text) - length ? count : sizeof (text) - length;
        std::memcpy (text + length, s, count);
        length += count;
    };
    append ("assertion failed: ", 18);
    append (file, std::strlen (file));
    append (":", 1);
    while (n > 0)
        append (&digits[--n], 1);
    append ("\n", 1);
    std::fwrite (text, 1, length, stderr); // unbuffered: no allocation
}
} // namespace

void reportAssertion (const char* file, int line) noexcept
{
    assertionCount.fetch_add (1, std::memory_order_relaxed);
    if (printAssertions)
        printAssertion (file, line);
    if (auto* handler = assertionHandler.load (std::memory_order_acquire))
        handler (file, line);
}

AssertionHandler setAssertionHandler (AssertionHandler handler) noexcept
{
    return assertionHandler.exchange (handler, std::memory_order_acq_rel);
}

long getAssertionCount() noexcept
{
    return assertionCount.load (std::memory_order_relaxed);
}
} // namespace cobalt
