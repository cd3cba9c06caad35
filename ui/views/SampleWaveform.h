#pragma once

#include "ui/views/UIView.h"

#include <cstdint>
#include <vector>

// One channel's waveform over the visible part of a sample, as numPoints
// display points (per point the maximum and minimum of the samples it
// covers, or one interpolated value when it covers fewer than two); the part
// between the start and end cursors is drawn in colour. Message thread.
class SampleWaveform : public UIView
{
public:
    SampleWaveform();
    ~SampleWaveform() override;

    void paint (juce::Graphics& g) override;
    void resized() override;

    // Recomputes positions, maxima and minima from the samples, the visible
    // range and the direction; nothing without samples or points.
    void recomputePoints();

    // The channel's samples (the owner's, which must outlive the row or be reset).
    const float* samples = nullptr;
    std::uint64_t numSamples = 0;
    float verticalZoom = 1.0f;
    bool reversed = false;
    std::uint64_t numPoints = 800;
    std::vector<float> positions, maxima, minima;
    bool interpolated = false;
    float viewStart = 0.0f, viewEnd = 1.0f;
    float selectionStart = 0.0f, selectionEnd = 1.0f;
    juce::Path waveformPath;
    bool needsRepaint = false;
    bool needsRebuild = true;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SampleWaveform)
};
