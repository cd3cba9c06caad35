#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <optional>

// The slider of the slider containers: a right-button press never changes its
// value (the owning container turns it into its control-editor request), nor
// does a drag or release of that press.
//
// Wheel notches over it in quick succession are one gesture, as a drag is: its
// listeners (the parameter attachment) hear one drag start at the first notch
// and one drag end once the wheel has rested for wheelGestureEndMs, or at once
// when a button goes down on it, the pointer leaves it or its owner ends the
// gesture. The host then sees one change gesture and the undo history records
// one step. Message thread.
class CustomSlider : public juce::Slider,
                     private juce::Timer
{
public:
    using juce::Slider::Slider;
    ~CustomSlider() override;

    // The rest after the last notch that ends a wheel gesture, in milliseconds.
    static constexpr int wheelGestureEndMs = 400;

    void mouseDown (const juce::MouseEvent& event) override;
    void mouseDrag (const juce::MouseEvent& event) override;
    void mouseUp (const juce::MouseEvent& event) override;
    void mouseExit (const juce::MouseEvent& event) override;
    // One notch steps the value as the framework's slider does (15 % of the travel per unit of
    // wheel, at least one interval), inside one wheel gesture.
    void mouseWheelMove (const juce::MouseEvent& event, const juce::MouseWheelDetails& wheel) override;

    // Ends an open wheel gesture now; nothing when none is open. The owner calls it before it
    // lets go of the slider's listeners, so the gesture they began is ended.
    void endWheelGesture();
    bool isInWheelGesture() const noexcept { return wheelGesture.has_value(); }

private:
    void timerCallback() override;

    std::optional<juce::Slider::ScopedDragNotification> wheelGesture;
    // The event time of the last notch: the framework may deliver one notch twice.
    juce::Time lastWheelTime;
};
