#pragma once

#include <cstdint>

// The random numbers of the DSP engine: a 15-bit linear congruential
// generator (results 0 to 32767). Each kernel owns one, which its modulators
// draw from and which it seeds at the start of playback, so an instance's
// random values repeat from render to render and depend on no other
// instance. A process-wide one, seeded from the clock when playback is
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
