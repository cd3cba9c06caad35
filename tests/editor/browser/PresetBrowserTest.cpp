/*
 * Tests the preset browser inside a plugin header against a real preset folder that holds two user
 * presets beside the factory ones. A fixture builds the manager through a fake processor, waits
 * for its category scan, creates the header with six category names and a recording delegate, then
 * sizes the header and browser and fills in the folders and the preset list. Each test drives the
 * browser's widgets directly or through the click, type and key helpers, then compares the
 * delegate's recorded call strings, button states and the list's selected row. Some tests swap in
 * a Probe delegate that notes the list's selected row when a call arrives, which shows whether the
 * list was deselected before that call.
 */
#include "tests/editor/EditorTestSupport.h"

#include "presets/PresetTestSupport.h"

using editortest::click;

namespace
{
// A header bar over a real preset library with two user presets next to the factory ones.
class BrowserFixture : public presettest::PresetFolderTest
{
protected:
    // The base SetUp runs first. The two user files are written before createManager, so the
    // manager starts with them on disk, and the scan wait ends before any test compares
    // categories.
    void SetUp() override
    {
        PresetFolderTest::SetUp();
        const auto folder = presettest::userPresetFolder();
        folder.createDirectory();
        // Alpha has the single category "for leads" and Beta has two. SelectPresetByKind later
        // reads Alpha's category through the toggle at index 1.
        presettest::writeUserFile (folder, "Alpha.cdprs", presettest::presetText ({ "for leads" }, {}));
        presettest::writeUserFile (folder, "Beta.cdprs", presettest::presetText ({ "for basses", "sequence" }, {}));

        manager = &fake.createManager();
        manager->waitForCategoryScan (5000);

        // The toggles follow this order, so toggles[0] is "For Basses" and toggles[1] is "For
        // Leads". The save-as row in the key test expects "[for basses]" after a click on
        // toggles[0].
        header = std::make_unique<PluginHeader> (nullptr, juce::Image(), juce::Image(),
                                                 std::vector<juce::String> { "For Basses", "For Leads", "For Vocals", "For Drums", "Sequence", "Experimental" },
                                                 false);
        header->setPresetManager (manager);
        // The delegate is a raw pointer. The recorder is declared before the header, so it is
        // destroyed after it, and TearDown also resets the header early.
        header->delegate = &recorder;
        header->setSize (720, 32);
        // A non-owning pointer into the header. It stays valid only while the header exists.
        browser = header->presetBrowser;
        browser->setSize (720, 298);
        const auto directories = manager->getDirectories();
        browser->setDirectories ({ directories.begin(), directories.end() });
        showAll();
    }

    // The header is destroyed before the manager because it keeps a pointer to it. The base
    // TearDown runs last.
    void TearDown() override
    {
        header.reset();
        fake.destroyManager();
        PresetFolderTest::TearDown();
    }

    // The shown list is not refreshed on its own. A test that changes the search text must call
    // this to push the new filtered list.
    void showAll()
    {
        header->setPresetList (manager->getFilteredPresets());
    }

    PresetSnapshot find (const juce::String& name, int kind) { return presettest::findPreset (*manager, name, kind); }

    // Returns the first preset of that kind. The result can be empty, so callers check it with
    // ASSERT_TRUE before use.
    PresetSnapshot firstOfKind (int kind)
    {
        return manager->findPreset ([kind] (const Preset& preset) { return preset.kind == kind; });
    }

    // The store must stay declared above the fake processor, because members start in declaration
    // order and the fake is built with a reference to it.
    presettest::FavouritesStore store;
    presettest::FakeProcessor fake { store };
    PresetManager* manager = nullptr;
    editortest::RecordingHeaderDelegate recorder;
    std::unique_ptr<PluginHeader> header;
    PresetBrowser* browser = nullptr;
};
} // namespace

// A table over three preset kinds checks which buttons are enabled, whether the save-as dialog is
// filled in and how the selection is reported.
TEST_F (BrowserFixture, SelectPresetByKind)
{
    struct Row
    {
        const char* name;
        PresetSnapshot preset;
        bool saveAndDelete;
        bool fillsSaveAs;
    };

    const auto alpha = find ("ALPHA", PresetKind::user);
    const auto factory = firstOfKind (PresetKind::archive);
    const auto defaultPreset = firstOfKind (PresetKind::defaultPreset);
    ASSERT_TRUE (alpha);
    ASSERT_TRUE (factory);
    ASSERT_TRUE (defaultPreset);

    // The dialog is set to "Typed" and "experimental" first, so the rows that must not fill it can
    // show the text left unchanged.
    editortest::setText (browser->saveAsDialog.nameEditor, "Typed");
    browser->saveAsDialog.categoriesSelector.setSelectedCategories ({ "experimental" });

    const std::vector<Row> rows {
        { "built-in default", defaultPreset, false, false },
        { "factory", factory, false, true },
        { "user", alpha, true, true },
    };

    for (const auto& row : rows)
    {
        SCOPED_TRACE (row.name);
        // loadPreset may return false for a preset that is already loaded, so a false return
        // passes when that preset is the loaded one.
        ASSERT_TRUE (manager->loadPreset (row.preset) || manager->getLoadedPreset() == row.preset);
        const auto previousName = browser->saveAsDialog.nameEditor.getText();

        recorder.calls.clear();
        // The first selection of a preset must reach the delegate once, as "loadPreset <name>".
        browser->selectPreset (row.preset);

        EXPECT_EQ (browser->saveButton.isEnabled(), row.saveAndDelete);
        EXPECT_EQ (browser->deleteButton.isEnabled(), row.saveAndDelete);
        EXPECT_EQ (browser->presetListModel.getItem (browser->presetListBox.getSelectedRow()).preset, row.preset);
        EXPECT_EQ (recorder.calls, std::vector<juce::String> { "loadPreset " + row.preset.name })
            << "a new selection is reported like a click";

        if (row.fillsSaveAs)
        {
            EXPECT_EQ (browser->saveAsDialog.nameEditor.getText(), row.preset.name);
            EXPECT_EQ (browser->saveAsDialog.categoriesSelector.selectedCategories, manager->getCategories (row.preset));
            EXPECT_TRUE (browser->saveAsDialog.saveButton.isEnabled());
        }
        else
        {
            EXPECT_EQ (browser->saveAsDialog.nameEditor.getText(), previousName);
        }

        // Selecting the same preset a second time is checked to send no call at all.
        recorder.calls.clear();
        browser->selectPreset (row.preset);
        EXPECT_TRUE (recorder.calls.empty()) << "selecting the selected preset again sends nothing";
    }

    // The user preset's own categories are outlined, the filter stays untouched.
    auto& toggles = browser->categoriesSelector.toggles;
    // After the loop the user row Alpha is selected. Its category "For Leads" (index 1) gets a
    // white text colour, while "For Basses" stays transparent. The toggle state stays off, which
    // shows the outline is separate from the filter.
    EXPECT_EQ (toggles[1]->findColour (juce::TextButton::textColourOffId), juce::Colour (0xffffffff));
    EXPECT_EQ (toggles[0]->findColour (juce::TextButton::textColourOffId), juce::Colour (0x00000000));
    EXPECT_FALSE (toggles[1]->getToggleState());

    // A user preset that is selected but not loaded cannot be saved over or deleted.
    const auto beta = find ("BETA", PresetKind::user);
    browser->selectPreset (beta);
    manager->loadPreset (alpha);
    browser->selectPreset (beta);
    // The check is an equality, so it ties the save button to whether BETA ended up loaded rather
    // than fixing either value.
    EXPECT_EQ (manager->getLoadedPreset() == beta, browser->saveButton.isEnabled());
}

TEST_F (BrowserFixture, FolderClickDeselectsThePresetListFirstAndSearchSendsTheWholeText)
{
    const auto alpha = find ("ALPHA", PresetKind::user);
    manager->loadPreset (alpha);
    browser->selectPreset (alpha);
    ASSERT_GE (browser->presetListBox.getSelectedRow(), 0);

    // The Probe notes the list's selected row when selectDirectory arrives. It starts at 99, so a
    // call that never comes fails the check against -1.
    struct Probe : editortest::RecordingHeaderDelegate
    {
        void selectDirectory (PresetDirectory* d) override
        {
            selectedRowThen = list->getSelectedRow();
            RecordingHeaderDelegate::selectDirectory (d);
        }
        juce::ListBox* list = nullptr;
        int selectedRowThen = 99;
    } probe;
    probe.list = &browser->presetListBox;
    header->delegate = &probe;

    browser->directoryListBox.selectRow (browser->directoryListModel.indexOf (manager->getUserDirectory()));
    // A value of -1 means the preset list was already deselected when the folder choice reached
    // the delegate.
    EXPECT_EQ (probe.selectedRowThen, -1);
    EXPECT_EQ (probe.calls.front(), "selectDirectory USER");

    probe.calls.clear();
    editortest::type (browser->searchEditor, "al");
    // Typing "al" sends one call per keystroke, each carrying the whole text so far.
    EXPECT_EQ (probe.calls, (std::vector<juce::String> { "setSearchText a", "setSearchText al" }));
}

TEST_F (BrowserFixture, ShrinkingTheListLoadsNothingAndKeepsTheCurrentRow)
{
    const auto beta = find ("BETA", PresetKind::user);
    manager->loadPreset (beta);
    browser->selectPreset (beta);
    recorder.calls.clear();

    // A search that matches nothing empties the list. The update must clear the selection without
    // loading anything.
    manager->setSearchText ("zzz-nothing");
    showAll();
    EXPECT_TRUE (recorder.calls.empty()) << "a list update never loads a preset";
    EXPECT_EQ (browser->presetListBox.getNumSelectedRows(), 0);

    // Clearing the search brings back the full list. BETA is selected again without a load call.
    manager->setSearchText ({});
    showAll();
    EXPECT_TRUE (recorder.calls.empty());
    EXPECT_EQ (browser->presetListModel.getItem (browser->presetListBox.getSelectedRow()).preset, beta);
}

TEST_F (BrowserFixture, DeleteConfirmsThenDisablesSaveAndDelete)
{
    const auto alpha = find ("ALPHA", PresetKind::user);
    manager->loadPreset (alpha);
    browser->selectPreset (alpha);
    browser->setVisible (true);

    // This Probe notes the selected row at the moment deletePreset arrives and passes the delete
    // on to the recorder.
    struct Probe : editortest::RecordingHeaderDelegate
    {
        bool deletePreset (const PresetKey& p) override
        {
            selectedRowThen = list->getSelectedRow();
            return RecordingHeaderDelegate::deletePreset (p);
        }
        juce::ListBox* list = nullptr;
        int selectedRowThen = 99;
    } probe;
    probe.list = &browser->presetListBox;
    header->delegate = &probe;

    // The first confirm fails. The question stays open, delete stays enabled and ALPHA stays
    // selected.
    probe.deleteResult = false;
    click (browser->deleteButton);
    ASSERT_TRUE (browser->confirmDialog.isVisible());
    click (browser->confirmDialog.confirmButton);
    EXPECT_TRUE (browser->confirmDialog.isVisible()) << "a failed delete keeps the question open";
    EXPECT_TRUE (browser->deleteButton.isEnabled());
    EXPECT_EQ (browser->presetListModel.getItem (browser->presetListBox.getSelectedRow()).preset, alpha);

    // The second confirm succeeds. The probe then shows the deselection happened before the delete
    // was sent.
    probe.deleteResult = true;
    click (browser->confirmDialog.confirmButton);
    EXPECT_EQ (probe.selectedRowThen, -1) << "the list is deselected before the delete is sent";
    EXPECT_EQ (probe.calls.back(), "deletePreset ALPHA");
    EXPECT_FALSE (browser->confirmDialog.isVisible());
    EXPECT_FALSE (browser->saveButton.isEnabled());
    EXPECT_FALSE (browser->deleteButton.isEnabled());
}

TEST_F (BrowserFixture, SaveAsOverAUserPresetAsksFirstAndSaveWithNothingLoadedAsksForAName)
{
    browser->setVisible (true);
    click (browser->saveAsButton);
    ASSERT_TRUE (browser->saveAsDialog.isVisible());
    // "alpha" matches the existing user preset Alpha, which here triggers the overwrite question.
    editortest::setText (browser->saveAsDialog.nameEditor, "alpha");
    click (browser->saveAsDialog.saveButton);

    EXPECT_TRUE (recorder.calls.empty()) << "nothing is written before the answer";
    EXPECT_TRUE (browser->confirmDialog.isVisible());
    EXPECT_EQ (browser->confirmDialog.messageLabel.getText(), "Are you sure you want to overwrite this preset?");
    EXPECT_TRUE (browser->saveAsDialog.isVisible());

    click (browser->confirmDialog.confirmButton);
    // The brackets hold the categories sent with the name. They are empty because none were chosen
    // in the dialog.
    EXPECT_EQ (recorder.calls, std::vector<juce::String> { "savePresetAs alpha []" });
    EXPECT_FALSE (browser->confirmDialog.isVisible());
    EXPECT_FALSE (browser->saveAsDialog.isVisible());

    // A new name saves at once; a failed save keeps the dialog open.
    recorder.calls.clear();
    // With saveResult false, the dialog stays open and its title changes to the failure text.
    recorder.saveResult = false;
    click (browser->saveAsButton);
    editortest::setText (browser->saveAsDialog.nameEditor, "Gamma");
    click (browser->saveAsDialog.saveButton);
    EXPECT_EQ (recorder.calls, std::vector<juce::String> { "savePresetAs Gamma []" });
    EXPECT_TRUE (browser->saveAsDialog.isVisible());
    EXPECT_EQ (browser->saveAsDialog.titleLabel.getText(), SaveAsDialog::failureText);
    click (browser->saveAsDialog.cancelButton);

    // SAVE without a loaded preset never saves under an empty or remembered name.
    manager->loadPresetByName ({}, false);
    recorder.calls.clear();
    browser->saveButton.setEnabled (true);
    click (browser->saveButton);
    EXPECT_TRUE (browser->saveAsDialog.isVisible());
    EXPECT_FALSE (browser->confirmDialog.isVisible());
    // Saving the current preset with nothing loaded returns false and records no call.
    EXPECT_FALSE (header->saveCurrentPreset());
    EXPECT_TRUE (recorder.calls.empty());
}

TEST_F (BrowserFixture, StarClickMarksTheFavouriteAndReachesTheHeader)
{
    const auto alpha = find ("ALPHA", PresetKind::user);
    const auto row = browser->presetListModel.indexOf (alpha);
    ASSERT_GE (row, 0);

    // Passing nullptr asks the model for a new row component. The unique_ptr owns it.
    std::unique_ptr<juce::Component> component (browser->presetListModel.refreshComponentForRow (row, false, nullptr));
    auto* item = dynamic_cast<BrowserListBoxItem*> (component.get());
    ASSERT_NE (item, nullptr);
    item->setSize (300, 24);

    click (item->button);
    EXPECT_TRUE (manager->isFavourite (alpha));
    EXPECT_TRUE (item->button.getToggleState());
    EXPECT_EQ (recorder.calls, std::vector<juce::String> { "favouriteToggled ALPHA" });

    click (item->button);
    EXPECT_FALSE (manager->isFavourite (alpha));

    // A folder's picture ignores the mouse, so a click on it selects the row.
    auto* userRow = browser->directoryListModel.refreshComponentForRow (browser->directoryListModel.indexOf (manager->getUserDirectory()), false, component.release());
    std::unique_ptr<juce::Component> owner (userRow);
    auto* folderItem = dynamic_cast<BrowserListBoxItem*> (userRow);
    ASSERT_NE (folderItem, nullptr);
    EXPECT_FALSE (folderItem->button.isEnabled());
    // Both values start true, so the checks show that getInterceptsMouseClicks wrote false.
    bool self = true, children = true;
    folderItem->button.getInterceptsMouseClicks (self, children);
    EXPECT_FALSE (self);
    EXPECT_FALSE (children);
}

// The list keeps the current preset in view when the window (and so its row
// height) changes size after the preset was chosen.
TEST_F (BrowserFixture, SelectedPresetStaysInViewAcrossResizes)
{
    // More than 12 rows are needed so the last row can fall outside the view at some sizes.
    const int rows = browser->presetListModel.getNumRows();
    ASSERT_GT (rows, 12);
    browser->selectPreset (browser->presetListModel.getItem (rows - 1).preset);

    // The sizes are 1.5 and 0.8 times the fixture's 720 by 298 (1080 by 447, and 576 by 238
    // rounded down). The loop ends back at the fixture's own size.
    for (auto size : { juce::Point<int> (1080, 447), juce::Point<int> (576, 238), juce::Point<int> (720, 298) })
    {
        SCOPED_TRACE (size.toString());
        browser->setSize (size.x, size.y);
        // The row position is relative to the list, so it must fall inside the list's local
        // bounds.
        const auto row = browser->presetListBox.getRowPosition (rows - 1, true);
        EXPECT_TRUE (browser->presetListBox.getLocalBounds().contains (row)) << row.toString();
    }
}

// Return and Escape reach what they are meant for, with the focus where a click in a window
// leaves it: Return in the save-as dialog saves and never flips a category, Return in the list
// never flips a star, Escape closes dialogs and overlays.
TEST_F (BrowserFixture, ReturnAndEscapeReachWhatTheyAreMeantFor)
{
    const auto alpha = find ("ALPHA", PresetKind::user);
    auto& saveAs = browser->saveAsDialog;
    // The about overlay gets the browser's size so that it can be opened and keyed like the
    // browser.
    auto* about = header->overlaysManager->aboutOverlay.get();
    about->setSize (720, 298);

    // Opens what the row needs and returns where the keyboard focus is then.
    struct Row
    {
        const char* name;
        std::function<juce::Component*()> open;
        juce::KeyPress key;
        std::function<void()> expect;
    };

    const auto openSaveAsAndClickAToggle = [&]() -> juce::Component*
    {
        click (browser->saveAsButton);
        editortest::setText (saveAs.nameEditor, "Fresh");
        // All categories are cleared first, so the click turns toggles[0] ("for basses") on. The
        // Return row then expects it to still be on.
        saveAs.categoriesSelector.setSelectedCategories ({});
        auto& toggle = *saveAs.categoriesSelector.toggles[0];
        click (toggle);
        // Showing the dialog gives its name the focus.
        return editortest::focusAfterClick (toggle, &saveAs.nameEditor);
    };

    // Each row opens something, returns the focused component for the key press and checks the
    // result. The first row's save is recorded as "savePresetAs Fresh [for basses]".
    const std::vector<Row> rows {
        { "save-as: Return after a category click saves", openSaveAsAndClickAToggle, juce::KeyPress (juce::KeyPress::returnKey),
          [&]
          {
              EXPECT_EQ (recorder.calls, std::vector<juce::String> { "savePresetAs Fresh [for basses]" });
              EXPECT_TRUE (saveAs.categoriesSelector.toggles[0]->getToggleState()) << "Return flipped the category";
              EXPECT_FALSE (saveAs.isVisible());
          } },
        { "save-as: Escape cancels", openSaveAsAndClickAToggle, juce::KeyPress (juce::KeyPress::escapeKey),
          [&]
          {
              EXPECT_FALSE (saveAs.isVisible());
              EXPECT_TRUE (browser->isVisible()) << "only the dialog closes";
              EXPECT_TRUE (recorder.calls.empty());
          } },
        { "question: Escape cancels",
          [&]() -> juce::Component*
          {
              click (browser->deleteButton);
              return &browser->confirmDialog.confirmButton;
          },
          juce::KeyPress (juce::KeyPress::escapeKey),
          [&]
          {
              EXPECT_FALSE (browser->confirmDialog.isVisible());
              EXPECT_TRUE (browser->isVisible());
              EXPECT_TRUE (recorder.calls.empty());
          } },
        { "list: Return after a click on a row's name leaves its star",
          [&]() -> juce::Component*
          {
              auto* item = browser->presetListBox.getComponentForRowNumber (browser->presetListModel.indexOf (alpha));
              EXPECT_NE (item, nullptr);
              // A missing row returns nullptr. The loop's ASSERT_NE then stops on it.
              return item != nullptr ? editortest::focusAfterClick (*item->getParentComponent(), nullptr) : nullptr;
          },
          juce::KeyPress (juce::KeyPress::returnKey),
          [&]
          {
              EXPECT_FALSE (manager->isFavourite (alpha));
              EXPECT_TRUE (recorder.calls.empty());
              EXPECT_TRUE (browser->isVisible());
          } },
        { "browser: Escape closes it", [&]() -> juce::Component* { return &browser->presetListBox; },
          juce::KeyPress (juce::KeyPress::escapeKey), [&] { EXPECT_FALSE (browser->isVisible()); } },
        { "about panel: Escape closes it",
          [&]() -> juce::Component*
          {
              header->toggleAboutOverlay();
              return about;
          },
          juce::KeyPress (juce::KeyPress::escapeKey), [&] { EXPECT_FALSE (about->isVisible()); } },
    };

    // Each row starts from the same state: ALPHA loaded and selected, the about panel hidden, the
    // browser shown and no calls recorded. closeDialogs at the end keeps one row's dialog from
    // staying open for the next row.
    for (const auto& row : rows)
    {
        SCOPED_TRACE (row.name);
        manager->loadPreset (alpha);
        browser->selectPreset (alpha);
        about->setVisible (false);
        browser->setVisible (true);
        recorder.calls.clear();

        auto* focused = row.open();
        ASSERT_NE (focused, nullptr);
        // The key goes to the component that the row's open step reported as focused.
        editortest::pressKey (focused, row.key);
        row.expect();
        browser->closeDialogs();
    }
}
