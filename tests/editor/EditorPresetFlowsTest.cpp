/*
 * Drives the editor's preset flows end to end over the real processor: save-as, overwrite after a
 * confirmation, delete, the favourite star, randomise with undo and a save that cannot be written.
 * Each test starts from an empty user preset folder and no settings file, and the library's
 * category scan has finished before the editor is built. The helpers work the browser the way a
 * user would. `saveAs` fills and submits the save-as dialog, `set` and `get` move parameters in
 * plain units through the host path, and `loaded` reads the manager's loaded preset under its
 * lock. After a change, `timerCallback` must run before the header text or the undo buttons show
 * it.
 */
#include "EditorTestSupport.h"
#include "ShellTestDesign.h"

#include "../ui/GuiTestBench.h"
#include "editor/BrowserListBoxItem.h"
#include "editor/Editor.h"
#include "presets/PresetTestSupport.h"
#include "processor/HostParameters.h"
#include "processor/SettingsFile.h"

#include <gtest/gtest.h>

namespace
{
// The shell over the real processor, with the preset library's user folder and the settings
// file emptied before and after.
class EditorPresetFlows : public gui::ProcessorGuiTest
{
protected:
    void SetUp() override
    {
        // Cleared before the base fixture starts, so the scan that follows sees no user presets or
        // favourites left over from an earlier test.
        presettest::makerFolder().deleteRecursively();
        SettingsFile::defaultLocation().deleteFile();
        gui::ProcessorGuiTest::SetUp();
        // The editor is built only after the category scan finishes (bounded by 5000), so the
        // browser starts from a complete library.
        processor().presetManager->waitForCategoryScan (5000);
        editor = std::make_unique<Editor> (processor(), std::make_unique<shelltest::ShellTestDesign>(), std::make_unique<ContainerBuilder>());
        browser = editor->header->presetBrowser;
    }

    void TearDown() override
    {
        // The editor was built over processor(), so it is destroyed before the base fixture tears
        // down.
        editor.reset();
        gui::ProcessorGuiTest::TearDown();
        presettest::makerFolder().deleteRecursively();
        SettingsFile::defaultLocation().deleteFile();
    }

    void set (const char* id, float plainValue)
    {
        // The id must name an existing parameter, because the result of getParameter is
        // dereferenced unchecked.
        HostParameters::setPlainValueNotifyingHost (*parameterState().getParameter (id), plainValue);
    }

    float get (const char* id) { return HostParameters::getPlainValue (*parameterState().getParameter (id)); }

    // Types a name into the save-as dialog and presses its SAVE.
    void saveAs (const juce::String& name, std::vector<juce::String> categories = {})
    {
        browser->showSaveAsDialog();
        browser->saveAsDialog.setName (name);
        browser->saveAsDialog.categoriesSelector.setSelectedCategories (std::move (categories));
        browser->saveAsDialog.save();
    }

    Preset* loaded()
    {
        // Reads loadedPreset under the manager's lock, the same lock the factory search below
        // takes; the returned pointer is used after the lock is released.
        const juce::ScopedLock sl (processor().presetManager->getLock());
        return processor().presetManager->loadedPreset;
    }

    juce::String headerText() { return editor->header->presetNameButton.getButtonText(); }

    std::unique_ptr<Editor> editor;
    PresetBrowser* browser = nullptr;
};

juce::File userFile (const juce::String& name)
{
    // The file keeps the name as typed, while the preset name is upper-cased: "My Lead" is written
    // to "My Lead.cdprs" and listed as "MY LEAD".
    return presettest::userPresetFolder().getChildFile (name + ".cdprs");
}
} // namespace

TEST_F (EditorPresetFlows, SaveAsWritesLoadsAndNamesTheUserPreset)
{
    set ("Amount", 42.0f);
    saveAs ("My Lead");

    const auto file = userFile ("My Lead");
    ASSERT_TRUE (file.existsAsFile());
    ASSERT_NE (loaded(), nullptr);
    EXPECT_EQ (loaded()->name, "MY LEAD");
    EXPECT_EQ (loaded()->kind, PresetKind::user);
    EXPECT_EQ (juce::File (loaded()->path), file);
    EXPECT_EQ (headerText(), "MY LEAD");
    EXPECT_EQ (browser->currentPreset, loaded());
    EXPECT_TRUE (browser->saveButton.isEnabled());
    EXPECT_TRUE (browser->deleteButton.isEnabled());
    EXPECT_FALSE (browser->saveAsDialog.isVisible());

    // Under the name of a factory preset, the file just written is loaded, not its namesake.
    juce::String factoryName;
    {
        const juce::ScopedLock sl (processor().presetManager->getLock());
        // Takes the first preset that is neither a user preset nor "DEFAULT", so the save below
        // collides with a real factory name.
        for (auto* preset : processor().presetManager->presets)
            if (preset->kind != PresetKind::user && preset->name != "DEFAULT")
            {
                factoryName = preset->name;
                break;
            }
    }
    ASSERT_TRUE (factoryName.isNotEmpty());
    set ("Amount", 17.0f);
    // The name is typed in lower case, yet the loaded user preset carries the upper-case factory
    // name.
    saveAs (factoryName.toLowerCase());
    ASSERT_NE (loaded(), nullptr);
    EXPECT_EQ (loaded()->kind, PresetKind::user);
    EXPECT_EQ (loaded()->name, factoryName);
    // A load of the factory namesake would have replaced 17 with that preset's own Amount.
    EXPECT_FLOAT_EQ (get ("Amount"), 17.0f) << "nothing was loaded over the saved state";
}

TEST_F (EditorPresetFlows, SaveOverwritesOnlyAfterConfirmation)
{
    set ("Amount", 42.0f);
    saveAs ("Overwrite Me", { "voice" });
    const auto file = userFile ("Overwrite Me");
    const auto before = file.loadFileAsString();

    // SAVE keeps the preset's own categories, whatever the browser filters by.
    editor->setCategoryFilter ({ "robot" });
    set ("Amount", 10.0f);
    // The header refreshes only on a tick, and that is when the "*" appears.
    editor->timerCallback();
    EXPECT_TRUE (headerText().startsWith ("*")) << "a changed preset is marked";

    editortest::click (browser->saveButton);
    ASSERT_TRUE (browser->confirmDialog.isVisible());
    EXPECT_EQ (file.loadFileAsString(), before) << "nothing is written before the answer";

    editortest::click (browser->confirmDialog.confirmButton);
    EXPECT_FALSE (browser->confirmDialog.isVisible());
    EXPECT_NE (file.loadFileAsString(), before);
    EXPECT_EQ (loaded()->name, "OVERWRITE ME");
    // The preset still has only the category it was saved with; the filter "robot" was not applied
    // to it.
    EXPECT_EQ (processor().presetManager->getCategories (loaded()), std::vector<juce::String> { "voice" });
    editor->timerCallback();
    EXPECT_EQ (headerText(), "OVERWRITE ME");

    // The reloaded file carries the new amount.
    set ("Amount", 99.0f);
    auto* preset = loaded();
    // With loadedPreset cleared, the load starts from no preset, and the 99 set just before must
    // give way to the 10 the file holds.
    processor().presetManager->loadedPreset = nullptr;
    editor->loadPreset (preset);
    EXPECT_FLOAT_EQ (get ("Amount"), 10.0f);
}

TEST_F (EditorPresetFlows, DeleteRemovesTheFileAndItsName)
{
    saveAs ("Short Lived");
    const auto file = userFile ("Short Lived");
    ASSERT_TRUE (file.existsAsFile());

    editortest::click (browser->deleteButton);
    ASSERT_TRUE (browser->confirmDialog.isVisible());
    editortest::click (browser->confirmDialog.confirmButton);

    EXPECT_FALSE (file.existsAsFile());
    // Once the loaded preset is deleted, neither SAVE nor DELETE has anything to act on.
    EXPECT_FALSE (browser->saveButton.isEnabled());
    EXPECT_FALSE (browser->deleteButton.isEnabled());
    EXPECT_FALSE (headerText().contains ("SHORT LIVED"));
    // Checked again after a tick, so the refreshed header also drops the name.
    editor->timerCallback();
    EXPECT_FALSE (headerText().contains ("SHORT LIVED"));
    for (auto* row : editor->header->presetList)
        EXPECT_NE (row->name, "SHORT LIVED");
}

TEST_F (EditorPresetFlows, AStarWritesTheFavouritesFile)
{
    saveAs ("Starred");
    auto* preset = loaded();
    const auto row = browser->presetListModel.indexOf (preset);
    ASSERT_GE (row, 0);

    // A null existing component makes the model create a new row component, which this test then
    // owns.
    std::unique_ptr<juce::Component> component (browser->presetListModel.refreshComponentForRow (row, false, nullptr));
    auto* item = dynamic_cast<BrowserListBoxItem*> (component.get());
    ASSERT_NE (item, nullptr);
    // Sized like a list row before its star button is clicked.
    item->setSize (300, 24);
    editortest::click (item->button);

    EXPECT_TRUE (preset->favourite);
    const auto settings = SettingsFile::defaultLocation();
    ASSERT_TRUE (settings.existsAsFile());
    EXPECT_TRUE (settings.loadFileAsString().contains ("STARRED"));

    // Closing the browser reads the favourites back from the file.
    preset->favourite = false;
    editor->presetBrowserClosed();
    EXPECT_TRUE (preset->favourite);
}

TEST_F (EditorPresetFlows, RandomiseIsOneUndoStep)
{
    // The baseline is recorded and the history cleared, so the undo button starts disabled.
    parameterState().copyState();
    undoManager().clearUndoHistory();
    editor->timerCallback();
    EXPECT_FALSE (editor->header->undoButton.isEnabled());

    std::map<juce::String, float> before, randomised;
    // Records each ranged parameter in plain units, keyed by id, for comparison after undo and
    // redo.
    for (auto* parameter : parameterState().processor.getParameters())
        if (auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (parameter))
            before[ranged->paramID] = HostParameters::getPlainValue (*ranged);

    editortest::click (editor->header->randomButton);
    // copyState runs again after the click, as it did for the baseline, before the randomised
    // values are read.
    parameterState().copyState();
    for (const auto& [id, value] : before)
        randomised[id] = HostParameters::getPlainValue (*parameterState().getParameter (id));
    EXPECT_NE (randomised, before);

    editor->timerCallback();
    EXPECT_TRUE (editor->header->undoButton.isEnabled());
    EXPECT_FALSE (editor->header->redoButton.isEnabled());

    editortest::click (editor->header->undoButton);
    for (const auto& [id, value] : before)
        EXPECT_NEAR (HostParameters::getPlainValue (*parameterState().getParameter (id)), value, 1.0e-3f * std::max (1.0f, std::abs (value))) << id;
    editor->timerCallback();
    EXPECT_FALSE (editor->header->undoButton.isEnabled()) << "one step undid it all";
    EXPECT_TRUE (editor->header->redoButton.isEnabled());

    editortest::click (editor->header->redoButton);
    for (const auto& [id, value] : randomised)
        EXPECT_NEAR (HostParameters::getPlainValue (*parameterState().getParameter (id)), value, 1.0e-3f * std::max (1.0f, std::abs (value))) << id;
}

TEST_F (EditorPresetFlows, AFailedSaveIsReportedAndChangesNothing)
{
    // A file where the user preset folder belongs: nothing can be written.
    const auto folder = presettest::userPresetFolder();
    // The parent must exist and the folder must be gone before a plain file can take its place.
    folder.getParentDirectory().createDirectory();
    folder.deleteRecursively();
    ASSERT_TRUE (folder.replaceWithText ("not a folder"));

    const auto nameBefore = headerText();
    const auto listBefore = editor->header->presetList;
    saveAs ("Nowhere");

    // The dialog stays open and shows the failure in its title, so the user can retry or cancel.
    EXPECT_TRUE (browser->saveAsDialog.isVisible());
    EXPECT_EQ (browser->saveAsDialog.titleLabel.getText(), SaveAsDialog::failureText);
    EXPECT_EQ (headerText(), nameBefore);
    EXPECT_EQ (editor->header->presetList, listBefore);
    EXPECT_TRUE (folder.existsAsFile());
}
