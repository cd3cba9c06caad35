#pragma once

#include "ui/lookandfeel/LayoutMetrics.h"
#include "ui/lookandfeel/PresetButtonLookAndFeel.h"
#include <juce_gui_basics/juce_gui_basics.h>

// Base of the small question panels drawn over the preset browser: dims the whole area behind
// it and draws the box that holds the subclass's controls. It covers its owner's whole area,
// so clicks beside the box reach neither the owner nor close the dialog. Message thread.
class Dialog : public juce::Component
{
public:
    Dialog();
    ~Dialog() override;

    void paint (juce::Graphics& g) override;

    // The box around the controls, grown by a tenth of its size on every side (never negative).
    static juce::Rectangle<float> frameAround (juce::Rectangle<float> box);

    PresetButtonLookAndFeel lookAndFeel;      // given to the subclass's label and buttons
    juce::Rectangle<float> dialogBox;     // set by the subclass's resized

    static constexpr juce::uint32 deleteColour = Palette::argb::coral;
    static constexpr juce::uint32 accentColour = Palette::argb::accent;
    static constexpr juce::uint32 cancelColour = Palette::argb::grey;
    // Text that says what went wrong, on the box's blue.
    static constexpr juce::uint32 problemColour = Palette::argb::lightCoral;

protected:
    // Gives a button the dialog look: dark face, frame in frameColour.
    void styleButton (juce::TextButton& button, juce::Colour frameColour);
    // Sets dialogBox to the area inside margins of the given fractions of the width and height.
    void placeDialogBox (float widthMargin, float heightMargin);
    // Lays out the box's two buttons side by side in the row from top, height high: each half
    // the box wide less half the gap, the first at the left edge and the second after the gap,
    // or, when it is the only one shown (alone), in the middle.
    void placeButtons (juce::Component& first, juce::Component& second, float top, float height, float gap, bool secondAlone = false);

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Dialog)
};
