#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// The editor's tooltips: the user-interface font at the editor's scale (never below the legible
// floor), light text on the dark fill with a thin light frame, broken into lines where the text
// is wider than the editor, and placed under the pointer (over it near the bottom) wholly inside
// the editor. Geometry is a pure function of the text, the pointer and the editor's area, so the
// placement and its tests agree. Message thread.
class TooltipLookAndFeel : public juce::LookAndFeel_V4
{
public:
    // The text's colour and the fill under it: more than 4.5 : 1 apart.
    static const juce::Colour textColour, fillColour;

    // The font of a tooltip at the editor's current scale.
    static juce::Font tipFont();
    // The lines of a tip no wider than the editor's area (less the tip's margins) allows.
    static juce::StringArray tipLines (const juce::String& tipText, const juce::Font& font, int areaWidth);
    // Where a tip goes for a pointer at pointer (both in the coordinates of area, the editor's
    // bounds): centred under the pointer, or over it when there is no room below, inside area.
    static juce::Rectangle<int> tipBounds (const juce::String& tipText, const juce::Font& font, juce::Point<int> pointer,
                                           juce::Rectangle<int> area);

    juce::Rectangle<int> getTooltipBounds (const juce::String& tipText, juce::Point<int> screenPos, juce::Rectangle<int> parentArea) override;
    void drawTooltip (juce::Graphics& g, const juce::String& text, int width, int height) override;
};
