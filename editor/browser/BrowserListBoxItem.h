#pragma once

#include "ui/lookandfeel/LayoutMetrics.h"
#include "presets/PresetObject.h"

#include <juce_gui_basics/juce_gui_basics.h>

class PresetManager;

// What one row of a browser list shows, by value: a folder (the library's directory, which lives
// as long as the library) or a preset as the library found it. A row keeps no preset object: a
// rescan of the user folders may free it while the row is on screen.
struct BrowserRow
{
    PresetDirectory* folder = nullptr; // a folder row; null for a preset row
    PresetSnapshot preset;             // a preset row's preset

    bool isFolder() const noexcept { return folder != nullptr; }
    bool isPreset() const noexcept { return folder == nullptr && ! preset.isEmpty(); }
    bool isEmpty() const noexcept { return ! isFolder() && ! isPreset(); }
    // The text the row shows.
    juce::String name() const { return folder != nullptr ? folder->name : preset.name; }
};

// A row's side of its list: tells the list that a star was clicked.
class BrowserListBoxItemDelegate
{
public:
    virtual ~BrowserListBoxItemDelegate() = default;

    // The star of a preset's row was clicked; the mark is already shown on the library's preset.
    virtual void favouriteToggled (const PresetSnapshot& preset) = 0;
};

// The icon at the left of a browser row: a folder picture, or a star that marks the preset as
// a favourite (filled while the toggle is on). Message thread.
class BrowserItemButton : public juce::ToggleButton
{
public:
    BrowserItemButton();
    ~BrowserItemButton() override;

    void paintButton (juce::Graphics& g, bool highlighted, bool down) override;

    const PresetDirectory* folder = nullptr; // the folder row's folder, drawn as its picture
    bool star = false;                       // a preset row: draws the star
    juce::Colour ink { Palette::white }; // the picture's colour: the row's text colour

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (BrowserItemButton)
};

// One row of a browser list: the icon button and the item's name. Left-button clicks on the
// name go on to the list box (they select the row); the right button selects nothing, as it
// presses no button. Clicks on a preset's star go to the button.
class BrowserListBoxItem : public juce::Component
{
public:
    BrowserListBoxItem (BrowserListBoxItemDelegate* delegate, PresetManager* library);
    ~BrowserListBoxItem() override;

    // Shows a row, or nothing (an empty row).
    void setItem (const BrowserRow& newItem);
    // The colour the list paints under the row (the accent when it is selected): the name and the
    // pictures take white or black, whichever stands out more from it.
    void setRowColour (juce::Colour colour);
    // White on the dark rows, black on the accent.
    juce::Colour inkColour() const;

    void paint (juce::Graphics& g) override;
    void resized() override;
    void mouseDown (const juce::MouseEvent& event) override;
    void mouseDrag (const juce::MouseEvent& event) override;
    void mouseUp (const juce::MouseEvent& event) override;
    void mouseDoubleClick (const juce::MouseEvent& event) override;

    // The row shows a user preset (marked with the user picture at its end).
    bool isUserPreset() const;
    // Where that picture goes: a square at the row's right end.
    juce::Rectangle<int> userMarkBounds() const;

    BrowserListBoxItemDelegate* delegate; // the list model; not owned
    PresetManager* library;               // reads and writes the favourite mark; not owned, may be null
    BrowserRow item;                      // what the row shows
    juce::Colour rowColour { Palette::raised };
    BrowserItemButton button;

private:
    void starClicked();
    // Hands a click to the list's row around this one, unless it is the right button's.
    void passToRow (const juce::MouseEvent& event, void (juce::Component::*handler) (const juce::MouseEvent&));

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (BrowserListBoxItem)
};
