#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// A dialog's message: centred lines of whole words, at the label's font or smaller down to a
// legible floor, never squeezed sideways. When even the floor leaves too many lines, the part of
// the text named by cutPart gives up its middle to an ellipsis; the rest (a reason, a question)
// stays whole. Message thread.
class MessageLabel : public juce::Label
{
public:
    // The part of the text that may be shortened (a preset's name, say); empty: all of it.
    void setCutPart (juce::Range<int> part);
    // The largest text height (pixels); 0: the look-and-feel's label font.
    void setMaximumTextHeight (float height);

    // What paint draws, laid out for the current text and size.
    const juce::StringArray& shownLines() const noexcept { return lines; }
    const juce::Font& shownFont() const noexcept { return lineFont; }

    void paint (juce::Graphics& g) override;
    void resized() override;

protected:
    void textWasChanged() override;

private:
    void layOut();

    juce::Range<int> cutPart;
    float maximumTextHeight = 0.0f;
    juce::StringArray lines;
    juce::Font lineFont;
};
