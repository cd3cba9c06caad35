#include "tests/editor/EditorTestSupport.h"
#include "tests/editor/shell/ShellOverProcessor.h"

#include "tests/ui/GuiTestBench.h"
#include "editor/browser/BrowserListBoxItem.h"
#include "dsp/CobaltDriftParameterList.h"
#include "editor/shell/Editor.h"
#include "platform/UserFileLock.h"
#include "presets/PresetTestSupport.h"
#include "processor/HostParameters.h"
#include "presets/SettingsFile.h"

#include <gtest/gtest.h>

namespace
{
// The shell over the real processor, with its preset browser at hand.
class EditorPresetFlows : public shelltest::ShellOverProcessor
{
protected:
    void SetUp() override
    {
        ShellOverProcessor::SetUp();
        browser = editor->header->presetBrowser;
    }

    void set (const char* id, float plainValue)
    {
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

    PresetSnapshot loaded()
    {
        return processor().presetManager->getLoadedPreset();
    }

    juce::String headerText() { return editor->header->presetNameButton.getButtonText(); }

    PresetBrowser* browser = nullptr;
};

juce::File userFile (const juce::String& name)
{
    return presettest::userPresetFolder().getChildFile (name + ".cdprs");
}
} // namespace

TEST_F (EditorPresetFlows, SaveAsWritesLoadsAndNamesTheUserPreset)
{
    set ("Amount", 42.0f);
    saveAs ("My Lead");

    const auto file = userFile ("My Lead");
    ASSERT_TRUE (file.existsAsFile());
    ASSERT_TRUE (loaded());
    EXPECT_EQ (loaded().name, "MY LEAD");
    EXPECT_EQ (loaded().kind, PresetKind::user);
    EXPECT_EQ (juce::File (loaded().path), file);
    EXPECT_EQ (headerText(), "MY LEAD");
    EXPECT_EQ (browser->currentPreset, loaded());
    EXPECT_TRUE (browser->saveButton.isEnabled());
    EXPECT_TRUE (browser->deleteButton.isEnabled());
    EXPECT_FALSE (browser->saveAsDialog.isVisible());

    // Under the name of a factory preset, the file just written is loaded, not its namesake.
    juce::String factoryName;
    processor().presetManager->findPreset ([&factoryName] (const Preset& preset)
    {
        if (preset.kind != PresetKind::user && preset.name != "DEFAULT")
            factoryName = preset.name;
        return factoryName.isNotEmpty();
    });
    ASSERT_TRUE (factoryName.isNotEmpty());
    set ("Amount", 17.0f);
    saveAs (factoryName.toLowerCase());
    ASSERT_TRUE (loaded());
    EXPECT_EQ (loaded().kind, PresetKind::user);
    EXPECT_EQ (loaded().name, factoryName);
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
    editor->timerCallback();
    EXPECT_TRUE (headerText().startsWith ("*")) << "a changed preset is marked";

    editortest::click (browser->saveButton);
    ASSERT_TRUE (browser->confirmDialog.isVisible());
    EXPECT_EQ (file.loadFileAsString(), before) << "nothing is written before the answer";

    editortest::click (browser->confirmDialog.confirmButton);
    EXPECT_FALSE (browser->confirmDialog.isVisible());
    EXPECT_NE (file.loadFileAsString(), before);
    EXPECT_EQ (loaded().name, "OVERWRITE ME");
    EXPECT_EQ (processor().presetManager->getCategories (loaded()), std::vector<juce::String> { "voice" });
    editor->timerCallback();
    EXPECT_EQ (headerText(), "OVERWRITE ME");

    // The reloaded file carries the new amount.
    set ("Amount", 99.0f);
    const auto preset = loaded();
    processor().presetManager->loadPresetByName ({}, false);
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
    EXPECT_FALSE (browser->saveButton.isEnabled());
    EXPECT_FALSE (browser->deleteButton.isEnabled());
    EXPECT_FALSE (headerText().contains ("SHORT LIVED"));
    editor->timerCallback();
    EXPECT_FALSE (headerText().contains ("SHORT LIVED"));
    for (const auto& row : editor->header->presetList)
        EXPECT_NE (row.name, "SHORT LIVED");
}

TEST_F (EditorPresetFlows, AStarWritesTheFavouritesFile)
{
    saveAs ("Starred");
    const auto preset = loaded();
    const auto row = browser->presetListModel.indexOf (preset);
    ASSERT_GE (row, 0);

    std::unique_ptr<juce::Component> component (browser->presetListModel.refreshComponentForRow (row, false, nullptr));
    auto* item = dynamic_cast<BrowserListBoxItem*> (component.get());
    ASSERT_NE (item, nullptr);
    item->setSize (300, 24);
    editortest::click (item->button);

    // Written at the library's next tick, not by the click.
    EXPECT_TRUE (processor().presetManager->isFavourite (preset));
    EXPECT_TRUE (processor().presetManager->hasPendingFavourites());
    processor().presetManager->tick();
    EXPECT_FALSE (processor().presetManager->hasPendingFavourites());
    const auto settings = SettingsFile::defaultLocation();
    ASSERT_TRUE (settings.existsAsFile());
    EXPECT_TRUE (settings.loadFileAsString().contains ("STARRED"));

    // Closing the browser reads the favourites back from the file.
    processor().presetManager->setFavouriteMark (preset, false);
    editor->presetBrowserClosed();
    EXPECT_TRUE (processor().presetManager->isFavourite (preset));
}

// A star that cannot be saved (another instance keeps the settings busy past the retry time)
// goes back in the list, and the browser says why, as it does for a failed save.
TEST_F (EditorPresetFlows, AStarThatCannotBeSavedGoesBackAndTheBrowserSaysWhy)
{
    saveAs ("Starred");
    browser->setVisible (true);
    const auto preset = loaded();
    const auto row = browser->presetListModel.indexOf (preset);
    ASSERT_GE (row, 0);

    ASSERT_TRUE (SettingsFile::defaultLocation().getParentDirectory().createDirectory());
    const UserFileLock busy (SettingsFile (SettingsFile::defaultLocation()).getLockFile(), 0);
    ASSERT_TRUE (busy.isLocked());
    processor().presetManager->setFavouritesRetryMilliseconds (0);

    std::unique_ptr<juce::Component> component (browser->presetListModel.refreshComponentForRow (row, false, nullptr));
    auto* item = dynamic_cast<BrowserListBoxItem*> (component.get());
    ASSERT_NE (item, nullptr);
    item->setSize (300, 24);
    editortest::click (item->button);
    EXPECT_TRUE (processor().presetManager->isFavourite (preset)) << "the star shows while it waits to be written";
    EXPECT_FALSE (browser->confirmDialog.isVisible());

    processor().presetManager->tick();
    editor->timerCallback();

    EXPECT_FALSE (processor().presetManager->isFavourite (preset));
    ASSERT_TRUE (browser->confirmDialog.isVisible());
    const auto message = browser->confirmDialog.messageLabel.getText();
    EXPECT_TRUE (message.contains ("STARRED") && message.contains ("could not be saved")) << message;
    browser->presetListModel.refreshComponentForRow (row, false, item);
    EXPECT_FALSE (item->button.getToggleState());
    editortest::snapshot (*browser, "browser-star-not-saved");
}

// A settings file a merge left damaged still shows its stars, and the browser says once, in
// words shown whole, that it was damaged, what was recovered and where the damaged file is.
TEST_F (EditorPresetFlows, ADamagedSettingsFileIsToldOnceInTheBrowser)
{
    const auto settings = SettingsFile::defaultLocation();
    ASSERT_TRUE (settings.getParentDirectory().createDirectory());
    const auto text = SettingsFile::serialise ({ { "favourites", "FACTORY/SHAKY\nFACTORY/WOBBY\n" }, { "other", "kept" } }).toString()
                      + ">>>>>>> theirs\n";
    ASSERT_TRUE (settings.replaceWithData (text.toRawUTF8(), text.getNumBytesAsUTF8()));
    processor().presetManager->restoreFavourites();
    editor->refreshPresetList();
    EXPECT_EQ (presettest::favouriteNames (*processor().presetManager).size(), 2u);

    browser->setVisible (true);
    editor->timerCallback();
    auto& dialog = browser->confirmDialog;
    ASSERT_TRUE (dialog.isVisible());
    const auto message = dialog.messageLabel.getText();
    EXPECT_EQ (message, "The settings file was damaged. 2 favourites and 1 other setting were recovered from it; the damaged file is kept as "
                        "~/.config/TORVIN/TORVIN Cobalt Drift.settings.damaged.");
    EXPECT_EQ (dialog.messageLabel.shownLines().joinIntoString (" "), message) << "the notice lost words";
    EXPECT_EQ (settings.getSiblingFile (settings.getFileName() + ".damaged").loadFileAsString(), text);
    editortest::snapshot (*browser, "browser-settings-damaged");

    editortest::click (dialog.cancelButton);
    editor->timerCallback();
    EXPECT_FALSE (dialog.isVisible()) << "told twice";
}

TEST_F (EditorPresetFlows, RandomiseIsOneUndoStep)
{
    parameterState().copyState();
    undoManager().clearUndoHistory();
    editor->timerCallback();
    EXPECT_FALSE (editor->header->undoButton.isEnabled());

    std::map<juce::String, float> before, randomised;
    for (auto* parameter : parameterState().processor.getParameters())
        if (auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (parameter))
            before[ranged->paramID] = HostParameters::getPlainValue (*ranged);

    editortest::click (editor->header->randomButton);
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
    folder.getParentDirectory().createDirectory();
    folder.deleteRecursively();
    ASSERT_TRUE (folder.replaceWithText ("not a folder"));

    const auto nameBefore = headerText();
    const auto listBefore = editor->header->presetList;
    saveAs ("Nowhere");

    EXPECT_TRUE (browser->saveAsDialog.isVisible());
    EXPECT_EQ (browser->saveAsDialog.titleLabel.getText(), SaveAsDialog::failureText);
    EXPECT_EQ (headerText(), nameBefore);
    EXPECT_EQ (editor->header->presetList, listBefore);
    EXPECT_TRUE (folder.existsAsFile());
}

namespace
{
PresetSnapshot userPreset (PresetManager& manager, const juce::String& name)
{
    return manager.findPreset ([&name] (const Preset& preset) { return preset.kind == PresetKind::user && preset.name == name.toUpperCase(); });
}

PresetSnapshot firstFactoryPreset (PresetManager& manager)
{
    return manager.findPreset ([] (const Preset& preset) { return preset.kind == PresetKind::archive; });
}

// Rows listed before the library rescanned the user folders (as when another instance saves or
// deletes) act on the preset of the same file, or are refused: a click on a row whose file went
// loads nothing and says so, its star takes no mark, and a row whose file stays loads that file.
TEST_F (EditorPresetFlows, RowsListedBeforeARescanActOnTheSameFileOrAreRefused)
{
    saveAs ("Goes");
    set ("Amount", 33.0f);
    saveAs ("Stays");
    set ("Amount", 22.0f);
    saveAs ("Third"); // the selected row
    browser->setVisible (true);
    auto* manager = processor().presetManager.get();
    const auto stays = browser->presetListModel.indexOf (userPreset (*manager, "Stays"));
    const auto goes = browser->presetListModel.indexOf (userPreset (*manager, "Goes"));
    ASSERT_GE (stays, 0);
    ASSERT_GE (goes, 0);

    // The library rescans, replacing every user preset, while the rows stay as they were listed.
    ASSERT_TRUE (userFile ("Goes").deleteFile());
    set ("Amount", 44.0f);
    ASSERT_TRUE (manager->savePreset ("Arrives", {}));
    ASSERT_FALSE (userPreset (*manager, "Goes"));
    ASSERT_EQ (browser->presetListModel.indexOf (loaded()), -1) << "the rows were rebuilt";
    ASSERT_FALSE (manager->hasPendingFavourites());

    std::unique_ptr<juce::Component> component (browser->presetListModel.refreshComponentForRow (goes, false, nullptr));
    auto* item = dynamic_cast<BrowserListBoxItem*> (component.get());
    ASSERT_NE (item, nullptr);
    item->setSize (300, 24);
    editortest::click (item->button);
    EXPECT_FALSE (item->button.getToggleState()) << "the star of a preset that went goes back";
    EXPECT_FALSE (manager->hasPendingFavourites());

    const auto arrived = loaded();
    browser->presetListBox.selectRow (goes);
    EXPECT_EQ (loaded(), arrived);
    EXPECT_FLOAT_EQ (get ("Amount"), 44.0f);
    EXPECT_TRUE (browser->confirmDialog.isVisible());
    EXPECT_EQ (browser->confirmDialog.mode, ConfirmDialog::loadFailed);
    EXPECT_TRUE (browser->confirmDialog.messageLabel.getText().contains ("GOES")) << browser->confirmDialog.messageLabel.getText();
    editortest::click (browser->confirmDialog.cancelButton);

    browser->presetListBox.selectRow (stays);
    EXPECT_EQ (loaded(), userPreset (*manager, "Stays"));
    EXPECT_FLOAT_EQ (get ("Amount"), 33.0f);
}
} // namespace

// A question belongs to the preset and the state it was asked about. Whatever else happens
// before the answer (a header step, random, the browser closed and opened again, another load)
// closes it, and a confirm that reaches it anyway does nothing.
TEST_F (EditorPresetFlows, AQuestionActsOnlyOnWhatItWasAskedAbout)
{
    enum Question
    {
        deleteQuestion,
        saveQuestion,
        saveAsOverAnotherPreset,
        saveAsTyping
    };

    struct Row
    {
        const char* name;
        Question question;
        std::function<void()> between;
        bool closes; // false: the question stays until the answer, which must then do nothing
    };

    auto& header = *editor->header;
    auto* manager = processor().presetManager.get();
    const std::vector<Row> rows {
        { "delete, then next", deleteQuestion, [&] { editortest::click (header.nextButton); }, true },
        { "delete, then previous", deleteQuestion, [&] { editortest::click (header.previousButton); }, true },
        { "overwrite, then next", saveQuestion, [&] { editortest::click (header.nextButton); }, true },
        { "overwrite, then random", saveQuestion, [&] { editortest::click (header.randomButton); }, true },
        { "save-as over another preset, then next", saveAsOverAnotherPreset, [&] { editortest::click (header.nextButton); }, true },
        { "save-as with a typed name, then next", saveAsTyping, [&] { editortest::click (header.nextButton); }, true },
        { "delete, browser closed, a step, browser opened",
          deleteQuestion,
          [&]
          {
              editortest::click (header.presetNameButton);
              editortest::click (header.nextButton);
              editortest::click (header.presetNameButton);
          },
          true },
        { "delete, another preset loaded by the host, one tick",
          deleteQuestion,
          [&]
          {
              manager->loadPreset (userPreset (*manager, "Probe B"));
              editor->timerCallback();
          },
          true },
        { "delete, another preset loaded by the host, no tick yet",
          deleteQuestion, [&] { manager->loadPreset (userPreset (*manager, "Probe B")); }, false },
    };

    set ("Amount", 20.0f);
    saveAs ("Probe B");
    set ("Amount", 10.0f);
    saveAs ("Probe A");
    const auto fileA = userFile ("Probe A"), fileB = userFile ("Probe B");
    const auto textA = fileA.loadFileAsString(), textB = fileB.loadFileAsString();

    for (const auto& row : rows)
    {
        SCOPED_TRACE (row.name);
        editor->loadPreset (userPreset (*manager, "Probe A"));
        ASSERT_EQ (loaded(), userPreset (*manager, "Probe A"));
        browser->setVisible (true);
        set ("Amount", 43.0f);

        switch (row.question)
        {
            case deleteQuestion: editortest::click (browser->deleteButton); break;
            case saveQuestion: editortest::click (browser->saveButton); break;
            case saveAsOverAnotherPreset:
                browser->showSaveAsDialog();
                editortest::setText (browser->saveAsDialog.nameEditor, "Probe B");
                editortest::click (browser->saveAsDialog.saveButton);
                break;
            case saveAsTyping:
                browser->showSaveAsDialog();
                editortest::setText (browser->saveAsDialog.nameEditor, "Typed Name");
                break;
        }

        auto& dialog = row.question == saveAsTyping ? static_cast<juce::Component&> (browser->saveAsDialog)
                                                    : static_cast<juce::Component&> (browser->confirmDialog);
        ASSERT_TRUE (dialog.isVisible());
        row.between();

        if (row.closes)
        {
            EXPECT_FALSE (browser->confirmDialog.isVisible());
            EXPECT_FALSE (browser->saveAsDialog.isVisible());
        }

        // A click that reached the confirm button anyway.
        browser->confirmDialog.confirm();
        EXPECT_FALSE (browser->confirmDialog.isVisible());
        EXPECT_EQ (fileA.loadFileAsString(), textA);
        EXPECT_EQ (fileB.loadFileAsString(), textB);
        EXPECT_FALSE (userFile ("Typed Name").exists());
        browser->closeDialogs();
    }
}

// A failed SAVE or DELETE keeps its dialog, with its message, above the list, where CANCEL can
// be reached; the browser closed, the question does not come back armed; SAVE never copies a
// factory preset into the user folder. A plain file stands where the user folder belongs, which
// stops root too.
TEST_F (EditorPresetFlows, AFailedSaveOrDeleteKeepsItsDialogOnTopAndNothingComesBackArmed)
{
    struct Row
    {
        const char* name;
        juce::TextButton& button;
        int mode;
    };

    const std::vector<Row> rows {
        { "SAVE", browser->saveButton, ConfirmDialog::overwritePreset },
        { "DELETE", browser->deleteButton, ConfirmDialog::deletePreset },
    };

    auto& header = *editor->header;
    auto* manager = processor().presetManager.get();
    const auto factory = firstFactoryPreset (*manager);
    ASSERT_TRUE (factory);
    const auto folder = presettest::userPresetFolder();
    auto& dialog = browser->confirmDialog;

    for (const auto& row : rows)
    {
        SCOPED_TRACE (row.name);
        folder.deleteRecursively();
        set ("Amount", 12.0f);
        const auto name = juce::String ("Kept ") + row.name;
        saveAs (name);
        ASSERT_TRUE (loaded());
        ASSERT_EQ (loaded().name, name.toUpperCase());
        browser->setVisible (true);
        set ("Amount", 33.0f);

        folder.deleteRecursively();
        ASSERT_TRUE (folder.replaceWithText ("not a folder"));

        editortest::click (row.button);
        editortest::click (dialog.confirmButton);
        EXPECT_TRUE (dialog.isVisible());
        EXPECT_EQ (dialog.messageLabel.getText(), ConfirmDialog::failureFor (row.mode));
        editortest::snapshot (*browser, juce::String ("browser-failed-") + row.name);

        // What a click at CANCEL's place reaches.
        const auto cancelCentre = browser->getLocalPoint (&dialog.cancelButton, dialog.cancelButton.getLocalBounds().getCentre());
        EXPECT_EQ (browser->getComponentAt (cancelCentre), &dialog.cancelButton) << "the list lies over the dialog";
        editortest::click (dialog.cancelButton);
        EXPECT_FALSE (dialog.isVisible());
        EXPECT_EQ (loaded().name, name.toUpperCase());

        // Failed again, then the browser closed; a factory preset loaded; the folder back.
        editortest::click (row.button);
        editortest::click (dialog.confirmButton);
        editortest::click (header.presetNameButton);
        EXPECT_FALSE (browser->isVisible());
        editor->loadPreset (factory);
        ASSERT_EQ (loaded(), factory);
        folder.deleteFile();
        ASSERT_TRUE (folder.createDirectory());
        editortest::click (header.presetNameButton);

        EXPECT_FALSE (dialog.isVisible()) << "the old question came back";
        dialog.confirm();
        EXPECT_FALSE (userFile (factory.name).exists()) << "a factory preset was copied into the user folder";
        EXPECT_FALSE (header.saveCurrentPreset());
        EXPECT_FALSE (editor->savePreset (factory));
        EXPECT_FALSE (userFile (factory.name).exists());
        EXPECT_EQ (loaded(), factory);
    }
}

// A preset that cannot be loaded leaves the loaded one selected, so SAVE and DELETE act on what
// the header names, and says so; the header's arrows go on past it.
TEST_F (EditorPresetFlows, AFailedLoadPutsTheSelectionBackAndSaysSo)
{
    struct Row
    {
        const char* name;
        std::function<void (const juce::File&)> damage;
    };

    const std::vector<Row> rows {
        { "not a preset document", [] (const juce::File& f) { f.replaceWithText ("<plist"); } },
        { "file gone", [] (const juce::File& f) { f.deleteFile(); } },
        { "a folder where the file was",
          [] (const juce::File& f)
          {
              f.deleteFile();
              f.createDirectory();
          } },
    };

    auto* manager = processor().presetManager.get();
    auto& notice = browser->confirmDialog;
    int n = 0;

    for (const auto& row : rows)
    {
        SCOPED_TRACE (row.name);
        // Adjacent in the list: F right above G.
        const auto healthy = "Probe " + juce::String (++n) + "F", damaged = "Probe " + juce::String (n) + "G";
        saveAs (damaged);
        saveAs (healthy);
        const auto healthyText = userFile (healthy).loadFileAsString();
        row.damage (userFile (damaged));
        browser->setVisible (true);

        const auto f = userPreset (*manager, healthy);
        const auto g = userPreset (*manager, damaged);
        ASSERT_EQ (loaded(), f);
        browser->presetListBox.selectRow (browser->presetListModel.indexOf (g));

        EXPECT_EQ (loaded(), f);
        editor->timerCallback();
        EXPECT_EQ (headerText(), healthy.toUpperCase());
        EXPECT_EQ (browser->presetListModel.getItem (browser->presetListBox.getSelectedRow()).preset, f) << "the failed row stays selected";
        EXPECT_EQ (browser->currentPreset, f);
        EXPECT_TRUE (notice.isVisible());
        EXPECT_EQ (notice.mode, ConfirmDialog::loadFailed);
        EXPECT_TRUE (notice.messageLabel.getText().contains ("could not be loaded")) << notice.messageLabel.getText();
        EXPECT_TRUE (notice.messageLabel.getText().contains (damaged.toUpperCase())) << notice.messageLabel.getText();
        EXPECT_FALSE (notice.confirmButton.isVisible());
        if (n == 1)
            editortest::snapshot (*browser, "browser-load-failure");
        editortest::click (notice.cancelButton);
        EXPECT_FALSE (notice.isVisible());

        // From F the next row is G (names sort), which cannot be loaded: the arrow goes past it.
        ASSERT_EQ (browser->presetListModel.indexOf (g), browser->presetListModel.indexOf (f) + 1);
        editortest::click (editor->header->nextButton);
        EXPECT_NE (loaded(), f);
        EXPECT_NE (loaded(), g);
        EXPECT_EQ (browser->presetListModel.getItem (browser->presetListBox.getSelectedRow()).preset, loaded());
        EXPECT_EQ (userFile (healthy).loadFileAsString(), healthyText);
        browser->closeDialogs();
    }
}

// The library keeps its filter while the window is closed; the window opened again shows the
// folder and the search text its list is filtered by.
TEST_F (EditorPresetFlows, AReopenedEditorShowsTheFilterItsListIsBuiltWith)
{
    saveAs ("Probe Q");
    auto* manager = processor().presetManager.get();

    struct Row
    {
        const char* name;
        PresetDirectory* directory;
        juce::String search;
    };

    const std::vector<Row> rows {
        { "the USER folder", manager->getUserDirectory(), {} },
        { "a search", nullptr, "probe" },
        { "a folder and a search", manager->getUserDirectory(), "q" },
        { "nothing", nullptr, {} },
    };

    for (const auto& row : rows)
    {
        SCOPED_TRACE (row.name);
        manager->setSelectedDirectory (nullptr);
        manager->setSearchText ({});
        editor = std::make_unique<Editor> (processor(), std::make_unique<shelltest::ShellTestDesign>(), std::make_unique<ContainerBuilder>());
        browser = editor->header->presetBrowser;

        if (row.directory != nullptr)
            browser->directoryListBox.selectRow (browser->directoryListModel.indexOf (row.directory));
        if (row.search.isNotEmpty())
            editortest::setText (browser->searchEditor, row.search);
        const auto listShown = editor->header->presetList;

        editor.reset();
        editor = std::make_unique<Editor> (processor(), std::make_unique<shelltest::ShellTestDesign>(), std::make_unique<ContainerBuilder>());
        browser = editor->header->presetBrowser;

        EXPECT_EQ (browser->searchEditor.getText(), row.search);
        EXPECT_EQ (browser->directoryListBox.getSelectedRow(), row.directory != nullptr ? browser->directoryListModel.indexOf (row.directory) : -1);
        EXPECT_EQ (editor->header->presetList, listShown);
    }
}

// With no preset loaded the header says so, the same way after a delete, after a delete of an
// edited preset and in a window opened again: never a blank, a lone "*" or "DEFAULT".
TEST_F (EditorPresetFlows, TheHeaderShowsOneStateWhenNoPresetIsLoaded)
{
    struct Row
    {
        const char* name;
        bool edited;
        bool reopened;
    };

    const std::vector<Row> rows {
        { "deleted", false, false },
        { "edited, then deleted", true, false },
        { "deleted, window opened again", true, true },
    };

    int n = 0;
    for (const auto& row : rows)
    {
        SCOPED_TRACE (row.name);
        saveAs ("Gone " + juce::String (++n));
        if (row.edited)
            set ("Amount", 61.0f);
        editor->timerCallback();

        editortest::click (browser->deleteButton);
        editortest::click (browser->confirmDialog.confirmButton);
        ASSERT_FALSE (loaded());
        editor->timerCallback();

        if (row.reopened)
        {
            editor.reset();
            editor = std::make_unique<Editor> (processor(), std::make_unique<shelltest::ShellTestDesign>(), std::make_unique<ContainerBuilder>());
            browser = editor->header->presetBrowser;
            editor->timerCallback();
        }

        EXPECT_EQ (headerText(), PluginHeader::noPresetText);
        if (row.edited)
        {
            EXPECT_FLOAT_EQ (get ("Amount"), 61.0f) << "the values stay";
        }
    }
}

// Undoing every change since a preset was loaded (or saved) brings back its name without the
// "*"; a redo, or an undo past a save to values the saved preset does not hold, shows it again.
TEST_F (EditorPresetFlows, UndoBackToThePresetsValuesClearsTheModifiedMark)
{
    const auto change = [this] (const char* id, float value)
    {
        undoManager().beginNewTransaction();
        set (id, value);
        parameterState().copyState();
        undoManager().beginNewTransaction();
        editor->timerCallback();
    };

    saveAs ("Marked");
    editor->timerCallback();
    ASSERT_EQ (headerText(), "MARKED");

    change ("Attack", 30.0f);
    change ("Amount", 61.0f);
    EXPECT_EQ (headerText(), "*MARKED");

    editortest::click (editor->header->undoButton);
    editor->timerCallback();
    EXPECT_EQ (headerText(), "*MARKED") << "one change is still there";
    editortest::click (editor->header->undoButton);
    editor->timerCallback();
    EXPECT_EQ (headerText(), "MARKED") << "every change is undone";

    editortest::click (editor->header->redoButton);
    editor->timerCallback();
    EXPECT_EQ (headerText(), "*MARKED");

    // Saved under another name with ATTACK at 30 ms: undoing that change leaves values the new
    // preset does not hold.
    saveAs ("Marked Again");
    editor->timerCallback();
    ASSERT_EQ (headerText(), "MARKED AGAIN");
    editortest::click (editor->header->undoButton);
    editor->timerCallback();
    EXPECT_EQ (headerText(), "*MARKED AGAIN");
}

// A state the host restores replaces the values the control editor was opened on: it closes at
// the next tick, so its value cannot land on the restored state.
TEST_F (EditorPresetFlows, AHostStateRestoreClosesTheControlEditor)
{
    juce::MemoryBlock state;
    processor().getStateInformation (state);

    auto* attack = dynamic_cast<Parameter*> (processor().kernel->parameters->get (CobaltDriftIndex::Attack));
    ASSERT_NE (attack, nullptr);
    editor->showControlEditor ({ ControlEditorEntry ("ATTACK", attack) });
    ASSERT_TRUE (editor->controlEditorOverlay->isVisible());

    processor().setStateInformation (state.getData(), (int) state.getSize());
    editor->timerCallback();
    EXPECT_FALSE (editor->controlEditorOverlay->isVisible());
}

// Tab visits only the text fields a musician can see (which draw their focus): the browser's
// search field, then, with the save-as dialog over it, the dialog's name field alone; never a
// header button.
TEST_F (EditorPresetFlows, TabVisitsOnlyTheTextFieldsInSight)
{
    const auto fields = [this]
    {
        auto traverser = editor->createKeyboardFocusTraverser();
        return traverser->getAllComponents (editor.get());
    };
    EXPECT_TRUE (fields().empty());

    editor->header->togglePresetBrowser();
    EXPECT_EQ (fields(), std::vector<juce::Component*> { &browser->searchEditor });

    browser->showSaveAsDialog();
    EXPECT_EQ (fields(), std::vector<juce::Component*> { &browser->saveAsDialog.nameEditor });
    auto traverser = editor->createKeyboardFocusTraverser();
    EXPECT_EQ (traverser->getNextComponent (&browser->saveAsDialog.nameEditor), nullptr);
}
