#include "tests/editor/EditorTestSupport.h"
#include "tests/editor/shell/ShellTestDesign.h"

#include "tests/ui/GuiTestBench.h"
#include "dsp/CobaltDriftParameterList.h"
#include "editor/shell/Editor.h"

#include <gtest/gtest.h>

namespace
{
class TwoEditors : public gui::GuiTest
{
protected:
    struct Instance
    {
        explicit Instance (int width)
        {
            editor = std::make_unique<Editor> (processor, std::make_unique<shelltest::ShellTestDesign>(), std::make_unique<ContainerBuilder>());
            editor->setSize (width, width * 330 / 720);
        }

        // The control editor opened for ATTACK, as a right-click on its knob opens it.
        void openControlEditor()
        {
            auto* attack = dynamic_cast<Parameter*> (processor.kernel->parameters->get (CobaltDriftIndex::Attack));
            ASSERT_NE (attack, nullptr);
            editor->showControlEditor ({ ControlEditorEntry ("ATTACK", attack) });
        }

        CobaltDriftProcessor processor;
        std::unique_ptr<Editor> editor;
    };
};
} // namespace

// Two editors at 576 and 1080 pixels open in one process, each laid out and ticked while the
// other was the last to lay out, paint exactly as each does alone.
TEST_F (TwoEditors, EachPaintsAsItDoesAlone)
{
    juce::Image small, large;
    {
        Instance alone (576);
        alone.openControlEditor();
        alone.editor->timerCallback();
        small = editortest::snapshot (*alone.editor, "two-editors-576-alone");
    }
    {
        Instance alone (1080);
        alone.openControlEditor();
        alone.editor->timerCallback();
        large = editortest::snapshot (*alone.editor, "two-editors-1080-alone");
    }

    Instance a (576);
    Instance b (1080);
    a.openControlEditor();
    b.editor->timerCallback();
    b.openControlEditor();
    a.editor->timerCallback();
    b.editor->timerCallback();

    EXPECT_EQ (gui::differingPixels (editortest::snapshot (*a.editor, "two-editors-576-beside-1080"), small), 0);
    EXPECT_EQ (gui::differingPixels (editortest::snapshot (*b.editor, "two-editors-1080-beside-576"), large), 0);
}
