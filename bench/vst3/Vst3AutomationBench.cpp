// The whole plug-in as a host runs it, through the bundle's VST3 process call, stereo at
// 48 kHz: still, with a Cutoff line as a host sends it (a point on each block's last sample),
// and with a point every 32 samples. The wrapper's work on the points is counted with the
// processor's. Instruction counts of the process calls alone, with a fixed number of blocks:
//
//     COBALT_BENCH_ITERATIONS=3000 valgrind --tool=callgrind --collect-atstart=no \
//         --toggle-collect='juce::JuceVST3Component::process(*' \
//         build/bench/vst3/cobalt_vst3_bench --benchmark_filter='Vst3Automation/LineEveryBlock/64/'
//
// COBALT_VST3_BUNDLE=path runs another build's bundle (the one beside this benchmark otherwise).

#include "bench/BenchRuns.h"
#include "host/Vst3PointHost.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdlib>
#include <vector>

namespace
{
enum class Automation
{
    none,
    lineEveryBlock,
    pointEvery32Samples
};

constexpr double rate = 48000.0;

// The slow sweep the automated Cutoff follows, normalised, at a sample of the stream.
double sweepAt (juce::int64 sample)
{
    return 0.5 + 0.3 * std::sin ((double) sample / rate);
}

const juce::File& bundle()
{
    // The plug-in keeps its settings and presets under a HOME of the benchmark's own.
    static const auto home = []
    {
        auto folder = juce::File::createTempFile ("cobalt-bench-vst3");
        folder.createDirectory();
        setenv ("HOME", folder.getFullPathName().toRawUTF8(), 1);
        return folder;
    }();
    juce::ignoreUnused (home);
    static const auto found = std::getenv ("COBALT_VST3_BUNDLE") != nullptr
                                  ? juce::File (std::getenv ("COBALT_VST3_BUNDLE"))
                                  : juce::File (COBALT_VST3_BINARY_DIR).getParentDirectory().getParentDirectory();
    return found;
}

void BM_Vst3Automation (benchmark::State& state, Automation automation)
{
    const int blockSize = (int) state.range (0);
    hosttest::Vst3PointHost host (bundle(), rate, blockSize);
    if (! host.isReady())
    {
        state.SkipWithError ("the bundle did not load");
        return;
    }
    const auto cutoff = host.idOf ("Cutoff");

    std::vector<float> in[2] { std::vector<float> ((size_t) blockSize), std::vector<float> ((size_t) blockSize) };
    std::vector<float> out[2] { std::vector<float> ((size_t) blockSize), std::vector<float> ((size_t) blockSize) };
    float* inputs[] { in[0].data(), in[1].data() };
    float* outputs[] { out[0].data(), out[1].data() };
    hosttest::PointChanges changes;
    juce::int64 position = 0;
    for (auto _ : state)
    {
        for (int c = 0; c < 2; ++c)
            for (int i = 0; i < blockSize; ++i)
                in[c][(size_t) i] = 0.25f * (float) std::sin (0.0144 * (double) (position + i)) * (c == 0 ? 1.0f : 0.9f);

        changes.clear();
        if (automation != Automation::none)
        {
            Steinberg::int32 index = 0;
            auto* queue = changes.addParameterData (cutoff, index);
            const int spacing = automation == Automation::lineEveryBlock ? blockSize : 32;
            for (int offset = spacing - 1; offset < blockSize; offset += spacing)
                queue->addPoint (offset, sweepAt (position + offset), index);
        }

        if (! host.process (inputs, outputs, blockSize, position, changes))
        {
            state.SkipWithError ("a process call failed");
            return;
        }
        position += blockSize;
        benchmark::DoNotOptimize (out[0][0]);
    }
    state.counters["x_realtime"] = benchmark::Counter ((double) position / rate, benchmark::Counter::kIsRate);
}

BENCHMARK_CAPTURE (BM_Vst3Automation, Still, Automation::none)->Arg (64)->Arg (512)->Unit (benchmark::kMicrosecond)->Apply (benchRuns);
BENCHMARK_CAPTURE (BM_Vst3Automation, LineEveryBlock, Automation::lineEveryBlock)->Arg (64)->Arg (512)->Unit (benchmark::kMicrosecond)->Apply (benchRuns);
BENCHMARK_CAPTURE (BM_Vst3Automation, PointEvery32Samples, Automation::pointEvery32Samples)->Arg (64)->Arg (512)->Unit (benchmark::kMicrosecond)->Apply (benchRuns);
} // namespace
