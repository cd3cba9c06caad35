/*
 * Builds toggle-button icons as paths in an s x h box measured from (0, 0). frameFor derives
 * margins, middles and a signed amplitude from the box. The helpers add open polylines, closed
 * triangles and dots. makeButtonIcon chooses a drawing by exact name, putting lines into the
 * stroke path and arrowheads and routing dots into the fill path. makePowerSymbol draws the power
 * glyph for any rectangle.
 */
#include "ui/lookandfeel/ButtonIcons.h"

#include <cmath>

namespace
{
struct Frame
{
    // Edges sit at 15 % and 85 % of the width and at 25 % and 75 % of the height, with their
    // middles, the inner width W and an amplitude A that is negative. With h = 20, yT = 5, yB = 15
    // and A = -10, so adding a fraction of A moves a point up.
    float xL, xR, W, xM, yT, yB, yM, A;
};

Frame frameFor (float s, float h)
{
    return { 0.15f * s, 0.85f * s, 0.7f * s, 0.5f * s, 0.25f * h, 0.75f * h, 0.5f * h, 0.25f * h - 0.75f * h };
}

void polyline (juce::Path& path, std::initializer_list<juce::Point<float>> points)
{
    // Only the first point opens a new subpath, so separate polylines in one path are not joined
    // to one another.
    bool first = true;
    for (auto p : points)
    {
        if (first)
            path.startNewSubPath (p);
        else
            path.lineTo (p);
        first = false;
    }
}

void triangle (juce::Path& path, juce::Point<float> a, juce::Point<float> b, juce::Point<float> c)
{
    path.startNewSubPath (a);
    path.lineTo (b);
    path.lineTo (c);
    path.closeSubPath();
}

void dot (juce::Path& path, juce::Point<float> centre, float diameter)
{
    path.addEllipse (centre.x - 0.5f * diameter, centre.y - 0.5f * diameter, diameter, diameter);
}
} // namespace

const juce::StringArray& buttonIconNames()
{
    static const juce::StringArray names { "sin", "tri", "saw", "isaw", "sqr", "rand", "lowpass", "hipass", "bandpass", "notch", "lowshelf",
                                           "stop", "rampUpAndDown", "rampDown", "rampUp", "serial", "parallel2", "parallel4", "forward",
                                           "forward/forward", "forward/backward" };
    return names;
}

ButtonIcon makeButtonIcon (const juce::String& name, float s, float h, float lineThickness)
{
    using P = juce::Point<float>;
    const auto f = frameFor (s, h);
    const float xL = f.xL, xR = f.xR, W = f.W, xM = f.xM, yT = f.yT, yB = f.yB, yM = f.yM, A = f.A;
    // Three quarters of the way from the bottom edge to the top: with yB = 15 and A = -10, y1 =
    // 7.5.
    const float y1 = yB + 0.75f * A;

    ButtonIcon icon;
    auto& p = icon.stroke;

    if (name == "sin")
    {
        p.startNewSubPath (xL, yM);
        for (int i = 0; i < 200; ++i)
            p.lineTo (xL + (float) i * W / 200.0f, yM + 0.5f * A * std::sin ((float) i / 200.0f / 0.1570796326795f));
    }
    else if (name == "tri")
        polyline (p, { P (xL, yM), P (xL + 0.25f * W, yT), P (xL + 0.75f * W, yB), P (xR, yM) });
    else if (name == "saw")
        polyline (p, { P (xL, yB), P (xR, yT), P (xR, yB) });
    else if (name == "isaw")
        polyline (p, { P (xL, yT), P (xR, yB), P (xR, yT) });
    else if (name == "sqr")
        polyline (p, { P (xL, yM), P (xL, yT), P (xM, yT), P (xM, yB), P (xR, yB), P (xR, yM) });
    else if (name == "rand")
    {
        static constexpr int levels[] = { 400, 753, 104, 333, 912, 543 };
        p.startNewSubPath (xL, yM);
        for (int k = 0; k < 6; ++k)
        {
            // A is truncated, scaled by the level in thousandths and truncated again before being
            // added to yB. With A = -10, level 400 gives -4, so y = 11, and 753 gives -7, so y =
            // 8. x is truncated the same way, which puts each flat step on a whole pixel.
            const float y = yB + (float) (int) ((float) (int) A * (float) levels[k] / 1000.0f);
            p.lineTo ((float) (int) (xL + (float) k * W / 6.0f), y);
            p.lineTo ((float) (int) (xL + (float) (k + 1) * W / 6.0f), y);
        }
    }
    else if (name == "lowpass")
    {
        polyline (p, { P (xL, y1), P (xL + 0.4f * W, y1) });
        // The second control point, yB + 1.5 A (0 for h = 20), lies above the top edge. The curve
        // therefore bulges up before falling to the bottom edge at xR.
        p.cubicTo (xL + 0.69f * W, y1, xL + 0.7f * W, yB + 1.5f * A, xR, yB);
    }
    else if (name == "hipass")
    {
        p.startNewSubPath (xL, yB);
        p.cubicTo (xL + 0.3f * W, yB + 1.5f * A, xL + 0.29f * W, y1, xL + 0.6f * W, y1);
        p.lineTo (xR, y1);
    }
    else if (name == "bandpass")
    {
        polyline (p, { P (xL, yB), P (xL + 0.25f * W, yB) });
        // Both control points coincide above the top edge at xM, so the bump is symmetric about
        // the middle.
        p.cubicTo (xL + 0.5f * W, yB + 1.15f * A, xL + 0.5f * W, yB + 1.15f * A, xL + 0.75f * W, yB);
        p.lineTo (xR, yB);
    }
    else if (name == "notch")
    {
        polyline (p, { P (xL, y1), P (xL + 0.35f * W, y1) });
        p.cubicTo (xL + 0.5f * W, yB - 0.15f * A, xL + 0.5f * W, yB - 0.15f * A, xL + 0.65f * W, y1);
        p.lineTo (xR, y1);
    }
    else if (name == "lowshelf")
    {
        const float y2 = yB + 0.35f * A;
        polyline (p, { P (xL, y2), P (xL + 0.25f * W, y2) });
        p.cubicTo (xL + 0.5f * W, y2, xL + 0.5f * W, y1, xL + 0.75f * W, y1);
        p.lineTo (xR, y1);
    }
    else if (name == "stop")
        polyline (p, { P (xL, yT), P (xL + 0.2f * W, yT), P (xL + 0.2f * W, yB), P (xL + 0.8f * W, yB), P (xL + 0.8f * W, yT), P (xR, yT) });
    else if (name == "rampUpAndDown")
        polyline (p, { P (xL, yT), P (xL + 0.2f * W, yT), P (xL + 0.4f * W, yB), P (xL + 0.6f * W, yB), P (xL + 0.8f * W, yT), P (xR, yT) });
    else if (name == "rampDown")
        polyline (p, { P (xL, yT), P (xL + 0.2f * W, yT), P (xL + 0.5f * W, yB), P (xL + 0.8f * W, yB), P (xL + 0.8f * W, yT), P (xR, yT) });
    else if (name == "rampUp")
        polyline (p, { P (xL, yT), P (xL + 0.2f * W, yT), P (xL + 0.2f * W, yB), P (xL + 0.5f * W, yB), P (xL + 0.8f * W, yT), P (xR, yT) });
    else if (name == "serial")
    {
        const float d = W / 10.0f;
        polyline (p, { P (xR, yM), P (xM, yM) });
        for (int i = 0; i < 4; ++i)
        {
            // Four inputs sit at the centres of four equal bands between the bottom and top edges.
            // With yB = 15 and A = -10 they are at 13.75, 11.25, 8.75 and 6.25.
            const float yi = yB + ((float) i + 0.5f) * A / 4.0f;
            polyline (p, { P (xM, yM), P (xL + 0.25f * W, yi), P (xL, yi) });
        }
        dot (icon.fill, P (xR - 0.25f * W, yM), 2.0f * d);
    }
    else if (name == "parallel2")
    {
        const float d = W / 10.0f;
        polyline (p, { P (xR, yM), P (xR - 0.25f * W, yM) });
        for (int s2 = 0; s2 < 2; ++s2)
        {
            const float ys = yB + ((float) s2 + 0.5f) * A / 2.0f;
            polyline (p, { P (xR - 0.25f * W, yM), P (xM, ys), P (xL + 0.25f * W, ys) });
            for (int j = 0; j < 2; ++j)
            {
                // Each of the two branches forks into two lines, an eighth of A above and below
                // it.
                const float y = ys + ((float) j - 0.5f) * A / 4.0f;
                polyline (p, { P (xL + 0.25f * W, ys), P (xL + W / 6.0f, y), P (xL, y) });
            }
            dot (icon.fill, P (xM, ys), 2.0f * d);
        }
    }
    else if (name == "parallel4")
    {
        const float d = W / 10.0f;
        polyline (p, { P (xR, yM), P (xR - 0.25f * W, yM) });
        for (int i = 0; i < 4; ++i)
        {
            const float yi = yB + ((float) i + 0.5f) * A / 4.0f;
            polyline (p, { P (xR - 0.25f * W, yM), P (xM, yi), P (xL, yi) });
            dot (icon.fill, P (xL + 0.25f * W, yi), 2.0f * d);
        }
    }
    else if (name == "forward")
    {
        // The arrowhead's half-height is 40 % of the frame height: with yB - yT = 10, k = 4, so
        // the head is 8 high and 4 deep.
        const float k = 0.4f * (yB - yT);
        polyline (p, { P (xL, yM), P (xR, yM) });
        polyline (p, { P (xR, yT), P (xR, yB) });
        triangle (icon.fill, P (xR, yM), P (xR - k, yM - k), P (xR - k, yM + k));
    }
    else if (name == "forward/forward" || name == "forward/backward")
    {
        const float k = 0.4f * (yB - yT);
        const float t = lineThickness;
        // Each shaft ends lineThickness short of the tip it leads to; the backward shaft starts
        // lineThickness in from xL.
        polyline (p, { P (xL, yM - k), P (xR - t, yM - k) });
        triangle (icon.fill, P (xR, yM - k), P (xR - k, yM), P (xR - k, yM - 2.0f * k));
        if (name == "forward/forward")
        {
            polyline (p, { P (xL, yM + k), P (xR - t, yM + k) });
            triangle (icon.fill, P (xR, yM + k), P (xR - k, yM), P (xR - k, yM + 2.0f * k));
        }
        else
        {
            polyline (p, { P (xL + t, yM + k), P (xR, yM + k) });
            triangle (icon.fill, P (xL, yM + k), P (xL + k, yM), P (xL + k, yM + 2.0f * k));
        }
    }

    // An unknown name arrives here with both paths empty.
    return icon;
}

juce::Path makePowerSymbol (juce::Rectangle<float> box)
{
    const auto centre = box.getCentre();
    juce::Path path;
    path.startNewSubPath (centre);
    path.lineTo (centre.x, box.getY());
    // JUCE measures arc angles clockwise from twelve o'clock, so the gap is centred on the line.
    // The arc opens its own subpath instead of joining the line's end.
    path.addCentredArc (centre.x, centre.y, 0.5f * box.getWidth(), 0.5f * box.getHeight(), 0.0f,
                        0.2f * juce::MathConstants<float>::pi, 1.8f * juce::MathConstants<float>::pi, true);
    return path;
}
