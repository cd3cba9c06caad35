#include "ui/lookandfeel/CustomSlider.h"

#include <cmath>

CustomSlider::~CustomSlider()
{
    endWheelGesture();
}

void CustomSlider::mouseDown (const juce::MouseEvent& event)
{
    // A press starts a gesture of its own (a drag, a reset): the wheel's is over.
    endWheelGesture();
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

void CustomSlider::mouseExit (const juce::MouseEvent& event)
{
    // Notches over the next control are a step of their own.
    endWheelGesture();
    juce::Slider::mouseExit (event);
}

void CustomSlider::mouseWheelMove (const juce::MouseEvent& event, const juce::MouseWheelDetails& wheel)
{
    const auto style = getSliderStyle();
    const bool ownWheel = isEnabled() && isScrollWheelEnabled() && style != TwoValueHorizontal && style != TwoValueVertical
                          && style != IncDecButtons;
    if (! ownWheel)
    {
        juce::Slider::mouseWheelMove (event, wheel);
        return;
    }

    if (event.eventTime == lastWheelTime)
        return;
    lastWheelTime = event.eventTime;

    // A button held down belongs to a drag, which owns the value.
    const auto range = getRange();
    if (range.getLength() <= 0.0 || event.mods.isAnyMouseButtonDown())
        return;

    const auto amount = (std::abs (wheel.deltaX) > std::abs (wheel.deltaY) ? -wheel.deltaX : wheel.deltaY)
                        * (wheel.isReversed ? -1.0f : 1.0f);
    const auto value = getValue();
    auto position = valueToProportionOfLength (value) + (double) amount * 0.15;
    const bool wraps = isRotary() && ! getRotaryParameters().stopAtEnd;
    position = wraps ? position - std::floor (position) : juce::jlimit (0.0, 1.0, position);
    const auto delta = proportionOfLengthToValue (position) - value;
    if (delta == 0.0)
        return;

    if (getTextBoxPosition() != NoTextBox)
        hideTextBox (false);
    if (! wheelGesture.has_value())
        wheelGesture.emplace (*this);
    startTimer (wheelGestureEndMs);

    const auto step = std::max (getInterval(), std::abs (delta)) * (delta < 0.0 ? -1.0 : 1.0);
    setValue (snapValue (value + step, notDragging), juce::sendNotificationSync);
}

void CustomSlider::endWheelGesture()
{
    stopTimer();
    // Its drag end goes to the listeners as the gesture closes.
    wheelGesture.reset();
}

void CustomSlider::timerCallback()
{
    endWheelGesture();
}
