/*
 * Checks how Page lays sections out from weighted entries and how Section gathers, finalises and
 * places its controls. Each page entry gives a section, a width weight, a row, a height weight and
 * an anchor entry, and the page's total width and height come from these weights. A Section turns
 * its columns into control indices, takes containers through addControl, and styles and hides them
 * in finalise. The layout then splits the inset content area by column widths and cell heights.
 * Tests use empty sections or real containers over kernel parameters.
 */
#include "tests/ui/containers/ContainerTestSupport.h"

#include "editor/shell/Page.h"
#include "editor/shell/Section.h"
#include "ui/containers/KnobContainer.h"
#include "ui/containers/LEDContainer.h"
#include "ui/containers/OnOffContainer.h"

namespace containers
{
namespace
{
// Builds a section with no columns, so page layout can be checked with no controls inside.
std::unique_ptr<Section> emptySection (const char* title = "s")
{
    return std::make_unique<Section> (std::vector<SectionColumn> {}, title, 0xff00b8f8);
}
} // namespace

TEST (PageLayout, RowsWeightsAndAnchors)
{
    auto a = emptySection(), b = emptySection(), c = emptySection();
    {
        Page page ({ { a.get(), 5.5f, 0, 1.0f, 0 }, { b.get(), 1.7f, 0, 1.0f, 0 } }, "EFFECT");
        // The total width is the row's width weights added up: 5.5 + 1.7 = 7.2.
        EXPECT_FLOAT_EQ (page.totalWidth, 7.2f);
        EXPECT_FLOAT_EQ (page.totalHeight, 1.0f);
        page.setBounds (0, 0, 720, 240);
        // The first section gets its share of the 720 pixels: 720 * 5.5 / 7.2 = 550, and the
        // second starts at that x.
        EXPECT_EQ (a->getBounds(), juce::Rectangle<int> (0, 0, (int) (720 * 5.5f / 7.2f), 240));
        EXPECT_EQ (b->getX(), (int) (720 * 5.5f / 7.2f));
        EXPECT_EQ (b->getHeight(), 240) << "one row: every section at full height";
    }
    {
        // Row 0: weights 1 and 2 count as 1; row 1 under entry 1; row 2 under entry 2.
        Page page ({ { a.get(), 1.0f, 0, 1.0f, 0 }, { b.get(), 1.0f, 0, 2.0f, 0 }, { c.get(), 1.0f, 1, 1.0f, 1 } }, "P");
        // Both row-0 sections add 1 + 1 to the width, and the second row brings the height to 2.
        EXPECT_FLOAT_EQ (page.totalWidth, 2.0f);
        EXPECT_FLOAT_EQ (page.totalHeight, 2.0f);
        page.setBounds (0, 0, 200, 100);
        // 200 pixels over width 2 gives 100 per unit, and 100 pixels over two rows gives 50 per
        // row, so weight 2 fills all 100.
        EXPECT_EQ (b->getBounds(), juce::Rectangle<int> (100, 0, 100, 100)) << "a height weight of 2 spans two rows";
        EXPECT_EQ (c->getBounds(), juce::Rectangle<int> (100, 100, 100, 50)) << "a new row starts at its anchor's left edge, below it";
    }
    {
        auto d = emptySection();
        // Anchor 9 names none of the four entries, which puts d under all of them.
        Page page ({ { a.get(), 1.0f, 0, 1.0f, 0 }, { b.get(), 1.0f, 1, 1.0f, 0 }, { c.get(), 1.0f, 2, 1.0f, 1 }, { d.get(), 1.0f, 3, 1.0f, 9 } }, "P");
        // Four rows in 400 pixels give 100 pixels each.
        page.setBounds (0, 0, 100, 400);
        EXPECT_EQ (b->getY(), 100);
        EXPECT_EQ (c->getY(), 200) << "a third row lies under the second, not past it";
        EXPECT_EQ (d->getBounds(), juce::Rectangle<int> (0, 300, 100, 100)) << "an anchor naming no entry starts under everything";
    }
}

TEST_F (ContainerTest, SectionIndicesFinaliseAndLayout)
{
    // The first column's height weights 1 + 0.5 + 1.5 add up to 3, and the columns' widths 1.0 +
    // 1.4 add up to 2.4.
    SectionColumn first { { { I::Algorithm, 1.0f, 0.0f, 1.0f, {} }, { I::SourceChannel, 0.5f, 0.0f, 1.0f, {} }, { I::EffectSmooth, 1.5f, 0.0f, 1.0f, {} } }, 1.0f };
    SectionColumn second { { { I::Lfo1SyncRate, 3.0f, 0.0f, 1.0f, { I::Lfo1FreeRate } } }, 1.4f };
    Section section ({ first, second }, "Title mixed case", 0xff54bd61);
    EXPECT_EQ (section.title, "TITLE MIXED CASE");
    // Indices follow column order, and a cell's extra indices come straight after its own.
    EXPECT_EQ (section.getControlIndices(), (std::vector<std::int32_t> { I::Algorithm, I::SourceChannel, I::EffectSmooth, I::Lfo1SyncRate, I::Lfo1FreeRate }));

    std::vector<std::unique_ptr<KnobContainer>> knobs;
    for (auto index : section.getControlIndices())
    {
        knobs.push_back (std::make_unique<KnobContainer> (kernelParameter (index), "k", std::vector<std::string> {}));
        section.addControl (index, knobs.back().get());
    }
    // finalise gives every added control the section's colour and leaves each cell's later
    // controls hidden.
    section.finalise();
    for (auto& knob : knobs)
        EXPECT_EQ (knob->accentColour, juce::Colour (0xff54bd61));
    EXPECT_TRUE (knobs[3]->isVisible());
    EXPECT_FALSE (knobs[4]->isVisible()) << "after finalise only a cell's first control shows";

    gui::ScopedEditorMetrics metrics (330.0f);
    section.setBounds (0, 0, 240, 300);
    const auto m = getLayoutUnit();
    const auto content = section.contentBounds;
    // The content is inset by two layout units at each side and one unit at the top and bottom.
    EXPECT_EQ (content, juce::Rectangle<int> ((int) (2 * m), (int) m, 240 - 2 * (int) (2 * m), 300 - 2 * (int) m));
    EXPECT_FLOAT_EQ (section.titleHeight, getUIFont().getHeight() * 1.5f * 1.1f);

    // Each unit of column width is the content width divided by 2.4, and each unit of height is
    // the space under the title divided by 3.
    const auto sx = (float) content.getWidth() / 2.4f;
    const auto sy = ((float) content.getHeight() - section.titleHeight) / 3.0f;
    // Control 1 starts one height unit below the title, under control 0, and is one pixel wider
    // and taller than its cell.
    EXPECT_EQ (knobs[1]->getBounds(), juce::Rectangle<int> (content.getX(), (int) (content.getY() + section.titleHeight + 1.0f * sy), (int) (sx + 1), (int) (0.5f * sy + 1)))
        << "control 1 gets one sixth of the height below the title";
    // Control 3 starts one width unit right, past the first column's weight of 1.0.
    EXPECT_EQ (knobs[3]->getX(), (int) (content.getX() + 1.0f * sx));
    EXPECT_EQ (knobs[4]->getBounds(), knobs[3]->getBounds()) << "extra controls share the cell";

    // Metrics of 100 give a layout unit of exactly 1, so the inset is 2 by 1 pixels.
    gui::ScopedEditorMetrics small (100.0f);
    ASSERT_EQ (getLayoutUnit(), 1.0f);
    section.resized();
    EXPECT_EQ (section.contentBounds.getPosition(), juce::Point<int> (2, 1)) << "the unit never falls below 1";
}

TEST_F (ContainerTest, SectionTitleSwitchAndLed)
{
    Section section ({}, "lfo", 0xffffa600);
    section.titleSwitchIndex = I::SequencerSnap;
    section.titleSwitchEnabled = true;
    section.ledIndex = I::Lfo1Meter;
    // With no cells, the only indices are the title switch and then the LED.
    EXPECT_EQ (section.getControlIndices(), (std::vector<std::int32_t> { I::SequencerSnap, I::Lfo1Meter }));

    OnOffContainer onOff (kernelParameter (I::SequencerSnap), "On", {});
    LEDContainer led (output (I::Lfo1Meter), "Led");
    section.addControl (I::SequencerSnap, &onOff);
    section.addControl (I::Lfo1Meter, &led);
    // Title controls go to their own slots and never into the cell containers.
    EXPECT_TRUE (section.containers.empty());
    EXPECT_EQ (section.titleSwitch, &onOff);
    EXPECT_FALSE (onOff.hasTitle);
    EXPECT_TRUE (onOff.lookAndFeel.onText.isEmpty());
    EXPECT_TRUE (led.view->decay);
    section.finalise();
    EXPECT_EQ (led.accentColour, juce::Colour (0xffffa600)) << "a section without cells still colours its title controls";

    section.setBounds (0, 0, 200, 100);
    const auto th = (int) section.titleHeight;
    // The switch is a square as tall as the title and sits at x 0, level with the content top.
    EXPECT_EQ (onOff.getBounds(), juce::Rectangle<int> (0, section.contentBounds.getY(), th, th));
    // The LED is a square at the right, ending at the section's 200-pixel edge.
    EXPECT_EQ (led.getX(), (int) (200 - section.titleHeight));
}
} // namespace containers
