#pragma once

#include "ui/lookandfeel/LayoutMetrics.h"
#include "ui/views/ParameterSpan.h"
#include "ui/views/UIView.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <atomic>
#include <memory>
#include <vector>

class Parameter;

// A frequency band on one horizontal track: two thumbs at the lower and
// upper edge (positions proportional to note number), three coloured
// segments and the two values in Hz. Dragging moves the nearer thumb, or
// both when the press lands well inside the band. Message thread; the owning
// container's listener stores proportions and needsRepaint from any thread.
class DoubleSliderView : public UIView
{
public:
    enum DragMode { dragLower = 0, dragUpper = 1, dragBoth = 2, noDrag = 3 };

    DoubleSliderView();
    ~DoubleSliderView() override;

    void resized() override;
    void paint (juce::Graphics& g) override;
    void mouseDown (const juce::MouseEvent& e) override;
    void mouseDrag (const juce::MouseEvent& e) override;
    void mouseUp (const juce::MouseEvent& e) override;

    // The drag a press at proportion p starts: the band when strictly inside
    // it and more than 0.05 from both thumbs, else the nearer thumb (a tie takes the upper).
    static DragMode chooseDragMode (float p, float lower, float upper) noexcept;
    // A value in Hz as its label: rounded to the nearest integer (halves away from zero), then " Hz".
    static juce::String hertzText (float value);
    // The segment colour i, falling back to the default when the list is short.
    juce::Colour segmentColour (size_t i) const;

    std::unique_ptr<ParameterSpan> lowerSpan, upperSpan;
    juce::RangedAudioParameter* lowerParameter = nullptr;
    juce::RangedAudioParameter* upperParameter = nullptr;
    std::atomic<float> lowerProportion { 0.0f };
    std::atomic<float> upperProportion { 0.0f };
    float dragStartProportion = 0.0f;
    float dragStartLower = 0.0f;
    float dragStartUpper = 0.0f;
    juce::AudioProcessorValueTreeState* parameterState = nullptr;
    Parameter* lowerSource = nullptr;
    Parameter* upperSource = nullptr;
    std::int32_t dragMode = noDrag;
    std::atomic<bool> needsRepaint { false };
    std::vector<bool> segmentDimmed { false, false, false };
    std::vector<juce::Colour> segmentColours { Palette::secondAccent, Palette::accent, Palette::coral };
    std::unique_ptr<juce::Label> lowerLabel, upperLabel;

private:
    void applyDrag (const juce::MouseEvent& e);

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (DoubleSliderView)
};
