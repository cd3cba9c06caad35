#pragma once

#include "ui/containers/UIContainer.h"
#include "ui/views/MultibandCompressorBandView.h"

#include <atomic>
#include <memory>
#include <string>
#include <vector>

// One band of the multiband compressor: two threshold parameters edited on a
// band view, and the band's two live levels from the kernel. The listener
// callback (any thread) only flags a repaint that refresh performs.
class MultibandCompressorBandContainer : public UIContainer,
                                         public juce::AudioProcessorValueTreeState::Listener
{
public:
    // lower and upper may be null (nothing to drag).
    MultibandCompressorBandContainer (Parameter* lower, Parameter* upper, std::string name);
    ~MultibandCompressorBandContainer() override;

    void resized() override;
    // Right click: the control editor for both parameters.
    void mouseDown (const juce::MouseEvent& event) override;
    void attach (juce::AudioProcessorValueTreeState& state) override;
    void setColour (juce::Colour colour) override;
    void setDimmed (bool shouldBeDimmed) override;
    // Copies changed live levels into the view and repaints it; repaints on a flagged parameter change.
    void refresh() override;

    // Any thread: flags a repaint.
    void parameterChanged (const juce::String& parameterId, float newValue) override;

    // The band's two live levels in the kernel (marker, bar); set by the owner's attach; null: none.
    const std::atomic<float>* liveValues = nullptr;
    // Read by the view: levels muted, thresholds shown, thresholds faint.
    bool viewFlags[3] = { false, true, false };
    std::unique_ptr<MultibandCompressorBandView> view;
    Parameter* parameterA = nullptr;
    Parameter* parameterB = nullptr;
    std::atomic<bool> repaintPending { false };

private:
    juce::AudioProcessorValueTreeState* listenedState = nullptr;
    juce::String idA, idB;
};

// A three-band compressor: LOW, MID and HIGH band panels side by side, each
// editing two linked parameters and showing two of the six live values of
// the container's output-only parameter. The bands draw the titles, the
// container none. Polled; message thread.
class MultibandCompressorContainer : public UIContainer
{
public:
    static constexpr size_t bandCount = 3;

    // linked: lower and upper threshold of each band in turn; only complete pairs make bands.
    MultibandCompressorContainer (ParameterUI* levels, std::vector<Parameter*> linked, std::string name);
    ~MultibandCompressorContainer() override;

    void resized() override;
    // The bands answer right clicks themselves; the container's own parameter is output-only.
    void mouseDown (const juce::MouseEvent&) override {}
    // Band k reads live values 2k and 2k + 1, when the slot holds them.
    void attach (juce::AudioProcessorValueTreeState& state) override;
    void setColour (juce::Colour colour) override;
    void setDimmed (bool shouldBeDimmed) override;
    void refresh() override;

    std::vector<std::unique_ptr<MultibandCompressorBandContainer>> bands;
};
