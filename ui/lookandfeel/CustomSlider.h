#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// The slider of the slider containers: a right-button press never changes its
// value (the owning container turns it into its control-editor request), nor
// does a drag or release of that press.
class CustomSlider : public juce::Slider
{
public:
    using juce::Slider::Slider;

    void mouseDown (const juce::MouseEvent& event) override;
    void mouseDrag (const juce::MouseEvent& event) override;
    void mouseUp (const juce::MouseEvent& event) override;
};
