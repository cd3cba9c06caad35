#pragma once

#include "ui/lookandfeel/LayoutMetrics.h"
#include "ui/lookandfeel/CommonLookAndFeel.h"

#include <cstdint>

// Text buttons as accent pills; toggle buttons as a box with a text, or in
// icon mode with a named icon, a power symbol or a record symbol. The owner
// configures the members once and then changes only accentColour and dimmed.
// It must outlive every button that uses it. Message thread only.
class ButtonLookAndFeel : public CommonLookAndFeel
{
public:
    // Text of a toggle with no text of its own, when on and when off.
    juce::String onText { "ON" };
    juce::String offText { "OFF" };
    // Use the four colours below instead of the accent colour and black.
    bool useCustomColours = false;
    juce::Colour onTextColour { Palette::black };
    juce::Colour offTextColour { Palette::black };
    juce::Colour onFillColour { Palette::black };
    // Box colour of a toggle that is off (outline and gradient).
    juce::Colour offFillColour { Palette::black };
    // Draw the toggle's box as a centred square of the smaller side.
    bool squareBox = false;
    // In icon mode, draw a power symbol or a record symbol.
    bool powerSymbol = false;
    bool recordSymbol = false;
    // Draw a symbol or the icon named by the button's text instead of the text.
    bool iconMode = false;
    // Outline the box of a toggle that is off.
    bool outlineWhenOff = true;
    // Fill the box of a toggle that is off with a faint vertical gradient.
    bool gradientWhenOff = false;
    // Text height follows the button height instead of the UI font.
    bool fontFollowsHeight = false;
    // When positive, longer texts are cut to this many characters.
    std::int32_t maxTextLength = -1;
    // A toggle's text is at least this many pixels high (0: no minimum), at most 0.9 x the button.
    float minimumTextHeight = 0.0f;
    // A toggle's text in the bold face, whose strokes stay a pixel wide on small buttons.
    bool boldText = false;
    // How far the text of a toggle that is off moves from the accent colour toward white (0..1;
    // without custom colours): thin strokes in the accent on a dark panel read too faintly at
    // small sizes, while the outline keeps the accent.
    float offTextLift = 0.0f;

    void drawButtonBackground (juce::Graphics& g, juce::Button& button, const juce::Colour& backgroundColour,
                               bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown) override;
    juce::Font getTextButtonFont (juce::TextButton& button, int buttonHeight) override;
    void drawButtonText (juce::Graphics& g, juce::TextButton& button, bool shouldDrawButtonAsHighlighted,
                         bool shouldDrawButtonAsDown) override;
    void drawToggleButton (juce::Graphics& g, juce::ToggleButton& button, bool shouldDrawButtonAsHighlighted,
                           bool shouldDrawButtonAsDown) override;

    // The text a toggle shows: its own, or onText / offText, cut to maxTextLength.
    juce::String toggleText (const juce::Button& button) const;
    // The toggle's box for a w x h button (a centred square with squareBox or a symbol).
    juce::Rectangle<float> toggleBox (float w, float h) const;
};
