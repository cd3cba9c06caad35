/*
 * Draws the USER pack picture into a new, cleared ARGB image: a gradient rounded square, a light
 * circle and a shoulder shape below it.
 */
#include "presets/UserPackImage.h"

juce::Image createUserPackImage()
{
    constexpr int size = 480;
    const juce::Colour accent (0xff00b8f8), dark (0xff1d1d1d), light (0xffeee2df);

    juce::Image image (juce::Image::ARGB, size, size, true);
    juce::Graphics g (image);

    g.setGradientFill (juce::ColourGradient (accent, 0.0f, 0.0f, dark, (float) size, (float) size, false));
    g.fillRoundedRectangle (0.0f, 0.0f, (float) size, (float) size, 48.0f);

    // A head and shoulders: the user's own presets.
    g.setColour (light);
    g.fillEllipse (180.0f, 90.0f, 120.0f, 120.0f);

    juce::Path shoulders;
    // The four flags round only the top corners, so the shoulders' bottom edge runs straight at y
    // 410.
    shoulders.addRoundedRectangle (110.0f, 240.0f, 260.0f, 170.0f, 90.0f, 90.0f, true, true, false, false);
    g.fillPath (shoulders);

    return image;
}
