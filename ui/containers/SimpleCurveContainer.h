#pragma once

#include "ui/containers/PendingValue.h"
#include "ui/containers/RadioContainer.h"
#include "ui/containers/UIContainer.h"
#include "ui/views/SimpleCurveView.h"

#include <atomic>
#include <memory>
#include <string>

// One curve-shape parameter on an editable curve, optionally with dots for
// the live values of an output-only parameter and a small selector (a second
// parameter) that switches the curve between unipolar and bipolar display.
// The listener callback (any thread) only stores; refresh applies it and
// repaints the curve at most once per tick.
class SimpleCurveContainer : public UIContainer,
                             public juce::AudioProcessorValueTreeState::Listener
{
public:
    // readout and enable may be null (no dots, no selector).
    SimpleCurveContainer (Parameter* curveParameter, std::string name, ParameterUI* readout, Parameter* enable);
    ~SimpleCurveContainer() override;

    void resized() override;
    void attach (juce::AudioProcessorValueTreeState& state) override;
    void setColour (juce::Colour colour) override;
    void setDimmed (bool shouldBeDimmed) override;
    // Applies a stored bipolar switch and curve change, then the view's live poll and repaint.
    void refresh() override;

    // Any thread: a curve change marks a repaint, an enable change stores (round (value) != 0).
    void parameterChanged (const juce::String& parameterId, float newValue) override;

    std::unique_ptr<SimpleCurveView> view;
    // Null without an enable parameter.
    std::unique_ptr<RadioContainer> enableSelector;
    // Output-only parameter whose live value the view shows as a dot; not owned; may be null.
    ParameterUI* readoutParameter = nullptr;
    Parameter* enableParameter = nullptr;

    // Handed from the listener to refresh.
    std::atomic<bool> curveChanged { false };
    PendingValue<bool> bipolar { false };

private:
    juce::String curveId, enableId;
    juce::AudioProcessorValueTreeState* listenedState = nullptr;
    bool listensToEnable = false;
};
