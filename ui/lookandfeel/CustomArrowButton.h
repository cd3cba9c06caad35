#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// The "previous" and "next" arrows beside a drop-down list: a filled triangle
// with a soft shadow, 10 pixels narrower than the button, nudged one pixel
// right and down while pressed.
class CustomArrowButton : public juce::ArrowButton
{
public:
    // direction in turns: 0 points right, 0.5 left.
    CustomArrowButton (const juce::String& name, float direction, juce::Colour fill);

    void paintButton (juce::Graphics& g, bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown) override;

    // Fill of the arrow; the owner rewrites it and repaints.
    juce::Colour arrowColour;
    // The unit triangle (0, 0), (0, 1), (1, 0.5), turned by direction about (0.5, 0.5).
    juce::Path arrowPath;

    // The arrow as painted in a width x height button, pressed or not.
    juce::Path placedArrow (float width, float height, bool down) const;
};
