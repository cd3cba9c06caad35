#pragma once

#include "ui/lookandfeel/LayoutMetrics.h"
#include "ui/lookandfeel/CommonLookAndFeel.h"

// The drop-down list's look: the combo box itself is invisible (its container
// shows the current item), its pop-up menu a dark panel tinted with menuColour
// whose items are coloured bars with centred text or centred images, spread
// over one column per 20 items, or more where the editor's window is too low
// for them. Message thread only.
class ComboBoxLookAndFeel : public CommonLookAndFeel
{
public:
    // Tint of the menu panel and colour of its items (the container's colour, alpha 0x66 while dimmed).
    juce::Colour menuColour { Palette::accent };
    // The items are images: taller rows, no text.
    bool imageItems = false;
    // Height of the component the menu last opened in (its editor); 0 before the first opening.
    float menuParentHeight = 0.0f;

    void drawPopupMenuBackground (juce::Graphics& g, int width, int height) override;
    void drawPopupMenuItem (juce::Graphics& g, const juce::Rectangle<int>& area, bool isSeparator, bool isActive, bool isHighlighted,
                            bool isTicked, bool hasSubMenu, const juce::String& text, const juce::String& shortcutKeyText,
                            const juce::Drawable* icon, const juce::Colour* textColour) override;
    void drawPopupMenuSectionHeader (juce::Graphics& g, const juce::Rectangle<int>& area, const juce::String& sectionName) override;
    juce::Font getPopupMenuFont() override;

    void drawComboBox (juce::Graphics& g, int width, int height, bool isButtonDown, int buttonX, int buttonY, int buttonW, int buttonH,
                       juce::ComboBox& box) override;
    juce::Font getComboBoxFont (juce::ComboBox& box) override;
    void positionComboBoxText (juce::ComboBox& box, juce::Label& label) override;
    juce::PopupMenu::Options getOptionsForComboBoxPopupMenu (juce::ComboBox& box, juce::Label& label) override;

    // Columns of the pop-up menu for a list of that many items: one per 20 started.
    static int columnsFor (int numItems) { return numItems / 20 + 1; }
    // The fill of an item row drawn in base colour c on a menu tinted with tint (menuColour).
    static juce::Colour itemFill (juce::Colour c, bool isHighlighted, bool isTicked, juce::Colour tint);
    // The text colour of that row: at least 4.5 : 1 on it from the menu's top to its bottom.
    static juce::Colour itemTextColour (juce::Colour c, bool isHighlighted, bool isTicked, juce::Colour tint);
    // The same on a menu tinted with the item's own colour.
    static juce::Colour itemFill (juce::Colour c, bool isHighlighted, bool isTicked) { return itemFill (c, isHighlighted, isTicked, c); }
    static juce::Colour itemTextColour (juce::Colour c, bool isHighlighted, bool isTicked)
    {
        return itemTextColour (c, isHighlighted, isTicked, c);
    }
    // Columns for a list of that many items of itemHeight pixels in availableHeight pixels: as
    // columnsFor, or more where its rows would not fit.
    static int columnsToFit (int numItems, int itemHeight, int availableHeight);
};
