#pragma once

#include "ui/lookandfeel/LayoutMetrics.h"

#include <juce_gui_basics/juce_gui_basics.h>

// Base of the drawn parameter views: a component with a dimmed flag and an
// accent colour that its container sets. Views ignore right-button events in
// their mouse handlers: right clicks belong to the container, which opens
// the control editor. Message thread.
class UIView : public juce::Component
{
public:
    UIView() = default;
    ~UIView() override = default;

    // Whether a mouse event belongs to the container rather than the view.
    static bool isRightButton (const juce::MouseEvent& event) noexcept
    {
        return event.mods.isRightButtonDown();
    }

    // Set by the container; views draw their main colour at alpha 0x66 while set.
    bool dimmed = false;
    // Set by the container.
    juce::Colour accentColour { Palette::accent };

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (UIView)
};
