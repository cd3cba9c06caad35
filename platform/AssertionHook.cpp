#include "platform/AssertionHook.h"

#include <atomic>

namespace cobalt
{
namespace
{
std::atomic<long> assertionCount { 0 };
std::atomic<AssertionHandler> assertionHandler { nullptr };
} // namespace

void reportAssertion (const char* file, int line) noexcept
{
    assertionCount.fetch_add (1, std::memory_order_relaxed);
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
