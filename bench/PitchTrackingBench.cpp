#include <benchmark/benchmark.h>

#include "dsp/RealFFT.h"

#include <random>
#include <vector>

// Costs are also reported against the real-time length of a 64-sample host
// block at 48 kHz (1.333 ms), the budget one tracker frame must fit inside.

namespace
{
constexpr double hostBlockSeconds = 64.0 / 48000.0;

void reportBudgetFraction (benchmark::State& state)
{
    // Rate and invert give elapsed / value: the share of the budget per iteration,
    // in percent (the console prints it with an "s" suffix).
    state.counters["percentOfBlock"] = benchmark::Counter (
        (double) state.iterations() * hostBlockSeconds * 0.01,
        benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

void BM_RealFFT (benchmark::State& state)
{
    const int n = (int) state.range (0);
    std::mt19937 rng { 1234 };
    std::uniform_real_distribution<float> dist (-1.0f, 1.0f);
    std::vector<float> input ((size_t) n), data ((size_t) n);
    for (auto& x : input)
        x = dist (rng);

    RealFFT fft;
    for (auto _ : state)
    {
        data = input;
        fft.transform (n, data.data());
        benchmark::DoNotOptimize (data.data());
    }
    reportBudgetFraction (state);
}
BENCHMARK (BM_RealFFT)->Arg (4096)->Arg (8192)->Unit (benchmark::kMicrosecond);
} // namespace
