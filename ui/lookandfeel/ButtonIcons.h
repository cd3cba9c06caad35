#pragma once

#include <juce_graphics/juce_graphics.h>

// The small vector icons a toggle button shows in icon mode, chosen by the
// button's text. Pure geometry: a function of the name and the box size.
struct ButtonIcon
{
    // Stroked with the icon stroke.
    juce::Path stroke;
    // Filled in the same colour: arrowheads and routing dots.
    juce::Path fill;

    bool isEmpty() const { return stroke.isEmpty() && fill.isEmpty(); }
};

// The icon named name ("sin", "tri", "saw", "isaw", "sqr", "rand", "lowpass",
// "hipass", "bandpass", "notch", "lowshelf", "stop", "rampUpAndDown",
// "rampDown", "rampUp", "serial", "parallel2", "parallel4", "forward",
// "forward/forward", "forward/backward") for a box of size s x h, measured
// from (0, 0); lineThickness sets the gap the direction arrows leave. An
// unknown name gives an empty icon.
ButtonIcon makeButtonIcon (const juce::String& name, float s, float h, float lineThickness);

// Every name makeButtonIcon knows, in the order above.
const juce::StringArray& buttonIconNames();

// The power symbol in box: a line from the centre up to the top edge and an
// arc around the centre from 0.2 pi to 1.8 pi (a 72 degree gap at the top).
juce::Path makePowerSymbol (juce::Rectangle<float> box);
