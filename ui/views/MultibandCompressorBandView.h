#pragma once

#include "ui/lookandfeel/LayoutMetrics.h"
#include "ui/views/UIView.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <vector>

// One band of a multiband compressor as a vertical strip: lower and upper
// threshold lines with shaded areas beyond them, a level bar and a level
// marker; dragging moves the thresholds (both when grabbed between them).
// Every value and level is placed by the upper parameter's range. Message thread.
class MultibandCompressorBandView : public UIView
{
public:
    MultibandCompressorBandView();
    ~MultibandCompressorBandView() override;

    void paint (juce::Graphics& g) override;
    void mouseMove (const juce::MouseEvent& e) override;
    void mouseExit (const juce::MouseEvent& e) override;
    void mouseDown (const juce::MouseEvent& e) override;
    void mouseDrag (const juce::MouseEvent& e) override;
    void mouseUp (const juce::MouseEvent& e) override;

    // v snapped and placed 0..1 by the upper parameter's range (0 without it).
    float proportionOf (float v) const;
    // The value under a pointer at y (snapped; 0 without the upper parameter).
    float valueAt (int y) const;

    struct DragEntry
    {
        juce::RangedAudioParameter* parameter;
        float startValue;
    };

    float markerLevel = 0.0f;
    float barLevel = 0.0f;
    juce::AudioProcessorValueTreeState* parameterState = nullptr;
    juce::RangedAudioParameter* lowerParameter = nullptr;
    juce::RangedAudioParameter* upperParameter = nullptr;
    // The owner's flags.
    const bool* meterMuted = nullptr;
    const bool* showThresholds = nullptr;
    const bool* thresholdsFaint = nullptr;
    float areaAlpha = 0.4f;
    float faintAreaAlpha = 0.1f;
    juce::Colour barColour { Palette::secondAccent };
    juce::Colour mutedBarColour { Palette::taupe };
    std::vector<DragEntry> dragEntries;
    float dragStartValue = 0.0f;
    bool upperHovered = false, lowerHovered = false;

private:
    static bool flagSet (const bool* flag) noexcept { return flag != nullptr && *flag; }

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MultibandCompressorBandView)
};
