#pragma once

#include "ui/lookandfeel/LayoutMetrics.h"
#include "ui/views/TransferCurves.h"
#include "ui/views/UIView.h"

#include <juce_audio_processors/juce_audio_processors.h>

class Parameter;

// One of twelve waveshaping transfer curves on a grid, with an optional
// output-level marker; dragging moves two parameters. Message thread.
class WaveshaperWindow : public UIView
{
public:
    WaveshaperWindow();
    ~WaveshaperWindow() override;

    void paint (juce::Graphics& g) override;
    void resized() override;
    void mouseDown (const juce::MouseEvent& e) override;
    void mouseDrag (const juce::MouseEvent& e) override;

    // The curve of the current settings over a w x h view (empty for a shape outside 0..11).
    juce::Path buildCurvePath (float width, float height) const;

    juce::AudioProcessorValueTreeState* parameterState = nullptr;
    bool curveDimmed = false;
    juce::Colour curveColour { Palette::accent };
    Parameter* verticalSource = nullptr;
    Parameter* horizontalSource = nullptr;
    juce::RangedAudioParameter* verticalParameter = nullptr;
    juce::RangedAudioParameter* horizontalParameter = nullptr;
    std::int32_t shape = 0;
    float markerLevel = 0.0f;
    float drive = 1.0f;
    float rippleAmount = 0.0f;
    float rippleRate = 0.0f;
    float displayRange = 1.6f;
    float centreX = 0.0f, centreY = 0.0f, inputMinusOneX = 0.0f, inputPlusOneX = 0.0f, outputMinusOneY = 0.0f, outputPlusOneY = 0.0f;
    juce::Path gridPath, markerPath, curvePath;
    juce::Point<int> dragStart;
    float verticalAtDragStart = 0.0f;
    float horizontalAtDragStart = 0.0f;

private:
    void updateLayout();

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (WaveshaperWindow)
};
