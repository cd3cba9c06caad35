/*
 * Benchmarks two routines from the maths headers at 64 and 4096 samples: converting a buffer of
 * note numbers to frequencies in place, and reading a table at fractional positions. Inputs come
 * from a fixed-seed generator, so every run sees the same data, and items are samples.
 */
#include <benchmark/benchmark.h>

#include "dsp/maths/NoteScale.h"
#include "dsp/maths/VectorRoutines.h"

#include <random>
#include <vector>

namespace
{
// The fixed seed gives identical values for the same length and range on every call.
std::vector<float> randomBlock (int n, float lo, float hi)
{
    std::mt19937 rng { 1234 };
    std::uniform_real_distribution<float> dist (lo, hi);
    std::vector<float> v ((size_t) n);
    for (auto& x : v)
        x = dist (rng);
    return v;
}

void BM_NoteToFrequencyBuffer (benchmark::State& state)
{
    const int n = (int) state.range (0);
    auto notes = randomBlock (n, 0.0f, 127.0f);
    std::vector<float> work ((size_t) n);
    for (auto _ : state)
    {
        // Refilling work each iteration means every pass converts note numbers rather than the
        // previous pass's output; the copy is timed too.
        vec::copy (notes.data(), work.data(), n);
        noteToFrequencyBuffer (work.data(), n);
        benchmark::DoNotOptimize (work.data());
    }
    state.SetItemsProcessed (state.iterations() * n);
}
BENCHMARK (BM_NoteToFrequencyBuffer)->Arg (64)->Arg (4096);

void BM_ReadInterpolated (benchmark::State& state)
{
    const int n = (int) state.range (0);
    auto table = randomBlock (8192, -1.0f, 1.0f);
    auto positions = randomBlock (n, 0.0f, 8190.0f);
    std::vector<float> out ((size_t) n);
    for (auto _ : state)
    {
        readInterpolated (positions.data(), table.data(), 8192, out.data(), n);
        benchmark::DoNotOptimize (out.data());
    }
    state.SetItemsProcessed (state.iterations() * n);
}
BENCHMARK (BM_ReadInterpolated)->Arg (64)->Arg (4096);
} // namespace
