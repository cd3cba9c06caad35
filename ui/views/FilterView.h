#pragma once

#include "ui/views/FilterResponse.h"
#include "ui/views/XYControlView.h"

#include <memory>

// An XY pad whose horizontal axis is a cutoff frequency (note space) and
// whose vertical axis a resonance in dB; draws the filter's response, the
// response of the kernel's live values and a one-line readout. Holds its
// position when released. Message thread.
class FilterView : public XYControlView
{
public:
    FilterView();
    ~FilterView() override;

    void paint (juce::Graphics& g) override;
    void resized() override;
    void refresh() override;
    // The frequency parameter maps in note space; any other linearly.
    void setValueFromProportion (float p, juce::RangedAudioParameter* parameter, const ParameterSpan* span) override;

    // "F: 1000Hz / Q: 3.00dB" for the given values, clamped to the axis.
    static juce::String readoutText (float frequency, float resonance);

    // designBiquad type; 0 = low-pass.
    std::int32_t filterType = 0;
    // The magnitude is raised to this power.
    std::int32_t stages = 1;
    float minFrequency = FilterAxis::minFrequency;
    std::int64_t octaves = FilterAxis::octaves;
    float rangeDb = FilterAxis::rangeDb;
    std::unique_ptr<juce::Label> readout;
    juce::Path responsePath;
    juce::Path livePath;

private:
    juce::Path buildPath (float frequency, float resonance) const;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (FilterView)
};
