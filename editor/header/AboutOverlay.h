#pragma once

#include "editor/common/Overlay.h"

#include <memory>

// The about panel: the product's logo, name and version and a link to the maker's web page.
// It covers its whole area, opaque (nothing of the page shows through its texts), so only the
// header bar closes it. Message thread.
class AboutOverlay : public Overlay
{
public:
    // logoSvg: the design's logo drawing (not owned, may be null); aboutImage shows when there
    // is no drawing (may be null).
    AboutOverlay (const juce::XmlElement* logoSvg, juce::Image aboutImage);
    ~AboutOverlay() override;

    void paint (juce::Graphics& g) override;
    void resized() override;

    // The product's display name and version.
    static juce::String productName();
    static juce::String version();

    juce::Component logoPanel;
    std::unique_ptr<juce::Drawable> logoDrawable;
    juce::DrawableButton logoButton { {}, juce::DrawableButton::ImageStretched };
    juce::ImageComponent aboutImage;
    juce::Label nameLabel;
    juce::Label versionLabel;
    juce::HyperlinkButton webLink;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (AboutOverlay)
};

class PresetBrowser;
class PresetBrowserDelegate;

// Owns the about panel and the preset browser and lists them in the order in which the header
// bar toggles them. Message thread.
class OverlaysManager
{
public:
    OverlaysManager (PresetBrowserDelegate* browserDelegate, const juce::XmlElement* logoSvg, juce::Image aboutImage,
                     bool showsPresetPacks, std::vector<juce::String> categories);
    virtual ~OverlaysManager();

    std::unique_ptr<AboutOverlay> aboutOverlay;
    std::unique_ptr<PresetBrowser> presetBrowser;
    std::vector<Overlay*> overlays; // about panel, then browser; not owning

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (OverlaysManager)
};
