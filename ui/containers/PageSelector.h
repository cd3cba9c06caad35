#pragma once

#include "ui/lookandfeel/ButtonLookAndFeel.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>
#include <string>
#include <vector>

// Hears the page tabs: the index of the tab a click leaves on (also when it
// was on already). Message thread.
class PageSelectorDelegate
{
public:
    virtual ~PageSelectorDelegate() = default;
    virtual void pageSelected (int pageIndex) = 0;
};

// The row of tabs that switches between the editor's pages: one toggle per
// page in one radio group, drawn in the tab style, each showing its page's
// name. Message thread.
class PageSelector : public juce::Component
{
public:
    explicit PageSelector (PageSelectorDelegate* receiver);
    ~PageSelector() override;

    // One tab per name; the tab at selected (when there is one) is switched on.
    void setPages (const std::vector<std::string>& names, int selected);

    void resized() override;
    // A divider between neighbouring tabs, so the unselected ones do not run into one strip.
    void paintOverChildren (juce::Graphics& g) override;

    // The page names' smallest height in pixels: capitals of about seven pixels.
    static constexpr float minimumTextHeight = 13.0f;

    // Receives the tab clicks; not owned; may be null.
    PageSelectorDelegate* delegate = nullptr;
    // Declared before the tabs, so it outlives them.
    ButtonLookAndFeel lookAndFeel;
    std::vector<std::unique_ptr<juce::ToggleButton>> buttons;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PageSelector)
};
