#pragma once

// The one random generator of the DSP engine: a 15-bit linear congruential
// generator (results 0 to 32767), seeded from the clock when playback is
// prepared. Its state is a single atomic word, so any thread may draw from it
// without a lock; concurrent draws may repeat a value, which is harmless here.
namespace TorvinDSP
{
// The largest value nextRandom returns.
constexpr int randomMaximum = 32767;

// Restarts the sequence from seed.
void seedRandom (unsigned int seed) noexcept;

// The next value, 0 to randomMaximum inclusive.
int nextRandom() noexcept;

// The next value scaled to 0..1 inclusive (nextRandom / 32767).
float nextRandomUnit() noexcept;
} // namespace TorvinDSP
