#pragma once

#include "ui/containers/OnOffContainer.h"
#include "ui/containers/PendingValue.h"
#include "ui/containers/XYControlContainer.h"

// The XY container over an XYMidiView, with an optional "HOLD" switch in the
// bottom-right corner of the pad. While hold is on the point stays where it
// is released; turning it off (from the switch, the host or a preset)
// returns the point to the middle and writes both parameters there. The
// listener only stores the hold state: the point moves and the parameters
// are written by refresh, on the message thread.
class XYMidiContainer : public XYControlContainer<XYMidiView>
{
public:
    // Without a hold parameter there is no switch and hold stays on.
    XYMidiContainer (Parameter* x, Parameter* y, Parameter* hold, std::string name);
    ~XYMidiContainer() override;

    void resized() override;
    void attach (juce::AudioProcessorValueTreeState& state) override;
    void setColour (juce::Colour colour) override;
    void setDimmed (bool shouldBeDimmed) override;
    // Applies a pending hold state (off writes the rest position), then the view's and the switch's refresh.
    void refresh() override;
    // Any thread: stores the hold state, or moves an axis.
    void parameterChanged (const juce::String& parameterId, float newValue) override;

    // Null without a hold parameter.
    std::unique_ptr<OnOffContainer> holdButton;
    // The hold state last received and not yet applied.
    PendingValue<bool> hold { true };

private:
    juce::AudioProcessorValueTreeState* parameterState = nullptr;
    juce::String holdId;
    bool listensToHold = false;
};
