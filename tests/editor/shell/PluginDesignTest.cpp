/*
 * Checks PluginDesign's defaults and the order in which init asks a design for its parts.
 * RecordingDesign overrides each part getter to log a name in calls, building a new page and a
 * one-entry control map on each call, so a second init shows whether the description was fetched
 * again and the header rebuilt.
 */
#include "editor/shell/Page.h"
#include "editor/shell/PluginDesign.h"
#include "editor/header/PluginHeader.h"
#include "tests/ui/GuiTestBench.h"

#include <gtest/gtest.h>

namespace
{
// Records the order in which init asks for the parts of the description.
struct RecordingDesign : PluginDesign
{
    RecordingDesign() : PluginDesign (720, 330, 0.8f, 1.5f) {}

    // Each call makes a new page named by how many came before, P0 then P1, so a repeated init can
    // be told apart.
    std::vector<Page*> getPages() override
    {
        calls.push_back ("pages");
        pageStore.push_back (std::make_unique<Page> (std::vector<PageEntry>(), "P" + std::to_string (pageStore.size())));
        return { pageStore.back().get() };
    }
    std::map<std::int32_t, ControlDescriptor> createControlDescriptors() override
    {
        calls.push_back ("controls");
        // The key is the number of calls logged so far: the first init gives 2, and a second gives
        // 7 + 2 = 9.
        return { { (std::int32_t) calls.size(), ControlDescriptor ("AMOUNT", 2, {}, {}, { false, false }, {}) } };
    }
    bool showsPresetPacks() override { calls.push_back ("packs"); return PluginDesign::showsPresetPacks(); }
    std::vector<juce::String> getPresetCategories() override { calls.push_back ("categories"); return { "Voice", "Robot" }; }
    juce::Image getAboutImage() override { calls.push_back ("about"); return PluginDesign::getAboutImage(); }
    juce::Image getLogoImage() override { calls.push_back ("logo"); return PluginDesign::getLogoImage(); }
    juce::XmlElement* getLogoSvg() override { calls.push_back ("svg"); return PluginDesign::getLogoSvg(); }

    std::vector<std::string> calls;
    // Owns the pages, because getPages hands out only raw pointers.
    std::vector<std::unique_ptr<Page>> pageStore;
};

using PluginDesignTest = gui::GuiTest;
} // namespace

TEST_F (PluginDesignTest, BaseDefaults)
{
    RecordingDesign design;
    EXPECT_EQ (design.width, 720);
    EXPECT_EQ (design.height, 330);
    EXPECT_EQ (design.header, nullptr);
    // With no override, the refresh rate is 60.
    EXPECT_EQ (design.getRefreshRate(), 60);
    EXPECT_TRUE (design.getConditionGroups().empty());
    EXPECT_TRUE (design.getVisibilitySwitches().empty());
    EXPECT_FALSE (design.showsPresetPacks());
    EXPECT_TRUE (design.getLogoImage().isNull());
    EXPECT_EQ (design.getLogoSvg(), nullptr);

    // The comparison is exact and case-sensitive.
    EXPECT_EQ (design.getItemColour ("None"), juce::Colour (0xff1d1d1d));
    // Any name that does not match "None" exactly gets the other colour.
    EXPECT_EQ (design.getItemColour ("none"), juce::Colour (0xffeee2df));
    EXPECT_EQ (design.getItemColour ("None "), juce::Colour (0xffeee2df));
    EXPECT_EQ (design.getItemColour (""), juce::Colour (0xffeee2df));
}

TEST_F (PluginDesignTest, InitGathersTheDescriptionInOrderAndASecondInitReplacesIt)
{
    RecordingDesign design;
    design.init();
    // init asks for pages first and the SVG logo last, once each.
    EXPECT_EQ (design.calls, (std::vector<std::string> { "pages", "controls", "packs", "categories", "about", "logo", "svg" }));
    ASSERT_EQ (design.pages.size(), 1u);
    EXPECT_EQ (design.pages[0]->name, "P0");
    ASSERT_NE (design.header, nullptr);
    // After init the header's preset browser has no parent component.
    EXPECT_EQ (design.header->presetBrowser->getParentComponent(), nullptr);

    // A SafePointer turns null when its component is deleted, so it shows whether the first header
    // is gone.
    juce::Component::SafePointer<PluginHeader> first (design.header.get());
    design.init();
    EXPECT_EQ (first.getComponent(), nullptr) << "the first header is deleted";
    ASSERT_NE (design.header, nullptr);
    ASSERT_EQ (design.pages.size(), 1u);
    EXPECT_EQ (design.pages[0]->name, "P1");
    ASSERT_EQ (design.controls.size(), 1u);
    // The second init's descriptor key is 9, so the control map was built again and not kept.
    EXPECT_EQ (design.controls.begin()->first, 9);
}
