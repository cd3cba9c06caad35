/*
 * Adds an optional hold switch to the XY pad. The constructor puts the point's rest in the middle
 * with editing on. attach registers for the hold parameter next to the axes, and parameterChanged
 * turns hold changes into a pending value. refresh applies that value on the message thread before
 * the view's own refresh. resized, setColour and setDimmed pass each change on to the switch after
 * the pad has handled it.
 */
#include "XYMidiContainer.h"

#include <cmath>

XYMidiContainer::XYMidiContainer (Parameter* x, Parameter* y, Parameter* holdParameter, std::string name)
    : XYControlContainer<XYMidiView> (x, y, name)
{
    // Both rests are at the middle of their axes. Editing starts on, so without a hold parameter
    // the pad always acts as held.
    view->xRest = 0.5f;
    view->yRest = 0.5f;
    view->editing = true;
    view->fillsOnlyWhileDragging = false;
    view->showFills = false;

    if (holdParameter == nullptr)
        return;

    holdId = juce::String::fromUTF8 (holdParameter->id.c_str(), (int) holdParameter->id.size());
    holdButton = std::make_unique<OnOffContainer> (holdParameter, std::move (name), std::vector<std::string> { "HOLD", "HOLD" });
    holdButton->hasTitle = false;
    holdButton->titleHeight = 0.0f;
    holdButton->titleLabel->setVisible (false);
    // Called again so the zero title height reaches the switch's layout.
    holdButton->resized();
    addAndMakeVisible (*holdButton);
}

XYMidiContainer::~XYMidiContainer()
{
    // Every parameter this container hears goes quiet before the members that parameterChanged
    // reads (the hold id and switch) are destroyed; the base's own removal then finds nothing.
    for (auto* range : { xRange.get(), yRange.get() })
        stopListening (range);
    if (listensToHold)
        parameterState->removeParameterListener (holdId, this);
}

void XYMidiContainer::attach (juce::AudioProcessorValueTreeState& state)
{
    XYControlContainer<XYMidiView>::attach (state);
    // Kept for the destructor, which removes the hold listener through it.
    parameterState = &state;
    if (holdButton == nullptr)
        return;

    holdButton->attach (state);
    if (auto* host = state.getParameter (holdId))
    {
        state.addParameterListener (holdId, this);
        listensToHold = true;
        // Rounding reads any value from 0.5 up as on: 0.7 gives on and 0.3 gives off.
        hold.post (std::round (host->getValue()) != 0.0f);
    }
}

void XYMidiContainer::parameterChanged (const juce::String& parameterId, float newValue)
{
    if (holdButton != nullptr && parameterId == holdId)
    {
        hold.post (std::round (newValue) != 0.0f);
        return;
    }
    XYControlContainer<XYMidiView>::parameterChanged (parameterId, newValue);
}

void XYMidiContainer::refresh()
{
    bool on = true;
    if (hold.take (on))
    {
        // Off moves the point to rest; the view writes both parameters in its refresh below.
        view->setEditing (on);
        view->needsRepaint = true;
    }
    XYControlContainer<XYMidiView>::refresh();
    if (holdButton != nullptr)
        holdButton->refresh();
}

void XYMidiContainer::resized()
{
    XYControlContainer<XYMidiView>::resized();
    if (holdButton == nullptr)
        return;

    const auto l = getLeftMargin();
    const auto t = getTopMargin();
    const auto w = (float) getWidth() - l - getRightMargin();
    const auto h = (float) getHeight() - titleHeight - t - getBottomMargin();
    // The switch takes the bottom-right tenth of the width and 15 % of the body height. A 200 x
    // 120 component with no margins and a 20-pixel title puts it at (180, 105), 20 x 15.
    holdButton->setBounds ((int) (l + w - 0.1f * w), (int) (t + titleHeight + h - 0.15f * h), (int) (0.1f * w), (int) (0.15f * h));
}

void XYMidiContainer::setColour (juce::Colour colour)
{
    XYControlContainer<XYMidiView>::setColour (colour);
    if (holdButton != nullptr)
        holdButton->setColour (colour);
}

void XYMidiContainer::setDimmed (bool shouldBeDimmed)
{
    XYControlContainer<XYMidiView>::setDimmed (shouldBeDimmed);
    if (holdButton != nullptr)
        holdButton->setDimmed (shouldBeDimmed);
}
