/*
 * Draws two decorative shapes from their public fields and the component size, rebuilding each
 * path at every paint. The envelope shape builds a closed outline from four proportions, fills it
 * faintly in the light palette colour and strokes it darker. The wing shape picks one of two fixed
 * outlines drawn in a 1000 × 1000 design space, scales it to the view, mirrors it for indexes 0
 * and 2, and fills it with a colour that pulse darkens.
 */
#include "ui/views/DecorativeShapes.h"

#include "ui/lookandfeel/LayoutMetrics.h"

#include <cmath>

namespace
{
// Each of red, green and blue is multiplied by k and alpha is kept, so k below 1 darkens the
// colour.
juce::Colour scaled (juce::Colour c, float k)
{
    return juce::Colour ((juce::uint8) ((float) c.getRed() * k), (juce::uint8) ((float) c.getGreen() * k),
                         (juce::uint8) ((float) c.getBlue() * k), c.getAlpha());
}

// The coordinates lie in a 1000 × 1000 space; WingShape::outline scales them to the view.
juce::Path upperWing()
{
    juce::Path p;
    p.startNewSubPath (0.0f, 410.6f);
    p.cubicTo (0.0f, 398.2f, 8.1f, 387.3f, 19.9f, 383.8f);
    p.cubicTo (117.5f, 354.4f, 543.5f, 226.5f, 624.5f, 211.7f);
    p.cubicTo (676.9f, 202.1f, 758.4f, 204.4f, 793.2f, 211.7f);
    p.cubicTo (839.3f, 221.4f, 880.7f, 247.3f, 911.1f, 271.5f);
    p.cubicTo (940.1f, 294.6f, 935.8f, 339.8f, 903.2f, 357.4f);
    p.cubicTo (832.4f, 395.5f, 703.0f, 455.4f, 532.5f, 492.8f);
    p.cubicTo (325.4f, 538.3f, 117.7f, 497.8f, 36.1f, 477.7f);
    p.cubicTo (14.9f, 472.5f, 0.0f, 453.5f, 0.0f, 431.6f);
    p.lineTo (0.0f, 410.6f);
    p.closeSubPath();
    return p;
}

juce::Path lowerWing()
{
    juce::Path p;
    p.startNewSubPath (3.2f, 547.2f);
    p.cubicTo (1.6f, 531.4f, 16.0f, 518.6f, 31.5f, 522.0f);
    p.cubicTo (55.6f, 527.3f, 114.9f, 539.1f, 154.7f, 546.9f);
    p.cubicTo (180.6f, 552.0f, 206.7f, 555.6f, 233.1f, 557.5f);
    p.lineTo (591.3f, 584.3f);
    p.cubicTo (649.8f, 588.7f, 706.3f, 607.8f, 755.4f, 639.9f);
    p.lineTo (755.4f, 639.9f);
    p.cubicTo (801.0f, 669.7f, 790.7f, 739.2f, 738.4f, 754.5f);
    p.cubicTo (676.4f, 772.6f, 606.7f, 789.7f, 564.8f, 789.7f);
    p.cubicTo (476.2f, 789.7f, 218.8f, 806.4f, 129.2f, 778.2f);
    p.cubicTo (39.6f, 750.0f, 13.5f, 651.5f, 13.5f, 651.5f);
    p.lineTo (3.2f, 547.2f);
    p.closeSubPath();
    return p;
}
} // namespace

ADSRShape::ADSRShape()
{
    setInterceptsMouseClicks (false, false);
}

ADSRShape::~ADSRShape() = default;

// Attack and decay each take up to a quarter of the width, sustain a fixed quarter, and release a
// proportion of what remains. For w = 400, h = 100 and a = d = 0.5, s = 0.6, r = 1: x1 = 50, x2 =
// 100, y2 = 40, x3 = 200, and the release ends at x = 400.
juce::Path ADSRShape::outline (float attack, float decay, float sustain, float release, float w, float h)
{
    const auto q = w / 4.0f;
    const auto x1 = q * attack;
    const auto x2 = x1 + q * decay;
    const auto y2 = (1.0f - sustain) * h;
    const auto x3 = x2 + q;
    juce::Path p;
    p.startNewSubPath (0.0f, h);
    p.lineTo (x1, 0.0f);
    p.lineTo (x2, y2);
    p.lineTo (x3, y2);
    p.lineTo ((w - x3) * release + x3, h);
    p.closeSubPath();
    return p;
}

void ADSRShape::paint (juce::Graphics& g)
{
    const auto path = outline (attack, decay, sustain, release, (float) getWidth(), (float) getHeight());
    const auto light = Palette::light;
    g.setColour (light.withAlpha ((juce::uint8) 0x33));
    g.fillPath (path);
    g.setColour (scaled (light, 0.7692308f));
    g.strokePath (path, juce::PathStrokeType (getLineThickness(), juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
}

WingShape::WingShape() = default;
WingShape::~WingShape() = default;

// Indexes 0 and 1 use the upper wing and the rest the lower. The shape is scaled by w/1000 and
// h/1000 and shifted right by 1.5% of the width. Indexes 0 and 2 are then mirrored about the
// view's centre by x' = w - x.
juce::Path WingShape::outline (std::int32_t index, float w, float h)
{
    auto p = index <= 1 ? upperWing() : lowerWing();
    p.applyTransform (juce::AffineTransform::scale (w / 1000.0f, h / 1000.0f).translated (0.015f * w, 0.0f));
    if (index == 0 || index == 2)
        p.applyTransform (juce::AffineTransform (-1.0f, 0.0f, w, 0.0f, 1.0f, 0.0f));
    return p;
}

juce::Colour WingShape::colourFor (std::int32_t index, bool alternateColour, float pulseValue)
{
    const auto base = index <= 1 ? (alternateColour ? Palette::secondAccent : Palette::accent) : juce::Colours::white;
    // k = 1/(2 - cos(sqrt(pulse))). Pulse 0 gives k = 1, the full colour. k falls to 1/3 at
    // sqrt(pulse) = pi and rises again after that. Negative pulses count as 0, so k never exceeds
    // 1.
    const auto k = 1.0f / (2.0f - std::cos (std::sqrt (std::max (pulseValue, 0.0f))));
    return scaled (base, k);
}

void WingShape::paint (juce::Graphics& g)
{
    g.setColour (colourFor (wingIndex, alternate, pulse));
    g.fillPath (outline (wingIndex, (float) getWidth(), (float) getHeight()));
}
