#pragma once

#include <juce_graphics/juce_graphics.h>

#include <vector>

// The pictures of the three algorithms on the Algorithm list, drawn in white
// on a transparent 200 x 200 image: 0 wave, arrow, microphone; 1 microphone,
// arrow, wave; 2 microphone, arrow, microphone. Message thread.
namespace AlgorithmIcons
{
constexpr int imageSize = 200;

// One shape of a picture, in image coordinates (y down).
struct Shape
{
    juce::Path path;
    // Stroke width; 0 fills the path.
    float strokeWidth = 0.0f;
};

// The shapes of picture kind (clamped to 0..2), in drawing order. Pure.
std::vector<Shape> shapes (int kind);

// The picture of kind (clamped to 0..2).
juce::Image createImage (int kind);
} // namespace AlgorithmIcons
