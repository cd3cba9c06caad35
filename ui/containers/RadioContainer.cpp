/*
 * Shows a choice parameter as toggle buttons in one radio group and keeps them in step with the
 * host parameter. The constructor makes the buttons; attach finds the host parameter, registers as
 * its listener and posts its current value. parameterChanged turns each value into a position with
 * positionOf and posts it, refresh switches that button on, and a click writes valueOf its
 * position back through writeHostValue.
 */
#include "RadioContainer.h"

#include "processor/HostParameters.h"

#include <algorithm>
#include <cmath>

RadioContainer::RadioContainer (Parameter* choiceParameter, std::string name, std::vector<std::string> itemTexts)
    : UIContainer (choiceParameter, std::move (name))
{
    // The look starts from the base's colour and dimmed state; setColour and setDimmed keep it in
    // step afterwards.
    lookAndFeel.accentColour = accentColour;
    lookAndFeel.dimmed = dimmed;
    polled = true;

    if (choiceParameter != nullptr)
        parameterId = juce::String::fromUTF8 (choiceParameter->id.c_str(), (int) choiceParameter->id.size());

    if (itemTexts.empty())
    {
        if (choiceParameter != nullptr && choiceParameter->valueToText != nullptr)
        {
            // Example: a range of 1..4 gives four buttons at positions 0..3 writing values 1..4;
            // with item texts firstValue is left at 0 here.
            firstValue = (int) choiceParameter->minValue;
            int position = 0;
            for (auto v = firstValue; (float) v <= choiceParameter->maxValue; ++v)
            {
                const auto text = choiceParameter->valueToText (v);
                addButton (juce::String::fromUTF8 (text.c_str(), (int) text.size()), position++);
            }
        }
    }
    else
    {
        for (size_t i = 0; i < itemTexts.size(); ++i)
            addButton (juce::String::fromUTF8 (itemTexts[i].c_str(), (int) itemTexts[i].size()), (int) i);
    }
}

RadioContainer::~RadioContainer()
{
    // Buttons are detached from the look-and-feel and destroyed here, so none holds it while it
    // goes.
    for (auto& button : buttons)
        button->setLookAndFeel (nullptr);
    buttons.clear();
    // The listener was only added when attach found a host parameter, which is what this checks.
    if (parameterState != nullptr && hostParameter != nullptr)
        parameterState->removeParameterListener (parameterId, this);
}

void RadioContainer::addButton (const juce::String& text, int position)
{
    auto button = std::make_unique<juce::ToggleButton> (text);
    addAndMakeVisible (*button);
    button->setLookAndFeel (&lookAndFeel);
    // Every button shares group 1, so switching one on switches the others off.
    button->setRadioGroupId (1);
    auto* raw = button.get();
    // Each button's position is fixed when it is made; the raw pointer lives as long as the vector
    // owns the button.
    button->onClick = [this, raw, position] { buttonClicked (*raw, position); };
    buttons.push_back (std::move (button));
}

int RadioContainer::positionOf (float value) const noexcept
{
    // Infinite or NaN values give -1, which refresh ignores.
    if (! std::isfinite (value))
        return -1;
    const auto n = (int) buttons.size();
    if (normalised)
        return (int) std::round (value * (float) (n - 1));
    // Truncates toward zero: a value of 3.7 with firstValue 1 gives 2.
    return (int) value - firstValue;
}

float RadioContainer::valueOf (int position) const noexcept
{
    const auto n = (int) buttons.size();
    if (normalised)
        return n > 1 ? (float) position / (float) (n - 1) : 0.0f;
    return (float) (position + firstValue);
}

void RadioContainer::buttonClicked (juce::ToggleButton& button, int position)
{
    // The buttons the group switches off run this too; only the one left on writes.
    if (! button.getToggleState())
        return;
    writeHostValue (parameterState, hostParameter, valueOf (position), true);
}

void RadioContainer::attach (juce::AudioProcessorValueTreeState& state)
{
    hostParameter = parameterId.isNotEmpty() ? state.getParameter (parameterId) : nullptr;
    if (hostParameter != nullptr)
    {
        state.addParameterListener (parameterId, this);
        // Posting the current value here lets the first refresh show it.
        parameterChanged (parameterId, HostParameters::getPlainValue (*hostParameter));
    }
    parameterState = &state;
}

void RadioContainer::parameterChanged (const juce::String&, float newValue)
{
    pendingIndex.post (positionOf (newValue));
}

void RadioContainer::refresh()
{
    int position = 0;
    // Nothing posted since the last tick: the toggles stay as they are.
    if (! pendingIndex.take (position))
        return;
    if (position >= 0 && position < (int) buttons.size())
        buttons[(size_t) position]->setToggleState (true, juce::dontSendNotification);
}

void RadioContainer::resized()
{
    UIContainer::resized();
    const auto n = (int) buttons.size();
    if (n == 0)
        return;

    // The gap between neighbouring buttons.
    const auto g = 0.5f * getLineThickness();
    const auto left = getLeftMargin(), right = getRightMargin(), top = getTopMargin(), bottom = getBottomMargin();
    const auto w = (float) getWidth();
    const auto h = (float) getHeight() - titleHeight;

    float bw, bh;
    if (horizontal)
    {
        // Example: width 200, margins 10 and 10, three buttons, gap 1: (200 - 20 - 2) / 3, about
        // 59.3 pixels each.
        bw = (w - (left + right) - (float) (n - 1) * g) / (float) n;
        bh = h - (top + bottom);
    }
    else
    {
        bw = w - (left + right);
        if (squareButtons)
            bw = std::min (bw, h);
        bh = (h - (top + bottom) - (float) (n - 1) * g) / (float) n;
    }

    for (int i = 0; i < n; ++i)
    {
        const auto x = horizontal ? (float) i * bw + (float) i * g + left : (w - bw) / 2.0f;
        const auto y = horizontal ? titleHeight + top : titleHeight + top + (float) i * bh + (float) i * g;
        // Positions and sizes are truncated to whole pixels.
        buttons[(size_t) i]->setBounds ((int) x, (int) y, (int) bw, (int) bh);
    }
}

void RadioContainer::setColour (juce::Colour colour)
{
    accentColour = colour;
    lookAndFeel.accentColour = colour;
}

void RadioContainer::setDimmed (bool shouldBeDimmed)
{
    UIContainer::setDimmed (shouldBeDimmed);
    lookAndFeel.dimmed = shouldBeDimmed;
    // Buttons a client gave their own look dim with the rest.
    for (auto& own : buttonLookAndFeels)
        own->dimmed = shouldBeDimmed;
    // Repaints so the new dimmed state shows on the buttons.
    repaint();
}

std::vector<juce::String> RadioContainer::choiceNames() const
{
    std::vector<juce::String> names;
    // A normalised parameter's buttons stand for fractions, so no names are returned.
    if (normalised)
        return names;
    for (const auto& button : buttons)
        names.push_back (button->getButtonText().toUpperCase());
    return names;
}
