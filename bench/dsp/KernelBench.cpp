// The whole effect, stereo, as the host drives it: the default settings and
// the most expensive path (and random modulation), at 44.1, 48 and 96 kHz in blocks of 32 to 4096.
// Counters: cpu_percent is the share of one core that one second of audio
// takes (100 / x_realtime); worst_block_percent is the slowest single block
// (tracker frames included) as a share of that block's real-time duration,
// and p99_block_percent the 99th percentile, which still holds the blocks
// that run a tracker frame but not a rare preemption by the system.

#include <benchmark/benchmark.h>

#include "bench/BenchRuns.h"
#include "dsp/CobaltDriftDSPKernel.h"

#include <malloc.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <memory>
#include <random>
#include <vector>

namespace
{
namespace I = CobaltDriftIndex;

using Clock = std::chrono::steady_clock;

constexpr double twoPi = 6.283185307179586;

std::unique_ptr<CobaltDriftDSPKernel> makeKernel (double sampleRate, bool expensive, bool editorOpen = true,
                                                 bool randomModulation = false)
{
    auto kernel = std::make_unique<CobaltDriftDSPKernel>();
    kernel->sampleRate = sampleRate;
    kernel->nyquist = (float) (sampleRate * 0.5);
    kernel->inverseNyquist = 1.0f / kernel->nyquist;
    kernel->numChannels = 2;
    kernel->rampSamples = (std::uint64_t) (sampleRate * 0.02);

    if (expensive)
    {
        // Algorithm 0 with the Waveform swept by LFO 1, the Cutoff by LFO 2,
        // every routing slot busy, the sequencer smoothing and randomising.
        const std::vector<std::pair<std::int32_t, float>> settings {
            { I::Algorithm, 0.0f }, { I::Intensity, 1.0f }, { I::Amount, 60.0f }, { I::Stereo, 60.0f },
            { I::Lfo1Destination1, 4.0f }, { I::Lfo1Amount1, 80.0f }, { I::Lfo1FreeRate, 2.0f },
            { I::Lfo1Destination2, 3.0f }, { I::Lfo1Amount2, 20.0f },
            { I::Lfo2Destination1, 6.0f }, { I::Lfo2Amount1, -60.0f }, { I::Lfo2SyncMode, 1.0f },
            { I::Lfo2Destination2, 11.0f }, { I::Lfo2Amount2, 30.0f },
            { I::EnvelopeDestination1, 5.0f }, { I::EnvelopeAmount1, 40.0f },
            { I::EnvelopeDestination2, 13.0f }, { I::EnvelopeAmount2, -30.0f },
            { I::SequencerDestination1, 1.0f }, { I::SequencerAmount1, 50.0f },
            { I::SequencerDestination2, 17.0f }, { I::SequencerAmount2, 40.0f },
            { I::SequencerRandomness, 60.0f }, { I::SequencerSmooth, 40.0f }, { I::SequencerLength, 16.0f },
        };
        for (const auto& [index, value] : settings)
            kernel->setParameter (index, value, 0);
    }

    if (randomModulation)
    {
        // Both LFOs on their random steps (LFO 1 free at 8 Hz, LFO 2 synced)
        // and the sequencer's random deviation, all routed, while playing.
        const std::vector<std::pair<std::int32_t, float>> settings {
            { I::Algorithm, 1.0f }, { I::Intensity, 1.0f }, { I::Amount, 60.0f },
            { I::Lfo1Waveform, 5.0f }, { I::Lfo1FreeRate, 8.0f }, { I::Lfo1Destination1, 4.0f }, { I::Lfo1Amount1, 60.0f },
            { I::Lfo2Waveform, 5.0f }, { I::Lfo2SyncMode, 1.0f }, { I::Lfo2Destination1, 6.0f }, { I::Lfo2Amount1, -60.0f },
            { I::SequencerDestination1, 1.0f }, { I::SequencerAmount1, 50.0f }, { I::SequencerRandomness, 60.0f },
        };
        for (const auto& [index, value] : settings)
            kernel->setParameter (index, value, 0);
    }

    kernel->prepare();
    kernel->editorOpen = editorOpen;
    return kernel;
}

// One second of stereo input: a harmonic-rich tone with noise, so the tracker finds many peaks.
std::vector<std::vector<float>> makeInput (double sampleRate)
{
    std::mt19937 rng { 1234 };
    std::uniform_real_distribution<float> noise { -0.05f, 0.05f };
    const int length = (int) sampleRate;
    std::vector<std::vector<float>> input (2, std::vector<float> ((size_t) length));
    for (int i = 0; i < length; ++i)
    {
        double x = 0.0;
        for (int k = 1; k <= 24; ++k)
            x += std::sin (twoPi * 110.0 * k * i / sampleRate) / k;
        input[0][(size_t) i] = (float) (0.25 * x) + noise (rng);
        input[1][(size_t) i] = (float) (0.2 * x) + noise (rng);
    }
    return input;
}

void BM_Kernel (benchmark::State& state, bool expensive, bool editorOpen, bool randomModulation = false)
{
    const double sampleRate = (double) state.range (0);
    const int blockSize = (int) state.range (1);
    auto kernel = makeKernel (sampleRate, expensive, editorOpen, randomModulation);
    const auto input = makeInput (sampleRate);
    const int length = (int) input[0].size() / blockSize * blockSize;
    std::vector<std::vector<float>> buffer (2, std::vector<float> ((size_t) blockSize));
    float* channels[] = { buffer[0].data(), buffer[1].data() };
    kernel->inputs.assign (1, channels);
    kernel->outputs.assign (1, channels);
    kernel->transport.isPlaying = expensive || randomModulation;

    double busySeconds = 0.0;
    std::vector<double> blockSeconds;
    blockSeconds.reserve (1 << 20);
    std::int64_t position = 0;
    for (auto _ : state)
    {
        const auto offset = (size_t) (position % length);
        std::copy_n (input[0].data() + offset, blockSize, channels[0]);
        std::copy_n (input[1].data() + offset, blockSize, channels[1]);
        kernel->transport.ppqPosition = (double) position / sampleRate * 2.0;

        const auto start = Clock::now();
        kernel->process ((std::uint64_t) blockSize, 0, 0);
        const double seconds = std::chrono::duration<double> (Clock::now() - start).count();

        busySeconds += seconds;
        blockSeconds.push_back (seconds);
        position += blockSize;
        benchmark::DoNotOptimize (channels[0][0]);
    }

    const double audioSeconds = (double) position / sampleRate;
    const double blockDuration = blockSize / sampleRate;
    std::sort (blockSeconds.begin(), blockSeconds.end());
    state.counters["x_realtime"] = audioSeconds / busySeconds;
    state.counters["cpu_percent"] = 100.0 * busySeconds / audioSeconds;
    state.counters["worst_block_percent"] = 100.0 * blockSeconds.back() / blockDuration;
    state.counters["p99_block_percent"] = 100.0 * blockSeconds[blockSeconds.size() * 99 / 100] / blockDuration;
}

void kernelArguments (benchmark::internal::Benchmark* b)
{
    for (int rate : { 44100, 48000, 96000 })
        for (int block : { 32, 64, 512, 4096 })
            b->Args ({ rate, block });
    b->Unit (benchmark::kMicrosecond);
    benchRuns (b);
}

BENCHMARK_CAPTURE (BM_Kernel, Defaults, false, true)->Apply (kernelArguments);
BENCHMARK_CAPTURE (BM_Kernel, MostExpensive, true, true)->Apply (kernelArguments);
// As a host runs it most of the time: no editor open, so nothing shows the meters.
BENCHMARK_CAPTURE (BM_Kernel, DefaultsEditorClosed, false, false)->Apply (kernelArguments);
BENCHMARK_CAPTURE (BM_Kernel, RandomModulation, false, true, true)->Apply (kernelArguments);

// Heap bytes in use by this process (small blocks and mapped large ones).
double heapBytes()
{
    const auto info = mallinfo2();
    return (double) (info.uordblks + info.hblkhd);
}

// Construction plus prepare, as the processor does them when a project opens;
// instance_bytes is the heap one instance holds once prepared.
void BM_KernelConstructAndPrepare (benchmark::State& state)
{
    const double sampleRate = (double) state.range (0);
    makeKernel (sampleRate, false); // builds the shared tables every instance reads

    const double before = heapBytes();
    auto held = makeKernel (sampleRate, false);
    state.counters["instance_bytes"] = heapBytes() - before;

    for (auto _ : state)
    {
        auto kernel = makeKernel (sampleRate, false);
        benchmark::DoNotOptimize (kernel.get());
    }
}
BENCHMARK (BM_KernelConstructAndPrepare)->Arg (48000)->Arg (192000)->Unit (benchmark::kMillisecond);
} // namespace
