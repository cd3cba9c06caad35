#pragma once

#include "ui/ContainerTestSupport.h"
#include "ui/TestContainerProcessor.h"
#include "ui/containers/UIContainerDelegate.h"

#include <memory>
#include <vector>

namespace containers
{
namespace T = TestIndex;

// Keeps every control-editor request a container sends.
struct EditorRequests : UIContainerDelegate
{
    void showControlEditor (std::vector<ControlEditorEntry> entries) override { requests.push_back (std::move (entries)); }
    std::vector<std::vector<ControlEditorEntry>> requests;
};

// A GuiTest over the test processor (TestContainerProcessor), with the same
// helpers as ContainerTest: records, host parameters, plain values, output
// slots and the undo history. The history starts empty.
class TestProcessorTest : public gui::GuiTest
{
protected:
    void SetUp() override
    {
        gui::GuiTest::SetUp();
        processorInstance = std::make_unique<TestContainerProcessor>();
        forgetHistory();
    }

    void TearDown() override
    {
        processorInstance.reset();
        gui::GuiTest::TearDown();
    }

    TestContainerProcessor& processor() { return *processorInstance; }
    juce::AudioProcessorValueTreeState& parameterState() { return processorInstance->parameterState; }
    juce::UndoManager& undoManager() { return processorInstance->undoManager; }
    ParameterList& parameters() { return *processorInstance->kernel->parameters; }

    ParameterBase* record (int index) { return parameters().get (index); }
    Parameter* kernelParameter (int index) { return parameters().getParameter (index); }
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
    // The undo steps recorded since the history was last emptied: undoes
    // them all, counting, then redoes them, so the state is as before.
    int undoSteps()
    {
        flushState();
        int steps = 0;
        while (undoManager().canUndo())
        {
            undoManager().undo();
            ++steps;
        }
        for (int i = 0; i < steps; ++i)
            undoManager().redo();
        return steps;
    }

    // A container at a size to lay out in.
    template <typename C>
    C& placed (C& c, int width = 300, int height = 200)
    {
        c.setBounds (0, 0, width, height);
        return c;
    }

    // The kernel's output slot of a record; null when it has none.
    std::atomic<float>* slot (int index) { return processorInstance->kernel->getOutputSlot (index); }

private:
    std::unique_ptr<TestContainerProcessor> processorInstance;
};
} // namespace containers
