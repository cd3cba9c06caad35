/*
 * Preset browser panel: a search box, a directory list and a preset list, an optional category
 * selector and pack info panel, four action buttons, and a confirm dialog and a save-as dialog
 * laid over the whole panel. User actions are forwarded to a delegate; the browser itself never
 * loads, saves or deletes. Whenever the browser changes list contents or selection on its own, it
 * holds reportRows false, so rowClicked ignores the resulting callbacks and only real clicks reach
 * the delegate. currentPreset, compared with the PresetManager's loadedPreset under the manager's
 * lock, decides whether Save and Delete are enabled and whether Save overwrites or asks for a
 * name. pendingSaveAs carries a name and categories from a Save As that hit an existing user
 * preset until the confirm dialog answers.
 */
#include "editor/PresetBrowser.h"

#include "ui/lookandfeel/LayoutMetrics.h"

#include "presets/PresetManager.h"

#include <algorithm>

namespace
{
const juce::Colour accent (0xff00b8f8);
const juce::Colour dark (0xff1d1d1d);
const juce::Colour darkBrightened = dark.brighter (0.04f);
} // namespace

PresetBrowser::PresetBrowser (std::vector<juce::String> categoryNames, bool showsPacks)
    : showsPresetPacks (showsPacks), categories (std::move (categoryNames))
{
    if (showsPresetPacks)
        addAndMakeVisible (packInfoView);

    // Without categories the selector is never wired or shown, and the layout gives its space to
    // the directory list.
    if (! categories.empty())
    {
        categoriesSelector.delegate = this;
        categoriesSelector.addCategoryToggles (categories);
        // The save-as dialog gets the same toggles, so the category a user picks there matches the
        // browser's own.
        saveAsDialog.categoriesSelector.addCategoryToggles (categories);
        addAndMakeVisible (categoriesSelector);
    }

    addAndMakeVisible (searchEditor);
    searchEditor.setColour (juce::TextEditor::backgroundColourId, darkBrightened);
    searchEditor.setColour (juce::TextEditor::outlineColourId, dark);
    searchEditor.setColour (juce::TextEditor::focusedOutlineColourId, accent);
    searchEditor.setTextToShowWhenEmpty ("SEARCH...", juce::Colour (0xff808080));
    // Every edit is forwarded at once; filtering is left to the delegate.
    searchEditor.onTextChange = [this]
    {
        if (delegate != nullptr)
            delegate->searchTextChanged (searchEditor.getText());
    };

    for (auto* list : { &directoryListBox, &presetListBox })
    {
        addAndMakeVisible (*list);
        list->setColour (juce::ListBox::backgroundColourId, dark.withAlpha ((juce::uint8) 0xb2));
        list->getVerticalScrollBar().setColour (juce::ScrollBar::thumbColourId, accent);
    }

    // Both models report row clicks and star toggles back to this browser, which filters them
    // before telling its own delegate.
    directoryListModel.delegate = this;
    presetListModel.delegate = this;
    directoryListBox.setModel (&directoryListModel);
    presetListBox.setModel (&presetListModel);

    for (auto* button : { &saveButton, &saveAsButton, &deleteButton, &doneButton })
    {
        addAndMakeVisible (*button);
        button->setLookAndFeel (&buttonLookAndFeel);
        button->setColour (juce::TextButton::buttonColourId, darkBrightened);
        button->setColour (juce::TextButton::textColourOnId, accent);
        button->setColour (juce::TextButton::buttonOnColourId, dark);
    }

    deleteButton.setColour (juce::TextButton::textColourOnId, juce::Colour (0xffff6759));
    doneButton.setColour (juce::TextButton::textColourOnId, juce::Colour (0xff808080));
    saveButton.setButtonText ("SAVE");
    saveAsButton.setButtonText ("SAVE AS...");
    deleteButton.setButtonText ("DELETE");
    doneButton.setButtonText ("DONE");

    saveButton.onClick = [this]
    {
        // Clears any pending Save As, so that confirming this dialog overwrites the current preset
        // rather than saving under a name left over from an earlier attempt.
        pendingSaveAs.reset();

        // With nothing loaded there is nothing to save over: ask for a name instead.
        if (! isLoaded (currentPreset))
        {
            showSaveAsDialog();
            return;
        }

        confirmDialog.setMode (ConfirmDialog::overwritePreset);
        confirmDialog.setVisible (true);
    };
    deleteButton.onClick = [this]
    {
        // Clears a stale pending Save As, so a later overwrite confirmation cannot pick it up.
        pendingSaveAs.reset();
        confirmDialog.setMode (ConfirmDialog::deletePreset);
        confirmDialog.setVisible (true);
    };
    saveAsButton.onClick = [this] { showSaveAsDialog(); };
    doneButton.onClick = [this] { setVisible (false); };

    // Both stay disabled until selectPreset finds a user preset that is also loaded.
    saveButton.setEnabled (false);
    deleteButton.setEnabled (false);

    // The dialogs are added last so they sit above the lists, and they stay hidden until a button
    // opens them.
    addAndMakeVisible (confirmDialog);
    addAndMakeVisible (saveAsDialog);
    confirmDialog.setVisible (false);
    saveAsDialog.setVisible (false);
}

PresetBrowser::~PresetBrowser()
{
    // The buttons point at buttonLookAndFeel, a member destroyed with this browser, so the
    // pointers are cleared first; the list boxes are likewise detached from their models.
    for (auto* button : { &saveButton, &saveAsButton, &deleteButton, &doneButton })
        button->setLookAndFeel (nullptr);

    directoryListBox.setModel (nullptr);
    presetListBox.setModel (nullptr);
}

void PresetBrowser::setPresetManager (PresetManager* manager)
{
    presetManager = manager;
    // Without a manager, the save-as dialog gets an empty extension and the models get a null
    // lock.
    saveAsDialog.fileExtension = manager != nullptr ? juce::String (manager->extension) : juce::String();
    directoryListModel.presetLock = presetLock();
    presetListModel.presetLock = presetLock();
}

const juce::CriticalSection* PresetBrowser::presetLock() const
{
    return presetManager != nullptr ? &presetManager->getLock() : nullptr;
}

void PresetBrowser::setDirectories (std::vector<PresetObject*> directories)
{
    directoryListModel.setItems (std::move (directories));
    // The directory list's update can report rows; the preset list is refreshed too because its
    // rows depend on the directory shown.
    const juce::ScopedValueSetter<bool> quiet (reportRows, false);
    directoryListBox.updateContent();
    presetListBox.updateContent();
    presetListBox.repaint();
}

void PresetBrowser::setPresets (std::vector<PresetObject*> presets)
{
    presetListModel.setItems (std::move (presets));

    {
        // The list box trims or keeps the old row numbers, which may now hold other presets;
        // that must not load anything.
        const juce::ScopedValueSetter<bool> quiet (reportRows, false);
        directoryListBox.updateContent();
        presetListBox.updateContent();
    }

    // After the contents change, the highlight is moved to currentPreset's new row, or cleared if
    // it is no longer listed.
    syncPresetSelection();
    presetListBox.repaint();
}

void PresetBrowser::syncPresetSelection()
{
    const juce::ScopedValueSetter<bool> quiet (reportRows, false);
    // Quiet, so fixing the highlight never loads a preset. A new selection is made only when
    // needed: for example, with currentPreset at row 3 while rows 3 and 5 are selected, the count
    // is 2, so selectRow (3) leaves only row 3 selected.
    const auto row = presetListModel.indexOf (currentPreset);

    if (row < 0)
        presetListBox.deselectAllRows();
    else if (row != presetListBox.getLastRowSelected() || presetListBox.getNumSelectedRows() != 1)
        presetListBox.selectRow (row);
}

bool PresetBrowser::isLoaded (const Preset* preset) const
{
    // A null preset is never loaded. Without a manager, any non-null preset counts as loaded; with
    // one, the pointer must equal the manager's loadedPreset, which is read under its lock.
    if (preset == nullptr)
        return false;

    if (presetManager == nullptr)
        return true;

    const juce::ScopedLock sl (presetManager->getLock());
    return presetManager->loadedPreset == preset;
}

void PresetBrowser::updateActionButtons()
{
    // Save and Delete apply only to a user preset that is actually loaded; factory and default
    // presets are never overwritten or deleted from here.
    const bool editable = currentPreset != nullptr && currentPreset->kind == PresetKind::user && isLoaded (currentPreset);
    saveButton.setEnabled (editable);
    deleteButton.setEnabled (editable);
}

void PresetBrowser::selectPreset (Preset* preset)
{
    const auto row = presetListModel.indexOf (preset);

    // The list is touched only when the row differs from the last selected one; a preset not in
    // the list clears the selection.
    if (row != presetListBox.getLastRowSelected())
    {
        if (row < 0)
            presetListBox.deselectAllRows();
        else
            presetListBox.selectRow (row);
    }

    currentPreset = preset;
    updateActionButtons();

    if (preset == nullptr)
        return;

    // The manager's record of categories is preferred, and the preset's own list is used only
    // without a manager.
    const auto presetCategories = presetManager != nullptr ? presetManager->getCategories (preset) : preset->categories;

    for (auto& toggle : categoriesSelector.toggles)
    {
        // Toggles are matched by their lower-cased button text, and a toggle's text is shown in
        // one of two colours depending on whether the preset has that category.
        const auto key = toggle->getButtonText().toLowerCase();
        const bool has = std::find (presetCategories.begin(), presetCategories.end(), key) != presetCategories.end();
        toggle->setColour (juce::TextButton::textColourOffId, juce::Colour (has ? 0xffffffff : 0x00000000));
    }

    if (preset->directory != nullptr)
        packInfoView.setDirectory (*preset->directory, presetLock());

    // The default preset does not prefill the save-as dialog, so its name and categories are not
    // offered as a starting point.
    if (preset->kind != PresetKind::defaultPreset)
    {
        saveAsDialog.setName (preset->name);
        saveAsDialog.categoriesSelector.setSelectedCategories (presetCategories);
    }
}

void PresetBrowser::showSaveAsDialog()
{
    pendingSaveAs.reset();
    saveAsDialog.setVisible (true);
}

bool PresetBrowser::userPresetExists (const juce::String& name) const
{
    const auto matches = [&name] (const PresetObject* object)
    {
        // isDirectory is checked before the static_cast, so only true presets are treated as
        // Preset. The name match ignores case: "Bass" finds an existing user preset "bass".
        const auto* preset = object != nullptr && object->isDirectory == 0 ? static_cast<const Preset*> (object) : nullptr;
        return preset != nullptr && preset->kind == PresetKind::user && preset->name.equalsIgnoreCase (name);
    };

    // Without a manager, only the presets now listed are searched; with one, all of the manager's
    // presets are searched under its lock.
    if (presetManager == nullptr)
        return std::any_of (presetListModel.items.begin(), presetListModel.items.end(), matches);

    const juce::ScopedLock sl (presetManager->getLock());
    return std::any_of (presetManager->presets.begin(), presetManager->presets.end(), matches);
}

void PresetBrowser::visibilityChanged()
{
    if (! isVisible())
        return;

    // The list is raised first, then the dialogs over it, so a dialog opened earlier stays on top
    // when the browser reappears.
    presetListBox.toFront (true);
    confirmDialog.toFront (false);
    saveAsDialog.toFront (false);
    showSelectedPreset();
}

void PresetBrowser::showSelectedPreset()
{
    if (const auto row = presetListBox.getSelectedRow(); row >= 0)
        presetListBox.scrollToEnsureRowIsOnscreen (row);
}

void PresetBrowser::paint (juce::Graphics& g)
{
    g.setColour (accent.darker (2.0f).withAlpha ((juce::uint8) 0xe6));
    g.fillRoundedRectangle (contentBounds.toFloat(), (float) contentBounds.getHeight() * 0.015f);
}

void PresetBrowser::resized()
{
    const auto W = (float) getWidth();
    const auto H = (float) getHeight();
    contentBounds = getLocalBounds();

    // m is the margin (3% of the height) and h half of it. For example, with W = 1000 and H = 400
    // and packs shown: m = 12, h = 6, side = 300, and R = (300, 0, 700, 400).
    const auto m = 0.03f * H;
    const auto h = m / 2.0f;
    const auto side = 0.3f * W;

    packInfoView.setBounds ((int) h, (int) h, (int) (side - m), (int) (H - m));

    const auto R = showsPresetPacks ? juce::Rectangle<float> (side, 0.0f, W - side, H) : getLocalBounds().toFloat();
    // Continuing the example: l = 356 is the height above the buttons, top = 39.16 is the search
    // row, and p = 455 is the width of the preset list.
    const auto l = 0.89f * R.getHeight();
    const auto top = 0.11f * l;
    const auto p = 0.65f * R.getWidth();
    // c is the share of l that ends at the bottom of the directory list. With categories, 0.57
    // leaves room for a 0.11 gap and the selector below; without them, 0.89 lets the list reach
    // the button row.
    const auto c = categories.empty() ? 0.89f : 0.57f;

    searchEditor.setBounds ((int) (R.getX() + h), (int) (R.getY() + h), (int) (R.getWidth() - m), (int) (top - h));
    searchEditor.setFont (getLightFont().withHeight (0.75f * top));

    directoryListBox.setBounds ((int) (R.getX() + h), (int) (R.getY() + top + h), (int) (R.getWidth() - p - m),
                                (int) (c * l - h));
    presetListBox.setBounds ((int) (R.getX() + R.getWidth() - p + h), (int) (R.getY() + top + h), (int) (p - m),
                             (int) (l - top - h));
    categoriesSelector.setBounds ((int) (R.getX() + h), (int) (R.getY() + (c + 0.11f) * l + h), (int) (R.getWidth() - p - m),
                                  (int) ((1.0f - c - 0.11f) * l - h));

    // Rows take 10% of l, at least 1 pixel; 35 pixels in the example.
    const auto rowHeight = juce::jmax (1, (int) (0.1f * l));
    directoryListBox.setRowHeight (rowHeight);
    presetListBox.setRowHeight (rowHeight);
    // A new row height moves the rows under the list's scroll position.
    showSelectedPreset();

    const auto s = getLayoutUnit();
    const auto rw = (int) R.getWidth();
    juce::TextButton* buttons[] = { &saveButton, &saveAsButton, &deleteButton, &doneButton };

    for (int i = 0; i < 4; ++i)
        buttons[i]->setBounds ((int) ((float) ((i * rw) / 4) + R.getX() + h), (int) (R.getY() + l + h),
                               (int) ((float) (rw / 4) - s - m / 4.0f), (int) (R.getHeight() - l - m));

    // Both dialogs cover the whole browser, so clicks cannot reach the lists behind them.
    confirmDialog.setBounds (getLocalBounds());
    saveAsDialog.setBounds (getLocalBounds());
}

void PresetBrowser::rowClicked (BrowserListBoxModel* model, PresetObject* item, int)
{
    // Calls made while reportRows is false come from the browser's own changes and are dropped, as
    // are calls with no delegate or no item.
    if (! reportRows || delegate == nullptr || item == nullptr)
        return;

    if (model == &directoryListModel)
    {
        // In the directory list, only directories act; the preset highlight is cleared quietly so
        // the old row does not stay marked in the new directory.
        if (item->isDirectory == 0)
            return;

        {
            const juce::ScopedValueSetter<bool> quiet (reportRows, false);
            presetListBox.deselectAllRows();
        }

        delegate->directorySelected (static_cast<PresetDirectory*> (item));
    }
    else if (model == &presetListModel && item->isDirectory == 0)
    {
        // In the preset list, only presets act; a directory row there is ignored.
        delegate->presetSelected (static_cast<Preset*> (item));
    }
}

void PresetBrowser::favouriteToggled (Preset* preset)
{
    if (delegate != nullptr)
        delegate->favouriteToggled (preset);
}

bool PresetBrowser::confirmed (int mode)
{
    bool done = false;

    // The delete branch is checked first, so a pending Save As never changes what a delete
    // confirmation does.
    if (mode == ConfirmDialog::deletePreset)
    {
        {
            // Deselecting first, quietly, keeps the row's next occupant from being loaded after
            // the list changes.
            const juce::ScopedValueSetter<bool> quiet (reportRows, false);
            presetListBox.deselectAllRows();
        }

        done = delegate != nullptr && delegate->deleteCurrentPreset();

        if (done)
        {
            currentPreset = nullptr;
            updateActionButtons();
        }
        else
        {
            // On failure the highlight goes back to the preset that is still current.
            syncPresetSelection();
        }
    }
    else if (pendingSaveAs.has_value())
    {
        done = delegate != nullptr && delegate->savePresetAs (pendingSaveAs->name, pendingSaveAs->categories);

        if (done)
        {
            // On failure the pending name is kept, so the dialog stays open and confirming again
            // retries the same save.
            pendingSaveAs.reset();
            saveAsDialog.setVisible (false);
        }
    }
    else if (! isLoaded (currentPreset))
    {
        // The preset went away while the question was open: ask for a name instead.
        showSaveAsDialog();
        // true so the confirm dialog hides and the save-as dialog takes over.
        done = true;
    }
    else
    {
        done = delegate != nullptr && delegate->saveCurrentPreset();
    }

    // Raising the list with focus returns keyboard control to it after the dialog.
    presetListBox.toFront (true);
    return done;
}

SaveAsResult PresetBrowser::savePresetAs (juce::String name, std::vector<juce::String> selection)
{
    if (delegate == nullptr)
        return SaveAsResult::failed;

    // An existing user preset with the same name, in any case, is not overwritten at once: the
    // name is held and the confirm dialog asks, and confirmed performs the save.
    if (userPresetExists (name))
    {
        pendingSaveAs = PendingSaveAs { name, std::move (selection) };
        confirmDialog.setMode (ConfirmDialog::overwritePreset);
        confirmDialog.setVisible (true);
        return SaveAsResult::awaitingConfirmation;
    }

    return delegate->savePresetAs (name, std::move (selection)) ? SaveAsResult::saved : SaveAsResult::failed;
}

void PresetBrowser::categoriesChanged (std::vector<juce::String> selection)
{
    if (delegate != nullptr)
        delegate->categoriesChanged (std::move (selection));
}
