#pragma once

#include "ui/containers/UIContainer.h"
#include "ui/lookandfeel/ButtonLookAndFeel.h"

#include <memory>
#include <string>

class SimpleButtonContainer;

// Hears a simple button's clicks. Message thread.
class SimpleButtonContainerDelegate
{
public:
    virtual ~SimpleButtonContainerDelegate() = default;
    virtual void simpleButtonClicked (SimpleButtonContainer* container) = 0;
};

// A push button that writes no parameter: a click tells its delegate.
// It has no title strip; its text is the control's name.
class SimpleButtonContainer : public UIContainer,
                              public juce::Button::Listener
{
public:
    SimpleButtonContainer (Parameter* buttonParameter, std::string name);
    ~SimpleButtonContainer() override;

    void resized() override;
    // Nothing to bind.
    void attach (juce::AudioProcessorValueTreeState&) override {}
    void setColour (juce::Colour colour) override;
    void setDimmed (bool shouldBeDimmed) override;

    // Tells the delegate, when there is one.
    void buttonClicked (juce::Button* clicked) override;
    void buttonStateChanged (juce::Button*) override {}

    // Not owned; null: clicks do nothing.
    SimpleButtonContainerDelegate* buttonDelegate = nullptr;
    // Declared before the button, so it outlives it.
    ButtonLookAndFeel lookAndFeel;
    std::unique_ptr<juce::TextButton> button;
};
