/*
 * Binds a curve view to its curve parameter and, when given, to an output slot for live dots and
 * to an enable parameter shown as a small radio selector in the body's lower right corner. attach
 * wires the view to the host parameters and registers the container as a listener.
 * parameterChanged runs on any thread and only sets an atomic flag or posts the bipolar state.
 * refresh, on the editor's tick, hands those to the view, which then repaints. The destructor
 * removes the listeners only when attach registered them.
 */
#include "SimpleCurveContainer.h"

#include "processor/HostParameters.h"

#include <algorithm>
#include <cmath>

namespace
{
juce::String idOf (const ParameterBase* p)
{
    return p != nullptr ? juce::String::fromUTF8 (p->id.c_str(), (int) p->id.size()) : juce::String();
}

bool roundsToNonZero (float value)
{
    return std::isfinite (value) && std::round (value) != 0.0f;
}
} // namespace

SimpleCurveContainer::SimpleCurveContainer (Parameter* curveParameter, std::string name, ParameterUI* readout, Parameter* enable)
    : UIContainer (curveParameter, name),
      view (std::make_unique<SimpleCurveView>()),
      readoutParameter (readout),
      enableParameter (enable),
      curveId (idOf (curveParameter)),
      enableId (idOf (enable))
{
    polled = true;
    view->accentColour = accentColour;
    addAndMakeVisible (*view);

    if (enable != nullptr)
    {
        enableSelector = std::make_unique<RadioContainer> (enable, name, std::vector<std::string>());
        // Selector texts are cut to three characters, both on the shared look-and-feel and on each
        // button's own.
        enableSelector->lookAndFeel.maxTextLength = 3;
        for (auto& own : enableSelector->buttonLookAndFeels)
            own->maxTextLength = 3;
        enableSelector->removeTitle();
        addAndMakeVisible (*enableSelector);
    }
}

SimpleCurveContainer::~SimpleCurveContainer()
{
    if (listenedState != nullptr)
    {
        listenedState->removeParameterListener (curveId, this);
        if (listensToEnable)
            listenedState->removeParameterListener (enableId, this);
    }
}

void SimpleCurveContainer::resized()
{
    UIContainer::resized();
    const auto body = getBodyBounds();
    view->setBounds (body);
    if (enableSelector != nullptr)
    {
        const auto w = 0.2f * (float) body.getWidth();
        // Many choices would reach above the body; the selector stays inside it.
        const auto h = std::min ((float) enableSelector->buttons.size() * 0.25f * (float) body.getHeight(), (float) body.getHeight());
        // For a 200 by 100 body with three choices, the selector is 40 wide and 75 high at the
        // bottom right; five choices would give 125, which is clamped to 100.
        enableSelector->setBounds ((int) ((float) body.getRight() - w), (int) ((float) body.getBottom() - h), (int) w, (int) h);
    }
}

void SimpleCurveContainer::attach (juce::AudioProcessorValueTreeState& state)
{
    view->parameterState = &state;
    auto* host = hostParameterOf (state, parameter);
    view->curveParameter = host;
    if (host != nullptr)
    {
        const auto& range = host->getNormalisableRange();
        // The default is held normalised, so it is clamped to 0..1, mapped to the plain range and
        // snapped to a legal step; the view then shows it as the parameter would hold it.
        view->defaultValue = range.snapToLegalValue (range.convertFrom0to1 (std::clamp (host->getDefaultValue(), 0.0f, 1.0f)));
        state.addParameterListener (curveId, this);
        listenedState = &state;
    }
    view->liveSource = outputSlotOf (state, parameter);
    if (readoutParameter != nullptr)
        view->livePointsSource = outputSlotOf (state, readoutParameter);

    if (enableSelector != nullptr)
    {
        enableSelector->attach (state);
        if (auto* enableHost = hostParameterOf (state, enableParameter))
        {
            state.addParameterListener (enableId, this);
            listenedState = &state;
            listensToEnable = true;
            // The plain value, as the listener receives it, so both agree for any range.
            view->bipolar = roundsToNonZero (HostParameters::getPlainValue (*enableHost));
        }
        // Repaints after attach so the initial bipolar state reaches the curve.
        view->needsRepaint = true;
    }
}

void SimpleCurveContainer::parameterChanged (const juce::String& parameterId, float newValue)
{
    if (parameterId == curveId)
        curveChanged.store (true, std::memory_order_relaxed);
    else if (enableSelector != nullptr && parameterId == enableId)
        bipolar.post (roundsToNonZero (newValue));
}

void SimpleCurveContainer::refresh()
{
    bool b = false;
    // take yields true only when a value was posted since the last tick, so an unchanged switch
    // costs no repaint.
    if (bipolar.take (b))
    {
        view->bipolar = b;
        view->needsRepaint = true;
    }
    if (curveChanged.exchange (false, std::memory_order_relaxed))
        view->needsRepaint = true;
    view->refresh();
    if (enableSelector != nullptr)
        enableSelector->refresh();
}

void SimpleCurveContainer::setColour (juce::Colour colour)
{
    accentColour = colour;
    view->accentColour = colour;
    if (enableSelector != nullptr)
        enableSelector->setColour (colour);
}

void SimpleCurveContainer::setDimmed (bool shouldBeDimmed)
{
    UIContainer::setDimmed (shouldBeDimmed);
    view->dimmed = shouldBeDimmed;
    if (enableSelector != nullptr)
        enableSelector->setDimmed (shouldBeDimmed);
}
