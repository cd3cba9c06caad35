/*
 * Tests PresetButtonLookAndFeel through its static helpers and through rendered pixels. The
 * helpers covered are the fonts and corner radii that follow the height, and the inset pill a
 * toggle is drawn in. The rendered checks cover text-button fill and outline per state, when a
 * toggle draws its outline, and whether toggle text comes out black or white. Each case builds a
 * button with a fresh look-and-feel through Owned, renders it with gui::render and samples pixels
 * with small colour tolerances.
 */
#include "tests/ui/GuiTestBench.h"

#include "ui/lookandfeel/Contrast.h"
#include "ui/lookandfeel/PresetButtonLookAndFeel.h"

using gui::GuiTest;

namespace
{
// Owns a look-and-feel and a button of type ButtonType. The destructor detaches the button before
// either member is destroyed, so the button never holds a look-and-feel that is gone.
template <typename ButtonType>
struct Owned
{
    Owned (int w, int h)
    {
        button.setSize (w, h);
        button.setLookAndFeel (&lookAndFeel);
        // The expected fills in the tests refer to these three colours: the base fill for normal
        // or off, the on colour for pressed or on, and white text on it.
        button.setColour (juce::TextButton::buttonColourId, juce::Colour (0xff303030));
        button.setColour (juce::TextButton::buttonOnColourId, juce::Colour (0xff00b8f8));
        button.setColour (juce::TextButton::textColourOnId, juce::Colours::white);
    }
    ~Owned() { button.setLookAndFeel (nullptr); }

    PresetButtonLookAndFeel lookAndFeel;
    ButtonType button;
};
} // namespace

class PresetButtonLookAndFeelTest : public GuiTest
{
};

TEST_F (PresetButtonLookAndFeelTest, FontsAndRadiiFollowTheHeight)
{
    PresetButtonLookAndFeel lookAndFeel;
    juce::TextButton button;
    // 16.8 for a height of 24 is 0.7 of the height.
    EXPECT_NEAR (lookAndFeel.getTextButtonFont (button, 24).getHeight(), 16.8f, 1.0e-4f);
    EXPECT_EQ (PresetButtonLookAndFeel::textButtonRadius (24), 6.0f);
    EXPECT_EQ (PresetButtonLookAndFeel::textButtonRadius (30), 7.0f);

    juce::Label label;
    label.setSize (100, 25);
    // A 25-high label gets a 20-high font, 0.8 of its height, in the light typeface, compared by
    // typeface pointer.
    EXPECT_NEAR (lookAndFeel.getLabelFont (label).getHeight(), 20.0f, 1.0e-4f);
    EXPECT_EQ (lookAndFeel.getLabelFont (label).getTypefacePtr().get(), getLightFont().getTypefacePtr().get());

    // The pill is inset 2 pixels on each side and 1 at top and bottom, so 60 x 20 gives 56 x 18.
    // At 3 x 1 the size stops at zero instead of going negative, while the origin stays at (2, 1).
    EXPECT_EQ (PresetButtonLookAndFeel::togglePill (60, 20), juce::Rectangle<int> (2, 1, 56, 18));
    EXPECT_EQ (PresetButtonLookAndFeel::togglePill (3, 1), juce::Rectangle<int> (2, 1, 0, 0));
}

TEST_F (PresetButtonLookAndFeelTest, TextButtonColours)
{
    struct Row
    {
        const char* name;
        juce::Button::ButtonState state;
        bool enabled;
        juce::Colour fill, outline;
    };
    // Each row sets the state and enabled flag, then gives the fill expected at the centre (40,
    // 12) and the outline expected on the top row y = 0. For the disabled row, white divided by
    // 1.4 gives 255 / 1.4 ≈ 182, which is 0xb6 per channel.
    const Row rows[] = {
        { "normal", juce::Button::buttonNormal, true, juce::Colour (0xff303030), juce::Colours::white },
        { "hovered: 0.08 brighter", juce::Button::buttonOver, true, juce::Colour (0xff303030).brighter (0.08f), juce::Colours::white },
        { "pressed and hovered: the on colour as it is", juce::Button::buttonDown, true, juce::Colour (0xff00b8f8), juce::Colours::white },
        { "disabled: the outline at 1 / 1.4", juce::Button::buttonNormal, false, juce::Colour (0xff303030), juce::Colour (0xffb6b6b6) },
    };
    for (const auto& row : rows)
    {
        SCOPED_TRACE (row.name);
        Owned<juce::TextButton> owned (80, 24);
        owned.button.setEnabled (row.enabled);
        owned.button.setState (row.state);
        const auto image = gui::render (owned.button);
        // Tolerances of 2 and 3 absorb rounding and edge blending.
        EXPECT_TRUE (gui::pixelNear (image, 40, 12, row.fill, 2));
        EXPECT_TRUE (gui::pixelNear (image, 40, 0, row.outline, 3));
    }
}

TEST_F (PresetButtonLookAndFeelTest, ToggleOutlineOnlyForAColourOtherThanTransparentBlack)
{
    const juce::Colour red (0xffff0000);
    // Transparent black must give no outline and red must give one; both cases keep the fill
    // inside and leave the inset margin empty.
    for (auto outline : { juce::Colour (0x00000000), red })
    {
        SCOPED_TRACE (outline.toDisplayString (true));
        Owned<juce::ToggleButton> owned (100, 40);
        owned.button.setColour (juce::TextButton::textColourOffId, outline);
        const auto image = gui::render (owned.button);
        // The pill's top edge at y = 1, drawn 0.04 x 38 thick.
        const bool redEdge = image.getPixelAt (50, 1).getRed() > 0x80;
        EXPECT_EQ (redEdge, outline == red);
        EXPECT_TRUE (gui::pixelNear (image, 50, 6, juce::Colour (0xff303030), 2));
        // x = 0 lies left of the pill's 2-pixel inset, so nothing is drawn there.
        EXPECT_EQ (image.getPixelAt (0, 20).getAlpha(), 0);
    }

    Owned<juce::ToggleButton> on (100, 40);
    on.button.setToggleState (true, juce::dontSendNotification);
    // A toggle that is on fills its pill with the on colour.
    EXPECT_TRUE (gui::pixelNear (gui::render (on.button), 50, 6, juce::Colour (0xff00b8f8), 2));

    Owned<juce::ToggleButton> narrow (3, 20);
    narrow.button.setButtonText ("TEXT");
    // A 3-wide button gets a zero-width pill, and nothing at all is drawn, text included.
    EXPECT_EQ (gui::countPixels (gui::render (narrow.button), [] (juce::Colour c) { return c.getAlpha() != 0; }), 0);
}

// A toggle's text takes white or black, whichever stands out more from its fill: black on the
// accent of a toggle that is on, white on the dark fill of one that is off.
TEST_F (PresetButtonLookAndFeelTest, ToggleTextStandsOutFromItsFill)
{
    struct Row
    {
        const char* name;
        bool on;
        juce::Colour fill, text;
    };
    const Row rows[] = { { "on: the accent", true, juce::Colour (0xff00b8f8), juce::Colours::black },
                         { "off: dark grey", false, juce::Colour (0xff303030), juce::Colours::white } };
    for (const auto& row : rows)
    {
        SCOPED_TRACE (row.name);
        gui::ScopedEditorMetrics metrics (330.0f);
        Owned<juce::ToggleButton> owned (120, 30);
        owned.button.setButtonText ("FOR BASSES");
        owned.button.setToggleState (row.on, juce::dontSendNotification);
        const auto image = gui::render (owned.button);
        const auto pill = PresetButtonLookAndFeel::togglePill (120, 30);
        // Keeps to where letters sit, away from the rounded ends. At 120 x 30 the pill is (2, 1,
        // 116, 28); reducing by 14 and 28 / 8 = 3 gives (16, 4, 88, 22).
        const auto band = pill.reduced (pill.getHeight() / 2, pill.getHeight() / 8);

        // Letters blend from the fill towards the text colour, never away from it.
        const auto textLuminance = Contrast::luminance (row.text);
        // Any pixel blended between fill and text has a luminance distance from the text within 0
        // to fillDistance; 0.05 is slack for rounding.
        const auto fillDistance = std::abs (Contrast::luminance (row.fill) - textLuminance);
        const auto distance = [textLuminance] (juce::Colour c) { return std::abs (Contrast::luminance (c) - textLuminance); };
        // More than 10 pixels close to the text luminance show that the letters are really drawn
        // in that colour.
        EXPECT_GT (gui::countPixels (image, band, [&] (juce::Colour c) { return distance (c) < 0.05f; }), 10) << "letters in the text colour";
        EXPECT_EQ (gui::countPixels (image, band, [&] (juce::Colour c) { return distance (c) > fillDistance + 0.05f; }), 0)
            << "no letter in the other colour";
    }
}
