/*
 * Checks where the tooltip look-and-feel places a tip in an editor at the default, smallest and
 * largest sizes, how it breaks text into lines, and what it draws. Each row sets the editor scale
 * through ScopedEditorMetrics before asking for the font, bounds and lines, because the tip font
 * follows the editor's own text size. The drawing test paints a tip into an image and probes
 * pixels for the frame, the fill and each text row.
 */
#include "tests/ui/GuiTestBench.h"

#include "ui/lookandfeel/Contrast.h"
#include "ui/lookandfeel/TextFit.h"
#include "ui/lookandfeel/TooltipLookAndFeel.h"

using gui::GuiTest;

class TooltipLookAndFeelTest : public GuiTest
{
};

// A tip lies wholly inside the editor wherever the pointer is, under it where there is room and
// over it near the bottom; a text wider than the editor takes more lines instead of leaving it.
TEST_F (TooltipLookAndFeelTest, TipsStayInsideTheEditorAtItsScale)
{
    const auto longName = juce::String ("SLOW EVOLVING PAD WITH SHIMMERING TAILS AND A LONG NAME TOO");
    struct Row
    {
        const char* name;
        int editorHeight;
        juce::String text;
        juce::Point<float> pointer; // fractions of the editor
        bool wraps;
        bool below;
    };
    const Row rows[] = {
        { "default size, the name in the header", 330, longName, { 0.45f, 0.05f }, false, true },
        { "at the right edge", 330, longName, { 0.99f, 0.05f }, false, true },
        { "at the left edge", 330, longName, { 0.01f, 0.05f }, false, true },
        { "near the bottom", 330, longName, { 0.5f, 0.97f }, false, false },
        { "smallest size", 264, longName, { 0.45f, 0.05f }, false, true },
        { "largest size", 495, longName, { 0.45f, 0.05f }, false, true },
        { "wider than the editor", 330, juce::String::repeatedString (longName + " ", 6).trim(), { 0.45f, 0.05f }, true, true },
        { "one word wider than the editor", 330, juce::String::repeatedString ("W", 200), { 0.45f, 0.05f }, true, true },
    };

    for (const auto& row : rows)
    {
        SCOPED_TRACE (row.name);
        const gui::ScopedEditorMetrics metrics ((float) row.editorHeight);
        // The width keeps the 720 by 330 proportion: a height of 330 gives 720, 264 gives 576 and
        // 495 gives 1080.
        const juce::Rectangle<int> editor (0, 0, row.editorHeight * 720 / 330, row.editorHeight);
        const auto pointer = juce::Point<float> (row.pointer.x * (float) editor.getWidth(), row.pointer.y * (float) editor.getHeight()).roundToInt();

        const auto font = TooltipLookAndFeel::tipFont();
        EXPECT_GE (font.getHeight(), TextFit::minimumHeight);
        EXPECT_NEAR (font.getHeight(), std::max (getUIFont().getHeight(), TextFit::minimumHeight), 1.0e-4f) << "the editor's own text size";

        TooltipLookAndFeel lookAndFeel;
        const auto tip = lookAndFeel.getTooltipBounds (row.text, pointer, editor);
        // The one-pixel margin means the tip may not even touch the editor's edge.
        EXPECT_TRUE (editor.reduced (1).contains (tip)) << tip.toString();
        // A tip whose top lies below the pointer counts as placed under it.
        EXPECT_EQ (tip.getY() > pointer.y, row.below);
        const auto lines = TooltipLookAndFeel::tipLines (row.text, font, editor.getWidth());
        EXPECT_EQ (lines.size() > 1, row.wraps);
        // Multi-word rows are rejoined with blanks and the single 200-character word with nothing,
        // so any lost or added character fails.
        EXPECT_EQ (lines.joinIntoString (row.text.containsChar (' ') ? " " : ""), row.text) << "every character shown";
        EXPECT_GE (tip.getHeight(), (int) (font.getHeight() * (float) lines.size()));
        for (const auto& line : lines)
            EXPECT_LE (font.getStringWidthFloat (line), (float) tip.getWidth()) << line;
    }

    // The text colour against the fill must reach a contrast ratio of at least 4.5.
    EXPECT_GE (Contrast::ratio (TooltipLookAndFeel::textColour, TooltipLookAndFeel::fillColour), 4.5f);
}

// What a tip draws: its fill, its frame and every line of its text, all inside the tip.
TEST_F (TooltipLookAndFeelTest, DrawsTheWholeTextOnItsFill)
{
    const gui::ScopedEditorMetrics metrics (330.0f);
    TooltipLookAndFeel lookAndFeel;
    const auto text = juce::String::repeatedString ("SLOW EVOLVING PAD WITH SHIMMERING TAILS ", 6).trim();
    const auto tip = lookAndFeel.getTooltipBounds (text, { 360, 17 }, { 0, 0, 720, 330 });

    // Cleared to transparent, so only what drawTooltip paints shows up.
    juce::Image image (juce::Image::ARGB, tip.getWidth(), tip.getHeight(), true);
    {
        // The Graphics lives in its own scope so drawing is finished before the image is written
        // and probed.
        juce::Graphics g (image);
        lookAndFeel.drawTooltip (g, text, tip.getWidth(), tip.getHeight());
    }
    gui::writeSnapshot (image, "tooltip-wrapped");

    const auto font = TooltipLookAndFeel::tipFont();
    const auto lines = TooltipLookAndFeel::tipLines (text, font, 720);
    ASSERT_GE (lines.size(), 2);
    // Column 0 at half height lies on the frame, which is drawn in the text colour.
    EXPECT_TRUE (gui::pixelNear (image, 0, tip.getHeight() / 2, TooltipLookAndFeel::textColour)) << "the frame";
    EXPECT_TRUE (gui::pixelNear (image, 2, 2, TooltipLookAndFeel::fillColour));
    // Text in the middle of each line's row.
    for (int line = 0; line < lines.size(); ++line)
    {
        SCOPED_TRACE (line);
        // pad splits the height left over after the text rows evenly above and below; the same
        // inset is taken from the sides of each row.
        const auto pad = (tip.getHeight() - (int) (font.getHeight() * (float) lines.size())) / 2;
        const juce::Rectangle<int> row (pad, pad + (int) (font.getHeight() * (float) line), tip.getWidth() - 2 * pad, (int) font.getHeight());
        // More than 20 pixels brighter than 0.7 inside a row counts as text drawn there.
        EXPECT_GT (gui::countPixels (image, row, [] (juce::Colour c) { return c.getBrightness() > 0.7f; }), 20);
    }
}
