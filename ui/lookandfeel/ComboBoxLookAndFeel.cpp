#include "ui/lookandfeel/ComboBoxLookAndFeel.h"

namespace
{
juce::Font baseFont (float height)
{
    auto font = getLightFont();
    font.setHeight (height);
    return font;
}
} // namespace

void ComboBoxLookAndFeel::drawPopupMenuBackground (juce::Graphics& g, int, int height)
{
    g.fillAll (Palette::dark);
    g.setGradientFill (juce::ColourGradient (Palette::withAlphaByte (menuColour, Palette::menuTintTopAlpha), 0.0f, 0.0f,
                                             Palette::withAlphaByte (menuColour, Palette::menuTintBottomAlpha), 0.0f, (float) height, false));
    g.fillAll();
}

juce::Colour ComboBoxLookAndFeel::itemFill (juce::Colour c, bool isHighlighted, bool isTicked)
{
    if (! isTicked)
        c = isHighlighted ? c.brighter (0.2f) : Palette::scaledRGB (c, 0.5f);
    return Palette::withAlphaByte (c, Palette::menuItemAlpha);
}

void ComboBoxLookAndFeel::drawPopupMenuItem (juce::Graphics& g, const juce::Rectangle<int>& area, bool, bool, bool isHighlighted,
                                             bool isTicked, bool, const juce::String& text, const juce::String&,
                                             const juce::Drawable* icon, const juce::Colour* textColour)
{
    g.setColour (itemFill (textColour != nullptr ? *textColour : menuColour, isHighlighted, isTicked));
    g.fillRect (area);

    if (icon != nullptr)
    {
        icon->drawWithin (g, area.toFloat(), juce::RectanglePlacement::centred, 1.0f);
        return;
    }

    g.setFont (getPopupMenuFont());
    g.setColour (Palette::white);
    g.drawText (text, area.toFloat(), juce::Justification::centred, true);
}

void ComboBoxLookAndFeel::drawPopupMenuSectionHeader (juce::Graphics& g, const juce::Rectangle<int>& area, const juce::String& sectionName)
{
    g.setFont (getPopupMenuFont());
    g.setColour (Palette::white);
    g.drawText (sectionName, area.toFloat(), juce::Justification::centredLeft, true);
}

juce::Font ComboBoxLookAndFeel::getPopupMenuFont()
{
    return baseFont (imageItems ? 46.0f : 22.0f);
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
    return CommonLookAndFeel::getOptionsForComboBoxPopupMenu (box, label).withMinimumNumColumns (columnsFor (box.getNumItems()));
}
