/*
 * Renders each look-and-feel in its main states into galleries at every editor size in
 * gui::editorSizes and writes each image as a PNG. It also checks the share of key colours in
 * chosen cells, so a drawing that breaks fails without anyone looking at the files. Gallery owns
 * both its components and their look-and-feels. Tests make a look-and-feel with makeLookAndFeel,
 * set its flags, and pass it to add, which places the next cell. write renders over the dark
 * background and requires that some pixels be drawn. shareOf then measures one cell by index, so
 * the indexes in the checks follow the order of the add calls.
 */
#include "tests/ui/GuiTestBench.h"

#include "ui/lookandfeel/ButtonIcons.h"
#include "ui/lookandfeel/ButtonLookAndFeel.h"
#include "ui/lookandfeel/ComboBoxLookAndFeel.h"
#include "ui/lookandfeel/CustomArrowButton.h"
#include "ui/lookandfeel/CustomSlider.h"
#include "ui/lookandfeel/PresetButtonLookAndFeel.h"
#include "ui/lookandfeel/SliderLookAndFeel.h"

#include <algorithm>
#include <memory>
#include <vector>

// Every look-and-feel in its main states, at the three editor sizes, written
// to <build>/snapshots/<look>_<size>.png for a person to look at.
namespace
{
// Children laid out left to right in rows of cells of one size; owns them and their look-and-feels.
struct Gallery : juce::Component
{
    // The cell size and the 6 unit gap scale with the editor: at scale 1.5, a 60 by 28 cell
    // becomes 90 by 42 with a gap of 9.
    Gallery (float scale, int cellWidth, int cellHeight, int columns)
        : cell (juce::roundToInt ((float) cellWidth * scale), juce::roundToInt ((float) cellHeight * scale)), perRow (columns),
          gap (juce::roundToInt (6.0f * scale))
    {
    }

    // Every child is detached before the vectors are destroyed. children, declared last, is
    // destroyed before lookAndFeels.
    ~Gallery() override
    {
        for (auto& child : children)
            child->setLookAndFeel (nullptr);
    }

    // The look-and-feel lives as long as the gallery. The returned reference stays valid as the
    // vector grows, because only the unique_ptr moves.
    template <typename LookAndFeel>
    LookAndFeel& makeLookAndFeel()
    {
        auto owned = std::make_unique<LookAndFeel>();
        auto& result = *owned;
        lookAndFeels.push_back (std::move (owned));
        return result;
    }

    // Cell n goes to column n % perRow and row n / perRow; with 8 per row, child 9 sits in column
    // 1 of row 1. The size is reset after each add to cover the rows used so far, so the finished
    // gallery fits every child.
    juce::Component& add (std::unique_ptr<juce::Component> child, juce::LookAndFeel& look)
    {
        const int index = (int) children.size();
        child->setLookAndFeel (&look);
        child->setBounds (gap + (index % perRow) * (cell.x + gap), gap + (index / perRow) * (cell.y + gap), cell.x, cell.y);
        addAndMakeVisible (*child);
        children.push_back (std::move (child));
        setSize (gap + perRow * (cell.x + gap), gap + ((index / perRow) + 1) * (cell.y + gap));
        return *children.back();
    }

    juce::Point<int> cell;
    int perRow, gap;
    std::vector<std::unique_ptr<juce::LookAndFeel>> lookAndFeels;
    std::vector<std::unique_ptr<juce::Component>> children;
};

// A pop-up menu drawn by the combo-box look-and-feel: background, ticked, hovered and plain items.
struct MenuSample : juce::Component
{
    // The cast is unchecked, so a MenuSample must be given a ComboBoxLookAndFeel. Each of the four
    // rows takes a quarter of the height minus 2, so rows stay apart. Item 1 is ticked and item 2
    // hovered.
    void paint (juce::Graphics& g) override
    {
        auto& look = static_cast<ComboBoxLookAndFeel&> (getLookAndFeel());
        look.drawPopupMenuBackground (g, getWidth(), getHeight());
        const char* items[] = { "1/4", "1/8", "1/16", "1/32" };
        const int rowHeight = getHeight() / 4;
        for (int i = 0; i < 4; ++i)
        {
            // The saved state restores the origin after each row, so the offsets do not build up.
            juce::Graphics::ScopedSaveState state (g);
            g.setOrigin (0, i * rowHeight);
            look.drawPopupMenuItem (g, { 0, 0, getWidth(), rowHeight - 2 }, false, true, i == 2, i == 1, false, items[i], {}, nullptr, nullptr);
        }
    }
};

std::unique_ptr<juce::ToggleButton> toggle (const juce::String& text, bool on)
{
    auto button = std::make_unique<juce::ToggleButton> (text);
    button->setToggleState (on, juce::dontSendNotification);
    return button;
}

// Range 0 to 1, so the value given is a fraction of the full travel.
std::unique_ptr<CustomSlider> slider (juce::Slider::SliderStyle style, double value)
{
    auto result = std::make_unique<CustomSlider>();
    result->setSliderStyle (style);
    result->setRange (0.0, 1.0);
    result->setValue (value, juce::dontSendNotification);
    return result;
}

int drawnPixels (const juce::Image& image)
{
    // A pixel counts as drawn when it is more than 4 away from the dark background.
    return gui::countPixels (image, [] (juce::Colour c) { return ! gui::coloursNear (c, Palette::dark, 4); });
}

// The share of a gallery cell's pixels in the given colour, within tolerance.
float shareOf (const juce::Image& image, const Gallery& gallery, size_t cell, juce::Colour colour, int tolerance = 40)
{
    const auto area = gallery.children.at (cell)->getBounds();
    const auto count = gui::countPixels (image, area, [&] (juce::Colour c) { return gui::coloursNear (c, colour, tolerance); });
    // The count is divided by at least 1, so a cell of zero size gives 0 rather than a division by
    // zero.
    return (float) count / (float) std::max (1, area.getWidth() * area.getHeight());
}
} // namespace

class LookAndFeelSnapshotTest : public gui::GuiTest, public ::testing::WithParamInterface<gui::EditorSize>
{
protected:
    juce::Image write (Gallery& gallery, const juce::String& look)
    {
        // The image must have more than one pixel in fifty drawn, and the snapshot is named after
        // the look and the editor size.
        const auto image = gui::render (gallery, Palette::dark);
        EXPECT_GT (drawnPixels (image), image.getWidth() * image.getHeight() / 50) << look;
        EXPECT_TRUE (gui::writeSnapshot (image, look + "_" + GetParam().name).existsAsFile());
        return image;
    }
};

TEST_P (LookAndFeelSnapshotTest, Buttons)
{
    // The metrics follow the editor height, and the cell sizes follow the scale of the same size.
    gui::ScopedEditorMetrics metrics ((float) GetParam().height);
    const float scale = gui::scaleOf (GetParam());
    Gallery gallery (scale, 60, 28, 8);

    auto plain = [&] (const juce::String& text, bool on, bool dim) {
        auto& lookAndFeel = gallery.makeLookAndFeel<ButtonLookAndFeel>();
        lookAndFeel.dimmed = dim;
        gallery.add (toggle (text, on), lookAndFeel);
    };
    // The order fixes the indexes checked at the end: 0 is the empty on toggle, 1 the empty off
    // toggle, and 5 MAIN.
    plain ("", true, false);
    plain ("", false, false);
    plain ("SYNC", true, true);
    plain ("SYNC", false, true);
    auto& cut = gallery.makeLookAndFeel<ButtonLookAndFeel>();
    cut.maxTextLength = 3;
    gallery.add (toggle ("SLOWER", true), cut);
    auto& page = gallery.makeLookAndFeel<ButtonLookAndFeel>();
    // The page style fills off toggles with a gradient and no outline, and its font follows the
    // button height.
    page.useCustomColours = page.gradientWhenOff = page.fontFollowsHeight = true;
    page.outlineWhenOff = false;
    page.onFillColour = Palette::light;
    page.onTextColour = Palette::dark;
    page.offFillColour = Palette::accent;
    page.offTextColour = Palette::white;
    gallery.add (toggle ("MAIN", true), page);
    gallery.add (toggle ("MOD", false), page);

    for (bool on : { false, true })
    {
        auto& power = gallery.makeLookAndFeel<ButtonLookAndFeel>();
        power.iconMode = power.powerSymbol = true;
        gallery.add (toggle ("", on), power);
    }
    for (bool on : { false, true })
    {
        auto& record = gallery.makeLookAndFeel<ButtonLookAndFeel>();
        record.iconMode = record.recordSymbol = true;
        gallery.add (toggle ("", on), record);
    }
    // Every third icon, starting with the first, is on, and "rand" is dimmed, so both states and
    // dimming appear among the icons.
    int index = 0;
    for (const auto& name : buttonIconNames())
    {
        auto& icons = gallery.makeLookAndFeel<ButtonLookAndFeel>();
        icons.iconMode = true;
        icons.dimmed = name == "rand";
        gallery.add (toggle (name, index++ % 3 == 0), icons);
    }
    for (auto state : { juce::Button::buttonNormal, juce::Button::buttonOver, juce::Button::buttonDown })
    {
        // Set after parenting, which makes a button look at the mouse again.
        auto& button = gallery.add (std::make_unique<juce::TextButton> ("RANDOM"), gallery.makeLookAndFeel<ButtonLookAndFeel>());
        // add returns a Component, so it is cast back to Button to set the state.
        static_cast<juce::Button&> (button).setState (state);
    }
    const auto image = write (gallery, "buttons");
    // "ON" is filled with the accent, "OFF" only framed in it; "MAIN", on, is filled light.
    EXPECT_GT (shareOf (image, gallery, 0, Palette::accent), 0.5f);
    // Cell 1, off, must keep under a quarter of its pixels in the accent.
    EXPECT_LT (shareOf (image, gallery, 1, Palette::accent), 0.25f);
    EXPECT_GT (shareOf (image, gallery, 5, Palette::light), 0.5f);
}

TEST_P (LookAndFeelSnapshotTest, Sliders)
{
    gui::ScopedEditorMetrics metrics ((float) GetParam().height);
    const float scale = gui::scaleOf (GetParam());
    Gallery gallery (scale, 60, 60, 8);

    struct Knob
    {
        double value;
        const char* icon;
        const char* text;
        bool modulated, dimmed;
    };
    const Knob knobs[] = {
        { 0.0, "", "0.0", false, false },      { 0.5, "", "50 %", true, false },    { 1.0, "", "1/16", true, false },
        { 0.3, "", "DIM", true, true },        { 0.0, "waveform|sin|tri|saw|sqr", "", false, false },
        { 0.5, "waveform|sin|tri|saw|sqr", "", false, false }, { 1.0, "waveform|sin|sqr|duty", "", false, false },
        { 0.8, "waveform|sin|sqr|duty", "", false, false },    { 0.8, "doublefilter", "", false, false },
        { 0.2, "doublefilter", "", false, false },   { 0.5, "shape", "", false, false },   { 1.0, "shape", "", false, false },
        { 0.5, "warmth", "", false, false },         { 1.0, "warmth", "", false, false },
    };
    for (const auto& knob : knobs)
    {
        auto& lookAndFeel = gallery.makeLookAndFeel<SliderLookAndFeel>();
        lookAndFeel.valueTextOverride = knob.text;
        // The icon is drawn only when an icon name is given.
        lookAndFeel.drawsIcon = *knob.icon != 0;
        lookAndFeel.iconName = knob.icon;
        lookAndFeel.showModulation = knob.modulated;
        // The modulation sits 0.3 above the value, limited to 1: knobs at 0.8 and 1.0 both show
        // 1.0.
        lookAndFeel.modulatedValue = (float) juce::jlimit (0.0, 1.0, knob.value + 0.3);
        lookAndFeel.dimmed = knob.dimmed;
        // The shape and warmth knobs run from 0 to 100, so their values are scaled by 100 to land
        // at the same fraction.
        const bool percent = juce::String (knob.icon) == "shape" || juce::String (knob.icon) == "warmth";
        auto rotary = slider (juce::Slider::RotaryHorizontalVerticalDrag, 0.0);
        if (percent)
            rotary->setRange (0.0, 100.0);
        rotary->setValue (percent ? knob.value * 100.0 : knob.value, juce::dontSendNotification);
        gallery.add (std::move (rotary), lookAndFeel);
    }

    const std::pair<juce::Slider::SliderStyle, bool> faders[] = { { juce::Slider::LinearVertical, false }, { juce::Slider::LinearVertical, true } };
    for (auto [style, modulated] : faders)
    {
        auto& lookAndFeel = gallery.makeLookAndFeel<SliderLookAndFeel>();
        lookAndFeel.valueTextOverride = "-6 dB";
        lookAndFeel.showModulation = modulated;
        lookAndFeel.modulatedValue = 0.9f;
        gallery.add (slider (style, 0.6), lookAndFeel);
    }
    const auto knobImage = write (gallery, "knobs");
    // A dimmed knob shows no accent; a fader at 0.6 is filled with it low down, not at the top.
    EXPECT_GT (shareOf (knobImage, gallery, 0, Palette::accent), 0.02f);
    // Cell 3 is the dimmed knob.
    EXPECT_EQ (shareOf (knobImage, gallery, 3, Palette::accent), 0.0f);
    // Knobs take cells 0 to 13, so cell 14 is the first fader, the one without modulation.
    const auto fader = gallery.children.at (14)->getBounds();
    const auto accentIn = [&] (juce::Rectangle<int> area)
    { return gui::countPixels (knobImage, area, [] (juce::Colour c) { return gui::coloursNear (c, Palette::accent, 60); }); };
    // The bottom quarter must have more than a twentieth of the cell's pixels in the accent, and
    // the top quarter none.
    EXPECT_GT (accentIn (fader.withTop (fader.getBottom() - fader.getHeight() / 4)), fader.getWidth() * fader.getHeight() / 20);
    EXPECT_EQ (accentIn (fader.withHeight (fader.getHeight() / 4)), 0);

    // The bars are, in order: 0 at 0.1, 1 at 0.72 with modulation shown, 2 filled from the centre,
    // and 3 dimmed.
    Gallery bars (scale, 160, 22, 2);
    for (int i = 0; i < 4; ++i)
    {
        auto& lookAndFeel = bars.makeLookAndFeel<SliderLookAndFeel>();
        lookAndFeel.valueTextOverride = "72 %";
        lookAndFeel.centredFill = i == 2;
        lookAndFeel.showModulation = i == 1;
        lookAndFeel.modulatedValue = 0.9f;
        lookAndFeel.dimmed = i == 3;
        bars.add (slider (juce::Slider::LinearHorizontal, i == 0 ? 0.1 : 0.72), lookAndFeel);
    }
    const auto barImage = write (bars, "faders");
    // The fill grows with the value; the dimmed bar's is no longer in the accent.
    EXPECT_GT (shareOf (barImage, bars, 1, Palette::accent), 4.0f * shareOf (barImage, bars, 0, Palette::accent));
    // The dimmed bar must show less than a tenth of the accent found in bar 1.
    EXPECT_LT (shareOf (barImage, bars, 3, Palette::accent), 0.1f * shareOf (barImage, bars, 1, Palette::accent));
}

TEST_P (LookAndFeelSnapshotTest, MenuAndArrows)
{
    gui::ScopedEditorMetrics metrics ((float) GetParam().height);
    const float scale = gui::scaleOf (GetParam());
    Gallery gallery (scale, 120, 120, 3);

    gallery.add (std::make_unique<MenuSample>(), gallery.makeLookAndFeel<ComboBoxLookAndFeel>());
    // The second menu takes orange as its menu colour; the first keeps the default.
    auto& orange = gallery.makeLookAndFeel<ComboBoxLookAndFeel>();
    orange.menuColour = Palette::orange;
    gallery.add (std::make_unique<MenuSample>(), orange);

    Gallery arrows (scale, 30, 30, 4);
    auto& common = arrows.makeLookAndFeel<CommonLookAndFeel>();
    auto previous = std::make_unique<CustomArrowButton> ("previous", 0.5f, Palette::accent);
    auto next = std::make_unique<CustomArrowButton> ("next", 0.0f, Palette::accent);
    auto pressed = std::make_unique<CustomArrowButton> ("next", 0.0f, Palette::accent);
    auto dimmed = std::make_unique<CustomArrowButton> ("next", 0.0f, Palette::withAlphaByte (Palette::accent, 0x66));
    arrows.add (std::move (previous), common);
    arrows.add (std::move (next), common);
    // The pressed arrow is the third cell, set to the down state after it is added.
    static_cast<juce::Button&> (arrows.add (std::move (pressed), common)).setState (juce::Button::buttonDown);
    arrows.add (std::move (dimmed), common);

    const auto menuImage = write (gallery, "menu");
    const auto arrowImage = write (arrows, "arrows");
    // Each menu in its own colour; the dimmed arrow is no longer in the accent.
    EXPECT_GT (shareOf (menuImage, gallery, 1, Palette::orange, 120), 0.3f);
    // Even at the loose tolerance of 120, the default menu shows no orange.
    EXPECT_EQ (shareOf (menuImage, gallery, 0, Palette::orange, 120), 0.0f);
    EXPECT_GT (shareOf (arrowImage, arrows, 1, Palette::accent), 0.1f);
    EXPECT_EQ (shareOf (arrowImage, arrows, 3, Palette::accent), 0.0f);
}

TEST_P (LookAndFeelSnapshotTest, PresetButtons)
{
    gui::ScopedEditorMetrics metrics ((float) GetParam().height);
    const float scale = gui::scaleOf (GetParam());
    Gallery gallery (scale, 90, 24, 4);
    auto& lookAndFeel = gallery.makeLookAndFeel<PresetButtonLookAndFeel>();

    // The face colour is the dark background brightened by 0.04, so an idle button stands out only
    // slightly.
    const auto face = Palette::dark.brighter (0.04f);
    for (auto state : { juce::Button::buttonNormal, juce::Button::buttonOver, juce::Button::buttonDown })
    {
        auto button = std::make_unique<juce::TextButton> ("SAVE");
        button->setColour (juce::TextButton::buttonColourId, face);
        button->setColour (juce::TextButton::buttonOnColourId, Palette::accent);
        button->setColour (juce::TextButton::textColourOnId, Palette::white);
        // The three SAVE buttons take cells 0 to 2 in the normal, hover and down states, and the
        // disabled DELETE takes cell 3.
        static_cast<juce::Button&> (gallery.add (std::move (button), lookAndFeel)).setState (state);
    }
    auto disabled = std::make_unique<juce::TextButton> ("DELETE");
    disabled->setColour (juce::TextButton::buttonColourId, face);
    disabled->setColour (juce::TextButton::textColourOnId, Palette::coral);
    disabled->setEnabled (false);
    gallery.add (std::move (disabled), lookAndFeel);

    for (int i = 0; i < 4; ++i)
    {
        // Categories take cells 4 to 7. The first two are on, and the last has a fully transparent
        // off text colour.
        auto category = toggle (i % 2 == 0 ? "BASS" : "LONG TEXTURES", i < 2);
        category->setColour (juce::TextButton::buttonColourId, face);
        category->setColour (juce::TextButton::buttonOnColourId, Palette::accent);
        category->setColour (juce::TextButton::textColourOffId, i == 3 ? juce::Colour (0x00000000) : Palette::grey);
        gallery.add (std::move (category), lookAndFeel);
    }
    const auto image = write (gallery, "presetbuttons");
    // Only the pressed "SAVE" and the selected categories are filled with the accent.
    EXPECT_LT (shareOf (image, gallery, 0, Palette::accent), 0.05f);
    EXPECT_GT (shareOf (image, gallery, 2, Palette::accent), 0.5f);
    // Cell 4 is an on category.
    EXPECT_GT (shareOf (image, gallery, 4, Palette::accent), 0.5f);
    // Cell 6 is an off category.
    EXPECT_LT (shareOf (image, gallery, 6, Palette::accent), 0.05f);
}

// Each editor size is named by its height, so every size gets its own test name and snapshot.
INSTANTIATE_TEST_SUITE_P (EditorSizes, LookAndFeelSnapshotTest, ::testing::ValuesIn (gui::editorSizes),
                          [] (const ::testing::TestParamInfo<gui::EditorSize>& size) { return "h" + std::to_string (size.param.height); });
