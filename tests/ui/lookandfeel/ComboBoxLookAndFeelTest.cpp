/*
 * Tests ComboBoxLookAndFeel and CustomArrowButton. It checks how many columns the pop-up menu asks
 * for, the menu fonts, the item and panel colours, that the closed box paints nothing, and where
 * the arrow is placed and painted. Item colours are read from images painted through
 * drawPopupMenuItem and compared with the values from the static helpers itemFill and
 * itemTextColour, so the two ways of getting the colour must agree.
 */
#include "tests/ui/GuiTestBench.h"
#include "tests/ui/lookandfeel/PathPoints.h"

#include "ui/lookandfeel/ComboBoxLookAndFeel.h"
#include "ui/lookandfeel/Contrast.h"
#include "ui/lookandfeel/CustomArrowButton.h"

using gui::GuiTest;

class ComboBoxLookAndFeelTest : public GuiTest
{
};

TEST_F (ComboBoxLookAndFeelTest, OneColumnPerTwentyItemsStarted)
{
    // The columns follow items / 20 + 1: 19 items give 1, 20 give 2, and 40 or 45 give 3.
    const std::pair<int, int> rows[] = { { 1, 1 }, { 19, 1 }, { 20, 2 }, { 39, 2 }, { 40, 3 }, { 45, 3 } };
    ComboBoxLookAndFeel lookAndFeel;
    for (auto [items, columns] : rows)
    {
        SCOPED_TRACE (items);
        juce::ComboBox box;
        // One look-and-feel serves every row, so each box is detached from it before the box goes
        // out of scope.
        box.setLookAndFeel (&lookAndFeel);
        for (int i = 1; i <= items; ++i)
            box.addItem ("Item " + juce::String (i), i);
        juce::Label label;
        EXPECT_EQ (lookAndFeel.getOptionsForComboBoxPopupMenu (box, label).getMinimumNumColumns(), columns);
        box.setLookAndFeel (nullptr);
    }
}

// A long list in a low window takes as many columns as its rows need to fit the height.
TEST_F (ComboBoxLookAndFeelTest, MoreColumnsWhereTheRowsWouldNotFit)
{
    struct Row
    {
        int items, itemHeight, available, columns;
    };
    // 22 rows of 23 in 210 fit 9 to a column (9 * 23 = 207), which needs 3 columns. In 253, 11
    // fit, which needs 2. 22 rows of 29 in 200 fit 6 to a column, which needs 4. With 10 available
    // not even one row of 23 fits, and 5 items take 5 columns. With ample room, 45 items still
    // follow the per-20 rule and take 3.
    const Row rows[] = { { 22, 23, 1000, 2 }, { 22, 23, 210, 3 }, { 22, 23, 253, 2 }, { 22, 29, 200, 4 }, { 5, 23, 10, 5 }, { 45, 20, 2000, 3 } };
    for (const auto& row : rows)
    {
        SCOPED_TRACE (juce::String (row.items) + " items in " + juce::String (row.available));
        EXPECT_EQ (ComboBoxLookAndFeel::columnsToFit (row.items, row.itemHeight, row.available), row.columns);
    }
}

TEST_F (ComboBoxLookAndFeelTest, FontsItemColoursAndAnInvisibleBox)
{
    ComboBoxLookAndFeel lookAndFeel;
    // imageItems raises the menu font from 22 to 46 and keeps the light face.
    EXPECT_EQ (lookAndFeel.getPopupMenuFont().getHeight(), 22.0f);
    lookAndFeel.imageItems = true;
    EXPECT_EQ (lookAndFeel.getPopupMenuFont().getHeight(), 46.0f);
    EXPECT_EQ (lookAndFeel.getPopupMenuFont().getTypefacePtr().get(), getLightFont().getTypefacePtr().get());
    lookAndFeel.imageItems = false;

    // The current item keeps the menu colour, the hovered one brightens by 0.2, the rest halve; all at alpha 0xb2.
    struct Row
    {
        const char* name;
        bool highlighted, ticked;
        juce::Colour expected;
    };
    // Being ticked outweighs hovering: a ticked item keeps the full menu colour even when hovered.
    const Row rows[] = {
        { "ticked", false, true, juce::Colour (0xb200b8f8) },
        { "ticked and hovered", true, true, juce::Colour (0xb200b8f8) },
        { "hovered", true, false, juce::Colour (0xb22ac3f9) },
        { "other", false, false, juce::Colour (0xb2005c7c) },
    };
    for (const auto& row : rows)
    {
        SCOPED_TRACE (row.name);
        EXPECT_EQ (ComboBoxLookAndFeel::itemFill (Palette::accent, row.highlighted, row.ticked).getARGB(), row.expected.getARGB());

        // The image starts clear, so the sample at (2, 2) is the item fill alone.
        juce::Image image (juce::Image::ARGB, 120, 30, true);
        juce::Graphics g (image);
        lookAndFeel.drawPopupMenuItem (g, { 0, 0, 120, 30 }, false, true, row.highlighted, row.ticked, false, "1/16", {}, nullptr, nullptr);
        EXPECT_TRUE (gui::pixelNear (image, 2, 2, row.expected, 3));
        // Text in the middle: white on the dark rows, black where white would not stand out enough.
        const auto text = ComboBoxLookAndFeel::itemTextColour (Palette::accent, row.highlighted, row.ticked);
        // The text colour must reach a contrast ratio of at least 4.5 against the item fill laid
        // over the dark panel.
        EXPECT_GE (Contrast::ratio (text, Palette::dark.overlaidWith (row.expected)), 4.5f);
        // At least 6 near-opaque pixels must match the text colour in red and green, which shows
        // that the label was drawn.
        EXPECT_GT (gui::countPixels (image, [text] (juce::Colour c) { return c.getAlpha() > 0xf0 && std::abs (c.getRed() - text.getRed()) < 0x20 && std::abs (c.getGreen() - text.getGreen()) < 0x20; }), 5);
    }

    // The panel: dark, tinted by the menu colour at 0x40 at the top.
    juce::Image panel (juce::Image::ARGB, 50, 100, true);
    {
        juce::Graphics g (panel);
        lookAndFeel.drawPopupMenuBackground (g, 50, 100);
    }
    // The accent tint fades from alpha 0x40 at the top row to 0x0d at the bottom row.
    EXPECT_TRUE (gui::pixelNear (panel, 5, 0, Palette::dark.overlaidWith (Palette::withAlphaByte (Palette::accent, 0x40)), 3));
    EXPECT_TRUE (gui::pixelNear (panel, 5, 99, Palette::dark.overlaidWith (Palette::withAlphaByte (Palette::accent, 0x0d)), 3));

    juce::ComboBox box;
    box.setLookAndFeel (&lookAndFeel);
    box.addItemList ({ "ONE", "TWO" }, 1);
    box.setSelectedId (2, juce::dontSendNotification);
    box.setSize (120, 30);
    // The closed box paints no pixel with any alpha.
    EXPECT_EQ (gui::countPixels (gui::render (box), [] (juce::Colour c) { return c.getAlpha() != 0; }), 0);
    box.setLookAndFeel (nullptr);
}

TEST_F (ComboBoxLookAndFeelTest, ArrowButtonPlacement)
{
    CustomArrowButton next ("next", 0.0f, Palette::accent);
    CustomArrowButton previous ("previous", 0.5f, Palette::accent);

    // placedArrow centres a 20 by 20 arrow, at (5, 5) in a 30 by 30 box. Pressed moves it one unit
    // right and down, and a height of 40 moves it to y 10.
    EXPECT_TRUE (rectanglesNear (next.placedArrow (30, 30, false).getBounds(), { 5, 5, 20, 20 }));
    EXPECT_TRUE (rectanglesNear (previous.placedArrow (30, 30, false).getBounds(), { 5, 5, 20, 20 }));
    EXPECT_TRUE (rectanglesNear (next.placedArrow (30, 30, true).getBounds(), { 6, 6, 20, 20 }));
    EXPECT_TRUE (rectanglesNear (next.placedArrow (30, 40, false).getBounds(), { 5, 10, 20, 20 }));

    // Painted: the fill at the arrow's broad end, the point on the far side.
    next.setSize (30, 30);
    previous.setSize (30, 30);
    const auto right = gui::render (next);
    const auto left = gui::render (previous);
    // The fill sits at the arrow's broad end: on the left for next and on the right for previous,
    // which is built with 0.5.
    EXPECT_TRUE (gui::pixelNear (right, 7, 15, Palette::accent, 4));
    EXPECT_TRUE (gui::pixelNear (left, 22, 15, Palette::accent, 4));
    // A soft black shadow around the tip's corners.
    EXPECT_GT (right.getPixelAt (7, 4).getAlpha(), 0);
    // The shadow is present but stays below alpha 0x4c.
    EXPECT_LT (right.getPixelAt (7, 4).getAlpha(), 0x4c);
}
