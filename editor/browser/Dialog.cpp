/*
 * Paints a dimmed backdrop and a dark frame around dialogBox, and gives subclasses helpers that
 * size dialogBox from margins and lay out two buttons in it. paint and placeButtons both read
 * dialogBox, so a subclass's resized calls placeDialogBox first.
 */
#include "editor/browser/Dialog.h"

#include "ui/lookandfeel/LayoutMetrics.h"

Dialog::Dialog() = default;
Dialog::~Dialog() = default;

juce::Rectangle<float> Dialog::frameAround (juce::Rectangle<float> box)
{
    const auto w = box.getWidth();
    const auto h = box.getHeight();
    // A 100 by 50 box at (10, 10) gets a frame at (0, 5) that is 120 by 60.
    return { box.getX() - 0.1f * w, box.getY() - 0.1f * h, juce::jmax (0.0f, w * 1.2f), juce::jmax (0.0f, h * 1.2f) };
}

void Dialog::paint (juce::Graphics& g)
{
    const auto corner = (float) getHeight() * 0.015f;

    g.setColour (Palette::withAlphaByte (Palette::dark, 0x80));
    g.fillRoundedRectangle (getLocalBounds().toFloat(), corner);

    g.setColour (juce::Colour (accentColour).darker (2.0f));
    g.fillRoundedRectangle (frameAround (dialogBox), corner);
}

void Dialog::styleButton (juce::TextButton& button, juce::Colour frameColour)
{
    button.setLookAndFeel (&lookAndFeel);
    button.setColour (juce::TextButton::buttonColourId, Palette::dark.brighter (0.04f));
    button.setColour (juce::TextButton::buttonOnColourId, Palette::dark);
    button.setColour (juce::TextButton::textColourOnId, frameColour);
}

void Dialog::placeDialogBox (float widthMargin, float heightMargin)
{
    const auto W = (float) getWidth();
    const auto H = (float) getHeight();
    const auto mx = W * widthMargin;
    const auto my = H * heightMargin;
    // Width 1000 with a margin of 0.3 gives a box that starts at 300 and is 400 wide.
    dialogBox = { mx, my, W - (mx + mx), H - (my + my) };
}

void Dialog::placeButtons (juce::Component& first, juce::Component& second, float top, float height, float gap, bool secondAlone)
{
    const auto halfGap = gap * 0.5f;
    const auto bx = dialogBox.getX();
    const auto bw = dialogBox.getWidth();
    first.setBounds ((int) bx, (int) top, (int) (bw * 0.5f - halfGap), (int) height);
    // When alone, the second button starts a quarter into the box and is half as wide, so it sits
    // centred.
    const auto secondX = secondAlone ? bw * 0.25f + bx : bw * 0.5f + bx + halfGap;
    second.setBounds ((int) secondX, (int) top, (int) (bw * 0.5f - halfGap), (int) height);
}
