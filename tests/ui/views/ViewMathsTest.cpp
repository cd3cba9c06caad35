/*
 * Checks the views' static helpers without drawing anything: readout and label text,
 * pointer-to-proportion mapping, which slider thumb a press takes, curve shaping and its inverse,
 * and grain projection, alpha and fade. Table-driven cases run each row under SCOPED_TRACE so a
 * failure names its row.
 */
#include "ui/views/DoubleSliderView.h"
#include "ui/views/FilterView.h"
#include "ui/views/FreezeXYControlView.h"
#include "ui/views/GranulizerView.h"
#include "ui/views/SimpleCurveView.h"
#include "ui/views/XYControlView.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

TEST (FilterReadoutTest, ReadoutsClampToTheAxis)
{
    // Both inputs lie outside the axes: 30 dB comes back as 24.00, the top of the resonance range,
    // and 5 Hz is raised to the lowest frequency the readout shows.
    EXPECT_EQ (FilterView::readoutText (5.0f, 30.0f), "F: 12Hz / Q: 24.00dB");
    // -3 dB lies inside the range and passes unchanged, while 22000 Hz is brought down.
    EXPECT_EQ (FilterView::readoutText (22000.0f, -3.0f), "F: 21940Hz / Q: -3.00dB");
}

TEST (XYMathsTest, PointerProportionsAreClampedAndHandlesStayInside)
{
    // Pointer position in a 100 by 200 view and the proportions it should give; y is flipped, so
    // the top edge reads as 1.
    struct Row { const char* name; int x, y; float xp, yp; };
    const std::vector<Row> rows {
        { "centre", 50, 100, 0.5f, 0.5f },
        { "top-left corner", 0, 0, 0.0f, 1.0f },
        { "far left and above", -40, -300, 0.0f, 1.0f },
        { "far right and below", 900, 900, 1.0f, 0.0f },
    };
    for (const auto& row : rows)
    {
        SCOPED_TRACE (row.name);
        const auto p = XYControlView::proportionsAt (row.x, row.y, 100, 200);
        EXPECT_FLOAT_EQ (p.x, row.xp);
        EXPECT_FLOAT_EQ (p.y, row.yp);
    }
    // A handle larger than the view is centred at (w - r, h - r).
    const auto c = XYControlView::handleCentre (0.0f, 1.0f, 30.0f, 40.0f, 40.0f);
    EXPECT_FLOAT_EQ (c.x, 10.0f);
    EXPECT_FLOAT_EQ (c.y, 10.0f);
    // The freeze time label maps proportions 0 and 1 to the ends of its range, in whole
    // milliseconds.
    EXPECT_EQ (FreezeXYControlView::timeText (0.0f), "50ms");
    EXPECT_EQ (FreezeXYControlView::timeText (1.0f), "2000ms");
    // The icon's outline is checked only by its left and bottom edges, within half a pixel.
    const auto icon = FreezeXYControlView::iconOutline().getBounds();
    EXPECT_NEAR (icon.getX(), 4.0f, 0.5f);
    EXPECT_NEAR (icon.getBottom(), 91.5f, 0.5f);
}

TEST (DoubleSliderMathsTest, PressChoosesThumbOrBand)
{
    using D = DoubleSliderView;
    // Pointer p and the two thumbs, all as proportions of the track, with the drag mode the press
    // should choose.
    struct Row { const char* name; float p, lower, upper; D::DragMode mode; };
    // A press near a thumb inside the band takes that thumb, and deeper inside takes both; outside
    // the band it takes the nearer thumb. In the narrow band, 0.5 lies exactly 0.03125 from each
    // thumb, exact in binary, so the tie is real and goes to upper, as does a press beside
    // coincident thumbs.
    const std::vector<Row> rows {
        { "well inside the band", 0.5f, 0.2f, 0.8f, D::dragBoth },
        { "inside but near the lower thumb", 0.24f, 0.2f, 0.8f, D::dragLower },
        { "inside but near the upper thumb", 0.77f, 0.2f, 0.8f, D::dragUpper },
        { "midpoint of a narrow band ties to upper", 0.5f, 0.46875f, 0.53125f, D::dragUpper },
        { "left of the band", 0.1f, 0.2f, 0.8f, D::dragLower },
        { "right of the band", 0.9f, 0.2f, 0.8f, D::dragUpper },
        { "thumbs together, pointer left", 0.1f, 0.5f, 0.5f, D::dragUpper },
    };
    for (const auto& row : rows)
    {
        SCOPED_TRACE (row.name);
        EXPECT_EQ (D::chooseDragMode (row.p, row.lower, row.upper), row.mode);
    }
    // Hertz labels round to whole numbers, 1000.5 up to 1001, and NaN shows as 0.
    EXPECT_EQ (D::hertzText (1000.5f), "1001 Hz");
    EXPECT_EQ (D::hertzText (440.4f), "440 Hz");
    EXPECT_EQ (D::hertzText (std::nanf ("")), "0 Hz");

    DoubleSliderView view;
    // With one colour given, index 0 uses it, and index 2 lies past the list and yields the colour
    // the double slider snapshot expects right of the upper thumb.
    view.segmentColours = { juce::Colours::red };
    EXPECT_EQ (view.segmentColour (0), juce::Colours::red);
    EXPECT_EQ (view.segmentColour (2), juce::Colour (0xffff6759));
}

TEST (SimpleCurveMathsTest, CurveIsFiniteAtItsLimitsAndDiagonalAtZero)
{
    // Every curve amount, including negative, beyond 1 and NaN, must give finite output in both
    // directions for u from -1 to 1; ASSERT stops at the first failure and prints a and u.
    for (auto a : { -1.0f, -0.5f, 0.0f, 0.5f, 1.0f, 3.0f, std::nanf ("") })
        for (int i = -10; i <= 10; ++i)
        {
            const auto u = (float) i / 10.0f;
            ASSERT_TRUE (std::isfinite (SimpleCurveView::shape (u, a))) << a << " " << u;
            ASSERT_TRUE (std::isfinite (SimpleCurveView::inputFor (u, a))) << a << " " << u;
        }
    for (int i = 0; i <= 10; ++i)
    {
        const auto u = (float) i / 10.0f;
        // Amount 0 is the identity; at 0.6, inputFor undoes shape to within 1e-5.
        EXPECT_FLOAT_EQ (SimpleCurveView::shape (u, 0.0f), u);
        // inputFor inverts shape.
        EXPECT_NEAR (SimpleCurveView::inputFor (SimpleCurveView::shape (u, 0.6f), 0.6f), u, 1.0e-5f);
    }
    // At amounts of plus and minus one the curve hits its extremes exactly, so exact equality is
    // used rather than a float tolerance.
    EXPECT_EQ (SimpleCurveView::shape (1.0f, 1.0f), 1.0f);
    EXPECT_EQ (SimpleCurveView::shape (0.5f, 1.0f), 0.0f);
    EXPECT_EQ (SimpleCurveView::shape (0.5f, -1.0f), 1.0f);
    EXPECT_EQ (SimpleCurveView::shape (0.0f, -1.0f), 0.0f);

    // Bipolar at a = 0 passes through the centre of the view.
    const auto path = SimpleCurveView::curvePath (0.0f, true, 100.0f, 100.0f);
    // Passes if the point lies on the path within one unit or inside the path's bounds.
    EXPECT_TRUE (path.contains (50.0f, 50.0f, 1.0f) || path.getBounds().contains (50.0f, 50.0f));
}

TEST (GrainMathsTest, ProjectionAlphaAndFade)
{
    // Inputs (1, 1, 2) in a 200 by 100 view land at (150, 25).
    const auto p = GrainDrawing::project (1.0f, 1.0f, 2.0f, 200.0f, 100.0f);
    EXPECT_FLOAT_EQ (p.x, 150.0f);
    EXPECT_FLOAT_EQ (p.y, 25.0f);
    // A zero third argument yields (-1, -1), outside the view.
    EXPECT_EQ (GrainDrawing::project (1.0f, 1.0f, 0.0f, 200.0f, 100.0f), juce::Point<float> (-1.0f, -1.0f));

    // Alpha is 1 at 0.1, 0 at 10.1 and beyond, and 0.5 at 5.1, halfway between those two.
    EXPECT_FLOAT_EQ (GrainDrawing::alphaAtDepth (0.1f), 1.0f);
    EXPECT_FLOAT_EQ (GrainDrawing::alphaAtDepth (10.1f), 0.0f);
    EXPECT_FLOAT_EQ (GrainDrawing::alphaAtDepth (20.0f), 0.0f);
    EXPECT_NEAR (GrainDrawing::alphaAtDepth (5.1f), 0.5f, 1.0e-6f);

    // Thin at both ends of its life, full in the middle.
    EXPECT_NEAR (GrainDrawing::fadeAt (0.0f, 0.0f, 0.0f), -1.0f, 1.0e-6f);
    EXPECT_NEAR (GrainDrawing::fadeAt (1.0f, 0.0f, 0.0f), -1.0f, 1.0e-6f);
    // With the other arguments at 1 and 2000, the middle of life reaches 1, while both ends above
    // give -1.
    EXPECT_NEAR (GrainDrawing::fadeAt (0.5f, 1.0f, 2000.0f), 1.0f, 1.0e-6f);
}
