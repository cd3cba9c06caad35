/*
 * Builds a titled panel. The constructor makes the upper-cased title label, and getControlIndices
 * tells the editor which containers to supply. addControl takes them, moving a matching title
 * switch or LED into the title row and storing the rest by index. finalise colours them; paint
 * draws a fading tint; resized places the title row, then the cells in weighted columns below it.
 */
#include "editor/shell/Section.h"

#include "ui/containers/LEDContainer.h"
#include "ui/containers/OnOffContainer.h"
#include "ui/containers/UIContainer.h"
#include "ui/lookandfeel/Contrast.h"
#include "ui/lookandfeel/LayoutMetrics.h"

#include <algorithm>

Section::Section (std::vector<SectionColumn> sectionColumns, std::string titleText, std::uint32_t sectionColour)
    : colour (sectionColour),
      title (upperCased (std::move (titleText))),
      columns (std::move (sectionColumns)),
      titleLabel (std::make_unique<juce::Label> (juce::String(), juce::String()))
{
    // The title's bytes are read as UTF-8 with their explicit length, so multi-byte characters
    // survive the conversion.
    titleLabel->setText (juce::String::fromUTF8 (title.c_str(), (int) title.size()), juce::dontSendNotification);
    titleLabel->setJustificationType (juce::Justification::centred);
    titleLabel->setColour (juce::Label::textColourId, titleColour (juce::Colour (colour)));
    addAndMakeVisible (*titleLabel);
}

Section::~Section() = default;

juce::Colour Section::titleColour (juce::Colour sectionColour)
{
    // Drawn where the section's tint is strongest (see paint), with a margin for the letters' edges.
    const auto underTitle = Palette::dark.overlaidWith (sectionColour.withAlpha ((juce::uint8) 0x36));
    return Contrast::atLeast (sectionColour, underTitle, 4.8f);
}

std::vector<std::int32_t> Section::getControlIndices() const
{
    std::vector<std::int32_t> indices;
    // Without titleSwitchEnabled the switch index is not listed here, and addControl stores a
    // container given under it like any cell's.
    if (titleSwitchIndex >= 0 && titleSwitchEnabled)
        indices.push_back (titleSwitchIndex);
    if (ledIndex >= 0)
        indices.push_back (ledIndex);
    for (const auto& column : columns)
        for (const auto& cell : column.cells)
        {
            // Indices are not deduplicated: an index placed in two cells is listed twice.
            indices.push_back (cell.controlIndex);
            indices.insert (indices.end(), cell.extraControlIndices.begin(), cell.extraControlIndices.end());
        }
    return indices;
}

void Section::addControl (std::int32_t index, UIContainer* container)
{
    if (container == nullptr)
        return;
    addAndMakeVisible (*container);

    // A container whose type does not match the title switch or LED falls through and is stored
    // under its index like any cell's container.
    if (index == titleSwitchIndex && titleSwitchEnabled)
    {
        if (auto* onOff = dynamic_cast<OnOffContainer*> (container))
        {
            titleSwitch = onOff;
            // With its on/off texts and its title removed, the switch shows only its graphic in
            // the square at the title's left.
            onOff->lookAndFeel.onText = {};
            onOff->lookAndFeel.offText = {};
            onOff->removeTitle();
            return;
        }
    }
    else if (index == ledIndex)
    {
        if (auto* led = dynamic_cast<LEDContainer*> (container))
        {
            titleLed = led;
            led->view->decay = true;
            led->removeTitle();
            return;
        }
    }
    containers[index] = container;
}

UIContainer* Section::containerAt (std::int32_t index) const
{
    const auto found = containers.find (index);
    return found != containers.end() ? found->second : nullptr;
}

void Section::finalise()
{
    const juce::Colour sectionColour (colour);
    if (titleSwitch != nullptr)
        titleSwitch->setColour (sectionColour);
    if (titleLed != nullptr)
        titleLed->setColour (sectionColour);

    for (const auto& column : columns)
        for (const auto& cell : column.cells)
        {
            if (auto* container = containerAt (cell.controlIndex))
                container->setColour (sectionColour);
            for (auto extra : cell.extraControlIndices)
                if (auto* container = containerAt (extra))
                {
                    // Extra containers get the same bounds as their cell's main container in
                    // resized, so they start hidden and stacked beneath it.
                    container->setVisible (false);
                    container->setColour (sectionColour);
                }
        }
}

void Section::paint (juce::Graphics& g)
{
    const auto w = getWidth(), h = getHeight();
    const juce::Colour base (colour);
    // A vertical fade from alpha 0x36 at y 1 to 0x03 at the inner bottom edge; std::max keeps
    // coordinates and sizes non-negative for a section under two pixels high.
    g.setGradientFill (juce::ColourGradient (base.withAlpha ((juce::uint8) 0x36), 0.0f, 1.0f,
                                             base.withAlpha ((juce::uint8) 0x03), 0.0f, (float) std::max (0, h - 2), false));
    g.fillRect (1, 1, std::max (0, w - 2), std::max (0, h - 2));
}

void Section::resized()
{
    const auto w = getWidth(), h = getHeight();
    const auto m = getLayoutUnit();
    // The horizontal margin is twice the layout unit and the vertical one a single unit; with unit
    // 4 on a 200 by 100 section the content area is 184 by 92 at (8, 4).
    const auto mx = (int) (2.0f * m), my = (int) m;
    contentBounds = { mx, my, std::max (0, w - 2 * mx), std::max (0, h - 2 * my) };

    auto font = getUIFont();
    font.setHeight (font.getHeight() * 1.5f);
    titleLabel->setFont (font);
    // The title row is 1.1 times the enlarged font's height; the switch sits at x 0 and the LED
    // flush with the right edge, both squares of that height.
    titleHeight = font.getHeight() * 1.1f;
    const auto th = (int) titleHeight;
    titleLabel->setBounds (contentBounds.getX(), contentBounds.getY(), contentBounds.getWidth(), th);
    if (titleSwitch != nullptr)
        titleSwitch->setBounds (0, contentBounds.getY(), th, th);
    if (titleLed != nullptr)
        titleLed->setBounds ((int) ((float) w - titleHeight), contentBounds.getY(), th, th);

    // The tallest column's sum of gaps and heights sets one vertical scale shared by every column,
    // so shorter columns leave space at their bottom.
    float weightSum = 0.0f, tallest = 0.0f;
    for (const auto& column : columns)
    {
        weightSum += column.weight;
        float total = 0.0f;
        for (const auto& cell : column.cells)
            total += cell.gapAbove + cell.heightWeight;
        tallest = std::max (tallest, total);
    }
    // With no columns, or all-zero weights, nothing is placed and the containers keep their
    // previous bounds.
    if (weightSum <= 0.0f || tallest <= 0.0f)
        return;

    // Example: 184 pixels wide with column weights 1 and 3 gives sx 46, so the second column
    // starts at x 8 + 46 = 54; with content height 92, title 20 and tallest 4, sy is 18.
    const auto sx = (float) contentBounds.getWidth() / weightSum;
    const auto sy = ((float) contentBounds.getHeight() - titleHeight) / tallest;
    float left = 0.0f;
    for (const auto& column : columns)
    {
        float v = 0.0f;
        for (const auto& cell : column.cells)
        {
            v += cell.gapAbove;
            const juce::Rectangle<int> bounds ((int) ((float) contentBounds.getX() + left * sx),
                                               (int) ((float) contentBounds.getY() + titleHeight + v * sy),
                                               (int) (cell.widthFactor * column.weight * sx + 1.0f),
                                               (int) (cell.heightWeight * sy + 1.0f));
            if (auto* container = containerAt (cell.controlIndex))
                container->setBounds (bounds);
            for (auto extra : cell.extraControlIndices)
                if (auto* container = containerAt (extra))
                    container->setBounds (bounds);
            v += cell.heightWeight;
        }
        left += column.weight;
    }
}
