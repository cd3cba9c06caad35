#pragma once

#include "ui/containers/UIContainer.h"
#include "ui/views/CurveSequencerGrid.h"
#include "ui/views/CurveSequencerStep.h"

#include <memory>
#include <string>
#include <vector>

// The 16-step curve sequencer: sixteen steps, each bound to a step-value
// parameter and (with 32 parameters) a step-curve parameter, under the grid
// that takes the mouse. Keeps every step's end level at the next step's
// start (wrapping from the last active step to the first), colours the steps
// by beat groups, fades the playing-step highlight and sends the
// right-clicked step's parameter to the control editor.
class CurveSequencerContainer : public UIContainer,
                                public CurveSequencerStepDelegate
{
public:
    static constexpr int stepCount = 16;

    // parameters: the first step value, then the other fifteen values, then
    // (optionally) the sixteen curves. Needs at least 16 parameters in all.
    CurveSequencerContainer (Parameter* firstStepValue, std::vector<ParameterBase*> linked, std::string name);
    ~CurveSequencerContainer() override;

    void paint (juce::Graphics&) override {}
    void resized() override;
    void mouseDown (const juce::MouseEvent& event) override;
    void attach (juce::AudioProcessorValueTreeState& state) override;
    void setColour (juce::Colour colour) override;
    void setDimmed (bool shouldBeDimmed) override;
    // Repaints the steps whose values changed (and feeds their end-level
    // chain); otherwise advances running highlights.
    void refresh() override;

    // The step before index (the last active step for index 0) ends at value, or at 1 for a kind-3 step.
    void stepValueChanged (std::int32_t stepIndex, float value) override;

    // Hands new guide lines to the grid.
    void setGridEntries (std::vector<GridEntry> gridEntries);
    // The grid's centre value and every step's baseline.
    void setStepDefaults (float gridDefault, float stepDefault);
    // Colours the steps in groups of floor (stepsPerBeat) (or 4x, 16x that), alternating
    // between the accent colour and the accent colour x (1 / 1.3).
    void updateStepColours();
    // The names of the curve kinds 0 to 4, as the control editor shows them.
    static std::vector<juce::String> curveKindNames();
    // The group size updateStepColours uses for stepsPerBeat. Pure.
    static int beatGroupSize (float stepsPerBeat) noexcept;
    // The highlight's next level and state of one step for one tick.
    static void advanceHighlight (CurveSequencerStep& step);

    // Share of a step's height used by the value curve (0.88 with curve parameters, else 1).
    float valueBandFraction = 1.0f;
    // Active steps, 1..16.
    int length = stepCount;
    float stepsPerBeat = 1.0f;
    float randomness = 1.0f;
    // The steps (deleted before the grid).
    std::vector<std::unique_ptr<CurveSequencerStep>> steps;
    std::unique_ptr<CurveSequencerGrid> grid;

    CurveSequencerStep& step (int index) { return *steps[(size_t) index]; }
};
