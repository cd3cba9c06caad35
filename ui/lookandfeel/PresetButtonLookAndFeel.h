#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// Buttons and labels of the header bar, preset browser, dialogs and overlays:
// rounded buttons coloured by each button's own text-button colours, texts in
// the Light face sized from the button or label height. Stateless; each owner
// holds one and outlives its buttons. Message thread only.
class PresetButtonLookAndFeel : public juce::LookAndFeel_V4
{
public:
    void drawButtonBackground (juce::Graphics& g, juce::Button& button, const juce::Colour& backgroundColour,
                               bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown) override;
    juce::Font getTextButtonFont (juce::TextButton& button, int buttonHeight) override;
    void drawToggleButton (juce::Graphics& g, juce::ToggleButton& button, bool shouldDrawButtonAsHighlighted,
                           bool shouldDrawButtonAsDown) override;
    juce::Font getLabelFont (juce::Label& label) override;
    void drawButtonText (juce::Graphics& g, juce::TextButton& button, bool shouldDrawButtonAsHighlighted,
                         bool shouldDrawButtonAsDown) override;

    // Button texts stay on one line: the largest font down to a legible floor at which the whole
    // text fits; a text that does not fit even there keeps the full font and its end gives way to
    // "…" (a name that is shown whole elsewhere). Otherwise up to two lines.
    bool oneLineText = false;

    // How a button shows its text on one line (oneLineText): the font, the text (the whole text,
    // or its start and "…" when it does not fit) and the room it is centred in.
    struct OneLine
    {
        juce::Font font;
        juce::String text;
        juce::Rectangle<int> area;
    };
    OneLine oneLine (juce::TextButton& button);

    // Corner radius of a text button h pixels high: h / 4 in whole pixels.
    static float textButtonRadius (int height) { return (float) (height / 4); }
    // The pill of a toggle button w x h: (2, 1, w - 4, h - 2), never negative.
    static juce::Rectangle<int> togglePill (int width, int height);
};
