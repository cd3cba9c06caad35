#pragma once

#include <cstdint>

// The random numbers of the DSP engine: a 15-bit linear congruential
// generator (results 0 to 32767). Each kernel keeps one generator per random
// source (see streamSeed), seeded from the instance's seed. A source that
// draws at musical events (a sequencer step, an LFO's half cycle) asks for
// the value of its event's number on the song's grid (RandomGenerator::at):
// the value the sequence has at that place, worked out directly from the
// seed, never by running a stream forward from the start of playback. So a
// value depends on the seed, the source and where its event lies in the song,
// not on where playback started, on the host's block sizes or on any other
// instance. A process-wide sequence, seeded from the clock when playback is
// prepared, serves what is not part of a render (randomising the controls)
// and modulators that were given no generator; its state is a single atomic
// word, so any thread may draw from it without a lock (concurrent draws may
// repeat a value, which is harmless there).
namespace TorvinDSP
{
// The largest value nextRandom returns.
constexpr int randomMaximum = 32767;

// One instance's generator: the same sequence as the process-wide one from
// the same seed. next() runs it forward; at() reads any place of it without
// moving it. Not thread-safe: one thread draws (the audio thread).
class RandomGenerator
{
public:
    // Restarts the sequence from seed.
    void seed (std::uint32_t newSeed) noexcept { origin = state = newSeed; }
    // The next value, 0 to randomMaximum inclusive.
    int next() noexcept
    {
        state = state * multiplier + increment;
        return valueOf (state);
    }
    // The next value scaled to 0..1 inclusive (next / 32767).
    float nextUnit() noexcept { return (float) next() / (float) randomMaximum; }

    // The value the index-th call of next() after seed returns (index 1 is the
    // first), for any index: 0 and below continue the sequence backwards
    // (its period is 2^32). At most 32 steps of arithmetic; allocates nothing.
    int at (std::int64_t index) const noexcept { return valueOf (advance (origin, (std::uint32_t) (std::uint64_t) index)); }
    // at (index) scaled to 0..1 inclusive.
    float unitAt (std::int64_t index) const noexcept { return (float) at (index) / (float) randomMaximum; }

private:
    static constexpr std::uint32_t multiplier = 214013u;
    static constexpr std::uint32_t increment = 2531011u;

    static int valueOf (std::uint32_t s) noexcept { return (int) ((s >> 16) & 0x7fffu); }
    // The state `steps` steps after s: the steps' combined multiplier and
    // increment by repeated squaring (steps taken modulo 2^32).
    static std::uint32_t advance (std::uint32_t s, std::uint32_t steps) noexcept
    {
        std::uint32_t stepMultiplier = multiplier, stepIncrement = increment;
        std::uint32_t totalMultiplier = 1u, totalIncrement = 0u;
        for (; steps != 0; steps >>= 1)
        {
            if ((steps & 1u) != 0)
            {
                totalMultiplier *= stepMultiplier;
                totalIncrement = totalIncrement * stepMultiplier + stepIncrement;
            }
            stepIncrement = (stepMultiplier + 1u) * stepIncrement;
            stepMultiplier *= stepMultiplier;
        }
        return totalMultiplier * s + totalIncrement;
    }

    std::uint32_t origin = 1;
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

// The value of event number index (see RandomGenerator::at) from generator;
// without one, the next value of the process-wide sequence (which knows no places).
inline int randomAt (RandomGenerator* generator, std::int64_t index) noexcept
{
    return generator != nullptr ? generator->at (index) : nextRandom();
}
inline float randomUnitAt (RandomGenerator* generator, std::int64_t index) noexcept
{
    return generator != nullptr ? generator->unitAt (index) : nextRandomUnit();
}
} // namespace TorvinDSP
