// The product's editor, headless (run on one core: taskset -c 0), opened as a
// host opens it: opening it (construction to its first complete paint) at the
// design size and at the largest size, a full repaint of the largest window
// on each page, and the idle refresh tick with the repaints it asks for. Each
// open also reports the heap the open editor holds.

#include "editor/shell/Editor.h"
#include "processor/CobaltDriftProcessor.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <malloc.h>
#include <memory>

namespace
{
long heapInUse()
{
    return (long) mallinfo2().uordblks;
}

// Sits on the editor and counts the repaints that reach it from any of its children.
class RepaintCounter : public juce::CachedComponentImage
{
public:
    void paint (juce::Graphics&) override {}
    bool invalidateAll() override { ++count; return false; }
    bool invalidate (const juce::Rectangle<int>&) override { ++count; return false; }
    void releaseResources() override {}

    long count = 0;
};

// One processor in a temporary HOME, shared by the benchmarks.
struct EditorWorld
{
    EditorWorld()
    {
        home = juce::File::createTempFile ("cobalt-bench-editor-home");
        home.createDirectory();
        setenv ("HOME", home.getFullPathName().toRawUTF8(), 1);
        processor = std::make_unique<CobaltDriftProcessor>();
        processor->prepareToPlay (48000.0, 512);
    }

    ~EditorWorld()
    {
        processor.reset();
        home.deleteRecursively();
    }

    static EditorWorld& get()
    {
        // The initialiser deletes JUCE's shutdown objects at exit, so their list
        // (a static built when the first one is made, e.g. the glyph cache at the
        // first paint) must be built before it, or it is gone by then.
        struct ShutdownListFirst : juce::DeletedAtShutdown
        {
        };
        static const bool listBuilt = [] {
            delete new ShutdownListFirst();
            return true;
        }();
        juce::ignoreUnused (listBuilt);
        static juce::ScopedJuceInitialiser_GUI gui;
        static EditorWorld world;
        return world;
    }

    // Visible, as in a host's window, so that its repaints count.
    std::unique_ptr<juce::AudioProcessorEditor> open()
    {
        std::unique_ptr<juce::AudioProcessorEditor> editor (processor->createEditorIfNeeded());
        editor->setVisible (true);
        return editor;
    }

    // Opens, resizes and closes the editor once, so the next one opens at this width.
    void storeSize (int width)
    {
        if (auto editor = open())
            editor->setSize (width, juce::roundToInt ((float) width * 330.0f / 720.0f));
    }

    static void paint (juce::Component& editor, juce::Image& image)
    {
        juce::Graphics g (image);
        editor.paintEntireComponent (g, true);
    }

    juce::File home;
    std::unique_ptr<CobaltDriftProcessor> processor;
};

bool skipWithoutEditor (benchmark::State& state, EditorWorld& world)
{
    if (world.processor->hasEditor())
        return false;
    state.SkipWithError ("the processor has no editor");
    return true;
}

void BM_EditorOpen (benchmark::State& state)
{
    auto& world = EditorWorld::get();
    if (skipWithoutEditor (state, world))
        return;
    world.storeSize ((int) state.range (0));

    long heap = 0;
    juce::Point<int> size;
    for (auto _ : state)
    {
        const auto before = heapInUse();
        auto editor = world.open();
        {
            juce::Image image (juce::Image::ARGB, editor->getWidth(), editor->getHeight(), true);
            EditorWorld::paint (*editor, image);
            benchmark::DoNotOptimize (image.getPixelAt (10, 10));
            state.PauseTiming();
        }
        // What the open editor holds, without the picture painted here.
        heap = heapInUse() - before;
        size = { editor->getWidth(), editor->getHeight() };
        editor.reset();
        state.ResumeTiming();
    }
    state.counters["width"] = size.x;
    state.counters["height"] = size.y;
    state.counters["heap_kB"] = (double) heap / 1024.0;
    world.storeSize (720);
}

// A full repaint of the largest window, on the page given.
void BM_EditorFullRepaintLargest (benchmark::State& state)
{
    auto& world = EditorWorld::get();
    if (skipWithoutEditor (state, world))
        return;
    world.storeSize (1080);
    auto editor = world.open();
    auto* pages = dynamic_cast<Editor*> (editor.get());
    if (pages == nullptr)
    {
        state.SkipWithError ("the editor has no pages");
        return;
    }
    const auto shownPage = world.processor->editorPageIndex;
    pages->pageSelected ((int) state.range (0));
    pages->timerCallback();
    juce::Image image (juce::Image::ARGB, editor->getWidth(), editor->getHeight(), true);
    EditorWorld::paint (*editor, image);

    for (auto _ : state)
    {
        EditorWorld::paint (*editor, image);
        benchmark::DoNotOptimize (image.getPixelAt (10, 10));
    }
    state.counters["width"] = editor->getWidth();
    state.counters["height"] = editor->getHeight();
    // The next editor opens on the page it opened on before.
    pages->pageSelected (shownPage);
    editor.reset();
    world.storeSize (720);
}

// The editor's refresh timer with nothing moving: no audio, no parameter change.
void BM_EditorIdleTick (benchmark::State& state)
{
    auto& world = EditorWorld::get();
    if (skipWithoutEditor (state, world))
        return;
    auto editor = world.open();
    auto* timer = dynamic_cast<juce::Timer*> (editor.get());
    if (timer == nullptr)
    {
        state.SkipWithError ("the editor has no refresh timer");
        return;
    }
    juce::Image image (juce::Image::ARGB, editor->getWidth(), editor->getHeight(), true);
    EditorWorld::paint (*editor, image);
    timer->stopTimer();

    // Settle whatever the opening left pending, then count.
    for (int i = 0; i < 10; ++i)
        timer->timerCallback();
    auto* counter = new RepaintCounter();
    editor->setCachedComponentImage (counter);

    for (auto _ : state)
        timer->timerCallback();
    state.counters["repaints_per_tick"] = benchmark::Counter ((double) counter->count / (double) state.iterations());

    // The counter does see repaints: a parameter change shows at the next tick.
    const auto idle = counter->count;
    auto* amount = world.processor->parameterState.getParameter ("Amount");
    const auto previous = amount != nullptr ? amount->getValue() : 0.0f;
    if (amount != nullptr)
        amount->setValueNotifyingHost (1.0f - previous);
    timer->timerCallback();
    state.counters["repaints_after_a_change"] = (double) (counter->count - idle);
    if (amount != nullptr)
        amount->setValueNotifyingHost (previous);
    editor->setCachedComponentImage (nullptr);
}
} // namespace

BENCHMARK (BM_EditorOpen)->Arg (720)->Arg (1080)->Unit (benchmark::kMillisecond);
BENCHMARK (BM_EditorFullRepaintLargest)->DenseRange (0, 2)->Unit (benchmark::kMillisecond);
BENCHMARK (BM_EditorIdleTick)->Unit (benchmark::kMicrosecond);
