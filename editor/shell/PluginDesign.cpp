/*
 * Base of a product's editor description. It stores the design size and scale limits and gives
 * every optional hook an empty or fixed default. In init it asks the subclass for its pages and
 * control descriptors, then builds the header bar from the logo, the about image, the preset
 * categories and the pack flag.
 */
#include "editor/shell/PluginDesign.h"

#include "editor/shell/Page.h"
#include "editor/header/PluginHeader.h"

PluginDesign::PluginDesign (std::int32_t designWidth, std::int32_t designHeight, float minimumScale, float maximumScale)
    : width (designWidth), height (designHeight), minScale (minimumScale), maxScale (maximumScale)
{
}

PluginDesign::~PluginDesign() = default;

std::vector<EnableConditionGroup*> PluginDesign::getConditionGroups() { return {}; }

std::vector<VisibilitySwitch*> PluginDesign::getVisibilitySwitches() { return {}; }

juce::Colour PluginDesign::getItemColour (std::string text)
{
    // Only the exact text "None" gets the dark colour; "none" or "None " get the light one.
    return juce::Colour (text == "None" ? noneColour : lightColour);
}

std::int32_t PluginDesign::getRefreshRate() { return 60; }

juce::Image PluginDesign::getLogoImage() { return {}; }

juce::Image PluginDesign::getAboutImage() { return {}; }

juce::XmlElement* PluginDesign::getLogoSvg() { return nullptr; }

std::vector<juce::String> PluginDesign::getPresetCategories() { return {}; }

bool PluginDesign::showsPresetPacks() { return false; }

void PluginDesign::init()
{
    pages = getPages();
    controls = createControlDescriptors();

    const bool packs = showsPresetPacks();
    auto categories = getPresetCategories();
    auto aboutImage = getAboutImage();
    auto logoImage = getLogoImage();
    const auto* logoSvg = getLogoSvg();

    // Deleting the old header before the new one is constructed means two headers never exist at
    // once.
    header.reset();
    header = std::make_unique<PluginHeader> (logoSvg, logoImage, aboutImage, std::move (categories), packs);
}
