/*
 * Checks the one-line and multi-line text fitting helpers against widths measured with the same
 * light font at the minimum text height, so every limit in the tests is a real string width. The
 * fixture's widthOf is the ruler for each expectation, and the tests pass fractions of a measured
 * width to force each fitting case.
 */
#include "tests/ui/GuiTestBench.h"

#include "ui/lookandfeel/LayoutMetrics.h"
#include "ui/lookandfeel/TextFit.h"

using gui::GuiTest;

class TextFitTest : public GuiTest
{
protected:
    // The font used both to fit and to measure, which keeps the width comparisons exact.
    juce::Font font = getLightFont().withHeight (TextFit::minimumHeight);
    float widthOf (const juce::String& text) const { return font.getStringWidthFloat (text); }
};

// A long text: on one line at a smaller height, or its start with "…"; never wider than asked.
TEST_F (TextFitTest, OneLineShrinksThenShortens)
{
    const juce::String name = "WIDE EVENING CHOIR OVER DISTANT HILLS";
    const auto whole = widthOf (name);

    // One pixel of slack over the measured width: a name that fits comes back unchanged.
    EXPECT_EQ (TextFit::shortened (font, name, whole + 1.0f), name);
    const auto cut = TextFit::shortened (font, name, 0.5f * whole);
    EXPECT_TRUE (cut.endsWith (TextFit::ellipsis())) << cut;
    EXPECT_TRUE (name.startsWith (cut.dropLastCharacters (1))) << cut;
    EXPECT_LE (widthOf (cut), 0.5f * whole);
    // A zero width still yields the ellipsis itself rather than an empty string, even though the
    // ellipsis cannot fit.
    EXPECT_EQ (TextFit::shortened (font, name, 0.0f), TextFit::ellipsis());

    EXPECT_FLOAT_EQ (TextFit::heightForOneLine (font, name, whole + 1.0f, 13.0f), 13.0f);
    // The last argument is the floor height; with 80% of the width the result lands between the
    // floor and 13.
    const auto smaller = TextFit::heightForOneLine (font, name, 0.8f * whole, 13.0f, 6.0f);
    EXPECT_LT (smaller, 13.0f);
    EXPECT_LE (font.withHeight (smaller).getStringWidthFloat (name), 0.8f * whole);
    EXPECT_FLOAT_EQ (TextFit::heightForOneLine (font, name, 0.1f * whole, 13.0f, 6.0f), 6.0f) << "no smaller than the floor";
}

// Wrapping breaks at blanks, inside a word only when the word is wider than a line; when the
// lines are too many, only the named part loses characters, from its middle.
TEST_F (TextFitTest, WrapsAndCutsOnlyTheNamedPart)
{
    // The line width is exactly the first line's measured width, so this also checks that a line
    // equal to the limit is kept.
    const auto width = widthOf ("THE STAR OF WIDE EVENING");
    const auto lines = TextFit::wrapped (font, "THE STAR OF WIDE EVENING CHOIR", width);
    ASSERT_EQ (lines.size(), 2);
    EXPECT_EQ (lines[0], "THE STAR OF WIDE EVENING");
    EXPECT_EQ (lines[1], "CHOIR");

    const auto word = juce::String::repeatedString ("AB", 40);
    const auto broken = TextFit::wrapped (font, word, width);
    EXPECT_GT (broken.size(), 1);
    // Joining with no separator must give the word back, so breaking inside it adds and drops no
    // character.
    EXPECT_EQ (broken.joinIntoString (""), word);
    for (const auto& line : broken)
        EXPECT_LE (widthOf (line), width) << line;

    const juce::String lead = "The star of " + juce::String::repeatedString ("VERY LONG NAME ", 8) + "could not be saved";
    const juce::String reason = ": the settings file was busy.";
    // At most three lines; the range 0 to lead.length() marks the lead as the only part that may
    // be cut, which leaves the reason whole.
    const auto cut = TextFit::wrappedCuttingMiddle (font, lead + reason, width, 3, 0, lead.length());
    ASSERT_EQ (cut.size(), 3);
    const auto shown = cut.joinIntoString (" ");
    EXPECT_TRUE (shown.startsWith ("The star of VERY")) << shown;
    EXPECT_TRUE (shown.endsWith (" could not be saved" + reason)) << shown;
    EXPECT_TRUE (shown.contains (TextFit::ellipsis())) << shown;
    EXPECT_TRUE (TextFit::wrappedCuttingMiddle (font, lead + reason, widthOf ("THE STAR OF"), 1, 0, lead.length()).isEmpty())
        << "the reason alone needs more than one line";
}
