#pragma once

#include "editor/browser/BrowserListBoxItem.h"

#include <vector>

class BrowserListBoxModel;

// The browser's side of its two lists.
class BrowserListBoxModelDelegate
{
public:
    virtual ~BrowserListBoxModelDelegate() = default;

    // The list's selection moved to row (by click, key or code); item is what that row shows.
    virtual void rowClicked (BrowserListBoxModel* model, const BrowserRow& item, int row) = 0;
    // A preset's favourite star was clicked; the mark is already changed.
    virtual void favouriteToggled (const PresetSnapshot& preset) = 0;
};

// The rows of one browser list (folders or presets): shades, selection and row components.
// Keeps its rows by value (a preset by its key and what its row shows), so a rescan of the
// library between two updates leaves no row pointing at a freed preset. Message thread.
class BrowserListBoxModel : public juce::ListBoxModel,
                            public BrowserListBoxItemDelegate
{
public:
    BrowserListBoxModel();
    ~BrowserListBoxModel() override;

    // Replaces the rows; the list box must then update its content.
    void setItems (std::vector<BrowserRow> newItems);
    // The first row of this folder, or -1 (null: none).
    int indexOf (const PresetDirectory* folder) const;
    // The first row of the preset of this key, or -1 (an empty key: none).
    int indexOf (const PresetKey& preset) const;
    // What a row shows; an empty row outside the list.
    BrowserRow getItem (int row) const;

    // The fill of a row: even rows and odd rows in two shades of the dark colour, the accent
    // when selected.
    static juce::Colour rowColour (int row, bool selected);

    int getNumRows() override;
    void paintListBoxItem (int row, juce::Graphics& g, int width, int height, bool selected) override;
    juce::Component* refreshComponentForRow (int row, bool selected, juce::Component* existing) override;
    void selectedRowsChanged (int lastRowSelected) override;

    void favouriteToggled (const PresetSnapshot& preset) override;

    BrowserListBoxModelDelegate* delegate = nullptr; // the browser; not owned
    PresetManager* library = nullptr;                // reads and writes favourite marks; not owned, may be null
    std::vector<BrowserRow> items;                   // display order

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (BrowserListBoxModel)
};
