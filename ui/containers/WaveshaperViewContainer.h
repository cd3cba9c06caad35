#pragma once

#include "ui/containers/UIContainer.h"
#include "ui/views/WaveshaperWindow.h"

#include <memory>
#include <string>

// Frames the editable transfer curve of a waveshaper; the window edits its
// two parameters itself. Not polled; message thread.
class WaveshaperViewContainer : public UIContainer
{
public:
    // vertical and horizontal: the window's two parameters; both or neither (else neither is used).
    WaveshaperViewContainer (Parameter* mainParameter, std::string name, Parameter* vertical, Parameter* horizontal);
    ~WaveshaperViewContainer() override;

    void resized() override;
    // Hands the state to the window, and the two host parameters when it has both parameters.
    void attach (juce::AudioProcessorValueTreeState& state) override;
    void setColour (juce::Colour colour) override;
    void setDimmed (bool shouldBeDimmed) override;

    std::unique_ptr<WaveshaperWindow> window;
};
