#pragma once

#include "ui/lookandfeel/LayoutMetrics.h"
#include "ui/lookandfeel/MenuParent.h"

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

    // A menu opened without a parent (a text field's own menu names none) opens inside the
    // editor of the control it is for (see menuParentFor), at the editor's scale.
    juce::Component* getParentComponentForMenuOptions (const juce::PopupMenu::Options& options) override
    {
        if (auto* parent = options.getParentComponent())
            return parent;

        auto* source = options.getTargetComponent();
        if (source == nullptr)
            source = juce::Component::getCurrentlyFocusedComponent();
        return source != nullptr ? &menuParentFor (*source) : nullptr;
    }
};
