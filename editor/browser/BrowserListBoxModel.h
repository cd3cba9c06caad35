#pragma once

#include "editor/browser/BrowserListBoxItem.h"

#include <vector>

class BrowserListBoxModel;

// The browser's side of its two lists.
class BrowserListBoxModelDelegate
{
public:
    virtual ~BrowserListBoxModelDelegate() = default;

    // The list's selection moved to row (by click, key or code); item is that row's object.
    virtual void rowClicked (BrowserListBoxModel* model, PresetObject* item, int row) = 0;
    // A preset's favourite star was clicked; the mark is already changed.
    virtual void favouriteToggled (Preset* preset) = 0;
};

// The rows of one browser list (folders or presets): shades, selection and row components.
// Points at the preset library's objects without owning them; setItems must replace them
// before the library frees them. Message thread.
class BrowserListBoxModel : public juce::ListBoxModel,
                            public BrowserListBoxItemDelegate
{
public:
    BrowserListBoxModel();
    ~BrowserListBoxModel() override;

    // Replaces the rows; the list box must then update its content.
    void setItems (std::vector<PresetObject*> newItems);
    // The first row holding exactly this object, or -1.
    int indexOf (const PresetObject* item) const;
    // The object of a row, or null outside the list.
    PresetObject* getItem (int row) const;

    // The fill of a row: even rows and odd rows in two shades of the dark colour, the accent
    // when selected.
    static juce::Colour rowColour (int row, bool selected);

    int getNumRows() override;
    void paintListBoxItem (int row, juce::Graphics& g, int width, int height, bool selected) override;
    juce::Component* refreshComponentForRow (int row, bool selected, juce::Component* existing) override;
    void selectedRowsChanged (int lastRowSelected) override;

    void favouriteToggled (Preset* preset) override;

    BrowserListBoxModelDelegate* delegate = nullptr; // the browser; not owned
    PresetManager* library = nullptr;                // reads and writes favourite marks; not owned, may be null
    std::vector<PresetObject*> items;                // display order; not owned

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (BrowserListBoxModel)
};
