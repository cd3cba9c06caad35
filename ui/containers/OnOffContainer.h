#pragma once

#include "ui/containers/PendingValue.h"
#include "ui/containers/UIContainer.h"
#include "ui/lookandfeel/ButtonLookAndFeel.h"

#include <memory>
#include <string>
#include <vector>

// A two-state parameter as one toggle button. The listener callback (any
// thread) only posts the new state; refresh shows it on the next tick. A
// click writes the flipped state as one undo step inside a change gesture.
class OnOffContainer : public UIContainer,
                       public juce::AudioProcessorValueTreeState::Listener
{
public:
    // One item text serves as both texts; two are the texts shown when on and when off.
    OnOffContainer (Parameter* switchParameter, std::string name, std::vector<std::string> itemTexts);
    ~OnOffContainer() override;

    void resized() override;
    void attach (juce::AudioProcessorValueTreeState& state) override;
    void setColour (juce::Colour colour) override;
    void setDimmed (bool shouldBeDimmed) override;
    // Shows a pending state.
    void refresh() override;
    // Flips the state and writes it; the button's click calls it.
    virtual void toggle();

    // Any thread: stores (round (value) != 0) and marks it pending.
    void parameterChanged (const juce::String& parameterId, float newValue) override;

    // Declared before the button, so it outlives it.
    ButtonLookAndFeel lookAndFeel;
    std::unique_ptr<juce::ToggleButton> button;
    juce::AudioProcessorValueTreeState* parameterState = nullptr;
    // Null when the state has no parameter of this id.
    juce::RangedAudioParameter* hostParameter = nullptr;
    // The state last received or set, and whether it is not yet shown.
    PendingValue<bool> state { false };

private:
    juce::String parameterId;
};
