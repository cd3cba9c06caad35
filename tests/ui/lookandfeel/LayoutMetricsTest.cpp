/*
 * Tests the layout getters against the static LayoutMetrics inputs. Each row writes the six inputs
 * directly and reads back the font height, line thickness, half line, stroke width and layout
 * unit. These values are shared by all drawing. ScopedEditorMetrics sets them from an editor
 * height and restores them when it goes out of scope, which EditorMetricsFollowTheEditorHeight
 * checks.
 */
#include "tests/ui/GuiTestBench.h"

#include "ui/lookandfeel/LayoutMetrics.h"

using gui::GuiTest;

namespace
{
struct MetricsRow
{
    const char* name;
    float currentHeight, referenceHeight, contentFraction, lineUnit, fontUnit, strokeUnit;
    float font, line, halfLine, stroke;
};
} // namespace

class LayoutMetricsTest : public GuiTest
{
};

TEST_F (LayoutMetricsTest, GettersScaleAndKeepTheirFloors)
{
    const MetricsRow rows[] = {
        { "as loaded", 1.0f, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f, 0.5f, 2.0f },
        { "reference size, fraction 0.75", 360.0f, 360.0f, 0.75f, 1.5f, 20.0f, 2.2f, 15.0f, 1.125f, 0.5625f, 3.3f },
        { "line at its floor, stroke above", 288.0f, 360.0f, 0.75f, 1.5f, 20.0f, 2.2f, 12.0f, 1.0f, 0.5f, 2.64f },
        { "both at their floors", 180.0f, 360.0f, 0.75f, 1.5f, 20.0f, 2.2f, 7.5f, 1.0f, 0.5f, 2.0f },
        { "largest editor", 495.0f, 330.0f, 0.8333333f, 1.375f, 18.333334f, 2.0166667f, 22.916666f, 1.71875f, 0.859375f, 5.0416665f },
    };

    for (const auto& row : rows)
    {
        SCOPED_TRACE (row.name);
        LayoutMetrics::currentHeight = row.currentHeight;
        LayoutMetrics::referenceHeight = row.referenceHeight;
        LayoutMetrics::contentFraction = row.contentFraction;
        LayoutMetrics::lineUnit = row.lineUnit;
        LayoutMetrics::fontUnit = row.fontUnit;
        LayoutMetrics::strokeUnit = row.strokeUnit;

        EXPECT_NEAR (getUIFont().getHeight(), row.font, 1.0e-4f);
        EXPECT_NEAR (getLineThickness(), row.line, 1.0e-5f);
        EXPECT_NEAR (getHalfLineThickness(), row.halfLine, 1.0e-5f);
        EXPECT_NEAR (getStrokeWidth(), row.stroke, 1.0e-5f);
        // The layout unit is half the stroke, floor included.
        EXPECT_NEAR (getLayoutUnit(), 0.5f * row.stroke, 1.0e-5f);
    }
}

// At 100 of 360 both values fall far below their floors, and the floors come back exactly, not
// just within a tolerance.
TEST_F (LayoutMetricsTest, FloorsAreExactlyOneAndTwo)
{
    LayoutMetrics::referenceHeight = 360.0f;
    LayoutMetrics::currentHeight = 100.0f;
    LayoutMetrics::lineUnit = 1.5f;
    LayoutMetrics::strokeUnit = 2.2f;
    EXPECT_EQ (getLineThickness(), 1.0f);
    EXPECT_EQ (getHalfLineThickness(), 0.5f);
    EXPECT_EQ (getStrokeWidth(), 2.0f);
}

TEST_F (LayoutMetricsTest, EditorMetricsFollowTheEditorHeight)
{
    {
        gui::ScopedEditorMetrics metrics (330.0f);
        EXPECT_NEAR (LayoutMetrics::contentFraction, 0.8333333f, 1.0e-5f);
        EXPECT_NEAR (LayoutMetrics::fontUnit, 18.333334f, 1.0e-4f);
        EXPECT_NEAR (getUIFont().getHeight(), 15.277778f, 1.0e-3f);
    }
    // Once the scope ends, the metrics are back at 1.
    EXPECT_EQ (LayoutMetrics::currentHeight, 1.0f);
    EXPECT_EQ (LayoutMetrics::contentFraction, 1.0f);
}

TEST_F (LayoutMetricsTest, FontsComeFromTheEmbeddedFacesMadeOnce)
{
    // Two calls return the same typeface object, so the face is built once and shared.
    const auto first = getUIFont();
    const auto second = getUIFont();
    EXPECT_EQ (first.getTypefacePtr().get(), second.getTypefacePtr().get());
    EXPECT_EQ (first.getHeight(), second.getHeight());
    EXPECT_EQ (getLightFont().getTypefacePtr().get(), first.getTypefacePtr().get());

    EXPECT_EQ (first.getTypefacePtr()->getName(), "Oswald");
    EXPECT_EQ (first.getTypefacePtr()->getStyle(), "Light");
    EXPECT_EQ (getBoldFont().getTypefacePtr()->getName(), "Oswald");
    EXPECT_EQ (getBoldFont().getTypefacePtr()->getStyle(), "Bold");
    EXPECT_NE (getBoldFont().getTypefacePtr().get(), first.getTypefacePtr().get());
    // The light font has a default height of 14, independent of the metrics.
    EXPECT_EQ (getLightFont().getHeight(), 14.0f);

    // The face has real glyphs: a word is wider than a blank.
    auto font = getLightFont();
    font.setHeight (20.0f);
    EXPECT_GT (font.getStringWidthFloat ("OSWALD"), font.getStringWidthFloat (" ") * 3.0f);
}

TEST (Palette, AlphaIsReplacedNotMultiplied)
{
    // The alpha 0x80 is replaced by 0x66 and the RGB is kept. scaledRGB halves each channel,
    // truncating: 0xb8 becomes 0x5c and 0xf8 becomes 0x7c.
    EXPECT_EQ (Palette::withAlphaByte (juce::Colour (0x80123456), 0x66).getARGB(), 0x66123456u);
    EXPECT_EQ (Palette::scaledRGB (juce::Colour (0xff00b8f8), 0.5f).getARGB(), 0xff005c7cu);
}
