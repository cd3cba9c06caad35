#pragma once

#include <juce_gui_extra/juce_gui_extra.h>

#include <vector>

// Rows of travelling sine curves, animated at 60 frames per second; a click
// pauses or resumes them. Message thread.
class MultiCurvesComponent : public juce::AnimatedAppComponent
{
public:
    MultiCurvesComponent();
    ~MultiCurvesComponent() override;

    void update() override;
    void paint (juce::Graphics& g) override;
    void resized() override;
    void mouseDown (const juce::MouseEvent& e) override;

    // Moves the animation on by ms milliseconds unless paused.
    void advance (float ms) noexcept;
    // The path of curve j of row n at the current time.
    juce::Path curvePath (int row, int curve) const;

    float glow = 1.0f;
    bool paused = false;
    float pointsPerCurve = 70.0f;
    std::int32_t numRows = 2;
    std::int32_t numCurves = 4;
    float curveOffsetStep = 0.4f;
    float rowOffsetStep = 0.6f;
    float fullAmplitude = 1.0f;
    float reducedAmplitude = 0.4f;
    bool allFull = false;
    float thicknessExtra = 0.5f;
    float speed = 5.0f;
    std::vector<std::vector<juce::Colour>> colours;
    // Milliseconds of animation so far.
    float elapsed = 0.0f;
    float centreY = 0.0f;
    float pointSpacing = 0.0f;
    float anglePerPoint = 0.0f;
    const float pi = juce::MathConstants<float>::pi;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MultiCurvesComponent)
};
