#include "tests/editor/EditorTestSupport.h"
#include "tests/editor/shell/ShellOverProcessor.h"

#include "tests/ui/GuiTestBench.h"
#include "editor/shell/Editor.h"
#include "presets/PresetTestSupport.h"
#include "processor/HostParameters.h"
#include "presets/SettingsFile.h"

#include <gtest/gtest.h>

namespace
{
using Values = std::map<juce::String, float>;

// The shell over the real processor; undo and redo are clicked in its header.
class UndoHistory : public shelltest::ShellOverProcessor
{
protected:
    // Every parameter's value exactly as the parameter holds it (normalised).
    Values values()
    {
        Values result;
        for (auto* parameter : processor().getParameters())
            if (auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (parameter))
                result[ranged->paramID] = ranged->getValue();
        return result;
    }

    // The processor's and the editor's ticks, as after a few milliseconds.
    void tick()
    {
        processor().timerCallback();
        parameterState().copyState();
        editor->timerCallback();
    }

    void undo()
    {
        editortest::click (editor->header->undoButton);
        tick();
    }

    void redo()
    {
        editortest::click (editor->header->redoButton);
        tick();
    }

    // A turn of a knob as its attachment makes it: one gesture over a few steps and ticks.
    void turn (const char* id, std::initializer_list<float> plainSteps)
    {
        auto& parameter = *parameterState().getParameter (id);
        parameter.beginChangeGesture();
        for (const auto plain : plainSteps)
        {
            parameter.setValueNotifyingHost (parameter.convertTo0to1 (plain));
            tick();
        }
        parameter.endChangeGesture();
        tick();
    }

    // What a host sends: no gesture, no edit of ours.
    void automate (const char* id, float normalised) { parameterState().getParameter (id)->setValueNotifyingHost (normalised); }

    juce::String headerText() { return editor->header->presetNameButton.getButtonText(); }
    bool canUndo() { return editor->header->undoButton.isEnabled(); }
    bool canRedo() { return editor->header->redoButton.isEnabled(); }

};
} // namespace

// Factory presets hold values between the parameters' grid steps. After loading any of them,
// randomising and undoing gives back exactly the loaded values (and the name without "*"),
// and a redo gives back exactly the randomised ones; the same for one turn of a knob.
TEST_F (UndoHistory, UndoAndRedoRoundTripAfterEveryFactoryPreset)
{
    std::vector<PresetSnapshot> factory;
    for (const auto& preset : processor().presetManager->getPresets())
        if (preset.kind == processor().presetManager->getFactorySource())
            factory.push_back (preset);
    ASSERT_GE (factory.size(), 20u);

    for (const auto& preset : factory)
    {
        SCOPED_TRACE (preset.name.toStdString());
        ASSERT_TRUE (processor().presetManager->loadPreset (preset));
        tick();
        const auto loaded = values();
        const auto name = headerText();
        ASSERT_FALSE (name.startsWith ("*"));

        editortest::click (editor->header->randomButton);
        tick();
        const auto randomised = values();
        ASSERT_NE (randomised, loaded);
        EXPECT_EQ (headerText(), "*" + name);

        undo();
        EXPECT_EQ (values(), loaded);
        EXPECT_EQ (headerText(), name) << "back at the preset's values";
        EXPECT_TRUE (canRedo());

        redo();
        EXPECT_EQ (values(), randomised);
        EXPECT_EQ (headerText(), "*" + name);
        EXPECT_TRUE (canUndo());
        EXPECT_FALSE (canRedo());

        undo();
        ASSERT_EQ (values(), loaded);
        turn ("Lfo1FreeRate", { 2.0f, 3.5f, 4.4f });
        const auto turned = values();
        ASSERT_NE (turned, loaded);
        undo();
        EXPECT_EQ (values(), loaded);
        EXPECT_EQ (headerText(), name);
        redo();
        EXPECT_EQ (values(), turned);
        EXPECT_FALSE (canRedo());
    }

    // The loads themselves are steps: undoing reaches back through them.
    for (size_t i = 0; i < 3; ++i)
        undo();
    EXPECT_TRUE (canUndo());
}

// Only the user's own gestures are steps: host automation between them, and a host state
// restore, add none, and leave a redo possible.
TEST_F (UndoHistory, HostChangesAddNoSteps)
{
    tick();
    undoManager().clearUndoHistory();
    const auto start = values();

    turn ("Attack", { 30.0f, 45.0f });
    const auto attacked = values();
    for (int i = 0; i < 200; ++i)
    {
        automate ("Cutoff", (float) (i % 50) / 50.0f);
        if (i % 2 == 0)
            tick();
    }
    tick();
    const auto cutoff = parameterState().getParameter ("Cutoff")->getValue();

    undo();
    EXPECT_EQ (parameterState().getParameter ("Attack")->getValue(), start.at ("Attack")) << "one click undoes the drag";
    EXPECT_EQ (parameterState().getParameter ("Cutoff")->getValue(), cutoff) << "automation is the host's";
    EXPECT_FALSE (canUndo());
    EXPECT_TRUE (canRedo());

    // A state the host restores keeps the history as it is.
    juce::MemoryBlock state;
    processor().getStateInformation (state);
    automate ("Amount", 0.9f);
    processor().setStateInformation (state.getData(), (int) state.getSize());
    tick();
    EXPECT_FALSE (canUndo());
    ASSERT_TRUE (canRedo());
    redo();
    EXPECT_EQ (parameterState().getParameter ("Attack")->getValue(), attacked.at ("Attack"));
}

// A state the host restores while the browser is open marks the restored preset in the list:
// Down then loads the restored one's neighbour.
TEST_F (UndoHistory, AHostStateRestoreMarksTheRestoredPresetInTheBrowser)
{
    auto* browser = editor->header->presetBrowser;
    editor->header->togglePresetBrowser();
    const auto listed = processor().presetManager->getFilteredPresets();
    ASSERT_GE (listed.size(), 8u);

    editor->loadPreset (listed[2]);
    tick();
    juce::MemoryBlock state;
    processor().getStateInformation (state);
    editor->loadPreset (listed[6]);
    tick();
    ASSERT_EQ (browser->presetListBox.getLastRowSelected(), browser->presetListModel.indexOf (listed[6]));

    processor().setStateInformation (state.getData(), (int) state.getSize());
    tick();
    EXPECT_EQ (browser->presetListBox.getLastRowSelected(), browser->presetListModel.indexOf (listed[2]));

    editortest::pressKey (&browser->presetListBox, juce::KeyPress (juce::KeyPress::downKey));
    EXPECT_EQ (processor().presetManager->getLoadedPreset(), listed[3]);
}
