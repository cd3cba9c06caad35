#pragma once

#include "ui/lookandfeel/PresetButtonLookAndFeel.h"
#include "presets/PresetObject.h"

class PresetManager;

#include <juce_gui_basics/juce_gui_basics.h>

// The panel that describes the pack (preset folder) of the selected preset: picture, name,
// preset count, description and a link to the pack's web page. Message thread.
class PresetPackInfoView : public juce::Component
{
public:
    PresetPackInfoView();
    ~PresetPackInfoView() override;

    // Shows the directory's pack. library, when given, counts the directory's presets (it may
    // rebuild the list meanwhile).
    void setDirectory (PresetDirectory& directory, const PresetManager* library = nullptr);

    // The text of the count line: "n presets", empty for none.
    static juce::String countText (int presets);

    void paint (juce::Graphics& g) override;
    void resized() override;

    juce::ImageComponent packImage;
    juce::Label nameLabel;
    juce::Label presetCountLabel;
    juce::Label descriptionLabel;
    PresetButtonLookAndFeel lookAndFeel;  // given to webLinkButton; outlives it
    juce::ImageButton webLinkButton;
    juce::URL webUrl;                  // what webLinkButton opens
    const PackInfo* packInfo = nullptr; // the pack last shown; not owned

private:
    juce::Image userPicture; // the USER directory's picture, drawn when first shown

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PresetPackInfoView)
};
