#pragma once

#include "ui/lookandfeel/LayoutMetrics.h"
#include "ui/lookandfeel/PresetButtonLookAndFeel.h"
#include "editor/header/AboutOverlay.h"
#include "editor/browser/PresetBrowser.h"

#include <memory>
#include <vector>

// The editor's side of the header bar: preset requests from the browser and the random, undo
// and redo buttons. A preset is named by its key, which the library looks up again under its
// lock: one a rescan has dropped meanwhile is refused. Message thread.
class PluginHeaderDelegate
{
public:
    virtual ~PluginHeaderDelegate() = default;

    virtual void selectDirectory (PresetDirectory* directory) = 0;
    virtual void loadPreset (const PresetKey& preset) = 0;
    // Saves over the preset under its own name; false when the save failed.
    virtual bool savePreset (const PresetKey& preset) = 0;
    // Saves the current state as a user preset; false when the save failed.
    virtual bool savePresetAs (juce::String name, std::vector<juce::String> categories) = 0;
    // Deletes a user preset; false when the delete failed.
    virtual bool deletePreset (const PresetKey& preset) = 0;
    virtual void setCategoryFilter (std::vector<juce::String> categories) = 0;
    virtual void setSearchText (juce::String text) = 0;
    virtual void favouriteToggled (const PresetKey& preset) = 0;
    virtual void randomise() = 0;
    virtual void undo() = 0;
    virtual void redo() = 0;
    // A click on the preset name has just hidden the browser.
    virtual void presetBrowserClosed() = 0;
};

// The preset name in the header bar: a name the bar shows cut offers its whole text as the
// button's tooltip (see PresetButtonLookAndFeel::oneLine). Message thread.
class PresetNameButton : public juce::TextButton
{
public:
    // The whole text while the button shows it shortened; nothing otherwise.
    juce::String getTooltip() override;
};

// The bar along the top of the editor: logo, name and version, the preset navigator (previous,
// name, next), random, undo and redo, and the maker's mark. Owns the overlays (about panel and
// preset browser) and passes the browser's requests to the editor. Message thread.
class PluginHeader : public juce::Component,
                     public PresetBrowserDelegate
{
public:
    // logoSvg: the design's logo drawing (not owned, may be null); logoImage stands in for it;
    // aboutImage, categories and showsPresetPacks pass through to the overlays.
    PluginHeader (const juce::XmlElement* logoSvg, juce::Image logoImage, juce::Image aboutImage,
                  std::vector<juce::String> categories, bool showsPresetPacks);
    ~PluginHeader() override;

    // The preset library (not owned); also handed to the browser.
    void setPresetManager (PresetManager* manager);

    // Shows the name, with a leading "*" while the library's modified flag is set; an empty name
    // (no preset loaded: deleted, or named by no preset of the library) shows noPresetText.
    void setPresetName (const juce::String& name);
    // The filtered preset list: kept for previous and next, and handed to the browser.
    void setPresetList (std::vector<PresetSnapshot> presets);
    // Timer tick: shows the loaded preset's name again when the library flagged a change
    // (noPresetText when nothing is loaded, so a deleted preset's name does not stay on screen),
    // and closes the browser's dialogs when the preset they were opened over is gone.
    void refresh();

    // Shows target alone, or hides every overlay when target was showing.
    void toggleOverlay (Overlay* target);
    void toggleAboutOverlay();
    void togglePresetBrowser();
    // Step through the browser's preset list from the selected preset, wrapping at both ends;
    // close the browser's dialogs first, and pass over presets that cannot be loaded.
    void selectNextPreset();
    void selectPreviousPreset();
    // Opens the maker's web page.
    void openMakerPage();

    // The layout unit: max(1, current height / reference height x page fraction x stroke unit).
    static float layoutUnit();

    void resized() override;

    // PresetBrowserDelegate
    void directorySelected (PresetDirectory* directory) override;
    void presetSelected (const PresetSnapshot& preset) override;
    bool saveCurrentPreset() override;
    bool savePresetAs (juce::String name, std::vector<juce::String> categories) override;
    bool deleteCurrentPreset() override;
    void categoriesChanged (std::vector<juce::String> categories) override;
    void searchTextChanged (juce::String text) override;
    void favouriteToggled (const PresetSnapshot& preset) override;

    // The display name, two blanks, "v" and the version.
    static juce::String versionText();
    // What the name button shows while no preset is loaded.
    static const juce::String noPresetText;

    std::unique_ptr<OverlaysManager> overlaysManager;
    PresetBrowser* presetBrowser = nullptr;    // owned by overlaysManager
    PresetManager* presetManager = nullptr;    // not owned; set through setPresetManager
    PluginHeaderDelegate* delegate = nullptr;  // the editor; not owned

    juce::ImageButton logoImageButton;
    std::unique_ptr<juce::Drawable> logoDrawable;
    juce::DrawableButton logoButton { "APP", juce::DrawableButton::ImageStretched };
    std::unique_ptr<juce::Drawable> makerDrawable;
    juce::DrawableButton makerButton { {}, juce::DrawableButton::ImageStretched };
    PresetButtonLookAndFeel lookAndFeel;           // versionButton and presetNameButton; declared before them
    juce::TextButton versionButton;
    juce::ImageButton randomButton;
    juce::ImageButton undoButton;
    juce::ImageButton redoButton;
    juce::Component presetNavigation;
    PresetNameButton presetNameButton;
    juce::ArrowButton previousButton { "previous", 0.5f, Palette::white };
    juce::ArrowButton nextButton { "next", 0.0f, Palette::white };
    std::vector<PresetSnapshot> presetList;
    juce::String lastSaveAsName;

private:
    // The loaded preset as the library found it (none without a library).
    PresetSnapshot loadedPreset() const;
    int selectedRow() const;
    // One step of previous (-1) or next (+1).
    void stepPreset (int direction);

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PluginHeader)
};
