#include "editor/shell/Editor.h"

#include "editor/shell/Page.h"
#include "editor/shell/Section.h"
#include "processor/PluginProcessor.h"

// The requests of the header bar, the containers and the page selector. Message thread.

PresetSnapshot Editor::selectedPreset() const
{
    return presetManager->getSelectedPreset();
}

void Editor::refreshPresetList()
{
    header->setPresetList (presetManager->getFilteredPresets());

    if (const auto selected = selectedPreset())
        header->presetBrowser->selectPreset (selected);
}

void Editor::selectDirectory (PresetDirectory* directory)
{
    presetManager->setSelectedDirectory (directory);
    refreshPresetList();
}

void Editor::closeControlEditor()
{
    controlEditorOverlay->setVisible (false);
}

void Editor::loadPreset (const PresetKey& preset)
{
    if (presetManager->loadPreset (preset))
    {
        // A value typed for the preset that was loaded must not land on this one.
        closeControlEditor();

        if (const auto selected = selectedPreset())
            header->presetBrowser->selectPreset (selected);

        return;
    }

    // Asking for the loaded preset again is no failure.
    if (preset.isEmpty() || presetManager->isLoaded (preset))
        return;

    // The selection must not stay on a preset whose values were never applied (or one a rescan
    // dropped): SAVE and DELETE act on the loaded one.
    header->presetBrowser->showLoadFailure (preset.name);
}

bool Editor::savePreset (const PresetKey& preset)
{
    // Saving over under its own name is for user presets; a factory preset is only copied into
    // the user folder by a save-as the user asked for.
    if (preset.kind != PresetKind::user)
        return false;

    return savePresetAs (preset.name, presetManager->getCategories (preset));
}

bool Editor::savePresetAs (juce::String name, std::vector<juce::String> categories)
{
    if (! presetManager->savePreset (name, categories))
        return false;

    header->setPresetList (presetManager->getFilteredPresets());

    // The library has just made the file it wrote the loaded preset, found by its path: looking
    // the name up again could pick a factory preset of the same name.
    if (const auto saved = selectedPreset())
        header->presetBrowser->selectPreset (saved);

    header->refresh();
    return true;
}

bool Editor::deletePreset (const PresetKey& preset)
{
    if (! presetManager->deletePreset (preset))
        return false;

    header->setPresetList (presetManager->getFilteredPresets());
    // The deleted preset's name leaves the header at once.
    header->refresh();
    return true;
}

void Editor::setCategoryFilter (std::vector<juce::String> categories)
{
    presetManager->setSelectedCategories (std::move (categories));
    refreshPresetList();
}

void Editor::setSearchText (juce::String text)
{
    presetManager->setSearchText (text);
    refreshPresetList();
}

void Editor::favouriteToggled (const PresetKey& preset)
{
    // The mark is written at the library's next tick: the click never waits for the file.
    presetManager->favouriteClicked (preset);
    refreshPresetList();
}

void Editor::randomise()
{
    closeControlEditor();
    pluginProcessor.randomizeParameters();
}

void Editor::undo()
{
    if (! pluginProcessor.undoManager.canUndo())
        return;

    closeControlEditor();
    pluginProcessor.undoManager.undo();
    presetManager->clearModifiedIfUnchanged();
}

void Editor::redo()
{
    if (! pluginProcessor.undoManager.canRedo())
        return;

    closeControlEditor();
    pluginProcessor.undoManager.redo();
    presetManager->clearModifiedIfUnchanged();
}

void Editor::presetBrowserClosed()
{
    presetManager->restoreFavourites();
    refreshPresetList();
}

void Editor::showControlEditor (std::vector<ControlEditorEntry> entries)
{
    std::vector<std::pair<juce::RangedAudioParameter*, ControlEditorEntry>> pairs;

    for (auto& entry : entries)
    {
        if (entry.parameter == nullptr)
            continue;

        if (auto* hostParameter = pluginProcessor.parameterState.getParameter (juce::String (entry.parameter->id)))
            pairs.emplace_back (hostParameter, entry);
    }

    if (pairs.empty())
        return;

    // Laid out now, outside this editor's own layout: with this editor's height.
    const LayoutMetrics::ScopedHeight ownHeight (this, (float) getHeight());
    // An open control editor closes first: its field gives up the keys, which the new one takes.
    controlEditorOverlay->setVisible (false);
    // The overlay binds its rows from the last to the first and hides the rows left over.
    controlEditorOverlay->setEntries (pairs);
    controlEditorOverlay->resized();
    controlEditorOverlay->setVisible (true);
    controlEditorOverlay->toFront (true);
}

void Editor::rightClickBesideControlEditor (const juce::MouseEvent& event)
{
    closeControlEditor();

    // The deepest component there, then the control that holds it: the control reads the click
    // as it reads a right-click on any of its parts (its own or a part's position).
    const auto position = event.getEventRelativeTo (this).getPosition();
    auto* target = getComponentAt (position);
    for (auto* c = target; c != nullptr && c != this; c = c->getParentComponent())
        if (auto* container = dynamic_cast<UIContainer*> (c))
        {
            container->mouseDown (event.getEventRelativeTo (target));
            return;
        }
}

void Editor::pageSelected (int page)
{
    if (page < 0 || (size_t) page >= design->pages.size())
        return;

    showPage (page);
    pluginProcessor.editorPageIndex = page;

    // A page chosen other than by its tab still shows its tab as the chosen one.
    if ((size_t) page < pageSelector->buttons.size())
        pageSelector->buttons[(size_t) page]->setToggleState (true, juce::dontSendNotification);
}
