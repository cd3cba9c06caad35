#include <benchmark/benchmark.h>

#include "dsp/pitch/PitchTracking.h"
#include "dsp/pitch/RealFFT.h"

#include <cmath>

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

// The form the tracker uses: half a frame of samples, zero-padded, into split bins.
void BM_RealFFTPadded (benchmark::State& state)
{
    const int n = (int) state.range (0);
    std::mt19937 rng { 1234 };
    std::uniform_real_distribution<float> dist (-1.0f, 1.0f);
    std::vector<float> input ((size_t) n / 2), re ((size_t) n / 2 + 1), im ((size_t) n / 2 + 1);
    for (auto& x : input)
        x = dist (rng);

    RealFFT fft;
    for (auto _ : state)
    {
        fft.transformPadded (n, input.data(), re.data(), im.data());
        benchmark::DoNotOptimize (re.data());
        benchmark::DoNotOptimize (im.data());
    }
    reportBudgetFraction (state);
}
BENCHMARK (BM_RealFFTPadded)->Arg (4096)->Arg (8192)->Unit (benchmark::kMicrosecond);

// One analysis frame of a harmonic-rich tone (40 harmonics of 110 Hz at 1/k),
// enough for the tracker to keep its full 20 peaks. Frame lengths as the kernel
// picks them: 2048 at 48 kHz, 4096 at 96 kHz.
void BM_PitchTrackingFrame (benchmark::State& state)
{
    const int n = (int) state.range (0);
    const double rate = n == 2048 ? 48000.0 : 96000.0;
    std::vector<float> frame ((size_t) n, 0.0f);
    for (int k = 1; k <= 40; ++k)
        for (int i = 0; i < n; ++i)
            frame[(size_t) i] += (float) (0.3 / k * std::sin (6.283185307179586 * 110.0 * k * i / rate + 0.7 * k));

    TorvinDSP::PitchTracking tracker;
    tracker.prepare (1, rate);
    const TorvinDSP::ProcessBlockParameters parameters;
    for (auto _ : state)
    {
        tracker.process (frame.data(), n, parameters);
        auto note = tracker.trackedNote;
        benchmark::DoNotOptimize (note);
    }
    state.counters["peaks"] = tracker.getNumPeaks();
    state.counters["note"] = tracker.trackedNote;
    reportBudgetFraction (state);
}
BENCHMARK (BM_PitchTrackingFrame)->Arg (2048)->Arg (4096)->Unit (benchmark::kMicrosecond);
} // namespace
