/*
 * Tests the knob icons and SliderLookAndFeel. For icons it checks how KnobIcons weights its
 * waveform shapes for a name and value, and where the points of the icon paths lie at 100 x 100.
 * For the look-and-feel it checks which value text wins among override, item list and parameter,
 * that a right-button drag leaves the value alone, and that knob and modulation paths are cached
 * until value or bounds change. It also checks pixels of the knob pointer, the modulation arc and
 * the linear bar. Knob pairs a CustomSlider with its own look-and-feel, and accentPixelsNear
 * counts pixels of one colour around a point.
 */
#include "tests/ui/GuiTestBench.h"
#include "tests/ui/lookandfeel/PathPoints.h"

#include "dsp/CobaltDriftParameterList.h"
#include "ui/lookandfeel/CustomSlider.h"
#include "ui/lookandfeel/KnobIcons.h"
#include "ui/lookandfeel/SliderLookAndFeel.h"

#include <set>

using gui::GuiTest;

namespace
{
// A knob or fader with its own look-and-feel, destroyed in the right order.
struct Knob
{
    // A range of 0 to 1 makes a value equal to its fraction of travel. The look-and-feel member
    // comes first, so the slider is destroyed before it, and the destructor detaches it before
    // that.
    explicit Knob (juce::Slider::SliderStyle style = juce::Slider::RotaryHorizontalVerticalDrag, int w = 100, int h = 100)
    {
        slider.setSliderStyle (style);
        slider.setRange (0.0, 1.0);
        slider.setSize (w, h);
        slider.setLookAndFeel (&lookAndFeel);
    }
    ~Knob() { slider.setLookAndFeel (nullptr); }

    SliderLookAndFeel lookAndFeel;
    CustomSlider slider;
};

int accentPixelsNear (const juce::Image& image, int x, int y, juce::Colour colour)
{
    // The 13 x 13 box runs from x - 6 to x + 6. A pixel counts when it is over half opaque and its
    // colour, made fully opaque, is within 30 of the target, so edge pixels are compared by RGB
    // only.
    return gui::countPixels (image, { x - 6, y - 6, 13, 13 }, [colour] (juce::Colour c) { return c.getAlpha() > 0x80 && gui::coloursNear (c.withAlpha ((juce::uint8) 255), colour, 30); });
}
} // namespace

TEST (KnobIcons, WaveformMorphWeights)
{
    struct Row
    {
        const char* name;
        std::string icon;
        float v;
        std::array<float, 5> weights; // cos, sin, tri, saw, sqr
        float pulseWidth;
    };
    // The rows show how shapes spread over the value. With sin, tri, saw and sqr, 1/3 is pure
    // triangle and 0.5 sits halfway between triangle and saw. With duty, values past the square
    // narrow the pulse evenly from 0.5 at 2/3 to 0.15 at 1, so 5/6 gives 0.325. Listing sin twice
    // leaves the weight of its later slot, zero at value 0. A single shape has weight 1 at any
    // value.
    const Row rows[] = {
        { "0: pure sine", "waveform|sin|tri|saw|sqr", 0.0f, { 0, 1, 0, 0, 0 }, 0.5f },
        { "1/3: pure triangle", "waveform|sin|tri|saw|sqr", 1.0f / 3.0f, { 0, 0, 1, 0, 0 }, 0.5f },
        { "0.5: triangle and saw", "waveform|sin|tri|saw|sqr", 0.5f, { 0, 0, 0.5f, 0.5f, 0 }, 0.5f },
        { "1: pure square", "waveform|sin|tri|saw|sqr", 1.0f, { 0, 0, 0, 0, 1 }, 0.5f },
        { "bare name is the default list", "waveform", 0.5f, { 0, 0, 0.5f, 0.5f, 0 }, 0.5f },
        { "duty 1/3: half sine, half square", "waveform|sin|sqr|duty", 1.0f / 3.0f, { 0, 0.5f, 0, 0, 0.5f }, 0.5f },
        { "duty 2/3: pure square", "waveform|sin|sqr|duty", 2.0f / 3.0f, { 0, 0, 0, 0, 1 }, 0.5f },
        { "duty 5/6: pulse narrowing", "waveform|sin|sqr|duty", 5.0f / 6.0f, { 0, 0, 0, 0, 1 }, 0.325f },
        { "duty 1: narrowest pulse", "waveform|sin|sqr|duty", 1.0f, { 0, 0, 0, 0, 1 }, 0.15f },
        { "duty without shapes uses the default list", "waveform|duty", 0.8f, { 0, 0, 0, 0, 1 }, 0.5f },
        { "a shape listed twice keeps its later weight", "waveform|sin|sin", 0.0f, { 0, 0, 0, 0, 0 }, 0.5f },
        { "cosine and a single shape", "waveform|cos", 0.7f, { 1, 0, 0, 0, 0 }, 0.5f },
        { "only unknown tokens: default list", "waveform|foo", 1.0f, { 0, 0, 0, 0, 1 }, 0.5f },
    };
    for (const auto& row : rows)
    {
        SCOPED_TRACE (row.name);
        // The icon name is parsed once and the mix is then computed for the value.
        const auto mix = KnobIcons::waveformMix (KnobIcons::parseWaveformName (row.icon), row.v);
        for (size_t k = 0; k < 5; ++k)
            EXPECT_NEAR (mix.weights[k], row.weights[k], 1.0e-5f) << "shape " << k;
        EXPECT_NEAR (mix.pulseWidth, row.pulseWidth, 1.0e-5f);
    }
}

TEST (KnobIcons, ShapesAt100x100)
{
    // The sine at value 0: 41 points across the middle third, its crest at 0.34 of the height.
    const auto sine = pathPoints (KnobIcons::makeKnobIcon ("waveform|sin|tri|saw|sqr", 0.0, 0, 0, 100, 100));
    ASSERT_EQ (sine.size(), 41u);
    EXPECT_EQ (sine.front(), juce::Point<float> (34, 50));
    // 41 points from x 34 to 66 are 0.8 apart, so point 10 is at x 42, a quarter period, where the
    // sine peaks at y 34.
    EXPECT_NEAR (sine[10].x, 42.0f, 1.0e-4f);
    EXPECT_NEAR (sine[10].y, 34.0f, 1.0e-4f);
    EXPECT_NEAR (sine[40].x, 66.0f, 1.0e-4f);

    // The square starts and ends on the centre line; its high part lasts pw of the period.
    const auto square = pathPoints (KnobIcons::makeKnobIcon ("waveform|sin|sqr|duty", 1.0, 0, 0, 100, 100));
    EXPECT_EQ (square.front().y, 50.0f);
    EXPECT_EQ (square.back().y, 50.0f);
    // At value 1 the pulse width is 0.15. Point 5 is at p = 5 / 40 = 0.125 and still high; point 8
    // is at p = 0.2 and already low.
    EXPECT_EQ (square[5].y, 34.0f); // p = 0.125, high
    EXPECT_EQ (square[8].y, 66.0f); // p = 0.2, low

    // doublefilter: values above 0.5 move the low edge right, below 0.5 the high edge left.
    const auto centre = pathPoints (KnobIcons::makeKnobIcon ("doublefilter", 0.5, 0, 0, 100, 100));
    EXPECT_NEAR (centre.front().x, 32.0f, 1.0e-4f);
    EXPECT_NEAR (centre.back().x, 68.0f, 1.0e-4f);
    // At 1 the low edge has moved from x 32 almost to the centre, 50.2; at 0 the high edge mirrors
    // it at 49.8.
    EXPECT_NEAR (pathPoints (KnobIcons::makeKnobIcon ("doublefilter", 1.0, 0, 0, 100, 100)).front().x, 50.2f, 1.0e-3f);
    EXPECT_NEAR (pathPoints (KnobIcons::makeKnobIcon ("doublefilter", 0.0, 0, 0, 100, 100)).back().x, 49.8f, 1.0e-3f);

    // shape: 41 points; at 0 % no flat top, the peak 0.35 of the height down.
    const auto bump = pathPoints (KnobIcons::makeKnobIcon ("shape", 0.0, 0, 0, 100, 100));
    ASSERT_EQ (bump.size(), 41u);
    EXPECT_NEAR (bump[20].y, 35.0f, 1.0e-4f);
    const auto flat = pathPoints (KnobIcons::makeKnobIcon ("shape", 100.0, 0, 0, 100, 100));
    // At 100 the two middle points lie about 27.8 pixels apart, which is the width of the flat
    // top, with 0.3 of slack.
    EXPECT_NEAR (flat[20].x - flat[19].x, 2.0f * 0.5f * (1.0f - 2.0f / 12.0f) * 100.0f / 3.0f, 0.3f);

    // warmth: symmetric about the centre, reaching 0.15 of the height at both ends.
    const auto warmth = pathPoints (KnobIcons::makeKnobIcon ("warmth", 50.0, 0, 0, 100, 100));
    ASSERT_EQ (warmth.size(), 41u);
    EXPECT_NEAR (warmth.front().y, 65.0f, 1.0e-3f);
    EXPECT_NEAR (warmth.back().y, 35.0f, 1.0e-3f);
    EXPECT_NEAR (warmth[20].y, 50.0f, 1.0e-4f);

    // A name with no icon, such as gain, gives an empty path.
    EXPECT_TRUE (KnobIcons::makeKnobIcon ("gain", 0.5, 0, 0, 100, 100).isEmpty());
}

class SliderLookAndFeelTest : public GuiTest
{
};

TEST_F (SliderLookAndFeelTest, ValueText)
{
    CobaltDriftParameterList parameters;
    auto* resolution = parameters.findParameter ("SequencerStepsPerBeat");
    ASSERT_NE (resolution, nullptr);

    struct Row
    {
        const char* name;
        juce::String override;
        std::vector<std::string> items;
        Parameter* parameter;
        double value;
        juce::String expected;
    };
    // Item texts are picked by the value truncated to an index and held within the list, so 0.9
    // gives A, 7 gives B and -3 gives A. An override beats items and parameter. With no items the
    // parameter formats the value, and with neither the text is empty.
    const Row rows[] = {
        { "second of two items at 1.0", "", { "A", "B" }, nullptr, 1.0, "B" },
        { "truncated, not rounded", "", { "A", "B" }, nullptr, 0.9, "A" },
        { "above the list: the last item", "", { "A", "B" }, nullptr, 7.0, "B" },
        { "below the list: the first item", "", { "A", "B" }, nullptr, -3.0, "A" },
        { "override wins", "HOLD", { "A", "B" }, resolution, 1.0, "HOLD" },
        { "no items: the parameter's text", "", {}, resolution, 4.0, "1/4" },
        { "nothing to show", "", {}, nullptr, 0.5, "" },
    };
    for (const auto& row : rows)
    {
        SCOPED_TRACE (row.name);
        Knob knob;
        // A range of -10 to 10 lets values outside 0 to 1 reach valueText without the slider
        // clamping them.
        knob.slider.setRange (-10.0, 10.0);
        knob.lookAndFeel.valueTextOverride = row.override;
        knob.lookAndFeel.itemTexts = row.items;
        knob.lookAndFeel.parameter = row.parameter;
        knob.slider.setValue (row.value, juce::dontSendNotification);
        EXPECT_EQ (knob.lookAndFeel.valueText (knob.slider), row.expected);
    }

    // The resolution knob shows each of its eleven positions differently.
    Knob knob;
    knob.slider.setRange (0.0, 10.0, 1.0);
    knob.lookAndFeel.parameter = resolution;
    std::set<juce::String> texts;
    // Integer steps 0 to 10 must give 11 distinct texts; the set drops duplicates, so any repeat
    // lowers its size.
    for (int position = 0; position <= 10; ++position)
    {
        knob.slider.setValue (position, juce::dontSendNotification);
        texts.insert (knob.lookAndFeel.valueText (knob.slider));
    }
    EXPECT_EQ (texts.size(), 11u);
}

TEST_F (SliderLookAndFeelTest, RightButtonNeverMovesTheValue)
{
    Knob knob (juce::Slider::LinearHorizontal, 200, 20);
    knob.slider.setValue (0.5, juce::dontSendNotification);

    gui::mouseDown (knob.slider, { 100, 10 }, gui::Button::right);
    gui::mouseDrag (knob.slider, { 190, 10 }, gui::Button::right);
    gui::mouseUp (knob.slider, { 190, 10 }, gui::Button::right);
    EXPECT_EQ (knob.slider.getValue(), 0.5);

    gui::mouseDown (knob.slider, { 100, 10 });
    gui::mouseDrag (knob.slider, { 150, 10 });
    gui::mouseUp (knob.slider, { 150, 10 });
    const auto afterLeft = knob.slider.getValue();
    // A left drag of 50 pixels right from the middle of a 200-wide fader raises the value from 0.5
    // to over 0.6.
    EXPECT_GT (afterLeft, 0.6);

    // A right press after a left drag must not resume that drag.
    gui::mouseDown (knob.slider, { 150, 10 }, gui::Button::right);
    gui::mouseDrag (knob.slider, { 10, 10 }, gui::Button::right);
    gui::mouseUp (knob.slider, { 10, 10 }, gui::Button::right);
    EXPECT_EQ (knob.slider.getValue(), afterLeft);
}

TEST_F (SliderLookAndFeelTest, PathsAreRebuiltOnlyWhenValueOrBoundsChange)
{
    Knob knob;
    knob.slider.setValue (0.25, juce::dontSendNotification);
    knob.lookAndFeel.showModulation = true;
    knob.lookAndFeel.modulatedValue = 0.75f;
    gui::render (knob.slider);
    ASSERT_FALSE (knob.lookAndFeel.knobPath.isEmpty());
    EXPECT_FALSE (knob.lookAndFeel.modulationPath.isEmpty());
    EXPECT_EQ (knob.lookAndFeel.cachedValue, 0.25f);

    juce::Path marker;
    marker.addRectangle (1, 1, 1, 1);
    const auto expectKept = [&] (bool kept) {
        // Paint keeps a knobPath it does not rebuild, so if the marker survives a render, the
        // cached path was reused.
        knob.lookAndFeel.knobPath = marker;
        gui::render (knob.slider);
        EXPECT_EQ (knob.lookAndFeel.knobPath == marker, kept);
    };

    // Each SCOPED_TRACE stays active to the end of the test, so later failures list all earlier
    // labels too.
    SCOPED_TRACE ("same value and bounds");
    expectKept (true);
    knob.slider.setValue (0.5, juce::dontSendNotification);
    SCOPED_TRACE ("new value");
    // The first render after a change rebuilds the path; the next render with nothing new reuses
    // it.
    expectKept (false);
    expectKept (true);
    knob.slider.setSize (120, 100);
    SCOPED_TRACE ("new bounds");
    expectKept (false);
    // Entry 2 of cachedBounds holds the width, now 120.
    EXPECT_EQ (knob.lookAndFeel.cachedBounds[2], 120);
}

TEST_F (SliderLookAndFeelTest, KnobPointerAndModulationArc)
{
    gui::ScopedEditorMetrics metrics (495.0f);
    // At 100 x 100 the pointer circle sits 35 pixels from the centre, at 1.2 pi for 0 and 2.8 pi for 1.
    const float distance = 50.0f - getStrokeWidth() - 0.18f * (50.0f - getStrokeWidth()) * 1.5f;
    const int dx = juce::roundToInt (distance * std::sin (0.2f * juce::MathConstants<float>::pi));
    const int dy = juce::roundToInt (distance * std::cos (0.2f * juce::MathConstants<float>::pi));

    Knob knob;
    knob.slider.setValue (0.0, juce::dontSendNotification);
    auto image = gui::render (knob.slider);
    EXPECT_GT (accentPixelsNear (image, 50 - dx, 50 + dy, Palette::accent), 5);
    // No accent on the far side shows that the pointer moved and was not just drawn twice.
    EXPECT_EQ (accentPixelsNear (image, 50 + dx, 50 + dy, Palette::accent), 0);

    knob.slider.setValue (1.0, juce::dontSendNotification);
    image = gui::render (knob.slider);
    EXPECT_EQ (accentPixelsNear (image, 50 - dx, 50 + dy, Palette::accent), 0);
    EXPECT_GT (accentPixelsNear (image, 50 + dx, 50 + dy, Palette::accent), 5);

    // The arc from 0 to a modulated 1 crosses twelve o'clock, just inside the rim, in the halved accent.
    const auto arcColour = Palette::scaledRGB (Palette::accent, 0.5f);
    // The arc from 1.2 pi to a modulated 2.8 pi passes 2 pi, top centre, so it is sampled at x 50,
    // 0.4 of a stroke width below the top.
    const int arcY = juce::roundToInt (0.4f * getStrokeWidth());
    knob.slider.setValue (0.0, juce::dontSendNotification);
    knob.lookAndFeel.showModulation = true;
    knob.lookAndFeel.modulatedValue = 1.0f;
    EXPECT_GT (accentPixelsNear (gui::render (knob.slider), 50, arcY, arcColour), 5);

    struct Row
    {
        const char* name;
        bool show, dimmed;
        float modulated;
    };
    const Row hidden[] = { { "not shown", false, false, 0.5f }, { "dimmed", true, true, 0.5f }, { "at the value", true, false, 0.0f } };
    for (const auto& row : hidden)
    {
        SCOPED_TRACE (row.name);
        knob.lookAndFeel.showModulation = row.show;
        knob.lookAndFeel.dimmed = row.dimmed;
        knob.lookAndFeel.modulatedValue = row.modulated;
        // Clearing both paths makes each render rebuild them, so the check covers the path just
        // built and not one left from an earlier row.
        knob.lookAndFeel.knobPath.clear();
        knob.lookAndFeel.modulationPath.clear();
        EXPECT_EQ (accentPixelsNear (gui::render (knob.slider), 50, arcY, arcColour), 0);
        // When modulation is hidden or dimmed, no modulation path is built at all; in the
        // at-the-value row only the pixels are checked.
        if (! row.show || row.dimmed)
        {
            EXPECT_TRUE (knob.lookAndFeel.modulationPath.isEmpty());
        }
    }
}

TEST_F (SliderLookAndFeelTest, LinearBarGradientAndModulationBar)
{
    Knob fader (juce::Slider::LinearHorizontal, 200, 20);
    fader.slider.setValue (0.5, juce::dontSendNotification);
    fader.lookAndFeel.showModulation = true;
    fader.lookAndFeel.modulatedValue = 0.8f;
    // At 0.5 the bar fills x 0 to 100 of the 200-wide fader.
    const auto image = gui::render (fader.slider);
    // The bar's upper half is the plain accent, the foot fades to alpha 0x99.
    EXPECT_TRUE (gui::pixelNear (image, 20, 5, Palette::accent, 4));
    EXPECT_TRUE (gui::pixelNear (image, 20, 18, Palette::withAlphaByte (Palette::accent, 0x99), 24));
    // x 180 lies past the bar, so it is empty.
    EXPECT_EQ (image.getPixelAt (180, 5).getAlpha(), 0);
    // The modulation bar runs from the value to 0.8 of the width along the middle.
    EXPECT_TRUE (gui::pixelNear (image, 140, 10, Palette::scaledRGB (Palette::accent, 0.5f), 4));
    EXPECT_EQ (image.getPixelAt (170, 10).getAlpha(), 0);

    Knob dimmed (juce::Slider::LinearVertical, 20, 200);
    dimmed.lookAndFeel.dimmed = true;
    dimmed.lookAndFeel.showModulation = true;
    dimmed.lookAndFeel.modulatedValue = 1.0f;
    dimmed.slider.setValue (0.5, juce::dontSendNotification);
    const auto faded = gui::render (dimmed.slider);
    // Dimming builds no modulation path even with showModulation set.
    EXPECT_TRUE (dimmed.lookAndFeel.modulationPath.isEmpty());
    // y 120 lies in the filled lower half of the 200-high vertical fader, so the bar is there but
    // drawn faded.
    EXPECT_LE (faded.getPixelAt (10, 120).getAlpha(), 0x66 + 2);
    EXPECT_GT (faded.getPixelAt (10, 120).getAlpha(), 0);
}
