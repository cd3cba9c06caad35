// The whole processor, stereo at 48 kHz, as a host drives it without the VST3
// wrapper: still, with a parameter set to a new value before every block (what
// the wrapper did with the last point of each block), and with the same
// values handed over as automation points on each block's last sample (a
// host's curve), and with a point every 32 samples (a dense curve), which the
// processor follows sample by sample.

#include "bench/BenchRuns.h"
#include "processor/CobaltDriftProcessor.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdlib>
#include <memory>

namespace
{
enum class Automation
{
    none,
    valueEveryBlock,
    pointsEveryBlock,
    pointsEvery32Samples
};

// The slow sweep the automated Cutoff follows, normalised, at a sample of the stream.
float sweepAt (juce::int64 sample, double rate)
{
    return (float) (0.5 + 0.3 * std::sin ((double) sample / rate));
}

void startJuce()
{
    static auto* gui = new juce::ScopedJuceInitialiser_GUI();
    juce::ignoreUnused (gui);
    static const auto home = []
    {
        auto folder = juce::File::createTempFile ("cobalt-bench-automation");
        folder.createDirectory();
        setenv ("HOME", folder.getFullPathName().toRawUTF8(), 1);
        return folder;
    }();
    juce::ignoreUnused (home);
}

void BM_ProcessorAutomation (benchmark::State& state, Automation automation, const char* parameterId)
{
    startJuce();
    constexpr double rate = 48000.0;
    const int blockSize = (int) state.range (0);
    auto processor = std::make_unique<CobaltDriftProcessor>();
    processor->setRateAndBufferSizeDetails (rate, blockSize);
    processor->prepareToPlay (rate, blockSize);

    auto* automated = processor->parameterState.getParameter (parameterId);
    const auto automatedIndex = automated->getParameterIndex();
    juce::AudioBuffer<float> buffer (2, blockSize);
    juce::MidiBuffer midi;
    juce::int64 position = 0;
    for (auto _ : state)
    {
        for (int c = 0; c < 2; ++c)
        {
            auto* samples = buffer.getWritePointer (c);
            for (int i = 0; i < blockSize; ++i)
                samples[i] = 0.25f * (float) std::sin (0.0144 * (double) (position + i)) * (c == 0 ? 1.0f : 0.9f);
        }

        // Every block ends on a new value.
        const auto value = sweepAt (position + blockSize - 1, rate);
        if (automation == Automation::pointsEveryBlock || automation == Automation::pointsEvery32Samples)
        {
            processor->beginAutomationPoints (blockSize);
            const int spacing = automation == Automation::pointsEveryBlock ? blockSize : 32;
            for (int offset = spacing - 1; offset < blockSize; offset += spacing)
                processor->receiveAutomationPoint (automatedIndex, offset, sweepAt (position + offset, rate));
        }
        if (automation != Automation::none)
            automated->setValueNotifyingHost (value);

        processor->processBlock (buffer, midi);
        position += blockSize;
        benchmark::DoNotOptimize (buffer.getReadPointer (0)[0]);
    }
    state.counters["x_realtime"] = benchmark::Counter ((double) position / rate, benchmark::Counter::kIsRate);
}

BENCHMARK_CAPTURE (BM_ProcessorAutomation, Still, Automation::none, "Cutoff")->Arg (64)->Arg (512)->Unit (benchmark::kMicrosecond)->Apply (benchRuns);
BENCHMARK_CAPTURE (BM_ProcessorAutomation, ValueEveryBlock, Automation::valueEveryBlock, "Cutoff")->Arg (64)->Arg (512)->Unit (benchmark::kMicrosecond)->Apply (benchRuns);
BENCHMARK_CAPTURE (BM_ProcessorAutomation, PointsEveryBlock, Automation::pointsEveryBlock, "Cutoff")->Arg (64)->Arg (512)->Unit (benchmark::kMicrosecond)->Apply (benchRuns);
BENCHMARK_CAPTURE (BM_ProcessorAutomation, PointsEvery32Samples, Automation::pointsEvery32Samples, "Cutoff")->Arg (64)->Arg (512)->Unit (benchmark::kMicrosecond)->Apply (benchRuns);
// The Amount moves only a gain on the read offsets: what following points costs, apart from the filter a moving Cutoff redesigns.
BENCHMARK_CAPTURE (BM_ProcessorAutomation, AmountPointsEveryBlock, Automation::pointsEveryBlock, "Amount")->Arg (64)->Arg (512)->Unit (benchmark::kMicrosecond)->Apply (benchRuns);
BENCHMARK_CAPTURE (BM_ProcessorAutomation, AmountPointsEvery32Samples, Automation::pointsEvery32Samples, "Amount")->Arg (64)->Arg (512)->Unit (benchmark::kMicrosecond)->Apply (benchRuns);
} // namespace
