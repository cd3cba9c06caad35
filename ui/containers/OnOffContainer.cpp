/*
 * Links one switch parameter to a toggle button through a PendingValue<bool>. parameterChanged
 * posts the rounded state from any thread, refresh applies it without notification, and a click
 * goes through toggle, which posts the flipped state and writes it to the host. attach pushes the
 * current host value through parameterChanged at once, so the first refresh shows the host rather
 * than the default.
 */
#include "OnOffContainer.h"

#include "processor/HostParameters.h"

#include <cmath>

OnOffContainer::OnOffContainer (Parameter* switchParameter, std::string name, std::vector<std::string> itemTexts)
    : UIContainer (switchParameter, std::move (name)),
      button (std::make_unique<juce::ToggleButton> (juce::String()))
{
    if (switchParameter != nullptr)
    {
        parameterId = juce::String::fromUTF8 (switchParameter->id.c_str(), (int) switchParameter->id.size());
        // Until attach, the switch shows the parameter's default.
        button->setToggleState (switchParameter->defaultValue != 0.0f, juce::dontSendNotification);
    }
    addAndMakeVisible (*button);

    auto text = [] (const std::string& s) { return juce::String::fromUTF8 (s.c_str(), (int) s.size()); };
    // With no texts, or more than two, the look-and-feel keeps its own texts.
    if (itemTexts.size() == 1)
    {
        lookAndFeel.onText = text (itemTexts[0]);
        lookAndFeel.offText = text (itemTexts[0]);
    }
    else if (itemTexts.size() == 2)
    {
        lookAndFeel.onText = text (itemTexts[0]);
        lookAndFeel.offText = text (itemTexts[1]);
    }

    // The look-and-feel holds its own copies of colour and dimming, so setColour and setDimmed
    // update both.
    lookAndFeel.accentColour = accentColour;
    lookAndFeel.dimmed = dimmed;
    button->setLookAndFeel (&lookAndFeel);

    polled = true;
    // The constructor and refresh set the button with dontSendNotification, so showing a host
    // change never runs onClick to write it back.
    button->onClick = [this] { toggle(); };
}

OnOffContainer::~OnOffContainer()
{
    button->setLookAndFeel (nullptr);
    if (parameterState != nullptr && hostParameter != nullptr)
        parameterState->removeParameterListener (parameterId, this);
}

void OnOffContainer::attach (juce::AudioProcessorValueTreeState& newState)
{
    hostParameter = parameterId.isNotEmpty() ? newState.getParameter (parameterId) : nullptr;
    if (hostParameter != nullptr)
    {
        newState.addParameterListener (parameterId, this);
        parameterChanged (parameterId, HostParameters::getPlainValue (*hostParameter));
    }
    parameterState = &newState;
}

void OnOffContainer::parameterChanged (const juce::String&, float newValue)
{
    // Rounding makes 0.4 read as off and 0.6 as on.
    state.post (std::round (newValue) != 0.0f);
}

void OnOffContainer::refresh()
{
    bool on = false;
    if (state.take (on))
        button->setToggleState (on, juce::dontSendNotification);
}

void OnOffContainer::toggle()
{
    if (hostParameter == nullptr)
        return;
    // Flips the latest posted state rather than the button's, so a click before refresh flips what
    // the host last sent.
    const auto on = ! state.latest();
    state.post (on);
    writeHostValue (parameterState, hostParameter, on ? 1.0f : 0.0f, true);
}

void OnOffContainer::resized()
{
    UIContainer::resized();
    button->setBounds (getBodyBounds());
}

void OnOffContainer::setColour (juce::Colour colour)
{
    accentColour = colour;
    lookAndFeel.accentColour = colour;
}

void OnOffContainer::setDimmed (bool shouldBeDimmed)
{
    UIContainer::setDimmed (shouldBeDimmed);
    lookAndFeel.dimmed = shouldBeDimmed;
    repaint();
}
