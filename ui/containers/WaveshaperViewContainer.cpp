/*
 * Frames a WaveshaperWindow inside the container's margins and passes everything down to it. The
 * two edit parameters go in at construction, the state and host parameters in attach, and the
 * colour and dimming in their setters.
 */
#include "WaveshaperViewContainer.h"

WaveshaperViewContainer::WaveshaperViewContainer (Parameter* mainParameter, std::string name, Parameter* vertical, Parameter* horizontal)
    : UIContainer (mainParameter, std::move (name)),
      window (std::make_unique<WaveshaperWindow>())
{
    addAndMakeVisible (*window);
    // With only one of the two given, the window keeps neither.
    if (vertical != nullptr && horizontal != nullptr)
    {
        window->verticalSource = vertical;
        window->horizontalSource = horizontal;
    }
}

WaveshaperViewContainer::~WaveshaperViewContainer() = default;

void WaveshaperViewContainer::resized()
{
    UIContainer::resized();
    const auto left = getLeftMargin(), top = getTopMargin();
    // The window starts at the top margin, not below titleHeight, so it covers the title strip.
    window->setBounds ((int) left, (int) top, (int) ((float) getWidth() - left - getRightMargin()),
                       (int) ((float) getHeight() - top - getBottomMargin()));
}

void WaveshaperViewContainer::attach (juce::AudioProcessorValueTreeState& state)
{
    window->parameterState = &state;
    // Checked again because the sources stay null unless the constructor had both.
    if (window->verticalSource != nullptr && window->horizontalSource != nullptr)
    {
        window->verticalParameter = hostParameterOf (state, window->verticalSource);
        window->horizontalParameter = hostParameterOf (state, window->horizontalSource);
    }
}

void WaveshaperViewContainer::setColour (juce::Colour colour)
{
    accentColour = colour;
    window->curveColour = colour;
}

void WaveshaperViewContainer::setDimmed (bool shouldBeDimmed)
{
    UIContainer::setDimmed (shouldBeDimmed);
    // The window gets both its curve flag and its general flag.
    window->curveDimmed = shouldBeDimmed;
    window->dimmed = shouldBeDimmed;
}
