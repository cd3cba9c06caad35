#pragma once

#include "dsp/CobaltDriftParameterList.h"
#include "processor/HostParameters.h"
#include "ui/GuiTestBench.h"
#include "ui/containers/UIContainer.h"
#include "ui/containers/UIContainerDelegate.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <atomic>
#include <functional>
#include <thread>
#include <vector>

namespace containers
{
namespace I = CobaltDriftIndex;

// Counts a component's repaints (its own and those its children pass up),
// and those asked for from any thread but the message thread. Installed with
// install; the component owns it. It draws nothing.
class RepaintCounter : public juce::CachedComponentImage
{
public:
    static RepaintCounter& install (juce::Component& component)
    {
        auto* counter = new RepaintCounter();
        // Invisible components repaint nothing.
        component.setVisible (true);
        component.setCachedComponentImage (counter);
        counter->repaints = 0;
        return *counter;
    }

    void paint (juce::Graphics&) override {}
    bool invalidateAll() override { return count(); }
    bool invalidate (const juce::Rectangle<int>&) override { return count(); }
    void releaseResources() override {}

    int repaints = 0;
    std::atomic<int> offMessageThread { 0 };

private:
    bool count()
    {
        if (! juce::MessageManager::getInstance()->isThisTheMessageThread())
            ++offMessageThread;
        ++repaints;
        return true;
    }
};

// Lays each container out at width x height, attaches it to state and
// installs a repaint counter on it; returns the counters.
inline std::vector<RepaintCounter*> attachCounted (const std::vector<UIContainer*>& containers, juce::AudioProcessorValueTreeState& state,
                                                   int width, int height)
{
    std::vector<RepaintCounter*> counters;
    for (auto* c : containers)
    {
        c->setBounds (0, 0, width, height);
        c->attach (state);
        counters.push_back (&RepaintCounter::install (*c));
    }
    return counters;
}

inline void refreshAll (const std::vector<UIContainer*>& containers)
{
    for (auto* c : containers)
        c->refresh();
}

// Runs work on another thread while the message thread refreshes the
// containers over and over; returns when work has returned.
inline void refreshWhile (const std::vector<UIContainer*>& containers, const std::function<void()>& work)
{
    std::atomic<bool> done { false };
    std::thread worker ([&] {
        work();
        done = true;
    });
    while (! done)
        refreshAll (containers);
    worker.join();
}

// No counter was asked for a repaint from any thread but the message thread.
inline void expectNoRepaintsOffMessageThread (const std::vector<RepaintCounter*>& counters)
{
    for (auto* counter : counters)
        EXPECT_EQ (counter->offMessageThread.load(), 0) << "the worker touched no component";
}

// Keeps every control-editor request a container sends.
struct EditorRequests : UIContainerDelegate
{
    void showControlEditor (std::vector<ControlEditorEntry> entries) override { requests.push_back (std::move (entries)); }
    std::vector<std::vector<ControlEditorEntry>> requests;
};

// Counts a host parameter's value changes and gestures.
class WriteCounter : public juce::AudioProcessorParameter::Listener
{
public:
    explicit WriteCounter (juce::AudioProcessorParameter& p) : parameter (p) { parameter.addListener (this); }
    ~WriteCounter() override { parameter.removeListener (this); }

    void parameterValueChanged (int, float) override { ++writes; }
    void parameterGestureChanged (int, bool starting) override { ++(starting ? gestureStarts : gestureEnds); }

    int writes = 0, gestureStarts = 0, gestureEnds = 0;

private:
    juce::AudioProcessorParameter& parameter;
};

// Helpers for the parameters of a processor fixture (one over any
// PluginProcessor: Fixture gives processor(), parameterState() and
// undoManager()): records, host parameters, plain values, output slots and
// the undo history. The history starts empty.
template <typename Fixture>
class ParameterFixture : public Fixture
{
protected:
    void SetUp() override
    {
        Fixture::SetUp();
        forgetHistory();
    }

    ParameterList& parameters() { return *this->processor().kernel->parameters; }
    ParameterBase* record (int index) { return parameters().get (index); }
    Parameter* kernelParameter (int index) { return parameters().getParameter (index); }
    ParameterUI* output (int index) { return dynamic_cast<ParameterUI*> (record (index)); }

    juce::RangedAudioParameter& host (int index)
    {
        auto* p = this->parameterState().getParameter (juce::String (record (index)->id));
        EXPECT_NE (p, nullptr);
        return *p;
    }

    float plain (int index) { return HostParameters::getPlainValue (host (index)); }
    void setPlain (int index, float value) { HostParameters::setPlainValueNotifyingHost (host (index), value); }

    // Writes what changed into the parameter tree, where the undo manager records it.
    void flushState() { this->parameterState().copyState(); }
    // Flushes, then empties the undo history.
    void forgetHistory()
    {
        flushState();
        this->undoManager().clearUndoHistory();
    }

    // The kernel's output slot of a record; null when it has none.
    std::atomic<float>* slot (int index) { return this->processor().kernel->getOutputSlot (index); }
};

// The processor fixture of the GUI bench, with helpers for its parameters.
using ContainerTest = ParameterFixture<gui::ProcessorGuiTest>;
} // namespace containers
