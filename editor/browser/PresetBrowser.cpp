/*
 * Implements the preset browser overlay: it builds the search box, the folder and preset lists,
 * the four action buttons, the empty-list message and the two dialogs, then passes the user's
 * actions on to the delegate. New lists from setDirectories and setPresets rebuild the row models
 * and select rows again with reportRows off, so rowClicked calls nothing on the delegate while the
 * browser moves the selection itself. Each save, delete or overwrite question records
 * loadedIdentity() in dialogTarget when it opens. confirmed and closeStaleDialogs compare against
 * it, so an answer only acts on the preset it was asked about. resized lays everything out from
 * fractions of the component's size and cuts the preset list to whole rows.
 */
#include "editor/browser/PresetBrowser.h"

#include "ui/lookandfeel/Contrast.h"
#include "ui/lookandfeel/LayoutMetrics.h"
#include "ui/lookandfeel/TextFit.h"

#include "presets/PresetManager.h"

#include <algorithm>

juce::Colour PresetBrowser::searchHintColour()
{
    // Fainter than typed text, but as legible as any other text: the margin over 4.5 : 1 is for
    // the thin strokes' edges, which never reach the full colour.
    return Contrast::atLeast (Palette::grey, Palette::raised, 5.5f);
}

// Children are added with the dialogs last, so they start above the lists, buttons and empty-list
// label; visibilityChanged restores that stacking each time the browser shows.
PresetBrowser::PresetBrowser (std::vector<juce::String> categoryNames, bool showsPacks)
    : showsPresetPacks (showsPacks), categories (std::move (categoryNames))
{
    // Only added when packs are shown, though resized still gives it bounds either way.
    if (showsPresetPacks)
        addAndMakeVisible (packInfoView);

    // With no categories the selector is neither wired up nor added, and resized then gives the
    // folder list that height too (c = 0.89 instead of 0.57).
    if (! categories.empty())
    {
        categoriesSelector.delegate = this;
        categoriesSelector.addCategoryToggles (categories);
        // The save-as dialog gets its own toggles from the same names, so both selectors list the
        // categories in the same order.
        saveAsDialog.categoriesSelector.addCategoryToggles (categories);
        addAndMakeVisible (categoriesSelector);
    }

    addAndMakeVisible (searchEditor);
    searchEditor.setColour (juce::TextEditor::backgroundColourId, Palette::raised);
    searchEditor.setColour (juce::TextEditor::outlineColourId, Palette::dark);
    searchEditor.setColour (juce::TextEditor::focusedOutlineColourId, Palette::accent);
    searchEditor.setTextToShowWhenEmpty ("SEARCH...", searchHintColour());
    // Every edit is reported at once with the untrimmed text; only emptyListText trims it, for its
    // message.
    searchEditor.onTextChange = [this]
    {
        if (delegate != nullptr)
            delegate->searchTextChanged (searchEditor.getText());
    };
    // The search box keeps Escape from the browser; it closes the browser as it does elsewhere.
    searchEditor.onEscapeKey = [this] { setVisible (false); };

    // Both lists share a translucent dark background (alpha 0xb2 of 0xff) and accent scroll-bar
    // thumbs.
    for (auto* list : { &directoryListBox, &presetListBox })
    {
        addAndMakeVisible (*list);
        list->setColour (juce::ListBox::backgroundColourId, Palette::dark.withAlpha ((juce::uint8) 0xb2));
        list->getVerticalScrollBar().setColour (juce::ScrollBar::thumbColourId, Palette::accent);
    }

    // The models report clicks and star toggles back here; rowClicked drops them while reportRows
    // is false.
    directoryListModel.delegate = this;
    presetListModel.delegate = this;
    directoryListBox.setModel (&directoryListModel);
    presetListBox.setModel (&presetListModel);

    // Each button points at buttonLookAndFeel; the destructor sets that back to null.
    for (auto* button : { &saveButton, &saveAsButton, &deleteButton, &doneButton })
    {
        addAndMakeVisible (*button);
        button->setLookAndFeel (&buttonLookAndFeel);
        button->setColour (juce::TextButton::buttonColourId, Palette::raised);
        button->setColour (juce::TextButton::textColourOnId, Palette::accent);
        button->setColour (juce::TextButton::buttonOnColourId, Palette::dark);
    }

    // These two override the text colour the loop just gave every button.
    deleteButton.setColour (juce::TextButton::textColourOnId, Palette::coral);
    doneButton.setColour (juce::TextButton::textColourOnId, Palette::grey);
    saveButton.setButtonText ("SAVE");
    saveAsButton.setButtonText ("SAVE AS...");
    deleteButton.setButtonText ("DELETE");
    doneButton.setButtonText ("DONE");

    saveButton.onClick = [this]
    {
        // Cleared so that a later overwrite answer saves over the loaded preset instead of
        // finishing an earlier save-as.
        pendingSaveAs.reset();

        // With nothing loaded there is nothing to save over: ask for a name instead.
        if (! isLoaded (currentPreset))
        {
            showSaveAsDialog();
            return;
        }

        // With pendingSaveAs empty, confirmed treats the overwrite answer as saving over the
        // loaded preset.
        ask (ConfirmDialog::overwritePreset);
    };
    deleteButton.onClick = [this]
    {
        pendingSaveAs.reset();
        ask (ConfirmDialog::deletePreset);
    };
    saveAsButton.onClick = [this] { showSaveAsDialog(); };
    doneButton.onClick = [this] { setVisible (false); };

    // Both start disabled; updateActionButtons enables them only for a loaded user preset.
    saveButton.setEnabled (false);
    deleteButton.setEnabled (false);

    emptyListLabel.setColour (juce::Label::textColourId, Palette::light);
    // The label passes clicks through to the preset list under it, and starts hidden until
    // updateEmptyListLabel has text for it.
    emptyListLabel.setInterceptsMouseClicks (false, false);
    addChildComponent (emptyListLabel);

    // The dialogs cover the whole browser (resized gives them its local bounds) and start hidden;
    // listening to them lets componentVisibilityChanged hand focus back when one closes.
    addAndMakeVisible (confirmDialog);
    addAndMakeVisible (saveAsDialog);
    confirmDialog.setVisible (false);
    saveAsDialog.setVisible (false);
    confirmDialog.addComponentListener (this);
    saveAsDialog.addComponentListener (this);
}

// Undoes the constructor's links to the dialogs, the look-and-feel and the list models.
PresetBrowser::~PresetBrowser()
{
    confirmDialog.removeComponentListener (this);
    saveAsDialog.removeComponentListener (this);

    for (auto* button : { &saveButton, &saveAsButton, &deleteButton, &doneButton })
        button->setLookAndFeel (nullptr);

    directoryListBox.setModel (nullptr);
    presetListBox.setModel (nullptr);
}

void PresetBrowser::setPresetManager (PresetManager* manager)
{
    presetManager = manager;
    // Null is accepted: the save-as dialog then gets an empty extension and the models have no
    // library to read from.
    saveAsDialog.fileExtension = manager != nullptr ? manager->getExtension() : juce::String();
    directoryListModel.library = manager;
    presetListModel.library = manager;
}

void PresetBrowser::setDirectories (std::vector<PresetDirectory*> directories)
{
    std::vector<BrowserRow> rows;
    rows.reserve (directories.size());

    // Null directories are dropped, so row numbers count only real folders.
    for (auto* directory : directories)
        if (directory != nullptr)
            rows.push_back ({ directory, {} });

    directoryListModel.setItems (std::move (rows));
    // Both list boxes are refreshed quietly, because their old row numbers may now hold other
    // items; the folder highlight is then taken from the library again.
    const juce::ScopedValueSetter<bool> quiet (reportRows, false);
    directoryListBox.updateContent();
    presetListBox.updateContent();
    presetListBox.repaint();
    syncDirectorySelection();
}

void PresetBrowser::syncDirectorySelection()
{
    if (presetManager == nullptr)
        return;

    const PresetDirectory* shown = presetManager->getSelectedDirectory();

    // With no folder chosen in the library, the ALL folder is highlighted; the loop does not stop,
    // so if several rows are ALL folders the last one wins.
    if (shown == nullptr)
        for (const auto& item : directoryListModel.items)
            if (item.isFolder() && item.folder->getKind() == DirectoryKind::all)
                shown = item.folder;

    const auto row = directoryListModel.indexOf (shown);
    const juce::ScopedValueSetter<bool> quiet (reportRows, false);

    // indexOf gives a negative row when the folder is not listed, which clears the highlight;
    // otherwise the row is selected again only when it differs or several rows are selected,
    // avoiding needless selection changes.
    if (row < 0)
        directoryListBox.deselectAllRows();
    else if (row != directoryListBox.getLastRowSelected() || directoryListBox.getNumSelectedRows() != 1)
        directoryListBox.selectRow (row);
}

void PresetBrowser::setPresets (std::vector<PresetSnapshot> presets)
{
    std::vector<BrowserRow> rows;
    rows.reserve (presets.size());

    for (auto& preset : presets)
        rows.push_back ({ nullptr, std::move (preset) });

    // Order matters: the rows are replaced, the current preset is looked up again, the list boxes
    // refresh quietly, and only then is its row selected, so the highlight follows the preset and
    // not the old row number.
    presetListModel.setItems (std::move (rows));
    findCurrentPresetAgain();

    {
        // The list box trims or keeps the old row numbers, which may now hold other presets;
        // that must not load anything.
        const juce::ScopedValueSetter<bool> quiet (reportRows, false);
        directoryListBox.updateContent();
        presetListBox.updateContent();
    }

    syncPresetSelection();
    presetListBox.repaint();
    updateEmptyListLabel();
}

juce::String PresetBrowser::emptyListText() const
{
    if (! presetListModel.items.empty())
        return {};

    // Priority of reasons: search text, then the category filter, then the favourites folder, then
    // a plain empty folder. With search "pad" and categories chosen, the message quotes "pad".
    const auto search = searchEditor.getText().trim();
    if (search.isNotEmpty())
        return "No preset matches \"" + search + "\".";
    if (! categoriesSelector.selectedCategories.empty())
        return "No preset here has the chosen categories.";

    const auto row = directoryListBox.getSelectedRow();
    const auto folder = directoryListModel.getItem (row);
    if (folder.isFolder() && folder.folder->getKind() == DirectoryKind::favourites)
        return "No favourites yet. A preset's star adds it here.";
    return "No presets in this folder.";
}

void PresetBrowser::updateEmptyListLabel()
{
    const auto text = emptyListText();
    // setText is called only when the text differs.
    if (text != emptyListLabel.getText())
        emptyListLabel.setText (text, juce::dontSendNotification);
    emptyListLabel.setVisible (text.isNotEmpty());
    // Above the list, whose background would dim it, and below the dialogs.
    if (text.isNotEmpty())
        emptyListLabel.toBehind (&confirmDialog);
}

void PresetBrowser::findCurrentPresetAgain()
{
    if (! currentPreset)
        return;

    // Without a library, the snapshot is refreshed from the rows just set.
    if (presetManager == nullptr)
    {
        currentPreset = presetListModel.getItem (presetListModel.indexOf (currentPreset)).preset;
        return;
    }

    // The library's whole list: the current preset may be filtered out of the rows.
    const PresetKey key = currentPreset;
    // With a library the whole preset list is searched, comparing each preset's snapshotOf with
    // the old key; the result is empty when no preset matches, as after a delete.
    currentPreset = presetManager->findPreset ([&key] (const Preset& preset) { return snapshotOf (&preset) == key; });
}

void PresetBrowser::syncPresetSelection()
{
    // Uses the same quiet reselect rule as syncDirectorySelection, here with the current preset's
    // row.
    const juce::ScopedValueSetter<bool> quiet (reportRows, false);
    const auto row = presetListModel.indexOf (currentPreset);

    if (row < 0)
        presetListBox.deselectAllRows();
    else if (row != presetListBox.getLastRowSelected() || presetListBox.getNumSelectedRows() != 1)
        presetListBox.selectRow (row);
}

juce::String PresetBrowser::loadedIdentity() const
{
    // Without a library, the identity is just the current preset's path and name.
    if (presetManager == nullptr)
        return currentPreset ? currentPreset.path + "\n" + currentPreset.name : juce::String();

    const auto loaded = presetManager->getLoadedPreset();

    if (! loaded)
        return {};

    // The fields are joined with newlines, so two presets that differ only in entry index give
    // different strings.
    return juce::String (loaded.kind) + "\n" + juce::String (loaded.entryIndex) + "\n" + loaded.path + "\n" + loaded.name;
}

bool PresetBrowser::isLoaded (const PresetKey& preset) const
{
    if (preset.isEmpty())
        return false;

    // Without a library, any non-empty preset counts as loaded.
    if (presetManager == nullptr)
        return true;

    return presetManager->isLoaded (preset);
}

void PresetBrowser::updateActionButtons()
{
    // Only a user preset that is also the loaded one may be saved over or deleted.
    const bool editable = currentPreset.isUser() && isLoaded (currentPreset);
    saveButton.setEnabled (editable);
    deleteButton.setEnabled (editable);
}

void PresetBrowser::selectPreset (const PresetSnapshot& preset)
{
    const auto row = presetListModel.indexOf (preset);

    // Selection changes only when the row differs from the last selected one; a negative row (the
    // preset is not listed) clears it.
    if (row != presetListBox.getLastRowSelected())
    {
        if (row < 0)
            presetListBox.deselectAllRows();
        else
            presetListBox.selectRow (row);
    }

    currentPreset = preset;
    updateActionButtons();

    if (! preset)
        return;

    // Without a library, no categories are known, so every toggle's outline is cleared.
    const auto presetCategories = presetManager != nullptr ? presetManager->getCategories (preset) : std::vector<juce::String>();

    for (auto& toggle : categoriesSelector.toggles)
    {
        // Toggle texts are lowercased before comparing, so a toggle reading "BASS" outlines a
        // preset whose categories include "bass".
        const auto key = toggle->getButtonText().toLowerCase();
        const bool has = std::find (presetCategories.begin(), presetCategories.end(), key) != presetCategories.end();
        toggle->setColour (juce::TextButton::textColourOffId, has ? Palette::white : juce::Colours::transparentBlack);
    }

    // A preset with no directory leaves the pack view showing the previous pack.
    if (preset.directory != nullptr)
        packInfoView.setDirectory (*preset.directory, presetManager);

    // A name being typed stays as it is.
    if (preset.kind != PresetKind::defaultPreset && ! saveAsDialog.isVisible())
    {
        saveAsDialog.setName (preset.name);
        saveAsDialog.categoriesSelector.setSelectedCategories (presetCategories);
    }
}

void PresetBrowser::showSaveAsDialog()
{
    pendingSaveAs.reset();
    // Records who is loaded now, so a save-as answer can later be checked against it.
    dialogTarget = loadedIdentity();
    saveAsDialog.setVisible (true);
}

void PresetBrowser::ask (int mode)
{
    // mode is a ConfirmDialog constant such as overwritePreset or deletePreset.
    dialogTarget = loadedIdentity();
    confirmDialog.setMode (mode);
    confirmDialog.setVisible (true);
}

void PresetBrowser::closeDialogs()
{
    pendingSaveAs.reset();
    confirmDialog.setVisible (false);
    saveAsDialog.setVisible (false);
    // An empty target, so no answer can match a preset until a dialog is opened again.
    dialogTarget = {};
}

void PresetBrowser::closeStaleDialogs()
{
    // The load-failure notice reports what happened and is about no preset: it stays.
    const bool asking = saveAsDialog.isVisible()
                        || (confirmDialog.isVisible() && confirmDialog.mode != ConfirmDialog::loadFailed);

    // A notice about a failed load never counts as a question, so a new load leaves it open.
    if (asking && loadedIdentity() != dialogTarget)
        closeDialogs();
}

bool PresetBrowser::hasOpenDialog() const
{
    return confirmDialog.isVisible() || saveAsDialog.isVisible();
}

void PresetBrowser::showLoadFailure (const juce::String& presetName)
{
    // Selection and buttons are brought back even while hidden; the notice itself only shows on a
    // visible browser.
    syncPresetSelection();
    updateActionButtons();

    if (! isVisible())
        return;

    closeDialogs();
    confirmDialog.showLoadFailure (presetName);
}

void PresetBrowser::showNotice (const juce::String& message)
{
    // Shown even while the browser is hidden, unlike the load-failure notice.
    closeDialogs();
    confirmDialog.showNotice (message);
}

void PresetBrowser::showFilter (PresetDirectory* directory, const juce::String& text)
{
    {
        // Quiet, so showing the library's filter does not report a folder change back to it.
        const juce::ScopedValueSetter<bool> quiet (reportRows, false);
        const auto row = directoryListModel.indexOf (directory);

        if (row < 0)
            directoryListBox.deselectAllRows();
        else
            directoryListBox.selectRow (row);
    }

    // false asks TextEditor not to send a change message, so onTextChange stays silent.
    searchEditor.setText (text, false);
    updateEmptyListLabel();
}

void PresetBrowser::componentVisibilityChanged (juce::Component& component)
{
    // Called for either dialog; while the other one is still open, the focus stays where it is.
    if (! component.isVisible() && ! hasOpenDialog())
        focusPresetList();
}

void PresetBrowser::focusPresetList()
{
    // Focus only: the list must never be raised above a dialog that stays open.
    if (presetListBox.isShowing())
        presetListBox.grabKeyboardFocus();
}

bool PresetBrowser::userPresetExists (const juce::String& name) const
{
    // Without a library, only the listed rows are checked, so a user preset filtered out of the
    // list is missed.
    if (presetManager == nullptr)
        return std::any_of (presetListModel.items.begin(), presetListModel.items.end(), [&name] (const BrowserRow& row)
                            { return row.isPreset() && row.preset.isUser() && row.preset.name.equalsIgnoreCase (name); });

    // The disk as it is now decides: another instance, or the user, may have put a file of that
    // name there since this instance listed the folder.
    if (presetManager->userPresetFileExists (name))
        return true;

    // Then the library's full list is searched, ignoring case as the disk check's name does.
    return static_cast<bool> (presetManager->findPreset ([&name] (const Preset& preset)
                                                         { return preset.kind == PresetKind::user && preset.name.equalsIgnoreCase (name); }));
}

void PresetBrowser::visibilityChanged()
{
    // A question left open would come back armed the next time, about another preset.
    if (! isVisible())
    {
        // Returning here skips the re-stacking, which is done on the next show.
        closeDialogs();
        return;
    }

    // The list is raised first and the dialogs after it, so the save-as dialog ends up topmost,
    // then the confirm dialog, then the list.
    presetListBox.toFront (true);
    confirmDialog.toFront (false);
    saveAsDialog.toFront (false);
    showSelectedPreset();
    syncDirectorySelection();
}

void PresetBrowser::showSelectedPreset()
{
    if (const auto row = presetListBox.getSelectedRow(); row >= 0)
        presetListBox.scrollToEnsureRowIsOnscreen (row);
}

void PresetBrowser::paint (juce::Graphics& g)
{
    // The panel as it looks over the editor's background, but opaque: the page's knobs no
    // longer show through the lists' empty areas.
    g.setColour (Palette::dark.overlaidWith (Palette::accent.darker (2.0f).withAlpha ((juce::uint8) 0xe6)));
    // The corner radius is 1.5% of the height.
    g.fillRoundedRectangle (contentBounds.toFloat(), (float) contentBounds.getHeight() * 0.015f);
}

void PresetBrowser::resized()
{
    const auto W = (float) getWidth();
    const auto H = (float) getHeight();
    contentBounds = getLocalBounds();

    // Sizes come from fractions of the component. With W = 1000, H = 500 and packs shown: m = 15,
    // h = 7.5, side = 300, R = (300, 0, 700, 500), l = 445, top = 48.95, p = 455.
    const auto m = 0.03f * H;
    const auto h = m / 2.0f;
    const auto side = 0.3f * W;

    packInfoView.setBounds ((int) h, (int) h, (int) (side - m), (int) (H - m));

    const auto R = showsPresetPacks ? juce::Rectangle<float> (side, 0.0f, W - side, H) : getLocalBounds().toFloat();
    const auto l = 0.89f * R.getHeight();
    const auto top = 0.11f * l;
    const auto p = 0.65f * R.getWidth();
    // c is the share of l used by the folder list; the category selector starts 0.11·l below that
    // and takes what is left.
    const auto c = categories.empty() ? 0.89f : 0.57f;

    searchEditor.setBounds ((int) (R.getX() + h), (int) (R.getY() + h), (int) (R.getWidth() - m), (int) (top - h));
    searchEditor.setFont (getLightFont().withHeight (0.75f * top));

    directoryListBox.setBounds ((int) (R.getX() + h), (int) (R.getY() + top + h), (int) (R.getWidth() - p - m),
                                (int) (c * l - h));
    presetListBox.setBounds ((int) (R.getX() + R.getWidth() - p + h), (int) (R.getY() + top + h), (int) (p - m),
                             (int) (l - top - h));
    categoriesSelector.setBounds ((int) (R.getX() + h), (int) (R.getY() + (c + 0.11f) * l + h), (int) (R.getWidth() - p - m),
                                  (int) ((1.0f - c - 0.11f) * l - h));

    // The preset list shows whole rows only, whatever it is scrolled to: a row height that divides
    // its height (the nearest to a tenth of the lists' height), the list cut to that many rows.
    const auto listHeight = presetListBox.getHeight();
    // Worked through: a list height of 388 and 0.1·l = 44.5 give 8.72, so 9 rows; rowHeight = 388
    // / 9 = 43, and the list is cut to 387 pixels.
    const auto rowsShown = juce::jmax (1, juce::roundToInt ((float) listHeight / juce::jmax (1.0f, 0.1f * l)));
    const auto rowHeight = juce::jmax (1, listHeight / rowsShown);
    presetListBox.setSize (presetListBox.getWidth(), rowHeight * rowsShown);
    directoryListBox.setRowHeight (rowHeight);
    presetListBox.setRowHeight (rowHeight);
    // A new row height moves the rows under the list's scroll position, which stays where it was
    // in pixels: back onto a row's top, then onto the selected row.
    if (auto* viewport = presetListBox.getViewport())
        viewport->setViewPosition (0, juce::roundToInt ((float) viewport->getViewPositionY() / (float) rowHeight) * rowHeight);
    showSelectedPreset();

    // The message of an empty list in its first rows, clear of the scroll bar, in the letters of
    // the rows it stands in for.
    const auto messageHeight = std::max (TextFit::minimumHeight, 0.75f * (float) rowHeight);
    // Three rows high, inset half a row at each side; the font height never drops below
    // TextFit::minimumHeight.
    emptyListLabel.setBounds (presetListBox.getBounds().withHeight (3 * rowHeight).reduced (rowHeight / 2, 0));
    emptyListLabel.setFont (getLightFont().withHeight (messageHeight));
    emptyListLabel.setMaximumTextHeight (messageHeight);

    // The four buttons share the bottom row between equal margins at its ends.
    const auto s = getLayoutUnit();
    const auto left = (int) (R.getX() + h);
    const auto right = (int) R.getRight() - (left - (int) R.getX());
    const auto gap = juce::roundToInt (s + m / 4.0f);
    // The pitch includes one gap, so four buttons and three gaps fill left to right exactly; with
    // left = 307 and right = 993, each button's end is derived from the next pitch, so rounding
    // shifts edges by at most a pixel.
    const auto pitch = (float) (right - left + gap) / 4.0f;
    juce::TextButton* buttons[] = { &saveButton, &saveAsButton, &deleteButton, &doneButton };

    for (int i = 0; i < 4; ++i)
    {
        const auto x = left + juce::roundToInt ((float) i * pitch);
        const auto end = left + juce::roundToInt ((float) (i + 1) * pitch) - gap;
        buttons[i]->setBounds (x, (int) (R.getY() + l + h), end - x, (int) (R.getHeight() - l - m));
    }

    confirmDialog.setBounds (getLocalBounds());
    saveAsDialog.setBounds (getLocalBounds());
}

void PresetBrowser::rowClicked (BrowserListBoxModel* model, const BrowserRow& item, int)
{
    // While the browser moves the selection itself, or with no delegate, clicks are ignored.
    if (! reportRows || delegate == nullptr)
        return;

    if (model == &directoryListModel)
    {
        if (! item.isFolder())
            return;

        {
            const juce::ScopedValueSetter<bool> quiet (reportRows, false);
            // The preset highlight is cleared quietly before the folder change is reported, so no
            // old row number stays highlighted over a different preset.
            presetListBox.deselectAllRows();
        }

        delegate->directorySelected (item.folder);
    }
    else if (model == &presetListModel && item.isPreset())
    {
        delegate->presetSelected (item.preset);
    }
}

void PresetBrowser::favouriteToggled (const PresetSnapshot& preset)
{
    if (delegate != nullptr)
        delegate->favouriteToggled (preset);
}

bool PresetBrowser::confirmed (int mode)
{
    // The answer belongs to the preset and state the question was asked about: once another
    // preset is loaded (or the question was closed), nothing is done and the question goes.
    if (! confirmDialog.isVisible() || loadedIdentity() != dialogTarget)
    {
        closeDialogs();
        return true;
    }

    bool done = false;

    if (mode == ConfirmDialog::deletePreset)
    {
        {
            const juce::ScopedValueSetter<bool> quiet (reportRows, false);
            // Cleared quietly before deleting; on failure syncPresetSelection puts the highlight
            // back on the current preset.
            presetListBox.deselectAllRows();
        }

        done = delegate != nullptr && delegate->deleteCurrentPreset();

        if (done)
        {
            currentPreset = {};
            updateActionButtons();
        }
        else
        {
            syncPresetSelection();
        }
    }
    else if (pendingSaveAs.has_value())
    {
        const auto pending = *pendingSaveAs;
        // A failed save keeps pendingSaveAs, so answering again retries the same name and
        // categories; a success also hides the save-as dialog.
        done = delegate != nullptr && delegate->savePresetAs (pending.name, pending.categories);

        if (done)
        {
            pendingSaveAs.reset();
            saveAsDialog.setVisible (false);
        }
    }
    else if (! isLoaded (currentPreset))
    {
        // The preset went away while the question was open: ask for a name instead.
        showSaveAsDialog();
        // Counts as done, since the question has been replaced by the save-as dialog.
        done = true;
    }
    else
    {
        done = delegate != nullptr && delegate->saveCurrentPreset();
    }

    // A failed action keeps its dialog, with its message, above the list.
    if (done)
        focusPresetList();

    return done;
}

SaveAsResult PresetBrowser::savePresetAs (juce::String name, std::vector<juce::String> selection)
{
    if (delegate == nullptr)
        return SaveAsResult::failed;

    // A name matching an existing user preset in any case, such as "pad" against "Pad", asks first
    // and keeps the name and categories for confirmed.
    if (userPresetExists (name))
    {
        ask (ConfirmDialog::overwritePreset);
        pendingSaveAs = PendingSaveAs { name, std::move (selection) };
        return SaveAsResult::awaitingConfirmation;
    }

    return delegate->savePresetAs (name, std::move (selection)) ? SaveAsResult::saved : SaveAsResult::failed;
}

juce::String PresetBrowser::whySaveFailed()
{
    if (presetManager == nullptr)
        return {};

    const auto problem = presetManager->getSaveProblem();

    if (problem == WriteProblem::noPermission)
        return "you have no permission to write the preset folder";

    // Only these problems get a reason; any other gives empty text, and the dialog shows none.
    if (problem == WriteProblem::diskFull || problem == WriteProblem::overQuota || problem == WriteProblem::fileTooLarge
        || problem == WriteProblem::noMemory || problem == WriteProblem::brokenLink || problem == WriteProblem::linkLoop
        || problem == WriteProblem::readOnly)
        return WriteProblems::describe (problem);

    return {};
}

juce::String PresetBrowser::whyFailed (int mode)
{
    // Only an overwrite answer gets a reason; a failed delete has none.
    return mode == ConfirmDialog::overwritePreset ? whySaveFailed() : juce::String();
}

void PresetBrowser::categoriesChanged (std::vector<juce::String> selection)
{
    if (delegate != nullptr)
        delegate->categoriesChanged (std::move (selection));
}
