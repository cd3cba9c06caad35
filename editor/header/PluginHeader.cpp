/*
 * Builds and lays out the editor's top bar: logo, version text, maker mark, dice, undo and redo
 * icons, and a preset selector with previous and next arrows. It wires these to the overlays and
 * to the delegate. The OverlaysManager created first owns the overlays, including the browser that
 * presetBrowser points into, so later methods use that pointer without checking it. Buttons hand
 * loading, saving and randomising to the delegate, and the preset manager is read for the loaded
 * name, modified state and selection. The methods after the divider pass directory, preset, save,
 * delete, filter and favourite requests on to the delegate.
 */
#include "editor/header/PluginHeader.h"

#include "ui/lookandfeel/LayoutMetrics.h"

#include "ui/lookandfeel/IconPath.h"
#include "editor/common/WebLinks.h"
#include "presets/PresetManager.h"

#include <CobaltDriftEditorImages.h>

#include <algorithm>

// Shown in place of a name whenever setPresetName is given an empty one.
const juce::String PluginHeader::noPresetText = "NO PRESET";

juce::String PluginHeader::versionText()
{
    return AboutOverlay::productName() + "  v" + AboutOverlay::version();
}

namespace
{
// The path is drawn in the 100-square space it was created for, onto a cleared transparent image.
// The stroke width is 100/30 × factor: about 3.3 px at 1, and 5 px at 1.5.
juce::Image iconImage (const juce::Path& path, float factor)
{
    juce::Image image (juce::Image::ARGB, 100, 100, true);
    juce::Graphics g (image);
    g.setColour (Palette::white);
    g.strokePath (path, juce::PathStrokeType (100.0f / 30.0f * factor, juce::PathStrokeType::mitered, juce::PathStrokeType::butt));
    return image;
}

void setIcon (juce::ImageButton& button, const juce::Image& image)
{
    // One image for all three states, at full opacity normally, 0.9 under the mouse and 0.6 while
    // pressed. It is scaled to the button, keeping its proportions.
    button.setImages (false, true, true,
                      image, 1.0f, juce::Colours::transparentBlack,
                      image, 0.9f, juce::Colours::transparentBlack,
                      image, 0.6f, juce::Colours::transparentBlack);
}
} // namespace

// The name is offered as a tooltip only when the one-line look cut it. If the one-line text equals
// the whole text, it returns empty, so no tooltip appears.
juce::String PresetNameButton::getTooltip()
{
    auto* oneLineLook = dynamic_cast<PresetButtonLookAndFeel*> (&getLookAndFeel());
    if (oneLineLook == nullptr || ! oneLineLook->oneLineText)
        return {};
    const auto whole = getButtonText();
    return oneLineLook->oneLine (*this).text != whole ? whole : juce::String();
}

PluginHeader::PluginHeader (const juce::XmlElement* logoSvg, juce::Image logoImage, juce::Image aboutImage,
                            std::vector<juce::String> categories, bool showsPresetPacks)
{
    // The manager must exist before presetBrowser is taken from it, and before any button callback
    // below can reach the browser.
    overlaysManager = std::make_unique<OverlaysManager> (this, logoSvg, aboutImage, showsPresetPacks, std::move (categories));
    presetBrowser = overlaysManager->presetBrowser.get();

    // If the embedded mark fails to parse, makerDrawable stays null and the maker button gets no
    // image.
    if (auto svg = juce::parseXML (juce::String::fromUTF8 (CobaltDriftEditorImages::MakerMark_svg,
                                                           CobaltDriftEditorImages::MakerMark_svgSize)))
        makerDrawable = juce::Drawable::createFromSVG (*svg);

    if (makerDrawable != nullptr)
        makerButton.setImages (makerDrawable.get());

    // Only one of the two logo buttons is made visible. resized still sets bounds on both.
    if (logoSvg != nullptr)
        logoDrawable = juce::Drawable::createFromSVG (*logoSvg);

    if (logoDrawable != nullptr)
    {
        logoButton.setImages (logoDrawable.get());
        addAndMakeVisible (logoButton);
    }
    else
    {
        logoImageButton.setImages (false, true, true,
                                   logoImage, 1.0f, juce::Colours::transparentBlack,
                                   logoImage, 0.9f, juce::Colours::transparentBlack,
                                   logoImage, 0.6f, juce::Colours::transparentBlack);
        addAndMakeVisible (logoImageButton);
    }

    // Undo and redo are stroked 1.5 times thicker than the dice.
    setIcon (randomButton, iconImage (DicePath().createPath (0.0f, 0.0f, 100.0f, 100.0f), 1.0f));
    setIcon (undoButton, iconImage (UndoPath().createPath (0.0f, 0.0f, 100.0f, 100.0f), 1.5f));
    setIcon (redoButton, iconImage (RedoPath().createPath (0.0f, 0.0f, 100.0f, 100.0f), 1.5f));

    addAndMakeVisible (versionButton);
    addAndMakeVisible (makerButton);
    addAndMakeVisible (randomButton);
    addAndMakeVisible (undoButton);
    addAndMakeVisible (redoButton);
    // Undo and redo start disabled until something enables them.
    undoButton.setEnabled (false);
    redoButton.setEnabled (false);

    addAndMakeVisible (presetNavigation);
    // These three are children of presetNavigation, so resized places them in its coordinates.
    presetNavigation.addAndMakeVisible (previousButton);
    presetNavigation.addAndMakeVisible (presetNameButton);
    presetNavigation.addAndMakeVisible (nextButton);

    // The version text shares the header's look-and-feel with the preset name, so it also keeps to
    // one line.
    versionButton.setLookAndFeel (&lookAndFeel);
    versionButton.setButtonText (versionText());
    versionButton.setColour (juce::TextButton::buttonColourId, juce::Colours::transparentBlack);
    versionButton.setColour (juce::TextButton::textColourOnId, juce::Colours::transparentBlack);
    versionButton.setColour (juce::TextButton::buttonOnColourId, Palette::dark);

    // A long name keeps one line in the bar; the browser lists it whole.
    lookAndFeel.oneLineText = true;
    // oneLineText is set just above, before the name button starts drawing with this
    // look-and-feel.
    presetNameButton.setLookAndFeel (&lookAndFeel);
    presetNameButton.setColour (juce::TextButton::buttonColourId, Palette::dark);
    presetNameButton.setColour (juce::TextButton::textColourOnId, Palette::grey);
    presetNameButton.setColour (juce::TextButton::buttonOnColourId, Palette::dark);

    // A clicked button keeps no keys, so a Return afterwards does not press it again: they stay
    // with the editor. None draws a focus ring, so none is offered to Tab either.
    for (juce::Component* button : { static_cast<juce::Component*> (&logoImageButton), static_cast<juce::Component*> (&logoButton),
                                     static_cast<juce::Component*> (&makerButton), static_cast<juce::Component*> (&versionButton),
                                     static_cast<juce::Component*> (&randomButton), static_cast<juce::Component*> (&undoButton),
                                     static_cast<juce::Component*> (&redoButton), static_cast<juce::Component*> (&presetNameButton),
                                     static_cast<juce::Component*> (&previousButton), static_cast<juce::Component*> (&nextButton) })
        button->setWantsKeyboardFocus (false);

    previousButton.onClick = [this] { selectPreviousPreset(); };
    nextButton.onClick = [this] { selectNextPreset(); };
    presetNameButton.onClick = [this] { togglePresetBrowser(); };
    logoImageButton.onClick = [this] { toggleAboutOverlay(); };
    logoButton.onClick = [this] { toggleAboutOverlay(); };
    versionButton.onClick = [this] { toggleAboutOverlay(); };
    makerButton.onClick = [this] { openMakerPage(); };
    // These change the state an open question of the browser was asked about: they close it.
    randomButton.onClick = [this]
    {
        // Each of these three closes the browser's dialogs before the delegate changes the state.
        presetBrowser->closeDialogs();
        if (delegate != nullptr)
            delegate->randomise();
    };
    undoButton.onClick = [this]
    {
        presetBrowser->closeDialogs();
        if (delegate != nullptr)
            delegate->undo();
    };
    redoButton.onClick = [this]
    {
        presetBrowser->closeDialogs();
        if (delegate != nullptr)
            delegate->redo();
    };
}

// Both buttons are detached from the look-and-feel before it is destroyed.
PluginHeader::~PluginHeader()
{
    presetNameButton.setLookAndFeel (nullptr);
    versionButton.setLookAndFeel (nullptr);
}

void PluginHeader::setPresetManager (PresetManager* manager)
{
    presetManager = manager;
    presetBrowser->setPresetManager (manager);
}

void PluginHeader::setPresetName (const juce::String& name)
{
    // Without a preset there is nothing the state could differ from: no "*".
    if (name.isEmpty())
    {
        // An empty name returns here, before the modified check, so "NO PRESET" never gets a "*".
        presetNameButton.setButtonText (noPresetText);
        return;
    }

    const bool modified = presetManager != nullptr && presetManager->isModified();
    // For example, a modified "Pad" shows as "*Pad".
    presetNameButton.setButtonText (modified ? "*" + name : name);
}

// The browser gets its copy first, because the move below leaves presets empty.
void PluginHeader::setPresetList (std::vector<PresetSnapshot> presets)
{
    presetBrowser->setPresets (presets);
    presetList = std::move (presets);
}

void PluginHeader::refresh()
{
    // takeNameChanged consumes the manager's flag, so a refresh does work only once per change.
    if (presetManager == nullptr || ! presetManager->takeNameChanged())
        return;

    // Open dialogs about the old preset close before the new name is shown.
    presetBrowser->closeStaleDialogs();
    setPresetName (presetManager->getLoadedPresetName());

    // A state the host restored names a preset of its own: the list marks it, so the keys
    // step on from there.
    const auto selected = presetManager->getSelectedPreset();
    // Only a differing selection is pushed to the browser, so it is not reselected on every
    // refresh.
    if (selected != presetBrowser->currentPreset)
        presetBrowser->selectPreset (selected);
}

void PluginHeader::toggleOverlay (Overlay* target)
{
    // Every overlay other than the target is hidden, and the target flips. Clicking the open
    // overlay's button closes it, and a null target hides them all.
    for (auto* overlay : overlaysManager->overlays)
        overlay->setVisible (overlay == target && ! target->isVisible());

    // The shown overlay takes the keys (Escape closes it), unless a child of it already has.
    if (target != nullptr && target->isShowing() && ! target->hasKeyboardFocus (true))
        target->grabKeyboardFocus();
}

void PluginHeader::toggleAboutOverlay()
{
    toggleOverlay (overlaysManager->aboutOverlay.get());
}

void PluginHeader::togglePresetBrowser()
{
    toggleOverlay (presetBrowser);

    // The stars as they are kept now, whichever instance gave them.
    if (presetBrowser->isVisible() && presetManager != nullptr)
        presetManager->refreshFavourites();
    // The delegate hears each time a toggle leaves the browser hidden.
    if (! presetBrowser->isVisible() && delegate != nullptr)
        delegate->presetBrowserClosed();
}

PresetSnapshot PluginHeader::loadedPreset() const
{
    // With no manager, an empty snapshot stands for "nothing loaded".
    return presetManager != nullptr ? presetManager->getLoadedPreset() : PresetSnapshot();
}

int PluginHeader::selectedRow() const
{
    return presetBrowser->presetListModel.indexOf (presetManager != nullptr ? presetManager->getSelectedPreset() : PresetSnapshot());
}

void PluginHeader::selectNextPreset()
{
    stepPreset (1);
}

void PluginHeader::selectPreviousPreset()
{
    stepPreset (-1);
}

void PluginHeader::stepPreset (int direction)
{
    // A question asked about the preset loaded now must not be answered about the next one.
    presetBrowser->closeDialogs();

    // Stepping follows the browser's list, not presetList, so its filters and order apply.
    auto& list = presetBrowser->presetListBox;
    const auto count = presetBrowser->presetListModel.getNumRows();

    if (count == 0)
        return;

    const auto from = selectedRow();
    auto row = from + direction;

    // Stepping wraps: with 5 rows, going forward from row 4 gives 0, and going back from row 0
    // gives 4.
    if (row < 0 || row >= count)
        row = direction > 0 ? 0 : count - 1;

    // A preset that cannot be loaded puts the selection back on the loaded one: go on past it,
    // at most once round the list.
    for (int tried = 0; tried < count; ++tried)
    {
        // A row that stays selected means it loaded, so stepping stops. Reaching from again also
        // stops. Worked with 3 rows from 0, going forward: 1 fails, 2 fails, then 0 is from and
        // ends the loop.
        list.selectRow (row);

        if (list.getSelectedRow() == row || row == from)
            return;

        row = (row + direction + count) % count;
    }
}

void PluginHeader::openMakerPage()
{
    WebLinks::open (juce::URL (WebLinks::makerAddress()));
}

float PluginHeader::layoutUnit()
{
    // Every spacing in resized is a multiple of this unit.
    return getLayoutUnit();
}

// Worked with m 10, W 800 and H 80: top is 20, side 10, cw 780, ch 40 and s 40. The logo sits at x
// 30 and the maker mark at 730. The navigation is 195 wide at x 302, with 24-pixel arrows. The
// version text runs from 74 and is 224 wide. The dice, undo and redo sit at 521, 585 and 625.
void PluginHeader::resized()
{
    const auto W = (float) getWidth();
    const auto H = (float) getHeight();
    const auto m = layoutUnit();

    const auto top = (int) (2.0f * m);
    const auto side = (int) m;
    const auto cw = juce::jmax (0.0f, W - 2.0f * (float) side);
    const auto ch = juce::jmax (0.0f, H - 2.0f * (float) top);
    const auto s = (int) ch;

    const auto logoX = (int) (2.0f * m + (float) side);
    logoImageButton.setBounds (logoX, top, s, s);
    logoButton.setBounds (logoX, top, s, s);
    makerButton.setBounds ((int) (cw - ch - (float) side), top, s, s);

    const auto nw = (int) (cw * 0.25f);
    const auto nx = (int) ((cw - (float) nw) * 0.5f + (float) side);
    presetNavigation.setBounds (nx, top, nw, s);

    const auto a = (int) ((float) s * 0.6f);
    const auto ay = (s - a) / 2 + top;
    previousButton.setBounds (0, ay, a, a);
    nextButton.setBounds (nw - a, ay, a, a);
    presetNameButton.setBounds (juce::Rectangle<int>::leftTopRightBottom (previousButton.getRight() + 2, 0,
                                                                          nextButton.getX() - 4, s));

    const auto versionX = (int) (2.0f * m + (float) side + ch + 4.0f);
    versionButton.setBounds (versionX, top, nx - versionX - 4, s);

    randomButton.setBounds (nx + nw + a, top, s, s);
    undoButton.setBounds (randomButton.getRight() + a, top, s, s);
    redoButton.setBounds (undoButton.getRight(), top, s, s);
}

//==============================================================================
void PluginHeader::directorySelected (PresetDirectory* directory)
{
    // With no delegate, the directory is not changed, so the selection is not touched either.
    if (delegate == nullptr)
        return;

    delegate->selectDirectory (directory);

    if (presetList.empty() || presetManager == nullptr)
        return;

    // The selection is marked again only if a preset of the same name appears in presetList as it
    // stands after the delegate's call.
    const auto selected = presetManager->getSelectedPreset();

    if (! selected)
        return;

    const bool listed = std::any_of (presetList.begin(), presetList.end(),
                                     [&selected] (const PresetSnapshot& p) { return p.name == selected.name; });

    if (listed)
        presetBrowser->selectPreset (selected);
}

void PluginHeader::presetSelected (const PresetSnapshot& preset)
{
    if (delegate != nullptr)
        delegate->loadPreset (preset);
}

bool PluginHeader::saveCurrentPreset()
{
    // Without a loaded preset there is no name to save under: the browser asks for one. Only a
    // user preset is saved over; a factory preset is never copied into the user folder unasked.
    const auto loaded = loadedPreset();
    // For example, a factory preset returns false here without calling the delegate.
    return delegate != nullptr && loaded.isUser() && delegate->savePreset (loaded);
}

bool PluginHeader::savePresetAs (juce::String name, std::vector<juce::String> categories)
{
    if (delegate == nullptr)
        return false;

    // The name is kept even when the delegate's save then fails.
    lastSaveAsName = name;
    return delegate->savePresetAs (name, std::move (categories));
}

bool PluginHeader::deleteCurrentPreset()
{
    const auto loaded = loadedPreset();
    // Any loaded preset is passed on; the delegate decides whether it can be deleted.
    return delegate != nullptr && loaded && delegate->deletePreset (loaded);
}

void PluginHeader::categoriesChanged (std::vector<juce::String> categories)
{
    // This method and the next two only forward to the delegate, and do nothing without one.
    if (delegate != nullptr)
        delegate->setCategoryFilter (std::move (categories));
}

void PluginHeader::searchTextChanged (juce::String text)
{
    if (delegate != nullptr)
        delegate->setSearchText (text);
}

void PluginHeader::favouriteToggled (const PresetSnapshot& preset)
{
    if (delegate != nullptr)
        delegate->favouriteToggled (preset);
}
