// Creating and preparing the whole processor, as a host does when it opens a
// project or scans its plug-ins, without the VST3 wrapper around it (the peer
// benchmark measures it through the wrapper). The user folders are an empty
// temporary HOME, so the figure is the product's own work.

#include "processor/CobaltDriftProcessor.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <memory>

namespace
{
void BM_ProcessorCreateAndPrepare (benchmark::State& state)
{
    static juce::ScopedJuceInitialiser_GUI gui;
    static const auto home = []
    {
        auto folder = juce::File::createTempFile ("cobalt-bench-create");
        folder.createDirectory();
        setenv ("HOME", folder.getFullPathName().toRawUTF8(), 1);
        return folder;
    }();
    juce::ignoreUnused (home);

    for (auto _ : state)
    {
        auto processor = std::make_unique<CobaltDriftProcessor>();
        processor->setRateAndBufferSizeDetails (48000.0, 512);
        processor->prepareToPlay (48000.0, 512);
        benchmark::DoNotOptimize (processor.get());
        state.PauseTiming();
        processor.reset(); // waits for the category scan, which is not creation
        state.ResumeTiming();
    }
}
BENCHMARK (BM_ProcessorCreateAndPrepare)->Unit (benchmark::kMillisecond)->MinTime (2.0);
} // namespace
