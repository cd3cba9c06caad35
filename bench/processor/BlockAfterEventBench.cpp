// The audio thread's cost of the block right after something happened on another thread, against
// a steady block: the first block after the instance was created and prepared, the block after a
// preset was clicked (applied on the message thread), the block after a state was restored. Each
// iteration prepares its event untimed and times that one block, stereo at 48 kHz, 256 samples,
// with a tone playing. Under callgrind, with COBALT_BENCH_ITERATIONS=N, the instructions per
// block are the collected total over N (the events themselves lie outside processBlock); the
// README gives the command.

#include "bench/BenchRuns.h"
#include "processor/CobaltDriftProcessor.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdlib>
#include <memory>

namespace
{
constexpr double rate = 48000.0;
constexpr int blockSize = 256;

enum class Event
{
    none,
    creation,
    presetClick,
    stateRestore
};

void startJuce()
{
    static auto* gui = new juce::ScopedJuceInitialiser_GUI();
    juce::ignoreUnused (gui);
    static const auto home = []
    {
        auto folder = juce::File::createTempFile ("cobalt-bench-block-after");
        folder.createDirectory();
        setenv ("HOME", folder.getFullPathName().toRawUTF8(), 1);
        return folder;
    }();
    juce::ignoreUnused (home);
}

std::unique_ptr<CobaltDriftProcessor> createPrepared()
{
    auto processor = std::make_unique<CobaltDriftProcessor>();
    processor->setRateAndBufferSizeDetails (rate, blockSize);
    processor->prepareToPlay (rate, blockSize);
    return processor;
}

struct Stream
{
    juce::AudioBuffer<float> buffer { 2, blockSize };
    juce::MidiBuffer midi;
    juce::int64 position = 0;

    void render (juce::AudioProcessor& processor)
    {
        for (int c = 0; c < 2; ++c)
            for (int i = 0; i < blockSize; ++i)
                buffer.setSample (c, i, 0.25f * (float) std::sin (0.0144 * (double) (position + i)));
        processor.processBlock (buffer, midi);
        position += blockSize;
        benchmark::DoNotOptimize (buffer.getReadPointer (0)[0]);
    }
};

// The processor after the event; the same one as before except after a creation.
void makeEvent (Event event, std::unique_ptr<CobaltDriftProcessor>& processor, const juce::MemoryBlock& otherState, int& presetIndex)
{
    if (event == Event::creation)
    {
        processor.reset();
        processor = createPrepared();
    }
    else if (event == Event::presetClick)
    {
        // The next factory preset in the list, as a click in the browser loads it.
        auto& manager = *processor->presetManager;
        const auto presets = manager.getPresets();
        const auto count = (int) presets.size();
        for (int tries = 0; tries < count; ++tries)
        {
            presetIndex = (presetIndex + 1) % count;
            if (manager.loadPreset (presets[(size_t) presetIndex]))
                break;
        }
    }
    else if (event == Event::stateRestore)
    {
        processor->setStateInformation (otherState.getData(), (int) otherState.getSize());
    }
}

void BM_ProcessorBlockAfter (benchmark::State& state, Event event)
{
    startJuce();
    auto processor = createPrepared();
    // Its first tick sorts the list: the presets stand in their order from here on.
    processor->presetManager->tick();
    Stream stream;
    for (int i = 0; i < 32; ++i)
        stream.render (*processor);

    // A state other than the one playing, and the one playing: restores alternate between them.
    juce::MemoryBlock states[2];
    processor->getStateInformation (states[0]);
    {
        auto other = createPrepared();
        other->presetManager->tick();
        const auto presets = other->presetManager->getPresets();
        other->presetManager->loadPreset (presets[presets.size() / 2]);
        other->getStateInformation (states[1]);
    }
    int presetIndex = 0;
    long events = 0;

    for (auto _ : state)
    {
        state.PauseTiming();
        makeEvent (event, processor, states[(events + 1) % 2], presetIndex);
        ++events;
        state.ResumeTiming();
        stream.render (*processor);
    }
}

BENCHMARK_CAPTURE (BM_ProcessorBlockAfter, Steady, Event::none)->Unit (benchmark::kMicrosecond)->Apply (benchRuns);
BENCHMARK_CAPTURE (BM_ProcessorBlockAfter, Creation, Event::creation)->Unit (benchmark::kMicrosecond)->Apply (benchRuns);
BENCHMARK_CAPTURE (BM_ProcessorBlockAfter, PresetClick, Event::presetClick)->Unit (benchmark::kMicrosecond)->Apply (benchRuns);
BENCHMARK_CAPTURE (BM_ProcessorBlockAfter, StateRestore, Event::stateRestore)->Unit (benchmark::kMicrosecond)->Apply (benchRuns);
} // namespace
