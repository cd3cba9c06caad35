// The audio thread's cost of the block right after something happened on another thread, against
// a steady block: the first block after the instance was created and prepared, the block after a
// preset was clicked (applied on the message thread), the block after a state was restored. Each
// iteration prepares its event untimed and times that one block, stereo at 48 kHz, 256 samples,
// with a tone playing. Under callgrind, with COBALT_BENCH_ITERATIONS=N and collection toggled on
// measuredBlock (the timed block alone: not the event, not the blocks played before the loop),
// the instructions per block are the collected total over N; the README gives the command.
// The tracker analyses a frame every 8 blocks here: N a multiple of 8 counts its share fairly.
// A preset or a restored state sounds, and costs, other than the start-up preset: the Settled
// cases time the block 8 blocks after the same events (the glides of 20 ms over), each preset's
// or state's own steady block, against which the block right after it compares.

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

    void render (juce::AudioProcessor& processor, void (*process) (juce::AudioProcessor&, juce::AudioBuffer<float>&, juce::MidiBuffer&))
    {
        for (int c = 0; c < 2; ++c)
            for (int i = 0; i < blockSize; ++i)
                buffer.setSample (c, i, 0.25f * (float) std::sin (0.0144 * (double) (position + i)));
        process (processor, buffer, midi);
        position += blockSize;
        benchmark::DoNotOptimize (buffer.getReadPointer (0)[0]);
    }

    void render (juce::AudioProcessor& processor)
    {
        render (processor, [] (juce::AudioProcessor& p, juce::AudioBuffer<float>& b, juce::MidiBuffer& m) { p.processBlock (b, m); });
    }
};

// The one process call the benchmark measures (the tone is written before it), called through a
// pointer so that it is never inlined and callgrind can collect it alone.
void measuredBlock (juce::AudioProcessor& processor, juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi)
{
    processor.processBlock (buffer, midi);
}
void (*volatile processMeasured) (juce::AudioProcessor&, juce::AudioBuffer<float>&, juce::MidiBuffer&) = measuredBlock;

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

void BM_ProcessorBlockAfter (benchmark::State& state, Event event, int blocksBetween)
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
        for (int i = 0; i < blocksBetween; ++i)
            stream.render (*processor);
        state.ResumeTiming();
        stream.render (*processor, processMeasured);
    }
}

BENCHMARK_CAPTURE (BM_ProcessorBlockAfter, Steady, Event::none, 0)->Unit (benchmark::kMicrosecond)->Apply (benchRuns);
BENCHMARK_CAPTURE (BM_ProcessorBlockAfter, Creation, Event::creation, 0)->Unit (benchmark::kMicrosecond)->Apply (benchRuns);
BENCHMARK_CAPTURE (BM_ProcessorBlockAfter, PresetClick, Event::presetClick, 0)->Unit (benchmark::kMicrosecond)->Apply (benchRuns);
BENCHMARK_CAPTURE (BM_ProcessorBlockAfter, PresetClickSettled, Event::presetClick, 8)->Unit (benchmark::kMicrosecond)->Apply (benchRuns);
BENCHMARK_CAPTURE (BM_ProcessorBlockAfter, StateRestore, Event::stateRestore, 0)->Unit (benchmark::kMicrosecond)->Apply (benchRuns);
BENCHMARK_CAPTURE (BM_ProcessorBlockAfter, StateRestoreSettled, Event::stateRestore, 8)->Unit (benchmark::kMicrosecond)->Apply (benchRuns);
} // namespace
