#include "editor/CobaltDriftEditor.h"
#include "processor/CobaltDriftProcessor.h"

#include <benchmark/benchmark.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <malloc.h>

#include <memory>

namespace
{
struct Fixture
{
    juce::ScopedJuceInitialiser_GUI gui;
    CobaltDriftProcessor processor;
};

Fixture& fixture()
{
    static Fixture instance;
    return instance;
}

// The window as the host shows it: every component painted into one image.
void paintAll (juce::Component& editor, juce::Image& target)
{
    juce::Graphics g (target);
    editor.paintEntireComponent (g, true);
}

std::unique_ptr<CobaltDriftEditor> openEditor (int width, int height)
{
    auto& f = fixture();
    auto editor = std::make_unique<CobaltDriftEditor> (f.processor);
    editor->setSize (width, height);
    return editor;
}

// Construction to the first complete paint, at 720 x 330 and 1080 x 495; the counter gives
// the heap an open editor holds.
void BM_ProductEditorOpen (benchmark::State& state)
{
    const auto width = (int) state.range (0);
    const auto height = width * 330 / 720;
    juce::Image target (juce::Image::ARGB, width, height, true);
    double heldBytes = 0.0;
    for (auto _ : state)
    {
        const auto before = mallinfo2().uordblks;
        auto editor = openEditor (width, height);
        paintAll (*editor, target);
        heldBytes = (double) (mallinfo2().uordblks - before);
        state.PauseTiming();
        editor.reset();
        state.ResumeTiming();
    }
    state.counters["heap_bytes"] = heldBytes;
}
BENCHMARK (BM_ProductEditorOpen)->Arg (720)->Arg (1080)->Unit (benchmark::kMillisecond);

// A full repaint of the largest window, on each page.
void BM_ProductEditorRepaintLargest (benchmark::State& state)
{
    auto editor = openEditor (1080, 495);
    editor->pageSelected ((int) state.range (0));
    editor->timerCallback();
    juce::Image target (juce::Image::ARGB, 1080, 495, true);
    for (auto _ : state)
        paintAll (*editor, target);
}
BENCHMARK (BM_ProductEditorRepaintLargest)->DenseRange (0, 2)->Unit (benchmark::kMillisecond);

// The 60 Hz tick when nothing moves: rules, containers and the sequencer feed compare and return.
void BM_ProductEditorIdleTick (benchmark::State& state)
{
    auto editor = openEditor (720, 330);
    editor->timerCallback();
    for (auto _ : state)
        editor->timerCallback();
}
BENCHMARK (BM_ProductEditorIdleTick)->Unit (benchmark::kMicrosecond);
} // namespace
