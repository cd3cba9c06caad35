#include "ui/lookandfeel/ComboBoxLookAndFeel.h"

#include "ui/lookandfeel/Contrast.h"
#include "ui/lookandfeel/MenuParent.h"
#include "ui/lookandfeel/TextFit.h"

#include <algorithm>

namespace
{
juce::Font baseFont (float height)
{
    auto font = getLightFont();
    font.setHeight (height);
    return font;
}

// An item's text reads at least this well wherever its row lies on the menu (a margin over
// 4.5 : 1 for the strokes' edges).
constexpr float itemTextContrast = 4.7f;

// The menu's panel where its tint is strongest (the top) and faintest (the bottom).
juce::Colour panelTop (juce::Colour tint)
{
    return Palette::dark.overlaidWith (Palette::withAlphaByte (tint, Palette::menuTintTopAlpha));
}

juce::Colour panelBottom (juce::Colour tint)
{
    return Palette::dark.overlaidWith (Palette::withAlphaByte (tint, Palette::menuTintBottomAlpha));
}

// The weakest contrast of text on a row of that fill, anywhere from the menu's top to its bottom.
float weakestContrast (juce::Colour text, juce::Colour fill, juce::Colour tint)
{
    return std::min (Contrast::ratio (text, panelTop (tint).overlaidWith (fill)), Contrast::ratio (text, panelBottom (tint).overlaidWith (fill)));
}

// The row's fill as the design gives it: the item colour, dimmed unless chosen, brighter under the pointer.
juce::Colour designedFill (juce::Colour c, bool isHighlighted, bool isTicked)
{
    if (! isTicked)
        c = isHighlighted ? c.brighter (0.2f) : Palette::scaledRGB (c, 0.5f);
    return Palette::withAlphaByte (c, Palette::menuItemAlpha);
}

// White or black, whichever reads better on the designed row wherever it lies.
juce::Colour textOn (juce::Colour fill, juce::Colour tint)
{
    return weakestContrast (Palette::white, fill, tint) >= weakestContrast (Palette::black, fill, tint) ? Palette::white : Palette::black;
}
} // namespace

void ComboBoxLookAndFeel::drawPopupMenuBackground (juce::Graphics& g, int, int height)
{
    g.fillAll (Palette::dark);
    g.setGradientFill (juce::ColourGradient (Palette::withAlphaByte (menuColour, Palette::menuTintTopAlpha), 0.0f, 0.0f,
                                             Palette::withAlphaByte (menuColour, Palette::menuTintBottomAlpha), 0.0f, (float) height, false));
    g.fillAll();
}

juce::Colour ComboBoxLookAndFeel::itemFill (juce::Colour c, bool isHighlighted, bool isTicked, juce::Colour tint)
{
    // A row on which neither white nor black reads well enough everywhere (the chosen item of the
    // coral list: white 4.3 : 1 near the top) moves away from its text's colour just far enough.
    const auto designed = designedFill (c, isHighlighted, isTicked);
    const auto text = textOn (designed, tint);
    const auto away = text == Palette::white ? Palette::black : Palette::white;
    auto fill = designed;
    for (int step = 1; step <= 20 && weakestContrast (text, fill, tint) < itemTextContrast; ++step)
        fill = Palette::withAlphaByte (designed.interpolatedWith (away, 0.02f * (float) step), Palette::menuItemAlpha);
    return fill;
}

void ComboBoxLookAndFeel::drawPopupMenuItem (juce::Graphics& g, const juce::Rectangle<int>& area, bool, bool, bool isHighlighted,
                                             bool isTicked, bool, const juce::String& text, const juce::String&,
                                             const juce::Drawable* icon, const juce::Colour* textColour)
{
    g.setColour (itemFill (textColour != nullptr ? *textColour : menuColour, isHighlighted, isTicked, menuColour));
    g.fillRect (area);

    if (icon != nullptr)
    {
        icon->drawWithin (g, area.toFloat(), juce::RectanglePlacement::centred, 1.0f);
        return;
    }

    g.setFont (getPopupMenuFont());
    g.setColour (itemTextColour (textColour != nullptr ? *textColour : menuColour, isHighlighted, isTicked, menuColour));
    g.drawText (text, area.toFloat(), juce::Justification::centred, true);
}

juce::Colour ComboBoxLookAndFeel::itemTextColour (juce::Colour c, bool isHighlighted, bool isTicked, juce::Colour tint)
{
    // White on the dark rows; dark on a bright row (the chosen or highlighted item of an orange,
    // green or coral list), whichever reads better on the row wherever it lies on the menu.
    return textOn (designedFill (c, isHighlighted, isTicked), tint);
}

void ComboBoxLookAndFeel::drawPopupMenuSectionHeader (juce::Graphics& g, const juce::Rectangle<int>& area, const juce::String& sectionName)
{
    g.setFont (getPopupMenuFont());
    g.setColour (Palette::white);
    g.drawText (sectionName, area.toFloat(), juce::Justification::centredLeft, true);
}

juce::Font ComboBoxLookAndFeel::getPopupMenuFont()
{
    if (imageItems)
        return baseFont (46.0f);

    // Below the design size the list's text shrinks with the editor (not below the legible
    // floor), so that a long list fits the smaller window in a few columns.
    const auto height = menuParentHeight > 0.0f ? menuParentHeight : LayoutMetrics::currentHeight;
    const auto scale = height / LayoutMetrics::referenceHeight;
    return baseFont (juce::jlimit (std::min (TextFit::minimumHeight, 22.0f), 22.0f, 22.0f * scale));
}

int ComboBoxLookAndFeel::columnsToFit (int numItems, int itemHeight, int availableHeight)
{
    const auto rows = std::max (1, availableHeight / std::max (1, itemHeight));
    return std::max (columnsFor (numItems), (numItems + rows - 1) / rows);
}

void ComboBoxLookAndFeel::drawComboBox (juce::Graphics&, int, int, bool, int, int, int, int, juce::ComboBox&)
{
}

juce::Font ComboBoxLookAndFeel::getComboBoxFont (juce::ComboBox&)
{
    return baseFont (20.0f);
}

void ComboBoxLookAndFeel::positionComboBoxText (juce::ComboBox&, juce::Label&)
{
}

juce::PopupMenu::Options ComboBoxLookAndFeel::getOptionsForComboBoxPopupMenu (juce::ComboBox& box, juce::Label& label)
{
    // Inside the editor's window: a long list takes more columns rather than reaching past its
    // bottom (the menu keeps 24 pixels and its border clear of the window's edges).
    auto options = CommonLookAndFeel::getOptionsForComboBoxPopupMenu (box, label);
    if (box.getParentComponent() == nullptr)
        return options.withMinimumNumColumns (columnsFor (box.getNumItems()));

    // In the editor's own coordinates: the menu takes its scale, and its rows and columns are
    // those of the editor at 1x.
    auto& parent = menuParentFor (box);
    options = options.withParentComponent (&parent);
    menuParentHeight = (float) parent.getHeight();
    const auto itemHeight = juce::roundToInt (getPopupMenuFont().getHeight() * 1.3f);
    const auto available = parent.getHeight() - 24 - 2 * getPopupMenuBorderSizeWithOptions (options);
    const auto columns = columnsToFit (box.getNumItems(), itemHeight, available);
    // With every item in sight the menu need not scroll to the chosen one (scrolling it into view
    // moves the menu off the rows it has room for).
    return options.withMinimumNumColumns (columns).withMaximumNumColumns (columns).withItemThatMustBeVisible (0);
}
