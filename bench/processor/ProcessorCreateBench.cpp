// Creating and preparing the whole processor, as a host does when it opens a
// project or scans its plug-ins, without the VST3 wrapper around it (the peer
// benchmark measures it through the wrapper). The user folders are an empty
// temporary HOME, so the figure is the product's own work.

#include "processor/CobaltDriftProcessor.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <map>
#include <memory>

namespace
{
// Started once and never shut down: shutting the framework down from a static destructor at
// exit runs into objects already destroyed.
void startJuce()
{
    static auto* gui = new juce::ScopedJuceInitialiser_GUI();
    juce::ignoreUnused (gui);
}

void BM_ProcessorCreateAndPrepare (benchmark::State& state)
{
    startJuce();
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

namespace
{
// A HOME whose user preset folder holds count small presets (made once per count).
juce::File homeWithUserPresets (int count)
{
    static std::map<int, juce::File> homes;
    auto& home = homes[count];

    if (home == juce::File())
    {
        home = juce::File::createTempFile ("cobalt-bench-users");
        const auto folder = home.getChildFile ("Documents/TORVIN/TORVIN Cobalt Drift/Presets");
        folder.createDirectory();
        const juce::String text ("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\"><dict><key>Categories</key>"
                                 "<array><string>for leads</string></array><key>Amount</key><real>42</real></dict></plist>\n");

        for (int i = 0; i < count; ++i)
            folder.getChildFile ("User Preset " + juce::String (i) + ".cdprs").replaceWithText (text);
    }

    return home;
}

// Creation as a host does it, with the first tick of the preset library (the list's sort and
// the favourites restore), against the number of user presets: creation lists them by name and
// reads none of them, so 10,000 presets should cost little more than none.
void BM_ProcessorCreateWithUserPresets (benchmark::State& state)
{
    startJuce();
    const auto home = homeWithUserPresets ((int) state.range (0));
    setenv ("HOME", home.getFullPathName().toRawUTF8(), 1);

    for (auto _ : state)
    {
        auto processor = std::make_unique<CobaltDriftProcessor>();
        processor->presetManager->tick();
        benchmark::DoNotOptimize (processor.get());
        state.PauseTiming();
        processor.reset(); // stops the category scan, which is not creation
        state.ResumeTiming();
    }
}
BENCHMARK (BM_ProcessorCreateWithUserPresets)->Arg (0)->Arg (10000)->Unit (benchmark::kMillisecond)->MinTime (2.0);
} // namespace
