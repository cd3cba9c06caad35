#include "ui/lookandfeel/CustomSlider.h"

void CustomSlider::mouseDown (const juce::MouseEvent& event)
{
    if (event.mods.isRightButtonDown())
        return;
    juce::Slider::mouseDown (event);
}

// The slider keeps its drag state from the last left press, so the events of a
// right press must not reach it either.
void CustomSlider::mouseDrag (const juce::MouseEvent& event)
{
    if (event.mods.isRightButtonDown())
        return;
    juce::Slider::mouseDrag (event);
}

void CustomSlider::mouseUp (const juce::MouseEvent& event)
{
    if (event.mods.isRightButtonDown())
        return;
    juce::Slider::mouseUp (event);
}
