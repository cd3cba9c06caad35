#pragma once

#include "ui/lookandfeel/PresetButtonLookAndFeel.h"
#include "editor/browser/BrowserListBoxModel.h"
#include "editor/browser/CategoriesSelector.h"
#include "editor/browser/ConfirmDialog.h"
#include "editor/browser/MessageLabel.h"
#include "editor/common/ComposingTextEditor.h"
#include "editor/common/Overlay.h"
#include "editor/browser/PresetPackInfoView.h"
#include "editor/browser/SaveAsDialog.h"

#include <optional>
#include <vector>

class PresetManager;

// What the preset browser asks of its owner (the header bar). Message thread.
class PresetBrowserDelegate
{
public:
    virtual ~PresetBrowserDelegate() = default;

    virtual void directorySelected (PresetDirectory* directory) = 0;
    // A preset's row was chosen: the preset as the row shows it, found again by its key.
    virtual void presetSelected (const PresetSnapshot& preset) = 0;
    // Saves over the loaded preset; false when nothing is loaded or the save failed.
    virtual bool saveCurrentPreset() = 0;
    // Saves the current state as a user preset; false when it failed.
    virtual bool savePresetAs (juce::String name, std::vector<juce::String> categories) = 0;
    // Deletes the loaded preset; false when nothing is loaded or the delete failed.
    virtual bool deleteCurrentPreset() = 0;
    virtual void categoriesChanged (std::vector<juce::String> categories) = 0;
    virtual void searchTextChanged (juce::String text) = 0;
    virtual void favouriteToggled (const PresetSnapshot& preset) = 0;
};

// The overlay with the folder list, the preset list, search, category filter and the SAVE,
// SAVE AS..., DELETE and DONE buttons, with its confirm and save-as dialogs. It keeps no preset
// data beyond the lists it is handed; every action goes out through the delegate. It reads the
// preset library only through its calls, which take the library's lock (the category scan runs
// on its own thread). Message thread.
class PresetBrowser : public Overlay,
                      public BrowserListBoxModelDelegate,
                      public ConfirmDialogDelegate,
                      public SaveAsDialogDelegate,
                      public CategoriesSelectorDelegate,
                      private juce::ComponentListener
{
public:
    PresetBrowser (std::vector<juce::String> categories, bool showsPresetPacks);
    ~PresetBrowser() override;

    // The colour of the search field's "SEARCH..." hint.
    static juce::Colour searchHintColour();

    // The library the rows' presets are read from and acted on (marks, categories, whether one
    // is loaded); null leaves the browser with what its rows hold. Not owned.
    void setPresetManager (PresetManager* manager);

    // The folder rows (the library's directories, which live as long as it) and the preset rows
    // (as the library found them).
    void setDirectories (std::vector<PresetDirectory*> directories);
    void setPresets (std::vector<PresetSnapshot> presets);

    // Marks the current preset: selects its row (which reports it like a click) when it is not
    // already the selected one, enables SAVE and DELETE for a loaded user preset, outlines its
    // categories and fills the save-as dialog from it (unless it is the built-in default). An
    // empty snapshot marks none.
    void selectPreset (const PresetSnapshot& preset);

    // Shows the save-as dialog over the browser.
    void showSaveAsDialog();

    // Closes the dialogs and drops the question they asked, with nothing done. Whatever changes
    // the loaded preset or the state a question was asked about calls it first (the header's
    // preset steps, random, undo and redo); hiding the browser does it too.
    void closeDialogs();
    // Closes the dialogs when the loaded preset is no longer the one they were opened over (a
    // load the browser did not ask for, such as a state the host restored).
    void closeStaleDialogs();
    // Whether a dialog (a question, the save-as dialog or a notice) is showing.
    bool hasOpenDialog() const;
    // After a failed load: the selection goes back to the current preset and, while the browser
    // is showing, a notice names the preset that could not be loaded.
    void showLoadFailure (const juce::String& presetName);
    // Shows a notice over the browser (favourite marks that could not be saved).
    void showNotice (const juce::String& message);
    // Shows the filter the library keeps (the folder's row and the search text) without
    // reporting either: an editor opened again shows the filter its list is built with.
    void showFilter (PresetDirectory* directory, const juce::String& searchText);

    // Whether a user preset of that name exists, ignoring case.
    bool userPresetExists (const juce::String& name) const;

    // What the empty preset list says: why it shows nothing (no favourites yet, a search or
    // categories nothing matches, an empty folder); empty while it lists presets.
    juce::String emptyListText() const;

    void visibilityChanged() override;
    void paint (juce::Graphics& g) override;
    void resized() override;

    void rowClicked (BrowserListBoxModel* model, const BrowserRow& item, int row) override;
    void favouriteToggled (const PresetSnapshot& preset) override;
    bool confirmed (int mode) override;
    SaveAsResult savePresetAs (juce::String name, std::vector<juce::String> categories) override;
    // Why the library's last save failed, when the user can act on it (a full disk, a used-up
    // quota, no permission); empty otherwise.
    juce::String whySaveFailed() override;
    juce::String whyFailed (int mode) override;
    void categoriesChanged (std::vector<juce::String> categories) override;

    CategoriesSelector categoriesSelector;
    PresetBrowserDelegate* delegate = nullptr; // the header bar; not owned
    bool showsPresetPacks;
    std::vector<juce::String> categories;
    PresetManager* presetManager = nullptr;    // not owned; may be null
    PresetSnapshot currentPreset;              // the preset last marked by selectPreset, looked up again by its key
                                               // whenever the list is rebuilt; empty once it is gone (a delete)

    PresetPackInfoView packInfoView;
    BrowserListBoxModel directoryListModel;    // declared before the list boxes, which point at them
    BrowserListBoxModel presetListModel;
    juce::ListBox directoryListBox;
    juce::ListBox presetListBox;
    ComposingTextEditor searchEditor;
    PresetButtonLookAndFeel buttonLookAndFeel;    // declared before the buttons that use it
    juce::TextButton saveButton;
    juce::TextButton saveAsButton;
    juce::TextButton deleteButton;
    juce::TextButton doneButton;
    MessageLabel emptyListLabel;               // over the preset list while it is empty
    ConfirmDialog confirmDialog { this };
    SaveAsDialog saveAsDialog { this };

private:
    struct PendingSaveAs
    {
        juce::String name;
        std::vector<juce::String> categories;
    };

    // Finds currentPreset again by its key in the library's list (empty when it is gone): run
    // first whenever the list is rebuilt.
    void findCurrentPresetAgain();

    void updateActionButtons();
    bool isLoaded (const PresetKey& preset) const;
    // Who the loaded preset is (kind, path, entry and name), empty when none is loaded; kept by
    // value because a rescan replaces the preset objects.
    juce::String loadedIdentity() const;
    // Opens the confirm dialog with a question about the preset loaded now.
    void ask (int mode);
    // The preset list takes the keyboard focus; the dialogs stay above it.
    void focusPresetList();
    // Selects the current preset's row (or nothing) without reporting it.
    void syncPresetSelection();
    // Scrolls the preset list so its selected row shows.
    void showSelectedPreset();
    // Highlights the folder the library filters by (ALL when none) without reporting it.
    void syncDirectorySelection();
    // Shows emptyListText over the preset list, or hides it.
    void updateEmptyListLabel();

    // A dialog that closes hands the keyboard back to the list (so Escape then closes the browser).
    void componentVisibilityChanged (juce::Component& component) override;

    std::optional<PendingSaveAs> pendingSaveAs; // a save-as waiting for the overwrite answer
    juce::String dialogTarget;                  // loadedIdentity() when the open dialogs were opened
    bool reportRows = true;                     // false while the browser moves the selection itself

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PresetBrowser)
};
