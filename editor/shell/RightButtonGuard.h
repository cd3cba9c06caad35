#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// Keeps the right mouse button from pressing any button inside the component it listens to,
// nested children included: as on sliders, the right button belongs to the control editor.
// Registered as a mouse listener for all nested children, it hears each event after the
// button itself, and takes back the pressed state the button gave itself, so the release that
// follows is no click. Message thread.
class RightButtonGuard : public juce::MouseListener
{
public:
    void mouseDown (const juce::MouseEvent& event) override;
    void mouseDrag (const juce::MouseEvent& event) override;
};
