#include "editor/common/Overlay.h"

Overlay::Overlay()
{
    setWantsKeyboardFocus (true);
}

Overlay::~Overlay() = default;

juce::uint8 Overlay::alphaOf (float opacity)
{
    if (! (opacity > 0.0f))
        return 0;

    if (opacity >= 1.0f)
        return 255;

    return (juce::uint8) juce::roundToInt (opacity * 255.0f);
}

void Overlay::mouseDown (const juce::MouseEvent& event)
{
    if (! contentBounds.contains (event.getPosition()))
        setVisible (false);
}

bool Overlay::keyPressed (const juce::KeyPress& key)
{
    if (! key.isKeyCode (juce::KeyPress::escapeKey))
        return false;

    setVisible (false);
    return true;
}

void Overlay::paint (juce::Graphics& g)
{
    g.setColour (juce::Colour (0xff1d1d1d).withAlpha (alphaOf (backgroundOpacity)));
    g.fillRoundedRectangle (contentBounds.toFloat(), (float) contentBounds.getHeight() * 0.015f);
}

void Overlay::resized()
{
    contentBounds = getLocalBounds();
}
