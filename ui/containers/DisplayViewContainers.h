#pragma once

#include "ui/containers/UIContainer.h"
#include "ui/views/CompressorWindow.h"
#include "ui/views/DoubleCompressorWindow.h"
#include "ui/views/GranulizerView.h"
#include "ui/views/MultiCurvesComponent.h"

#include <atomic>
#include <memory>
#include <string>

// Display containers whose main parameter is output-only. A right-click sends
// the base's single row, whose parameter is null, so the control editor
// ignores it. Message thread.

// A compressor curve fed by five consecutive floats of the main parameter's
// output slot (threshold, slope, knee, level, make-up); dragging it moves the
// two linked parameters. Repaints itself every tick, the window only when a
// live value changed.
class CompressorViewContainer : public UIContainer
{
public:
    CompressorViewContainer (ParameterUI* display, std::string titleText, Parameter* firstLinked, Parameter* secondLinked);
    ~CompressorViewContainer() override;

    void resized() override;
    // Takes the live values that the slot holds (at most five) and the two host parameters.
    void attach (juce::AudioProcessorValueTreeState& state) override;
    void setColour (juce::Colour colour) override;
    void refresh() override;

    std::unique_ptr<CompressorWindow> window;
    Parameter* firstLinkedParameter = nullptr;
    Parameter* secondLinkedParameter = nullptr;
};

// A compressor/expander curve whose live level comes from the main
// parameter's output slot. Display only; repaints itself every tick.
class DoubleCompressorViewContainer : public UIContainer
{
public:
    DoubleCompressorViewContainer (ParameterUI* display, std::string titleText);
    ~DoubleCompressorViewContainer() override;

    void resized() override;
    void attach (juce::AudioProcessorValueTreeState& state) override;
    void setColour (juce::Colour colour) override;
    void refresh() override;

    // The main parameter's output slot; null until attach or without one.
    const std::atomic<float>* liveLevel = nullptr;
    // The window draws the live level only while set.
    bool showLive = true;
    std::unique_ptr<DoubleCompressorWindow> window;
};

// Animated curves that run on their own timer; no title.
class MultiOscilloscopeContainer : public UIContainer
{
public:
    MultiOscilloscopeContainer (ParameterUI* display, std::string titleText);
    ~MultiOscilloscopeContainer() override;

    // The component fills the area inside the margins.
    void resized() override;
    void attach (juce::AudioProcessorValueTreeState&) override {}
    // Repaints only when asked to through repaintRequested.
    void refresh() override;

    std::unique_ptr<MultiCurvesComponent> curves;
    bool repaintRequested = false;
};

// Grains flying over a floor, animated on their own timer at 30 frames per
// second. Not polled; draws nothing of its own (no separator ticks).
class GranulizerViewContainer : public UIContainer
{
public:
    GranulizerViewContainer (ParameterUI* display, std::string titleText);
    ~GranulizerViewContainer() override;

    void paint (juce::Graphics&) override {}
    void resized() override;
    void attach (juce::AudioProcessorValueTreeState&) override {}

    std::unique_ptr<GranulizerViewBackground> background;
    std::unique_ptr<GrainsComponent> grains;
};
