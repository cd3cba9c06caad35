/*
 * Draws the preset-area buttons and sizes their fonts from component heights. Text buttons get a
 * rounded fill from their own colour IDs and an outline in the on-text colour. In one-line mode,
 * drawButtonText takes the font, shortened text and indented area from oneLine. Toggle buttons
 * draw as a pill from togglePill, with a text colour chosen for contrast. Every font starts from
 * the shared Light face and only its height changes.
 */
#include "ui/lookandfeel/PresetButtonLookAndFeel.h"

#include "ui/lookandfeel/Contrast.h"
#include "ui/lookandfeel/LayoutMetrics.h"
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
} // namespace

juce::Rectangle<int> PresetButtonLookAndFeel::togglePill (int width, int height)
{
    // A 40 x 20 button gives (2, 1, 36, 18). A 3 x 1 button gives zero width and height, which
    // drawToggleButton skips.
    return { 2, 1, std::max (0, width - 4), std::max (0, height - 2) };
}

juce::Font PresetButtonLookAndFeel::getTextButtonFont (juce::TextButton&, int buttonHeight)
{
    // 70 % of the button height, so a 30-pixel button gets 21-pixel text.
    return baseFont (0.7f * (float) buttonHeight);
}

juce::Font PresetButtonLookAndFeel::getLabelFont (juce::Label& label)
{
    return baseFont (0.8f * (float) label.getHeight());
}

void PresetButtonLookAndFeel::drawButtonText (juce::Graphics& g, juce::TextButton& button, bool shouldDrawButtonAsHighlighted,
                                              bool shouldDrawButtonAsDown)
{
    // Outside one-line mode the framework's own wrapping text drawing applies.
    if (! oneLineText)
    {
        juce::LookAndFeel_V4::drawButtonText (g, button, shouldDrawButtonAsHighlighted, shouldDrawButtonAsDown);
        return;
    }

    const auto shown = oneLine (button);
    g.setFont (shown.font);
    // The colour follows the toggle state, and a disabled button draws at half alpha.
    g.setColour (button.findColour (button.getToggleState() ? juce::TextButton::textColourOnId : juce::TextButton::textColourOffId)
                     .withMultipliedAlpha (button.isEnabled() ? 1.0f : 0.5f));
    g.drawText (shown.text, shown.area, juce::Justification::centred, false);
}

PresetButtonLookAndFeel::OneLine PresetButtonLookAndFeel::oneLine (juce::TextButton& button)
{
    // The indents of the framework's own button text: clear of the rounded frame.
    auto font = getTextButtonFont (button, button.getHeight());
    // For a 100 x 30 button the font is 21. round (12.6) = 13 and 2 + 30 / 4 = 9, so the indent is
    // 9 and the area is 82 wide.
    const auto indent = std::min (juce::roundToInt (font.getHeight() * 0.6f), 2 + std::min (button.getWidth(), button.getHeight()) / 4);
    const auto area = button.getLocalBounds().reduced (indent, 0);
    const auto text = button.getButtonText();
    const auto preferred = font.getHeight();
    font.setHeight (TextFit::heightForOneLine (font, text, (float) area.getWidth(), preferred));
    // A text too long for the room even at the legible floor is shortened anyway: it keeps the
    // letters a short one gets rather than shrinking to the floor as well.
    if (font.getStringWidthFloat (text) > (float) area.getWidth())
        font.setHeight (preferred);

    return { font, TextFit::shortened (font, text, (float) area.getWidth()), area };
}

void PresetButtonLookAndFeel::drawButtonBackground (juce::Graphics& g, juce::Button& button, const juce::Colour&,
                                                    bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown)
{
    const auto bounds = button.getLocalBounds().toFloat();
    // Integer quarter of the height: 30 pixels give radius 7.
    const float r = textButtonRadius (button.getHeight());

    auto fill = shouldDrawButtonAsDown ? button.findColour (juce::TextButton::buttonOnColourId)
                                       : button.findColour (juce::TextButton::buttonColourId);
    // Hover brightens only an unpressed button; a pressed one shows the on colour unchanged.
    if (! shouldDrawButtonAsDown && shouldDrawButtonAsHighlighted)
        fill = fill.brighter (0.08f);
    g.setColour (fill);
    g.fillRoundedRectangle (bounds, r);

    auto outline = button.findColour (juce::TextButton::textColourOnId);
    // A disabled button dims the outline's red, green and blue and keeps its alpha.
    if (! button.isEnabled())
        outline = Palette::scaledRGB (outline, 0.7142857f);
    g.setColour (outline);
    // The outline is a fixed 2 pixels and does not follow the interface scale.
    g.drawRoundedRectangle (bounds, r, 2.0f);
}

void PresetButtonLookAndFeel::drawToggleButton (juce::Graphics& g, juce::ToggleButton& button, bool shouldDrawButtonAsHighlighted, bool)
{
    const auto pill = togglePill (button.getWidth(), button.getHeight());
    // Nothing to draw in a pill without width or height (not even a degenerate outline).
    if (pill.isEmpty())
        return;
    // Integer halving: an 18-pixel pill gets radius 9 and a 17-pixel pill gets 8, so the ends are
    // about semicircles.
    const float r = (float) (pill.getHeight() / 2);

    auto fill = button.getToggleState() ? button.findColour (juce::TextButton::buttonOnColourId)
                                        : button.findColour (juce::TextButton::buttonColourId);
    // Unlike text buttons, hover brightens a toggle in either state.
    if (shouldDrawButtonAsHighlighted)
        fill = fill.brighter (0.08f);
    g.setColour (fill);
    g.fillRoundedRectangle (pill.toFloat(), r);

    const auto outline = button.findColour (juce::TextButton::textColourOffId);
    // An off-text colour whose ARGB word is 0 draws no outline.
    if (outline.getARGB() != 0)
    {
        g.setColour (outline);
        // The outline width is 4 % of the pill height.
        g.drawRoundedRectangle (pill.toFloat(), r, 0.04f * (float) pill.getHeight());
    }

    auto font = getUIFont();
    // The scaled UI height is capped at 80 % of the pill, so short pills shrink their text.
    font.setHeight (std::min (font.getHeight(), 0.8f * (float) pill.getHeight()));
    g.setFont (font);
    // White on the dark fills, black on the accent of a toggle that is on.
    g.setColour (Contrast::readableOn (fill, Palette::white, Palette::black));
    // The text wraps to at most two lines inside the pill.
    g.drawFittedText (button.getButtonText(), pill, juce::Justification::centred, 2);
}
