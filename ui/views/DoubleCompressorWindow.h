#pragma once

#include "ui/views/UIView.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <atomic>

// A compressor/expander curve with a lower and an upper threshold, soft
// knees and a level overlay. Display only. Message thread.
class DoubleCompressorWindow : public UIView
{
public:
    DoubleCompressorWindow();
    ~DoubleCompressorWindow() override;

    void paint (juce::Graphics& g) override;

    // Copies the targets, the live level and the knee into the drawn values;
    // sets changed and repaints when one differed.
    void refreshValues();
    // The curve over a w x h view (not yet closed along the bottom).
    juce::Path buildCurvePath (float width, float height) const;

    juce::AudioProcessorValueTreeState* parameterState = nullptr;
    // The level in dB.
    const std::atomic<float>* liveLevel = nullptr;
    float upperThresholdTarget = 0.0f, upperSlopeTarget = 0.5f, lowerThresholdTarget = 0.0f, lowerSlopeTarget = 2.0f;
    float upperThreshold = 0.0f, upperSlope = 0.5f, lowerThreshold = 0.0f, lowerSlope = 2.0f;
    bool changed = false;
    // The owner's flag: draw the level overlay.
    const bool* showLevel = nullptr;
    float knee = 4.0f, kneeTarget = 4.0f;
    float level = 0.0f;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (DoubleCompressorWindow)
};
