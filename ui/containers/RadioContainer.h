#pragma once

#include "ui/containers/PendingValue.h"
#include "ui/containers/UIContainer.h"
#include "ui/lookandfeel/ButtonLookAndFeel.h"

#include <memory>
#include <string>
#include <vector>

// A choice parameter as a row or column of mutually exclusive toggle
// buttons. The listener callback (any thread) only posts the new position;
// refresh switches that button on at the next tick. A click on a button
// (mouse, keyboard or accessibility) that leaves it on writes its value as
// one undo step inside a change gesture.
class RadioContainer : public UIContainer,
                       public juce::AudioProcessorValueTreeState::Listener
{
public:
    // One button per item text; without item texts one per whole value of
    // the parameter's range, labelled by its text function.
    RadioContainer (Parameter* choiceParameter, std::string name, std::vector<std::string> itemTexts);
    ~RadioContainer() override;

    void resized() override;
    void attach (juce::AudioProcessorValueTreeState& state) override;
    void setColour (juce::Colour colour) override;
    void setDimmed (bool shouldBeDimmed) override;
    // Switches the pending position's button on (a position outside the buttons is ignored).
    // The buttons' words in capitals, by position; none when the parameter holds a fraction.
    std::vector<juce::String> choiceNames() const override;
    void refresh() override;

    // Any thread: stores the button position of the value and marks it pending.
    void parameterChanged (const juce::String& parameterId, float newValue) override;

    // The button position a parameter value selects (may lie outside the buttons).
    int positionOf (float value) const noexcept;
    // The parameter value the button at position writes.
    float valueOf (int position) const noexcept;

    // The parameter holds position / (n - 1) instead of the value.
    bool normalised = false;
    // Declared before the buttons, so they outlive them.
    ButtonLookAndFeel lookAndFeel;
    // Look-and-feels a client installs on single buttons; owned.
    std::vector<std::unique_ptr<ButtonLookAndFeel>> buttonLookAndFeels;
    // One per choice, in order; owned.
    std::vector<std::unique_ptr<juce::ToggleButton>> buttons;
    juce::AudioProcessorValueTreeState* parameterState = nullptr;
    juce::RangedAudioParameter* hostParameter = nullptr;
    // In a column, the button width is at most the body height.
    bool squareButtons = false;
    // A row instead of a column.
    bool horizontal = false;
    // The position to switch on, not yet shown.
    PendingValue<int> pendingIndex { 0 };
    // The value of the first button (the range's minimum for a radio built from the text function).
    int firstValue = 0;

private:
    void addButton (const juce::String& text, int position);
    void buttonClicked (juce::ToggleButton& button, int position);

    juce::String parameterId;
};
