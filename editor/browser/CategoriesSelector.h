#pragma once

#include "ui/lookandfeel/PresetButtonLookAndFeel.h"
#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>
#include <vector>

// Receives the selection of a CategoriesSelector whenever the user switches a toggle.
class CategoriesSelectorDelegate
{
public:
    virtual ~CategoriesSelectorDelegate() = default;

    // The whole selection (lower-case category names) after the user's click. Message thread.
    virtual void categoriesChanged (std::vector<juce::String> selection) = 0;
};

// A strip of toggles, one per preset category, any number of them on at once. Selections are
// lower-case names (as preset files store them); the toggles show the names in upper case.
// Message thread only.
class CategoriesSelector : public juce::Component
{
public:
    // One laid-out toggle: position in floats (x and width in pixels, row as an index).
    struct LayoutItem
    {
        juce::ToggleButton* toggle;
        float x;
        int row;
        float width;
    };

    CategoriesSelector();
    ~CategoriesSelector() override;

    // Appends one toggle per name, after any already there; lays nothing out.
    void addCategoryToggles (std::vector<juce::String> names);

    // Switches on exactly the toggles whose lower-cased text is in the list, without notifying
    // anyone; the list is kept as the selection unchanged, unknown entries included.
    void setSelectedCategories (std::vector<juce::String> categories);

    // Click handler of a toggle, after it flipped: adds or removes the lower-cased name, then
    // tells the delegate the whole selection.
    void toggleClicked (const juce::String& name, juce::ToggleButton& toggle);

    // The rows of toggles for the given size: singleRow shares one row by text length; otherwise
    // rows wrap and are centred. An empty row is still a row. Pure; used by resized.
    static std::vector<std::vector<LayoutItem>> layoutRows (const std::vector<juce::ToggleButton*>& toggles,
                                                           float width, bool singleRow);

    void resized() override;

    CategoriesSelectorDelegate* delegate = nullptr; // not owned; null for the save-as dialog's selector
    std::vector<juce::String> selectedCategories;   // lower-case names
    bool singleRow = false;                          // one row sharing the width instead of wrapped rows
    PresetButtonLookAndFeel lookAndFeel;               // given to every toggle; outlives them
    std::vector<std::unique_ptr<juce::ToggleButton>> toggles;
    juce::Rectangle<int> layoutArea;                 // local bounds as of the last resized

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (CategoriesSelector)
};
