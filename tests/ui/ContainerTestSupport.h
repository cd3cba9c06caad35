#pragma once

#include "dsp/CobaltDriftParameterList.h"
#include "processor/HostParameters.h"
#include "ui/GuiTestBench.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <atomic>
#include <thread>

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

// The processor fixture of the GUI bench, with helpers for its parameters.
class ContainerTest : public gui::ProcessorGuiTest
{
protected:
    void SetUp() override
    {
        gui::ProcessorGuiTest::SetUp();
        forgetHistory();
    }

    ParameterBase* record (int index) { return processor().kernel->parameters->get (index); }
    Parameter* kernelParameter (int index) { return processor().kernel->parameters->getParameter (index); }
    ParameterUI* output (int index) { return dynamic_cast<ParameterUI*> (record (index)); }

    juce::RangedAudioParameter& host (int index)
    {
        auto* p = parameterState().getParameter (juce::String (record (index)->id));
        EXPECT_NE (p, nullptr);
        return *p;
    }

    float plain (int index) { return HostParameters::getPlainValue (host (index)); }
    void setPlain (int index, float value) { HostParameters::setPlainValueNotifyingHost (host (index), value); }

    // Writes what changed into the parameter tree, where the undo manager records it.
    void flushState() { parameterState().copyState(); }
    // Flushes, then empties the undo history.
    void forgetHistory()
    {
        flushState();
        undoManager().clearUndoHistory();
    }

    // The kernel's output slot of a parameter.
    std::atomic<float>* slot (int index) { return processor().kernel->getOutputSlot (index); }
};
} // namespace containers
