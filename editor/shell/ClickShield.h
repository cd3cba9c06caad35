#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// Ends a click where it closed something. When a click hides the component it landed on (an
// overlay's button, the overlay itself), the rest of that gesture (a second click of a
// double-click, its release, its double-click message) would reach whatever lay beneath:
// a row's star, a knob's reset. The shield is laid over the whole editor and, for as long as a
// further click there would still count as part of the same multiple click, takes every click
// near the spot and does nothing with it. Clicks anywhere else pass through at once. A press it
// took that then moves is no click but the start of a drag: the shield hands that press and
// the rest of its gesture to whatever lies beneath, so a knob grabbed right after the closing
// click still turns. Message thread.
class ClickShield : public juce::Component,
                    private juce::Timer
{
public:
    ClickShield();
    ~ClickShield() override;

    // Starts shielding the spot (screen coordinates) of a click that has just closed something.
    void shieldClickAt (juce::Point<float> screenPosition);
    bool isShielding() const noexcept { return shielding; }

    // Only the shielded spot, and only while a click there would continue the gesture.
    bool hitTest (int x, int y) override;
    void mouseDown (const juce::MouseEvent& event) override;
    void mouseDrag (const juce::MouseEvent& event) override;
    void mouseUp (const juce::MouseEvent& event) override;

    // Hears every click inside the component it is registered with (nested children included)
    // after the clicked component has handled it, and shields the spot when that click hid the
    // clicked component.
    class Watcher : public juce::MouseListener
    {
    public:
        explicit Watcher (ClickShield& shield);

        void mouseDown (const juce::MouseEvent& event) override;
        void mouseUp (const juce::MouseEvent& event) override;

    private:
        void check (const juce::MouseEvent& event);
        ClickShield& shield;
    };

private:
    void timerCallback() override;
    bool withinGesture() const;
    void stopShielding();
    // The component a press at the event's starting point would have reached without the shield.
    juce::Component* componentBeneath (const juce::MouseEvent& event);

    bool shielding = false;
    juce::Point<float> spot;        // screen coordinates of the click that closed something
    juce::uint32 lastClickTime = 0; // when it (or a click the shield took since) went down
    bool lookingBeneath = false;    // the shield hides from hit tests while it finds what lies below
    juce::Component::SafePointer<juce::Component> dragTarget; // gets the drag the shield handed over

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ClickShield)
};
