/*
 * Builds, once, an editorless set of 54 UI containers attached to a real processor, and times the
 * tick that refreshes the polled ones. The tick is timed idle, and again after every output slot
 * and host parameter has been changed untimed. The static instance is shared by both benchmarks,
 * so the idle case starts from the values the changed case last left, or from the first refresh.
 */
#include "dsp/CobaltDriftParameterList.h"
#include "editor/shell/ContainerBuilder.h"
#include "processor/CobaltDriftProcessor.h"
#include "processor/HostParameters.h"
#include "ui/containers/UIContainer.h"

#include <benchmark/benchmark.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>
#include <vector>

namespace
{
namespace I = CobaltDriftIndex;

// The product's 54 controls by index and type code, with the item texts the containers need.
struct Control
{
    // index is the parameter index the container is built for. code is passed to ControlDescriptor
    // as its second argument.
    int index, code;
    std::vector<std::string> items;
};

// There are 25 controls with their own codes and items, plus 29 more that all have code 2 and no
// items: 54 in all, as the idle benchmark checks.
std::vector<Control> productControls()
{
    const std::vector<std::string> waves { "sin", "tri", "saw", "isaw", "sqr", "rand" };
    std::vector<Control> controls {
        { 0, 16, { "0", "1", "2" } }, { 1, 13, { "L", "R", "L+R" } }, { 8, 3, { "waveform|sin|tri|saw|sqr" } },
        { 10, 13, { "LIGHT", "MEDIUM", "EXTREME" } }, { 13, 0, {} }, { 14, 13, { "Free", "Beat" } }, { 18, 13, waves },
        { 19, 14, {} }, { 20, 16, {} }, { 22, 16, {} }, { 24, 13, { "Free", "Beat" } }, { 28, 13, waves }, { 29, 14, {} },
        { 30, 16, {} }, { 32, 16, {} }, { 34, 14, {} }, { 35, 0, {} }, { 38, 16, {} }, { 40, 16, {} }, { 45, 20, {} },
        { 76, 4, { "SNAP ON", "SNAP OFF" } }, { 79, 14, {} }, { 80, 7, {} }, { 81, 16, {} }, { 83, 16, {} },
    };
    for (int index : { 2, 3, 4, 5, 6, 7, 9, 11, 12, 15, 16, 17, 21, 23, 25, 26, 27, 31, 33, 36, 37, 39, 41, 42, 43, 77, 78, 82, 84 })
        controls.push_back ({ index, 2, {} });
    return controls;
}

struct Editorless
{
    Editorless()
    {
        // Marks the editor as open on the kernel before any container is built.
        processor.kernel->editorOpen = true;
        ContainerBuilder builder;
        auto& list = *processor.kernel->parameters;
        for (const auto& control : productControls())
        {
            ControlDescriptor descriptor ("Control", control.code, {}, control.items, { false, false }, {});
            // A code-20 control links 31 more parameters: step values 1 to 15 and step curves 0 to
            // 15.
            if (control.code == 20)
            {
                for (int k = 1; k < 16; ++k)
                    descriptor.linkedIndices.push_back (I::stepValue (k));
                for (int k = 0; k < 16; ++k)
                    descriptor.linkedIndices.push_back (I::stepCurve (k));
            }
            auto container = builder.build (descriptor, control.index, list);
            container->setBounds (0, 0, 120, 90);
            container->attach (processor.parameterState);
            containers.push_back (std::move (container));
        }
        // A first refresh of every container, so the idle tick compares against current values.
        for (auto& c : containers)
            c->refresh();
    }

    // Only containers whose polled flag is set are refreshed; the others cost nothing per tick.
    void tick()
    {
        for (auto& c : containers)
            if (c->polled)
                c->refresh();
    }

    // Declared first so the framework is up before the processor and containers exist. Members are
    // destroyed in reverse order, so the containers go before the processor they are attached to.
    juce::ScopedJuceInitialiser_GUI gui;
    CobaltDriftProcessor processor;
    std::vector<std::unique_ptr<UIContainer>> containers;
};

Editorless& editor()
{
    // Built on the first call, outside any timed loop.
    static Editorless instance;
    return instance;
}

// Nothing changed since the last tick: every container compares and repaints nothing.
void BM_RefreshTickIdle (benchmark::State& state)
{
    auto& e = editor();
    if (e.containers.size() != 54)
        state.SkipWithError ("expected 54 containers");
    for (auto _ : state)
        e.tick();
}
BENCHMARK (BM_RefreshTickIdle);

// Every live value, switch, choice and step changes before each tick.
void BM_RefreshTickAllChanged (benchmark::State& state)
{
    auto& e = editor();
    auto& kernel = *e.processor.kernel;
    auto& list = *kernel.parameters;
    float phase = 0.0f;
    for (auto _ : state)
    {
        state.PauseTiming();
        // phase starts at 0 and then alternates 0.75, 0.25, 0.75 and so on, so every value differs
        // from the one the last tick saw.
        phase = phase > 0.5f ? 0.25f : 0.75f;
        // Indices for which getOutputSlot returns null are skipped.
        for (std::size_t i = 0; i < kernel.outputSlots.size(); ++i)
            if (auto* slot = kernel.getOutputSlot ((std::int64_t) i))
                slot->store (phase);
        // Each parameter is looked up by its id in the host state; ids with no host parameter are
        // skipped.
        for (auto* p : list.inOrder)
            if (auto* host = e.processor.parameterState.getParameter (juce::String (p->id)))
                host->setValueNotifyingHost (phase);
        state.ResumeTiming();
        e.tick();
    }
}
BENCHMARK (BM_RefreshTickAllChanged);
} // namespace
