/*
 * Replaces the global operator new and delete so that every allocation passes through allocate.
 * That function counts calls per thread and refuses any size at or above a shared threshold.
 * AllocationCounter measures the per-thread count from when it was built. AllocationFailure sets
 * the threshold and clears the refusal count, and its destructor lifts the threshold again. The
 * nothrow forms turn a refusal into nullptr.
 */
#include "AllocationCounter.h"

#include <atomic>
#include <cstdlib>
#include <limits>
#include <new>

namespace
{
thread_local long allocationsOnThisThread = 0;
// The maximum size_t means no request is refused.
std::atomic<std::size_t> failingFrom { std::numeric_limits<std::size_t>::max() };
std::atomic<long> refusals { 0 };

void* allocate (std::size_t size)
{
    ++allocationsOnThisThread;
    // For example, with AllocationFailure (1024), a 1024-byte request throws and a 1023-byte one
    // succeeds.
    if (size >= failingFrom.load (std::memory_order_relaxed))
    {
        ++refusals;
        throw std::bad_alloc();
    }
    // malloc (0) may return null, so asking for 1 byte keeps a zero-size new from throwing.
    if (void* p = std::malloc (size == 0 ? 1 : size))
        return p;
    throw std::bad_alloc();
}
} // namespace

AllocationFailure::AllocationFailure (unsigned long minimumBytes) noexcept
{
    refusals = 0;
    failingFrom = (std::size_t) minimumBytes;
}

AllocationFailure::~AllocationFailure() noexcept
{
    failingFrom = std::numeric_limits<std::size_t>::max();
}

long AllocationFailure::refused() const noexcept
{
    return refusals.load();
}

AllocationCounter::AllocationCounter() noexcept : start (allocationsOnThisThread) {}
AllocationCounter::~AllocationCounter() noexcept = default;

long AllocationCounter::count() const noexcept
{
    // The result is relative to this counter's start, so nested counters each measure only their
    // own span.
    return allocationsOnThisThread - start;
}

void* operator new (std::size_t size) { return allocate (size); }
void* operator new[] (std::size_t size) { return allocate (size); }
void* operator new (std::size_t size, const std::nothrow_t&) noexcept
{
    try
    {
        return allocate (size);
    }
    catch (...)
    {
        return nullptr;
    }
}
void* operator new[] (std::size_t size, const std::nothrow_t&) noexcept
{
    try
    {
        return allocate (size);
    }
    catch (...)
    {
        return nullptr;
    }
}
// Memory always comes from malloc in allocate, so free is the matching release.
void operator delete (void* p) noexcept { std::free (p); }
void operator delete[] (void* p) noexcept { std::free (p); }
void operator delete (void* p, std::size_t) noexcept { std::free (p); }
void operator delete[] (void* p, std::size_t) noexcept { std::free (p); }
