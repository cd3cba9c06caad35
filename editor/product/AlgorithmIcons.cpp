/*
 * Builds the algorithm pictures from a few paths laid out around the image centre (100, 100). A
 * stand and a capsule form a microphone, a short wave and an arrow head sit in the middle, and for
 * kinds 0 and 1 a large wave sits opposite the microphone. shapes picks these pieces for the kind
 * and shifts them sideways by offset. createImage then strokes or fills each one in white, in the
 * order shapes returns them.
 */
#include "editor/product/AlgorithmIcons.h"

#include "ui/lookandfeel/LayoutMetrics.h"

#include <algorithm>
#include <cmath>

namespace AlgorithmIcons
{
namespace
{
// Horizontal distance of a microphone from the centre; kind 2 places its two microphones at
// -offset and +offset.
constexpr float offset = 69.6f;
constexpr float thinStroke = 6.0000005f;
constexpr float thickStroke = 9.000001f;
constexpr int wavePoints = 21;

// The microphone's stand: a foot, a post and the lower half circle of the holder.
juce::Path stand()
{
    juce::Path p;
    p.startNewSubPath (90.0f, 140.0f);
    p.lineTo (110.0f, 140.0f);
    p.startNewSubPath (100.0f, 140.0f);
    p.lineTo (100.0f, 120.0f);
    // The arc runs from 3 o'clock back through 12 to 9 o'clock, and the rotation of pi turns that
    // upper half over, so the holder's low point (100, 120) meets the top of the post.
    p.addCentredArc (100.0f, 100.0f, 20.0f, 20.0f, juce::MathConstants<float>::pi,
                     juce::MathConstants<float>::halfPi, -juce::MathConstants<float>::halfPi, true);
    return p;
}

juce::Path capsule()
{
    juce::Path p;
    // A corner radius of 40/3, half the width of 80/3, rounds both ends fully; the capsule spans x
    // 260/3..340/3 around 100 and y 60..340/3.
    p.addRoundedRectangle (260.0f / 3.0f, 60.0f, 80.0f / 3.0f, 160.0f / 3.0f, 40.0f / 3.0f, 40.0f / 3.0f,
                           true, true, true, true);
    return p;
}

// One sine period from x0 over width, rising first on screen.
juce::Path wave (float x0, float width, float amplitude)
{
    juce::Path p;
    p.startNewSubPath (x0, 100.0f);
    for (int k = 0; k < wavePoints; ++k)
    {
        // Phase runs from 0 to -2pi over the 21 points; since y grows downwards, k = 5 gives y =
        // 100 - amplitude, the first peak above the axis.
        const auto phase = -juce::MathConstants<float>::twoPi * (float) k / (float) (wavePoints - 1);
        p.lineTo (x0 + width * (float) k / (float) (wavePoints - 1), 100.0f + amplitude * std::sin (phase));
    }
    return p;
}

juce::Path arrowHead()
{
    juce::Path p;
    p.startNewSubPath (115.0f, 100.0f);
    p.lineTo (103.0f, 340.0f / 3.0f);
    p.lineTo (103.0f, 260.0f / 3.0f);
    p.closeSubPath();
    // After the shift the tip sits at (127, 100) and the base at x = 115.
    p.applyTransform (juce::AffineTransform::translation (12.0f, 0.0f));
    return p;
}

juce::Path moved (juce::Path p, float dx)
{
    p.applyTransform (juce::AffineTransform::translation (dx, 0.0f));
    return p;
}
} // namespace

std::vector<Shape> shapes (int kind)
{
    kind = std::clamp (kind, 0, 2);
    const auto microphoneAt = kind == 0 ? offset : -offset;

    std::vector<Shape> result;
    if (kind == 2)
    {
        result.push_back ({ moved (stand(), microphoneAt), thinStroke });
        result.push_back ({ moved (capsule(), microphoneAt), 0.0f });
    }
    // For kind 2 the second microphone lands at -offset + 2 x offset = +offset; otherwise the
    // single microphone stays at microphoneAt.
    const auto secondAt = kind == 2 ? microphoneAt + 2.0f * offset : microphoneAt;
    result.push_back ({ moved (stand(), secondAt), thinStroke });
    result.push_back ({ moved (capsule(), secondAt), 0.0f });
    result.push_back ({ wave (85.0f, 30.0f, 40.0f / 9.0f), thinStroke });
    result.push_back ({ arrowHead(), 0.0f });
    if (kind != 2)
        result.push_back ({ moved (wave (220.0f / 3.0f, 160.0f / 3.0f, 32.0f), -microphoneAt), thickStroke });
    return result;
}

juce::Image createImage (int kind)
{
    juce::Image image (juce::Image::ARGB, imageSize, imageSize, true, juce::NativeImageType());
    juce::Graphics g (image);
    g.setColour (Palette::white);
    for (const auto& shape : shapes (kind))
    {
        if (shape.strokeWidth > 0.0f)
            g.strokePath (shape.path, juce::PathStrokeType (shape.strokeWidth, juce::PathStrokeType::curved,
                                                            juce::PathStrokeType::rounded));
        else
            g.fillPath (shape.path);
    }
    return image;
}
} // namespace AlgorithmIcons
