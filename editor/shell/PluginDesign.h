#pragma once

#include "ui/lookandfeel/LayoutMetrics.h"
#include "editor/shell/DesignRecords.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

class Page;
class PluginHeader;

// What an editor window holds: a product derives from it and supplies the pages
// and the control descriptors; the base supplies the defaults for the rest and,
// in init, gathers the description and creates the header bar. The editor owns
// the design from its constructor on. Message thread.
class PluginDesign
{
public:
    // Sizes in pixels at scale 1; the scales bound the window's resize limits.
    PluginDesign (std::int32_t designWidth, std::int32_t designHeight, float minimumScale, float maximumScale);
    // Deletes the header (and with it the overlays); the subclass deletes its pages.
    virtual ~PluginDesign();

    // Enable rules of the whole design, applied after those of the sections. The
    // design owns them and returns the same objects on every call.
    virtual std::vector<EnableConditionGroup*> getConditionGroups();
    // Visibility rules. The design owns them and returns the same objects on every call;
    // the editor asks once, when it is built.
    virtual std::vector<VisibilitySwitch*> getVisibilitySwitches();
    // Colour of a modulation destination without a control: dark for exactly "None", else light.
    virtual juce::Colour getItemColour (std::string text);
    // Refresh timer rate in Hz; below 1 the editor runs no timer.
    virtual std::int32_t getRefreshRate();
    // The pages in display order; the design owns them.
    virtual std::vector<Page*> getPages() = 0;
    // Parameter index -> descriptor.
    virtual std::map<std::int32_t, ControlDescriptor> createControlDescriptors() = 0;
    // Stands in for the logo drawing in the header; null by default.
    virtual juce::Image getLogoImage();
    // Shown by the about panel when there is no logo drawing; null by default.
    virtual juce::Image getAboutImage();
    // The logo drawing; the design keeps ownership; null by default.
    virtual juce::XmlElement* getLogoSvg();
    // The preset categories the browser filters by; none by default.
    virtual std::vector<juce::String> getPresetCategories();
    // Whether the browser shows its pack information panel.
    virtual bool showsPresetPacks();

    // Called by the editor once: fills pages and controls and creates the header bar
    // (a header there before is deleted).
    void init();

    // Filled by init, in display order; not owned.
    std::vector<Page*> pages;
    // Filled by init; the editor writes the section colours into it.
    std::map<std::int32_t, ControlDescriptor> controls;
    // Created by init.
    std::unique_ptr<PluginHeader> header;
    std::int32_t width;
    std::int32_t height;
    float minScale;
    float maxScale;

    static constexpr std::uint32_t noneColour = Palette::argb::dark;
    static constexpr std::uint32_t lightColour = Palette::argb::light;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PluginDesign)
};
