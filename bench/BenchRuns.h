#pragma once

#include <benchmark/benchmark.h>

#include <cstdlib>

// How long a benchmark runs: at least a second, or, with the environment
// variable COBALT_BENCH_ITERATIONS=N, exactly N iterations. A fixed count does
// the same work in every run, so instruction counts (callgrind) of two builds
// compare exactly; timing decides nothing then.
inline void benchRuns (benchmark::internal::Benchmark* b)
{
    const char* fixed = std::getenv ("COBALT_BENCH_ITERATIONS");
    const long iterations = fixed != nullptr ? std::strtol (fixed, nullptr, 10) : 0;
    if (iterations > 0)
        b->Iterations ((benchmark::IterationCount) iterations);
    else
        b->MinTime (1.0);
}
