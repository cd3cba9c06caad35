#pragma once

#include <juce_graphics/juce_graphics.h>

// Fitting a text into the room a widget has without squeezing its letters sideways: a smaller
// font down to a legible floor, then more lines or a shortened text. Pure functions of the font,
// the text and the room, so the drawing and its tests agree. Message thread.
namespace TextFit
{
// The smallest font height (pixels) a text is drawn at to fit: its capitals are 7 pixels high.
constexpr float minimumHeight = 13.0f;

// The horizontal ellipsis a shortened text ends in.
juce::String ellipsis();

// The text whole when it fits width at font, else its longest start that fits with "…" after it
// (trailing blanks dropped); just "…" when not even one character fits.
juce::String shortened (const juce::Font& font, const juce::String& text, float width);

// The text broken into lines no wider than width at font: at blanks, and inside a word only where
// the word alone is wider than a line. Blank runs at a break are dropped.
juce::StringArray wrapped (const juce::Font& font, const juce::String& text, float width);

// The largest height from preferred down to floor (whichever is smaller) at which the text fits
// width on one line; floor when it does not fit even there.
float heightForOneLine (juce::Font font, const juce::String& text, float width, float preferred, float floor = minimumHeight);
} // namespace TextFit

namespace TextFit
{
// The text wrapped into at most maxLines lines of width at font. When it needs more, the part
// [cutFrom, cutTo) of the text gives up characters from its middle (an ellipsis stands for them)
// until the rest fits; everything outside that part is kept whole. Empty when even the part cut
// down to the ellipsis leaves too many lines.
juce::StringArray wrappedCuttingMiddle (const juce::Font& font, const juce::String& text, float width, int maxLines,
                                        int cutFrom, int cutTo);
} // namespace TextFit
