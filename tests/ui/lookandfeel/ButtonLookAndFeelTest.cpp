/*
 * Tests the button icon paths and ButtonLookAndFeel. Icon paths are compared point by point in
 * boxes of known size. Toggles and text buttons are rendered to images, and chosen pixels are
 * compared with palette colours. Toggle and Pill each pair one button with its own look-and-feel,
 * so every case starts from default settings and changes only the public flags it tests before
 * rendering. Tests that depend on line thickness set the editor metrics first through a scoped
 * object.
 */
#include "tests/ui/GuiTestBench.h"
#include "tests/ui/lookandfeel/PathPoints.h"

#include "ui/lookandfeel/ButtonIcons.h"
#include "ui/lookandfeel/ButtonLookAndFeel.h"

using gui::GuiTest;
using P = juce::Point<float>;

namespace
{
// Compares the path's points in order with the expected list, allowing 0.001 on each axis. A count
// mismatch ends the check before the loop, so a short path is never indexed past expected's end.
void expectPoints (const juce::Path& path, std::vector<P> expected)
{
    const auto points = pathPoints (path);
    ASSERT_EQ (points.size(), expected.size());
    for (size_t i = 0; i < points.size(); ++i)
    {
        EXPECT_NEAR (points[i].x, expected[i].x, 1.0e-3f) << "point " << i;
        EXPECT_NEAR (points[i].y, expected[i].y, 1.0e-3f) << "point " << i;
    }
}

// Matches pixels that are more than faintly visible (alpha above 0x20) and whose colour, made
// opaque, is within 24 of the accent. Antialiased text edges are part transparent, so alpha is
// forced to 255 before the colour is compared.
bool isAccent (juce::Colour c)
{
    return c.getAlpha() > 0x20 && gui::coloursNear (c.withAlpha ((juce::uint8) 255), Palette::accent, 24);
}

// One toggle with its own look-and-feel, destroyed in the right order.
struct Toggle
{
    // The default 80 by 30 size is the size the toggleBox and pixel positions in the tests assume.
    explicit Toggle (const juce::String& text, int w = 80, int h = 30)
    {
        button.setButtonText (text);
        button.setSize (w, h);
        button.setLookAndFeel (&lookAndFeel);
    }
    // Members are destroyed in reverse order, the button before lookAndFeel. Clearing the link
    // first means the button never points at a look-and-feel that is being torn down.
    ~Toggle() { button.setLookAndFeel (nullptr); }

    ButtonLookAndFeel lookAndFeel;
    juce::ToggleButton button;
};

// The same pairing for a text button at a fixed 80 by 30, used to check the pill corners and the
// colours of each state.
struct Pill
{
    Pill()
    {
        button.setSize (80, 30);
        button.setLookAndFeel (&lookAndFeel);
    }
    ~Pill() { button.setLookAndFeel (nullptr); }

    ButtonLookAndFeel lookAndFeel;
    juce::TextButton button;
};
} // namespace

// In a 100 by 100 box the waves keep a 15 unit margin on both sides and span 25 to 75 vertically,
// so each vertex can be stated exactly. The last argument is the line thickness, as the
// forward/backward case below shows.
TEST (ButtonIcons, KeyPointsAt100x100)
{
    expectPoints (makeButtonIcon ("saw", 100, 100, 1).stroke, { P (15, 75), P (85, 25), P (85, 75) });
    expectPoints (makeButtonIcon ("isaw", 100, 100, 1).stroke, { P (15, 25), P (85, 75), P (85, 25) });
    expectPoints (makeButtonIcon ("sqr", 100, 100, 1).stroke, { P (15, 50), P (15, 25), P (50, 25), P (50, 75), P (85, 75), P (85, 50) });
    // The triangle peaks a quarter of the way across the 70 wide span (15 + 17.5 = 32.5) and dips
    // at three quarters (67.5).
    expectPoints (makeButtonIcon ("tri", 100, 100, 1).stroke, { P (15, 50), P (32.5f, 25), P (67.5f, 75), P (85, 50) });

    // The staircase: level 400 of A = -50 lifts the first step by 20; x in whole pixels.
    const auto rand = pathPoints (makeButtonIcon ("rand", 100, 100, 1).stroke);
    ASSERT_EQ (rand.size(), 13u);
    // The first step runs from x 15 to x 26 at y 55.
    EXPECT_EQ (rand[1], P (15, 55));
    EXPECT_EQ (rand[2], P (26, 55));
    EXPECT_EQ (rand[12], P (85, 75 - 27));

    // The sine: 201 points from the middle line, its first crest at the top line.
    const auto sine = pathPoints (makeButtonIcon ("sin", 100, 100, 1).stroke);
    // 201 points make 200 intervals, so index 50 lies a quarter of the way along the span, where a
    // single period has its crest at 25. Index 150, at three quarters, is the trough at 75.
    ASSERT_EQ (sine.size(), 201u);
    EXPECT_TRUE (pointsNear (sine.front(), P (15, 50)));
    EXPECT_NEAR (sine[50].y, 25.0f, 0.05f);
    EXPECT_NEAR (sine[150].y, 75.0f, 0.05f);

    // The arrowhead of "forward" and the dot of "serial" are filled.
    const auto forward = makeButtonIcon ("forward", 100, 100, 1);
    // The filled head spans x 65 to 85, ending at the same right margin as the waves, and y 30 to
    // 70.
    EXPECT_EQ (forward.fill.getBounds(), juce::Rectangle<float> (65, 30, 20, 40));
    const auto serial = makeButtonIcon ("serial", 100, 100, 1);
    EXPECT_EQ (serial.fill.getBounds(), juce::Rectangle<float> (60.5f, 43, 14, 14));
    // The serial icon strokes five sub-paths, and parallel4 fills four separate shapes.
    EXPECT_EQ (subPathCount (serial.stroke), 5);
    EXPECT_EQ (subPathCount (makeButtonIcon ("parallel4", 100, 100, 1).fill), 4);

    // forward/backward: one arrow each way, the lines stopping short of the heads by the line thickness.
    const auto both = makeButtonIcon ("forward/backward", 100, 100, 2);
    EXPECT_TRUE (rectanglesNear (both.fill.getBounds(), { 15, 10, 70, 80 }));
    // With thickness 2 the line ends at 83, two short of the head's tip at 85.
    EXPECT_EQ (pathPoints (both.stroke)[1], P (83, 30));
}

// All 21 listed names are checked in a wide 100 by 60 box. Each must stroke something, and its
// stroke and fill together must stay inside the box.
TEST (ButtonIcons, EveryNameDrawsInsideItsBoxAndOthersDrawNothing)
{
    ASSERT_EQ (buttonIconNames().size(), 21);
    for (const auto& name : buttonIconNames())
    {
        SCOPED_TRACE (name);
        const auto icon = makeButtonIcon (name, 100, 60, 1);
        EXPECT_FALSE (icon.stroke.isEmpty());
        // The fill's bounds count only when the fill is not empty; otherwise the stroke bounds are
        // joined with themselves.
        const auto bounds = icon.stroke.getBounds().getUnion (icon.fill.isEmpty() ? icon.stroke.getBounds() : icon.fill.getBounds());
        EXPECT_TRUE (juce::Rectangle<float> (0, 0, 100, 60).contains (bounds)) << bounds.toString();
    }
    // Names match by case, so "Sin" is not "sin". Both an unknown name and the empty name give an
    // empty icon.
    EXPECT_TRUE (makeButtonIcon ("Sin", 100, 100, 1).isEmpty());
    EXPECT_TRUE (makeButtonIcon ("", 100, 100, 1).isEmpty());

    // The notch dips below the bottom line.
    EXPECT_NEAR (makeButtonIcon ("notch", 100, 100, 1).stroke.getBounds().getBottom(), 82.5f, 0.5f);

    // In a 40 by 40 box at (10, 20), the path starts at the box centre (30, 40), and the symbol
    // spans the box's full height from y 20.
    const auto power = makePowerSymbol ({ 10, 20, 40, 40 });
    EXPECT_EQ (pathPoints (power).front(), P (30, 40));
    EXPECT_NEAR (power.getBounds().getY(), 20.0f, 1.0e-3f);
    EXPECT_NEAR (power.getBounds().getHeight(), 40.0f, 0.01f);
}

class ButtonLookAndFeelTest : public GuiTest
{
};

// toggleText falls back to ON or OFF for empty text. It cuts the text to maxTextLength only when
// that limit is above zero, so 0 and -1 both leave "SLOWER" whole.
TEST_F (ButtonLookAndFeelTest, ToggleTextAndBox)
{
    struct Row
    {
        const char* name;
        juce::String text;
        bool on;
        int maxLength;
        juce::String expected;
    };
    const Row rows[] = {
        { "empty on", "", true, -1, "ON" },
        { "empty off", "", false, -1, "OFF" },
        { "cut to 3", "SLOWER", false, 3, "SLO" },
        { "not cut at 0", "SLOWER", false, 0, "SLOWER" },
        { "not cut at -1", "SLOWER", true, -1, "SLOWER" },
        { "shorter than the limit", "ON", true, 3, "ON" },
    };
    for (const auto& row : rows)
    {
        SCOPED_TRACE (row.name);
        Toggle toggle (row.text);
        toggle.lookAndFeel.maxTextLength = row.maxLength;
        toggle.button.setToggleState (row.on, juce::dontSendNotification);
        EXPECT_EQ (toggle.lookAndFeel.toggleText (toggle.button), row.expected);
    }

    ButtonLookAndFeel lookAndFeel;
    // By default the box is the whole button.
    EXPECT_EQ (lookAndFeel.toggleBox (80, 30), juce::Rectangle<float> (0, 0, 80, 30));
    lookAndFeel.squareBox = true;
    // squareBox centres a square the height of the button: (80 - 30) / 2 = 25.
    EXPECT_EQ (lookAndFeel.toggleBox (80, 30), juce::Rectangle<float> (25, 0, 30, 30));
    lookAndFeel.powerSymbol = true;
    // The power symbol shrinks the square to 18, still centred: (80 - 18) / 2 = 31 and (30 - 18) /
    // 2 = 6.
    EXPECT_EQ (lookAndFeel.toggleBox (80, 30), juce::Rectangle<float> (31, 6, 18, 18));
}

TEST_F (ButtonLookAndFeelTest, OnToggleIsAnAccentBoxWithBlackTextOffIsAnOutline)
{
    // Fixes the editor height at 330 so the line thickness used while painting is known.
    gui::ScopedEditorMetrics metrics (330.0f);
    Toggle on ("WIDE");
    on.button.setToggleState (true, juce::dontSendNotification);
    const auto onImage = gui::render (on.button);
    EXPECT_TRUE (gui::pixelNear (onImage, 3, 3, Palette::accent));
    // The text is checked by counting pixels with green below 100, so an on toggle drawn without
    // its text fails.
    EXPECT_GT (gui::countPixels (onImage, [] (juce::Colour c) { return c.getGreen() < 100; }), 20);

    Toggle off ("WIDE");
    const auto offImage = gui::render (off.button);
    // Off has no fill, so the pixel inside the corner stays clear.
    EXPECT_TRUE (gui::pixelNear (offImage, 3, 3, juce::Colours::transparentBlack));
    // Half a line thickness (0.5) on the edge: a faint accent line.
    EXPECT_TRUE (gui::coloursNear (offImage.getPixelAt (40, 0).withAlpha ((juce::uint8) 255), Palette::accent, 6));
    // The outline pixel must be part transparent but not clear.
    EXPECT_GT (offImage.getPixelAt (40, 0).getAlpha(), 0);
    // Without custom colours the text takes the fill colour.
    EXPECT_GT (gui::countPixels (offImage, { 10, 5, 60, 20 }, isAccent), 20);

    Toggle dimmed ("");
    dimmed.lookAndFeel.dimmed = true;
    dimmed.button.setToggleState (true, juce::dontSendNotification);
    // Dimming keeps the on fill colour but sets its alpha to 0x66.
    EXPECT_TRUE (gui::pixelNear (gui::render (dimmed.button), 3, 3, Palette::withAlphaByte (Palette::accent, 0x66), 2));

    // With custom colours, the off state draws a vertical gradient from onFillColour and
    // offFillColour, and outlineWhenOff is cleared so no frame is drawn. The on state fills with
    // onFillColour.
    Toggle custom ("");
    custom.lookAndFeel.useCustomColours = true;
    custom.lookAndFeel.onFillColour = Palette::light;
    custom.lookAndFeel.offFillColour = Palette::accent;
    custom.lookAndFeel.gradientWhenOff = true;
    custom.lookAndFeel.outlineWhenOff = false;
    const auto gradient = gui::render (custom.button);
    // From the fill at 0.4 of its red, green and blue at the top to the fill itself at the foot, both at alpha 0x33.
    EXPECT_TRUE (gui::pixelNear (gradient, 3, 0, Palette::withAlphaByte (juce::Colour (0xff004963), 0x33), 10));
    EXPECT_TRUE (gui::pixelNear (gradient, 3, 29, Palette::withAlphaByte (Palette::accent, 0x33), 10));
    custom.button.setToggleState (true, juce::dontSendNotification);
    // Once on, the same toggle fills with onFillColour.
    EXPECT_TRUE (gui::pixelNear (gui::render (custom.button), 3, 3, Palette::light));
}

// Each state picks one fill colour, and dimming sets alpha 0x66 on whichever colour is picked. The
// fill is sampled at the top middle, (40, 3).
TEST_F (ButtonLookAndFeelTest, TextButtonHoverPressAndDimmed)
{
    struct Row
    {
        const char* name;
        juce::Button::ButtonState state;
        bool dimmed;
        juce::Colour expected;
    };
    const Row rows[] = {
        { "normal", juce::Button::buttonNormal, false, Palette::accent },
        { "hover", juce::Button::buttonOver, false, Palette::accent.brighter (0.4f) },
        { "pressed", juce::Button::buttonDown, false, Palette::white },
        { "dimmed and pressed", juce::Button::buttonDown, true, Palette::withAlphaByte (Palette::white, 0x66) },
    };
    for (const auto& row : rows)
    {
        SCOPED_TRACE (row.name);
        Pill pill;
        pill.lookAndFeel.dimmed = row.dimmed;
        pill.button.setState (row.state);
        const auto image = gui::render (pill.button);
        // The tolerance of 2 allows for rounding in the brighter colour and in the blended alpha.
        EXPECT_TRUE (gui::pixelNear (image, 40, 3, row.expected, 2));
        // A pill: the corners stay clear.
        EXPECT_EQ (image.getPixelAt (0, 0).getAlpha(), 0);
    }
    // 0.4 brighter: 255 - (255 - c) / 1.4, truncated.
    EXPECT_EQ (Palette::accent.brighter (0.4f).getARGB(), 0xff48ccfau);
}

TEST_F (ButtonLookAndFeelTest, SymbolsAndIcons)
{
    // At the largest editor height, 495, the line thickness is above its floor, which moves the
    // ring sample below.
    gui::ScopedEditorMetrics metrics (495.0f);

    Toggle record ("", 60, 60);
    record.lookAndFeel.iconMode = record.lookAndFeel.recordSymbol = true;
    auto image = gui::render (record.button);
    EXPECT_TRUE (gui::pixelNear (image, 30, 30, Palette::mark));
    EXPECT_TRUE (gui::pixelNear (image, 17, 30, Palette::mark));
    // The centre is at 30. x = 17 lies 13 from it, on the mark; the ring is sampled 15 plus four
    // line thicknesses left of the centre, where the light colour is expected.
    const int ring = (int) (30 - 15 - 4 * getLineThickness());
    EXPECT_TRUE (gui::pixelNear (image, ring, 30, Palette::light, 40));
    record.button.setToggleState (true, juce::dontSendNotification);
    image = gui::render (record.button);
    EXPECT_TRUE (gui::pixelNear (image, 30, 30, Palette::mark));
    // When on, the mark is drawn only near the centre, so x = 17 becomes clear.
    EXPECT_EQ (image.getPixelAt (17, 30).getAlpha(), 0);

    Toggle power ("", 60, 60);
    power.lookAndFeel.iconMode = power.lookAndFeel.powerSymbol = true;
    // The point (30, 22), above the centre, lies on the power symbol: accent at alpha 0x66 when
    // off, full accent when on.
    EXPECT_TRUE (gui::pixelNear (gui::render (power.button), 30, 22, Palette::withAlphaByte (Palette::accent, 0x66), 12));
    power.button.setToggleState (true, juce::dontSendNotification);
    EXPECT_TRUE (gui::pixelNear (gui::render (power.button), 30, 22, Palette::accent, 12));

    // An icon is white over the box; a text that names no icon leaves only the box.
    auto isWhite = [] (juce::Colour c) { return gui::coloursNear (c, Palette::white, 40); };
    Toggle saw ("saw", 60, 40);
    saw.lookAndFeel.iconMode = true;
    // A known icon name draws more than 30 near-white pixels.
    EXPECT_GT (gui::countPixels (gui::render (saw.button), isWhite), 30);
    Toggle unknown ("LOUD", 60, 40);
    unknown.lookAndFeel.iconMode = true;
    unknown.button.setToggleState (true, juce::dontSendNotification);
    const auto plain = gui::render (unknown.button);
    // "LOUD" names no icon, so no text is drawn either: no pixel is near white, and the middle
    // shows only the accent box.
    EXPECT_EQ (gui::countPixels (plain, isWhite), 0);
    EXPECT_TRUE (gui::pixelNear (plain, 30, 20, Palette::accent));
}
