/*
 * Paints buttons from the members of ButtonLookAndFeel. Text buttons become full-height accent
 * pills with black centred text. Toggles become a box whose fill, outline, gradient and text
 * colour follow the state, custom colours and dimming. On top goes centred text or, in icon mode,
 * a power symbol, a record symbol or the icon makeButtonIcon builds from the button's text.
 * toggleBox and toggleText supply the shared box and text.
 */
#include "ui/lookandfeel/ButtonLookAndFeel.h"

#include "ui/lookandfeel/ButtonIcons.h"

#include <algorithm>

namespace
{
void drawCentredText (juce::Graphics& g, const juce::String& text, const juce::Font& font, int w, int h)
{
    // The text band is at least a tenth of the height tall and centred vertically; drawFittedText
    // may wrap it onto two lines.
    const float fh = std::max (font.getHeight(), 0.1f * (float) h);
    g.setFont (font);
    g.drawFittedText (text, juce::Rectangle<int> (0, (int) ((float) h * 0.5f - fh * 0.5f), w, (int) fh), juce::Justification::centred, 2);
}
} // namespace

void ButtonLookAndFeel::drawButtonBackground (juce::Graphics& g, juce::Button& button, const juce::Colour&,
                                              bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown)
{
    auto colour = accentColour;
    if (shouldDrawButtonAsHighlighted)
        colour = colour.brighter (0.4f);
    // Pressed overrides highlighted. Dimming comes last, so it fades whichever colour was chosen.
    if (shouldDrawButtonAsDown)
        colour = Palette::white;
    if (dimmed)
        colour = Palette::withAlphaByte (colour, Palette::dimmedAlpha);

    const auto h = (float) button.getHeight();
    g.setColour (colour);
    // A radius of half the height makes both ends semicircles.
    g.fillRoundedRectangle (0.0f, 0.0f, (float) button.getWidth(), h, h / 2.0f);
}

juce::Font ButtonLookAndFeel::getTextButtonFont (juce::TextButton&, int buttonHeight)
{
    auto font = getUIFont();
    if (fontFollowsHeight)
        font.setHeight (0.9f * (float) buttonHeight);
    return font;
}

void ButtonLookAndFeel::drawButtonText (juce::Graphics& g, juce::TextButton& button, bool, bool)
{
    g.setColour (Palette::black);
    drawCentredText (g, button.getButtonText(), getTextButtonFont (button, button.getHeight()), button.getWidth(), button.getHeight());
}

juce::String ButtonLookAndFeel::toggleText (const juce::Button& button) const
{
    auto text = button.getButtonText();
    // Only an empty button text falls back to the state text: an empty toggle that is on shows
    // onText.
    if (text.isEmpty())
        text = button.getToggleState() ? onText : offText;
    if (maxTextLength > 0 && text.length() > maxTextLength)
        text = text.substring (0, maxTextLength);
    return text;
}

juce::Rectangle<float> ButtonLookAndFeel::toggleBox (float w, float h) const
{
    if (! (squareBox || powerSymbol || recordSymbol))
        return { 0.0f, 0.0f, w, h };

    // A 50 x 30 button gives a side of 30, 18 for the power symbol and 15 for the record symbol. A
    // power box then sits at (16, 6).
    float side = std::min (w, h);
    if (powerSymbol)
        side *= 0.6f;
    else if (recordSymbol)
        side *= 0.5f;
    return { (w - side) / 2.0f, (h - side) / 2.0f, side, side };
}

void ButtonLookAndFeel::drawToggleButton (juce::Graphics& g, juce::ToggleButton& button, bool, bool)
{
    const auto w = (float) button.getWidth();
    const auto h = (float) button.getHeight();
    const bool on = button.getToggleState();

    auto fill = useCustomColours ? (on ? onFillColour : offFillColour) : accentColour;
    if (dimmed)
        fill = Palette::withAlphaByte (fill, Palette::dimmedAlpha);
    g.setColour (fill);

    const auto box = toggleBox (w, h);

    // Symbols draw their own shapes, so no box fill or off outline is painted for them.
    if (! (powerSymbol || recordSymbol))
    {
        if (on)
        {
            g.fillRect (box);
            g.setColour (useCustomColours ? onTextColour : Palette::black);
        }
        else
        {
            if (gradientWhenOff)
                g.setGradientFill (juce::ColourGradient (Palette::withAlphaByte (Palette::scaledRGB (offFillColour, 0.4f), Palette::offGradientAlpha), 0.0f, 0.0f,
                                                         Palette::withAlphaByte (offFillColour, Palette::offGradientAlpha), 0.0f, h, false));
            if (gradientWhenOff)
                g.fillRect (box);
            if (outlineWhenOff)
                g.drawRect (box, getHalfLineThickness());
            if (useCustomColours)
                g.setColour (offTextColour);
            else if (offTextLift > 0.0f)
            {
                // A lift of 0.5 mixes accent and white equally; values above 1 are capped at
                // white.
                const auto text = accentColour.interpolatedWith (Palette::white, std::min (offTextLift, 1.0f));
                g.setColour (dimmed ? Palette::withAlphaByte (text, Palette::dimmedAlpha) : text);
            }
        }
    }

    if (! iconMode)
    {
        auto font = boldText ? getBoldFont().withHeight (getUIFont().getHeight()) : getUIFont();
        if (fontFollowsHeight)
            font.setHeight (0.6f * h);
        if (minimumTextHeight > 0.0f)
            font.setHeight (std::min (std::max (font.getHeight(), minimumTextHeight), 0.9f * h));
        drawCentredText (g, toggleText (button), font, button.getWidth(), button.getHeight());
        return;
    }

    const auto t = getLineThickness();
    g.setColour (dimmed ? Palette::withAlphaByte (Palette::white, Palette::dimmedAlpha) : Palette::white);
    const juce::PathStrokeType stroke (t, juce::PathStrokeType::mitered, juce::PathStrokeType::butt);

    if (powerSymbol)
    {
        g.setColour (on ? accentColour : Palette::withAlphaByte (accentColour, Palette::dimmedAlpha));
        g.strokePath (makePowerSymbol (box), juce::PathStrokeType (1.5f * t, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
    }
    else if (recordSymbol)
    {
        g.setColour (Palette::light);
        // The ring sits four line widths outside the box, so it reaches past the box on every
        // side.
        g.drawEllipse (box.expanded (4.0f * t), 3.0f * t);
        g.setColour (Palette::mark);
        if (on)
            g.fillRoundedRectangle (box.getX() + 0.2f * box.getWidth(), box.getY() + 0.2f * box.getHeight(),
                                    0.6f * box.getWidth(), 0.6f * box.getHeight(), 3.0f * t);
        else
            g.fillEllipse (box);
    }
    else
    {
        const auto icon = makeButtonIcon (button.getButtonText(), box.getWidth(), box.getHeight(), t);
        g.strokePath (icon.stroke, stroke);
        g.fillPath (icon.fill);
    }
}
