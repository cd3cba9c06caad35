/*
 * Animates rows of sine curves. update adds the frame time to elapsed unless a click has paused
 * it. resized derives the centre line, point spacing and angle step. paint lays a faint tint, then
 * strokes every curve from the last to the first. A curve's colour pair comes from its index, and
 * its row picks the plain or darkened member of the pair.
 */
#include "ui/views/MultiCurvesComponent.h"

#include "ui/lookandfeel/LayoutMetrics.h"

#include <cmath>

namespace
{
juce::Colour scaled (juce::Colour c, float k)
{
    // Multiplies each colour channel by k and keeps the alpha.
    return juce::Colour ((juce::uint8) ((float) c.getRed() * k), (juce::uint8) ((float) c.getGreen() * k),
                         (juce::uint8) ((float) c.getBlue() * k), c.getAlpha());
}
} // namespace

MultiCurvesComponent::MultiCurvesComponent()
{
    for (const auto& colour : { Palette::accent, Palette::secondAccent, Palette::orange, Palette::coral })
        colours.push_back ({ colour, scaled (colour, 0.71428573f) });
    setOpaque (false);
    setFramesPerSecond (60);
}

MultiCurvesComponent::~MultiCurvesComponent() = default;

void MultiCurvesComponent::advance (float ms) noexcept
{
    if (! paused)
        elapsed += ms;
}

void MultiCurvesComponent::update()
{
    advance ((float) getMillisecondsSinceLastUpdate());
}

void MultiCurvesComponent::resized()
{
    centreY = (float) (getHeight() / 2);
    pointSpacing = (float) getWidth() / pointsPerCurve;
    // 4π over the points puts two full sine periods across the width.
    anglePerPoint = 4.0f * pi / pointsPerCurve;
}

void MultiCurvesComponent::mouseDown (const juce::MouseEvent&)
{
    paused = ! paused;
}

juce::Path MultiCurvesComponent::curvePath (int n, int j) const
{
    // The shift is measured in points: with speed 5 and 3000 ms elapsed it is √5 / 30 x 3000 x
    // 0.4, about 89.4.
    const auto f = std::sqrt (speed) / 30.0f * elapsed * 0.4f;
    // Row 1 draws at full height and every other row draws reduced, unless allFull is set.
    const auto amplitude = (n == 1 || allFull) ? fullAmplitude : reducedAmplitude;
    const auto phase = 2.0f * pi * (-rowOffsetStep * (float) n * 0.5f - curveOffsetStep * (float) j * 0.5f / (float) numCurves);
    juce::Path p;
    p.startNewSubPath (0.0f, centreY);
    for (int c = 0; (float) c <= pointsPerCurve; ++c)
    {
        const auto angle = phase + ((float) c - f) * anglePerPoint;
        p.lineTo ((float) c * pointSpacing, std::sin (angle) * centreY * amplitude + centreY);
    }
    p.lineTo ((float) getWidth(), centreY);
    return p;
}

void MultiCurvesComponent::paint (juce::Graphics& g)
{
    const auto t = getLineThickness();
    // glow 30 gives k 1, the darkened accent itself; glow 1 gives k = 1 / 3.9, lifting the tint
    // well toward white. Alpha 0x0d keeps the fill faint.
    const auto k = 1.0f / ((30.0f - glow) / 10.0f + 1.0f);
    const auto base = scaled (Palette::accent, 0.71428573f);
    const auto lift = [k] (juce::uint8 c) { return (juce::uint8) (255.0f - (255.0f - (float) c) * k); };
    g.fillAll (juce::Colour (lift (base.getRed()), lift (base.getGreen()), lift (base.getBlue()), (juce::uint8) 0x0d));

    // Drawing from the highest index down leaves row 0, curve 0 on top.
    for (int n = numRows - 1; n >= 0; --n)
        for (int j = numCurves - 1; j >= 0; --j)
        {
            const auto& pair = colours[(size_t) j % colours.size()];
            g.setColour (pair[(size_t) n % pair.size()]);
            g.strokePath (curvePath (n, j), juce::PathStrokeType ((thicknessExtra + 1.0f) * t));
        }
    g.setColour (juce::Colours::white);
    g.drawRect (getLocalBounds(), (int) t);
}
