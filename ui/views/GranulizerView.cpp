/*
 * Draws a floor grid in perspective and grains as short strokes in depth, both through one
 * projection that divides the lateral and height coordinates by depth. The background caches its
 * grid path and rebuilds it on the first paint after a resize. The grains component redraws every
 * grain from its fields each frame: colour comes from the index, opacity from depth, and stroke
 * width from a fade that is widest in mid-life.
 */
#include "ui/views/GranulizerView.h"

#include "ui/lookandfeel/LayoutMetrics.h"

#include <algorithm>
#include <cmath>

namespace GrainDrawing
{
juce::Point<float> project (float x, float y, float z, float width, float height) noexcept
{
    // Depth 0 would divide by zero, so it returns (-1, -1), just off the top-left corner.
    if (z == 0.0f)
        return { -1.0f, -1.0f };
    // x / z of -1..1 spans 0..width and y / z of -1..1 spans height..0, so y up is drawn upward.
    // For example x 3 at z 6 lands at 0.75 of the width.
    return { width * (x / z + 1.0f) * 0.5f, height * (1.0f - (y / z + 1.0f) * 0.5f) };
}

float alphaAtDepth (float e) noexcept
{
    // Linear fade, clamped to 0..1: e 0.1 gives 1, e 5.1 gives 0.5 and e 10.1 gives 0.
    const auto a = 1.0f - (e - 0.1f) / 10.0f;
    return a > 0.0f ? std::min (a, 1.0f) : 0.0f;
}

float fadeAt (float progress, float window, float length) noexcept
{
    const auto pi = juce::MathConstants<float>::pi;
    // j rises with the square root of length and saturates at 1 from 2000 on. e is the share of
    // progress spent ramping at each end: window 0 gives e 0.5, one bump over the whole life;
    // window 1 with length 2000 gives 1 / 22, about 0.045.
    const auto j = std::min (std::sqrt (std::max (length, 0.0f) / 2000.0f), 1.0f);
    const auto e = 1.0f / ((std::max (window, 0.0f) * 10.0f * j + 1.0f) * 2.0f);
    // Each ramp is half a cosine, running from -1 at the end of life to 1 at the ramp's inner
    // edge.
    if (progress < e)
        return std::cos (pi * progress / e + pi);
    if (progress > 1.0f - e)
        return std::cos (pi * (1.0f - progress) / e + pi);
    return 1.0f;
}
} // namespace GrainDrawing

GranulizerViewBackground::GranulizerViewBackground() = default;
GranulizerViewBackground::~GranulizerViewBackground() = default;

void GranulizerViewBackground::resized()
{
    gridPath.clear();
}

void GranulizerViewBackground::paint (juce::Graphics& g)
{
    const auto w = (float) getWidth();
    const auto h = (float) getHeight();
    if (gridPath.isEmpty())
    {
        const auto line = [&] (juce::Point<float> a, juce::Point<float> b)
        {
            gridPath.startNewSubPath (a);
            gridPath.lineTo (b);
        };
        for (int j = -8; j <= 8; ++j)
            line (GrainDrawing::project (3.0f * (float) j, -4.0f, 0.1f, w, h), GrainDrawing::project (3.0f * (float) j, -4.0f, 14.0f, w, h));
        for (int i = 1; i <= 7; ++i)
            line (GrainDrawing::project (-24.0f, -4.0f, 2.0f * (float) i, w, h), GrainDrawing::project (24.0f, -4.0f, 2.0f * (float) i, w, h));
    }
    g.setColour (Palette::deepBlue);
    g.strokePath (gridPath, juce::PathStrokeType (0.5f));
}

GrainsComponent::GrainsComponent()
{
    setOpaque (false);
    setFramesPerSecond (30);
}

GrainsComponent::~GrainsComponent() = default;

void GrainsComponent::paint (juce::Graphics& g)
{
    const auto t = getLineThickness();
    const auto w = (float) getWidth();
    const auto h = (float) getHeight();
    for (const auto& grain : grains)
    {
        // Adding 0.1 keeps a non-negative depth away from z 0.
        const auto e = grain.depth / 10000.0f + 0.1f;
        const auto span = grain.length / 10000.0f * grain.progress;
        // The stroke grows from the near end, deeper or shallower when backwards, as progress runs
        // 0..1.
        const auto f = grain.backwards ? e - span : e + span;
        const auto x = grain.x * 0.1f;
        const auto y = (grain.y - 0.5f) * 0.2f + 0.01f;
        juce::Path segment;
        segment.startNewSubPath (GrainDrawing::project (x, y, e, w, h));
        segment.lineTo (GrainDrawing::project (x, y, f, w, h));
        const auto colour = palette.empty() ? juce::Colours::white
                                            : palette[(size_t) std::clamp (grain.colourIndex, 0, (int) palette.size() - 1)];
        g.setColour (colour.withAlpha (GrainDrawing::alphaAtDepth (e)));
        const auto k = GrainDrawing::fadeAt (grain.progress, grain.window, grain.length);
        // k + 1 runs 0..2, so a grain is invisible at birth and death and twice its base width in
        // mid-life.
        g.strokePath (segment, juce::PathStrokeType (t * (k + 1.0f) * grain.thickness * 3.0f, juce::PathStrokeType::curved,
                                                     juce::PathStrokeType::rounded));
    }
    g.setColour (juce::Colours::white);
    g.drawRect (getLocalBounds(), (int) t);
}
