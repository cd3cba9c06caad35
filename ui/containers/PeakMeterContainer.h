#pragma once

#include "ui/containers/UIContainer.h"
#include "ui/views/PeakMeterView.h"

#include <memory>
#include <string>

// An output-only parameter as one or two level bars. attach points the view
// at the kernel's output slot; refresh copies the values that changed and
// repaints only then (or every tick while the view blinks). Writes nothing.
class PeakMeterContainer : public UIContainer
{
public:
    PeakMeterContainer (ParameterUI* meterParameter, std::string name);
    ~PeakMeterContainer() override;

    void resized() override;
    void attach (juce::AudioProcessorValueTreeState& state) override;
    void setColour (juce::Colour colour) override;
    void refresh() override;

    std::unique_ptr<PeakMeterView> view;
};
