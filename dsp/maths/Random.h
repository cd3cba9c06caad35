#pragma once

#include <cstdint>

// The random numbers of the DSP engine: a 15-bit linear congruential
// generator (results 0 to 32767). Each kernel keeps one stream per random
// source (see streamSeed), each source draws from its own only at its own
// musical events (a step, an LFO cycle), and the kernel restarts every
// stream from the instance's seed at the start of playback: an instance's
// random values repeat from render to render, whatever the host's block
// sizes, and depend on no other instance. A process-wide one, seeded from the clock when playback is
// prepared, serves what is not part of a render (randomising the controls)
// and modulators that were given no generator; its state is a single atomic
// word, so any thread may draw from it without a lock (concurrent draws may
// repeat a value, which is harmless there).
namespace TorvinDSP
{
// The largest value nextRandom returns.
constexpr int randomMaximum = 32767;

// One instance's generator: the same sequence as the process-wide one from
// the same seed. Not thread-safe: one thread draws (the audio thread).
class RandomGenerator
{
public:
    // Restarts the sequence from seed.
    void seed (std::uint32_t newSeed) noexcept { state = newSeed; }
    // The next value, 0 to randomMaximum inclusive.
    int next() noexcept
    {
        state = state * 214013u + 2531011u;
        return (int) ((state >> 16) & 0x7fffu);
    }
    // The next value scaled to 0..1 inclusive (next / 32767).
    float nextUnit() noexcept { return (float) next() / (float) randomMaximum; }

private:
    std::uint32_t state = 1;
};

// The seed of stream number `stream` among those of an instance seeded with
// `seed`: both mixed through a 64-bit finaliser, so that neighbouring seeds
// and neighbouring streams start at unrelated points of the sequence.
constexpr std::uint32_t streamSeed (std::uint32_t seed, std::uint32_t stream) noexcept
{
    std::uint64_t z = ((std::uint64_t) seed << 32 | stream) + 0x9e3779b97f4a7c15ull;
    z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ull;
    z = (z ^ (z >> 27)) * 0x94d049bb133111ebull;
    return (std::uint32_t) ((z ^ (z >> 31)) >> 32);
}

// Restarts the process-wide sequence from seed.
void seedRandom (unsigned int seed) noexcept;

// The next value of the process-wide sequence, 0 to randomMaximum inclusive.
int nextRandom() noexcept;

// The next value scaled to 0..1 inclusive (nextRandom / 32767).
float nextRandomUnit() noexcept;

// The next value from generator, or from the process-wide sequence when it is null.
inline int nextRandom (RandomGenerator* generator) noexcept
{
    return generator != nullptr ? generator->next() : nextRandom();
}
inline float nextRandomUnit (RandomGenerator* generator) noexcept
{
    return generator != nullptr ? generator->nextUnit() : nextRandomUnit();
}
} // namespace TorvinDSP
