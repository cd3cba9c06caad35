/*
 * Checks the product design's control descriptors, page layout, condition groups, visibility
 * switches, preset categories and logo. The descriptors must cover exactly the indices from
 * productControlIndices. placements flattens the pages into a map from each control index to the
 * page and section that show it, so duplicates and omissions can be counted. The logo is drawn to
 * an image, sampled and written as a snapshot; init is then called so the header exists and can be
 * checked for the logo.
 */
#include "editor/product/CobaltDriftDesign.h"

#include "dsp/CobaltDriftParameterList.h"
#include "editor/header/PluginHeader.h"
#include "ui/GuiTestBench.h"

#include <algorithm>
#include <map>
#include <set>

namespace
{
namespace I = CobaltDriftIndex;
using CobaltDriftDesignTest = gui::GuiTest;

// Every index the design places, with the title of the section and the name of the page.
struct Placement
{
    // The page name and the section title of one placement.
    std::string page, section;
};

// A multimap keeps every placement of an index, so a control placed twice shows up as a count
// above one instead of being overwritten.
std::multimap<std::int32_t, Placement> placements (CobaltDriftDesign& design)
{
    std::multimap<std::int32_t, Placement> placed;
    for (auto* page : design.getPages())
        for (const auto& entry : page->entries)
            for (auto index : entry.section->getControlIndices())
                placed.insert ({ index, { page->name, entry.section->title } });
    return placed;
}

// The indices 0 to 43, 45 and 76 to 84, which is 54 in all.
std::set<std::int32_t> productControlIndices()
{
    std::set<std::int32_t> indices;
    for (std::int32_t i = 0; i <= 43; ++i)
        indices.insert (i);
    indices.insert (45);
    for (std::int32_t i = 76; i <= 84; ++i)
        indices.insert (i);
    return indices;
}
} // namespace

TEST_F (CobaltDriftDesignTest, DescriptorsCoverTheProductsControls)
{
    CobaltDriftDesign design;
    const auto descriptors = design.createControlDescriptors();

    std::set<std::int32_t> keys;
    std::map<std::int32_t, int> typeCounts;
    for (const auto& [index, descriptor] : descriptors)
    {
        keys.insert (index);
        ++typeCounts[descriptor.typeCode];
        EXPECT_EQ (descriptor.colour, 0xff000000u);
        EXPECT_EQ (descriptor.prebuiltContainer, nullptr);
        EXPECT_TRUE (descriptor.values.empty());
    }
    EXPECT_EQ (keys, productControlIndices());
    // The counts per type code add up to 54, one for each index in productControlIndices.
    EXPECT_EQ (typeCounts, (std::map<std::int32_t, int> { { 0, 2 }, { 2, 29 }, { 3, 1 }, { 4, 1 }, { 7, 1 }, { 13, 6 }, { 14, 4 }, { 16, 9 }, { 20, 1 } }));

    // Odd indices 47 to 75 (45 + 2k for k = 1 to 15), then even indices 44 to 74 (k = 0 to 15), 31
    // in all; the vector comparison also checks this order.
    std::vector<std::int32_t> expectedLinks;
    for (std::int32_t k = 1; k < 16; ++k)
        expectedLinks.push_back (45 + 2 * k);
    for (std::int32_t k = 0; k < 16; ++k)
        expectedLinks.push_back (44 + 2 * k);
    EXPECT_EQ (descriptors.at (I::Step01Value).linkedIndices, expectedLinks);
    for (const auto& [index, descriptor] : descriptors)
    {
        if (index != I::Step01Value)
        {
            EXPECT_TRUE (descriptor.linkedIndices.empty()) << index;
        }
    }

    // Each target and its amount knob meet with a pair of ticks; nothing else draws one.
    for (const auto& [index, descriptor] : descriptors)
    {
        SCOPED_TRACE (index);
        const bool target = descriptor.label == "Target";
        // An amount knob is the index just after a "Target"; count guards at() against a missing
        // index, as when index 0 looks up -1.
        const bool amountBesideTarget = descriptors.count (index - 1) != 0 && descriptors.at (index - 1).label == "Target";
        // Two flags in this order: is an amount beside a target, is itself a target.
        EXPECT_EQ (descriptor.separatorFlags, (std::vector<bool> { amountBesideTarget, target }));
        // Item texts are required for radio, on/off and waveform-knob types and for Algorithm, and
        // must be empty for every other descriptor.
        const bool hasItems = descriptor.typeCode == ContainerType::radio || descriptor.typeCode == ContainerType::onOff || descriptor.typeCode == ContainerType::waveformKnob || index == I::Algorithm;
        EXPECT_EQ (descriptor.itemTexts.empty(), ! hasItems);
    }
    // Waveform has one item text with its choices joined by "|", while the other lists hold one
    // string per choice.
    EXPECT_EQ (descriptors.at (I::Waveform).itemTexts, (std::vector<std::string> { "waveform|sin|tri|saw|sqr" }));
    EXPECT_EQ (descriptors.at (I::SequencerSnap).itemTexts, (std::vector<std::string> { "SNAP ON", "SNAP OFF" }));
    EXPECT_EQ (descriptors.at (I::Lfo2Waveform).itemTexts, (std::vector<std::string> { "sin", "tri", "saw", "isaw", "sqr", "rand" }));
    EXPECT_EQ (descriptors.at (I::Step01Value).label, "");
    EXPECT_EQ (descriptors.at (I::SequencerMeter).label, "");
}

TEST_F (CobaltDriftDesignTest, PagesPlaceEveryControlOnceInItsSection)
{
    CobaltDriftDesign design;
    const auto pages = design.getPages();
    ASSERT_EQ (pages.size(), 3u);
    EXPECT_EQ (pages[0]->name, "EFFECT");
    EXPECT_EQ (pages[1]->name, "LFO / ENV");
    EXPECT_EQ (pages[2]->name, "SEQUENCER");

    const auto placed = placements (design);
    std::set<std::int32_t> indices;
    for (const auto& [index, where] : placed)
    {
        // count sees every multimap entry for the index, so a control shown in two sections fails
        // here.
        EXPECT_EQ (placed.count (index), 1u) << index << " is placed more than once";
        indices.insert (index);
    }
    // Equal sets mean no product control is left off a page and no extra index is placed.
    EXPECT_EQ (indices, productControlIndices());

    struct Row
    {
        std::int32_t index;
        const char* page;
        const char* section;
    };
    const Row rows[] = {
        { I::Algorithm, "EFFECT", "COBALT DRIFT" },     { I::Amount, "EFFECT", "COBALT DRIFT" },
        { I::EffectDryWet, "EFFECT", "OUTPUT" },        { I::Lfo1SyncRate, "LFO / ENV", "LFO 1" },
        { I::Lfo2FreeRate, "LFO / ENV", "LFO 2" },      { I::EnvelopeAmount2, "LFO / ENV", "ENVELOPE" },
        { I::Step01Value, "SEQUENCER", "SEQUENCER" },   { I::SequencerReset, "SEQUENCER", "SEQUENCER" },
    };
    for (const auto& row : rows)
    {
        SCOPED_TRACE (row.index);
        const auto found = placed.find (row.index);
        ASSERT_NE (found, placed.end());
        EXPECT_EQ (found->second.page, row.page);
        EXPECT_EQ (found->second.section, row.section);
    }

    // Each column's cells fill the section's height.
    for (auto* page : pages)
        for (const auto& entry : page->entries)
            for (const auto& column : entry.section->columns)
            {
                // EXPECT_FLOAT_EQ allows a few units of rounding, so weights such as thirds can
                // still sum to 3.
                float sum = 0.0f;
                for (const auto& cell : column.cells)
                    sum += cell.heightWeight;
                EXPECT_FLOAT_EQ (sum, 3.0f) << entry.section->title;
            }
}

TEST_F (CobaltDriftDesignTest, RulesCategoriesAndLogo)
{
    CobaltDriftDesign design;
    const auto groups = design.getConditionGroups();
    ASSERT_EQ (groups.size(), 3u);
    // The vectors hold pointers, so equality means a second call returns the very same group
    // objects.
    EXPECT_EQ (design.getConditionGroups(), groups) << "the same records on every call";
    ASSERT_EQ (groups[0]->conditions.size(), 1u);
    EXPECT_EQ (groups[0]->conditions[0].parameterIndex, I::Algorithm);
    EXPECT_EQ (groups[0]->conditions[0].acceptedValues, (std::vector<std::int32_t> { 0, 1 }));
    EXPECT_EQ (groups[0]->targets, (std::vector<std::int32_t> { I::Ratio, I::Fine, I::Waveform, I::Attack, I::Release }));
    EXPECT_EQ (groups[1]->targets, (std::vector<std::int32_t> { I::Lfo1SyncOffset }));
    EXPECT_EQ (groups[2]->conditions[0].parameterIndex, I::Lfo2SyncMode);
    for (auto* group : groups)
        EXPECT_FALSE (group->anyMode);

    const auto switches = design.getVisibilitySwitches();
    ASSERT_EQ (switches.size(), 2u);
    EXPECT_EQ (switches[0]->parameterIndex, I::Lfo1SyncMode);
    // Three groups of one index each, with the first and third equal: 17, 15, 17 for the first
    // switch and 27, 25, 27 for the second.
    EXPECT_EQ (switches[0]->groups, (std::vector<std::vector<std::int32_t>> { { 17 }, { 15 }, { 17 } }));
    EXPECT_EQ (switches[1]->groups, (std::vector<std::vector<std::int32_t>> { { 27 }, { 25 }, { 27 } }));

    EXPECT_EQ (design.getPresetCategories(),
               (std::vector<juce::String> { "For Basses", "For Leads", "For Vocals", "For Drums", "Sequence", "Experimental" }));

    auto* logo = design.getLogoSvg();
    ASSERT_NE (logo, nullptr);
    // The 400-square viewBox matches the 400 x 400 image, so the centred drawing below is not
    // scaled and the sampled pixels line up with the SVG's own coordinates.
    EXPECT_EQ (logo->getStringAttribute ("viewBox"), "0 0 400 400");
    auto drawable = juce::Drawable::createFromSVG (*logo);
    ASSERT_NE (drawable, nullptr);
    juce::Image image (juce::Image::ARGB, 400, 400, true);
    {
        juce::Graphics g (image);
        drawable->drawWithin (g, image.getBounds().toFloat(), juce::RectanglePlacement::centred, 1.0f);
    }
    EXPECT_EQ (gui::pixelAt (image, 2, 2).getAlpha(), 0) << "transparent corner";
    EXPECT_TRUE (gui::pixelNear (image, 200, 33, juce::Colour (0xffffffff))) << "the white ring";
    EXPECT_TRUE (gui::pixelNear (image, 200, 220, juce::Colour (0xff00b8f8))) << "the accent wave";
    // The snapshot composites the transparent logo over an opaque fill so that its white parts
    // stay visible.
    juce::Image onDark (juce::Image::ARGB, 400, 400, true);
    {
        juce::Graphics g (onDark);
        g.fillAll (juce::Colour (0xff1d1d1d));
        g.drawImageAt (image, 0, 0);
    }
    gui::writeSnapshot (onDark, "editor/logo");

    // The header and the about panel show it.
    design.init();
    // init creates the header, which must then hold the logo drawable and show the logo button.
    ASSERT_NE (design.header, nullptr);
    EXPECT_NE (design.header->logoDrawable, nullptr);
    EXPECT_TRUE (design.header->logoButton.isVisible());
}
