#pragma once

#include "ui/containers/UIContainer.h"
#include "ui/views/LEDView.h"

#include <memory>
#include <string>

// An output-only parameter as a round lamp. Without decay the lamp follows
// the live value; with decay it jumps to every positive value the kernel
// reports (consuming it by writing 0 back) and goes out within a few ticks.
// Repaints only when a level changed. Writes nothing to the parameter state.
class LEDContainer : public UIContainer
{
public:
    LEDContainer (ParameterUI* lampParameter, std::string name);
    ~LEDContainer() override;

    void resized() override;
    void attach (juce::AudioProcessorValueTreeState& state) override;
    void setColour (juce::Colour colour) override;
    void refresh() override;

    // The next level in decay mode from level and the live value s (kept in 0..1). Pure.
    static float decayedLevel (float level, float s) noexcept;

    std::unique_ptr<LEDView> view;

private:
    int slotCount = 0;
};
