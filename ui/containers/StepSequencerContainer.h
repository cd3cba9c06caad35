#pragma once

#include "ui/lookandfeel/LayoutMetrics.h"
#include "ui/containers/UIContainer.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

// One level step: a bar rising from the bottom by the parameter's normalised
// value inside an outline. A vertical drag sets the level; a click without a
// drag switches the step between its range start and end. A flash (a white
// overlay from 0.8 down to 0 over flashLength refresh ticks) runs while a
// client has set flashing. The listener (any thread) only raises a flag;
// refresh repaints. Right-click: the control editor for the step's parameter.
class StepSequencerStep : public UIContainer,
                          public juce::AudioProcessorValueTreeState::Listener
{
public:
    StepSequencerStep (Parameter* stepParameter, std::string titleText);
    ~StepSequencerStep() override;

    void mouseDown (const juce::MouseEvent& event) override;
    void mouseDrag (const juce::MouseEvent& event) override;
    void mouseUp (const juce::MouseEvent& event) override;
    void paint (juce::Graphics& g) override;
    void resized() override {}
    // Listens to the step's parameter and takes its host parameter (null when the state lacks it).
    void attach (juce::AudioProcessorValueTreeState& state) override;
    // Repaints when the parameter changed since the last tick; advances a running flash.
    void refresh() override;

    // Any thread: marks the step for repainting at the next refresh.
    void parameterChanged (const juce::String& parameterId, float newValue) override;

    // The parameter's value as 0..1 of its range (0 without a host parameter).
    float level() const;

    juce::AudioProcessorValueTreeState* parameterState = nullptr;
    juce::RangedAudioParameter* hostParameter = nullptr;
    juce::Colour stepColour { Palette::accent };
    // The current press has moved far enough to count as a drag.
    bool dragged = false;
    // At the press, the value was above the range start.
    bool wasOn = true;
    bool flashing = false;
    // Refresh ticks since the flash started.
    std::int32_t flashTick = 0;
    // Overlay opacity 0..0.8.
    float flashLevel = 0.0f;
    // In refresh ticks.
    float flashLength = 10.0f;
    // Raised by the listener, taken by refresh.
    std::atomic<bool> repaintPending { false };

private:
    juce::String parameterId;
};

// A row of level steps, one per parameter: the main parameter first, then
// each linked one. stepCount steps are laid out side by side; steps past
// them (or past the parameters given) stay hidden. The container repaints
// itself every tick; its own presses do nothing, its steps take them.
class StepSequencerContainer : public UIContainer
{
public:
    StepSequencerContainer (Parameter* firstStep, std::vector<Parameter*> linked, std::string titleText);
    ~StepSequencerContainer() override;

    void mouseDown (const juce::MouseEvent&) override {}
    void resized() override;
    // Attaches every step and gives it the container's delegate.
    void attach (juce::AudioProcessorValueTreeState& state) override;
    // Repaints the container, then refreshes every step.
    void refresh() override;

    std::vector<std::unique_ptr<StepSequencerStep>> steps;
    std::int32_t stepCount = 16;
};
