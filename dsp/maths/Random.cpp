/*
 * Draws from the process-wide linear congruential sequence, whose state is one atomic word updated
 * by compare-and-swap.
 */
#include "Random.h"

#include <atomic>
#include <cstdint>

namespace TorvinDSP
{
namespace
{
std::atomic<std::uint32_t> state { 1 };
}

void seedRandom (unsigned int seed) noexcept
{
    state.store (seed, std::memory_order_relaxed);
}

int nextRandom() noexcept
{
    auto current = state.load (std::memory_order_relaxed);
    std::uint32_t next;
    do
        next = current * 214013u + 2531011u;
    while (! state.compare_exchange_weak (current, next, std::memory_order_relaxed));
    // Bits 16 to 30 of the new state, as RandomGenerator takes them.
    return (int) ((next >> 16) & 0x7fffu);
}

float nextRandomUnit() noexcept
{
    return (float) nextRandom() / (float) randomMaximum;
}
} // namespace TorvinDSP
