#pragma once

#include "ui/lookandfeel/LayoutMetrics.h"

#include <juce_gui_basics/juce_gui_basics.h>

class Parameter;

// Base of the control look-and-feels: what every control's drawing depends on.
// Message thread only; the owning container writes the members.
class CommonLookAndFeel : public juce::LookAndFeel_V4
{
public:
    // The control's main colour.
    juce::Colour accentColour { Palette::accent };
    // The control's kernel parameter (value texts); not owned, may be null.
    Parameter* parameter = nullptr;
    // Disabled by an enable rule: drawing uses alpha 0x66.
    bool dimmed = false;
};
