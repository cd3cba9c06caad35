#pragma once

#include "tests/ui/containers/ContainerTestSupport.h"
#include "tests/ui/containers/TestContainerProcessor.h"

namespace containers
{
namespace T = TestIndex;

// A GuiTest over the test processor (TestContainerProcessor), with the same
// helpers as ContainerTest and a count of undo steps.
class TestProcessorTest : public ParameterFixture<gui::ProcessorGuiTestOf<TestContainerProcessor>>
{
protected:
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
};
} // namespace containers
