#pragma once

#include "ui/containers/SliderContainer.h"

// One parameter as a rotary knob; optionally with an activity dot driven by
// an output-only parameter: the dot jumps to every positive value the kernel
// reports (the container consumes it by writing 0 back) and fades in
// between, resting at 40 % opacity.
class KnobContainer : public SliderContainer
{
public:
    KnobContainer (Parameter* knobParameter, std::string name, std::vector<std::string> itemTexts);
    ~KnobContainer() override;

    void attach (juce::AudioProcessorValueTreeState& state) override;
    // The modulation poll, then the activity dot.
    void refresh() override;
    void paint (juce::Graphics& g) override;

    // The next dot level from level and the activity value a (kept in 0..1). Pure.
    static float nextActivityLevel (float level, float a) noexcept;

    // Output-only parameter that drives the dot; not owned; null: no dot.
    ParameterUI* activityParameter = nullptr;
    // The kernel's output slot of activityParameter.
    std::atomic<float>* activityValue = nullptr;
    // Brightness of the dot, 0..1.
    float activityLevel = 0.0f;
};

// A knob whose centre shows a waveform icon named by the first item text.
class WaveformKnobContainer : public KnobContainer
{
public:
    WaveformKnobContainer (Parameter* knobParameter, std::string name, std::vector<std::string> itemTexts);
};
