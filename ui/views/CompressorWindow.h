#pragma once

#include "ui/views/UIView.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <atomic>

// A soft-knee compressor curve over 60 dB with make-up gain and an
// input-level overlay; dragging along the diagonal moves one parameter and
// across it another. Message thread.
class CompressorWindow : public UIView
{
public:
    CompressorWindow();
    ~CompressorWindow() override;

    void paint (juce::Graphics& g) override;
    void mouseDown (const juce::MouseEvent& e) override;
    void mouseDrag (const juce::MouseEvent& e) override;

    // Copies the five live values into the drawn copies; repaints and returns true when one changed.
    bool refreshLiveValues();
    // The curve over a w x h view (not yet closed along the bottom).
    juce::Path buildCurvePath (float width, float height) const;

    juce::AudioProcessorValueTreeState* parameterState = nullptr;
    // Five consecutive kernel slots: threshold (dB), slope, knee (dB), input level, make-up (dB).
    const std::atomic<float>* liveThreshold = nullptr;
    const std::atomic<float>* liveSlope = nullptr;
    const std::atomic<float>* liveKnee = nullptr;
    const std::atomic<float>* liveLevel = nullptr;
    const std::atomic<float>* liveMakeUp = nullptr;
    juce::RangedAudioParameter* diagonalParameter = nullptr;
    juce::RangedAudioParameter* crossParameter = nullptr;
    float threshold = 0.0f, slope = 0.0f, knee = 0.0f, level = 0.0f, makeUp = 0.0f;
    juce::Point<int> dragStart;
    // Normalised 0..1.
    float diagonalAtDragStart = 0.0f;
    float crossAtDragStart = 1.0f;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (CompressorWindow)
};
