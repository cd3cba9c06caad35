/*
 * Shows a control's name on a text button that fills the container inside its margins and passes
 * each click to an optional delegate; colour and dimming go to the button's own look-and-feel.
 */
#include "SimpleButtonContainer.h"

SimpleButtonContainer::SimpleButtonContainer (Parameter* buttonParameter, std::string name)
    : UIContainer (buttonParameter, name),
      button (std::make_unique<juce::TextButton>())
{
    addAndMakeVisible (*button);
    button->setLookAndFeel (&lookAndFeel);
    button->setButtonText (juce::String::fromUTF8 (name.c_str(), (int) name.size()));
    // The button's onClick calls the listener method directly, so the container is never
    // registered as a button listener.
    button->onClick = [this] { buttonClicked (button.get()); };

    lookAndFeel.dimmed = dimmed;
    lookAndFeel.accentColour = accentColour;
    // There is no title strip: the title height is zero and resized runs at once, so the button
    // takes the whole area.
    hasTitle = false;
    titleHeight = 0.0f;
    titleLabel->setVisible (false);
    resized();
}

SimpleButtonContainer::~SimpleButtonContainer()
{
    button->setLookAndFeel (nullptr);
}

void SimpleButtonContainer::buttonClicked (juce::Button*)
{
    if (buttonDelegate != nullptr)
        buttonDelegate->simpleButtonClicked (this);
}

void SimpleButtonContainer::resized()
{
    UIContainer::resized();
    const auto left = getLeftMargin(), top = getTopMargin();
    button->setBounds ((int) left,
                       (int) top,
                       (int) ((float) getWidth() - left - getRightMargin()),
                       (int) ((float) getHeight() - top - getBottomMargin()));
}

void SimpleButtonContainer::setColour (juce::Colour colour)
{
    accentColour = colour;
    lookAndFeel.accentColour = colour;
}

void SimpleButtonContainer::setDimmed (bool shouldBeDimmed)
{
    UIContainer::setDimmed (shouldBeDimmed);
    lookAndFeel.dimmed = shouldBeDimmed;
}
