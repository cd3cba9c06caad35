#pragma once

#include "ui/views/XYControlView.h"

#include <memory>

// An XY pad with a momentary third "stop" parameter: pressing sets it to 1,
// releasing to 0. Shows a time readout, a decay box and a round icon.
// Message thread.
class FreezeXYControlView : public XYControlView
{
public:
    FreezeXYControlView();
    ~FreezeXYControlView() override;

    void paint (juce::Graphics& g) override;
    void resized() override;
    void mouseDown (const juce::MouseEvent& e) override;
    void mouseUp (const juce::MouseEvent& e) override;
    void refresh() override;

    // The readout for a vertical proportion: 50 .. 2000 "ms".
    static juce::String timeText (float yp);
    // The decay box outline and curve (m margin, b box width, l label height) over a view of height h.
    static juce::Path decayPath (float xp, float m, float b, float l, float h);
    // The icon in its 100 x 100 design square: a closed outline of 48 cubic segments.
    static juce::Path iconOutline();

    ParameterSpan* stopSpan = nullptr;
    juce::RangedAudioParameter* stopParameter = nullptr;
    Parameter* stopSource = nullptr;
    std::unique_ptr<juce::Label> timeLabel;
    juce::Path iconPath;
    float labelHeight = 0.0f;
    float boxWidth = 0.0f;
    float margin = 0.0f;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (FreezeXYControlView)
};
