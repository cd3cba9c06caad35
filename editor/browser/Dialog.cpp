#include "editor/browser/Dialog.h"

Dialog::Dialog() = default;
Dialog::~Dialog() = default;

juce::Rectangle<float> Dialog::frameAround (juce::Rectangle<float> box)
{
    const auto w = box.getWidth();
    const auto h = box.getHeight();
    return { box.getX() - 0.1f * w, box.getY() - 0.1f * h, juce::jmax (0.0f, w * 1.2f), juce::jmax (0.0f, h * 1.2f) };
}

void Dialog::paint (juce::Graphics& g)
{
    const auto corner = (float) getHeight() * 0.015f;

    g.setColour (juce::Colour (0x801d1d1d));
    g.fillRoundedRectangle (getLocalBounds().toFloat(), corner);

    g.setColour (juce::Colour (accentColour).darker (2.0f));
    g.fillRoundedRectangle (frameAround (dialogBox), corner);
}

void Dialog::styleButton (juce::TextButton& button, juce::Colour frameColour)
{
    button.setLookAndFeel (&lookAndFeel);
    button.setColour (juce::TextButton::buttonColourId, juce::Colour (0xff1d1d1d).brighter (0.04f));
    button.setColour (juce::TextButton::buttonOnColourId, juce::Colour (0xff1d1d1d));
    button.setColour (juce::TextButton::textColourOnId, frameColour);
}
