/*
 * Keeps a label's text as pre-wrapped lines in a chosen font and paints them itself, centred.
 * Every setter, resize and text change calls layOut. layOut shrinks the font in half-point steps
 * until the text fits the height or reaches a floor. If there are still too many lines, it cuts
 * text out of cutPart.
 */
#include "editor/browser/MessageLabel.h"

#include "ui/lookandfeel/TextFit.h"

#include <algorithm>

void MessageLabel::setCutPart (juce::Range<int> part)
{
    cutPart = part;
    layOut();
}

void MessageLabel::setMaximumTextHeight (float height)
{
    maximumTextHeight = height;
    layOut();
}

void MessageLabel::resized()
{
    juce::Label::resized();
    layOut();
}

void MessageLabel::textWasChanged()
{
    layOut();
}

void MessageLabel::layOut()
{
    const auto text = getText();
    const auto width = (float) getWidth();
    const auto height = (float) getHeight();
    auto fitted = getLookAndFeel().getLabelFont (*this);
    // A positive maximumTextHeight caps the look-and-feel's font height; otherwise that height is
    // used as it is.
    const auto preferred = maximumTextHeight > 0.0f ? std::min (fitted.getHeight(), maximumTextHeight) : fitted.getHeight();
    const auto floor = std::min (preferred, TextFit::minimumHeight);

    // The largest height at which the whole text fits the label in whole lines.
    for (auto h = preferred;; h = std::max (floor, h - 0.5f))
    {
        fitted.setHeight (h);
        lines = TextFit::wrapped (fitted, text, width);
        // For example, preferred 20 in a 50-high label, with text that stays at three lines, steps
        // down to 16.5, where 49.5 fits.
        if ((float) lines.size() * h <= height || h <= floor)
            break;
    }

    // There is at least one line, even in a label shorter than a line.
    const auto maxLines = std::max (1, (int) (height / fitted.getHeight()));
    if (lines.size() > maxLines)
    {
        // An empty cutPart lets any of the text be cut.
        const auto part = cutPart.isEmpty() ? juce::Range<int> (0, text.length()) : cutPart;
        lines = TextFit::wrappedCuttingMiddle (fitted, text, width, maxLines, part.getStart(), part.getEnd());
        // Falls back to the whole text shortened onto one line.
        if (lines.isEmpty())
            lines.add (TextFit::shortened (fitted, text, width));
    }

    lineFont = fitted;
    repaint();
}

void MessageLabel::paint (juce::Graphics& g)
{
    g.setColour (findColour (juce::Label::textColourId));
    g.setFont (lineFont);
    const auto lineHeight = juce::roundToInt (lineFont.getHeight());
    auto y = (getHeight() - lineHeight * lines.size()) / 2;
    for (const auto& line : lines)
    {
        g.drawText (line, 0, y, getWidth(), lineHeight, juce::Justification::centred, false);
        y += lineHeight;
    }
}
