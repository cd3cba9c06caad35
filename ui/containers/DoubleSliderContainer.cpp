/*
 * Shows a lower and an upper parameter as one double slider. Each parameter's range is copied into
 * a span when the container is built. On attach, the host parameters are looked up by id and
 * listened to, and each is pushed through parameterChanged at once so the view starts from the
 * current values. The listener stores each value as a proportion of its span in an atomic and
 * flags the view, and the polled refresh repaints once per flagged change.
 */
#include "DoubleSliderContainer.h"

#include "dsp/maths/NoteScale.h"
#include "processor/HostParameters.h"

namespace
{
juce::String idOf (const Parameter* parameter)
{
    // A null parameter gives an empty id, which attach treats as "no host parameter".
    return parameter != nullptr ? juce::String::fromUTF8 (parameter->id.c_str(), (int) parameter->id.size()) : juce::String();
}
} // namespace

DoubleSliderContainer::DoubleSliderContainer (Parameter* lowerParameter, Parameter* upperParameter, std::string name, std::vector<float> valuesToUse)
    : UIContainer (lowerParameter, std::move (name)),
      view (std::make_unique<DoubleSliderView>()),
      values (std::move (valuesToUse)),
      lowerId (idOf (lowerParameter)),
      upperId (idOf (upperParameter))
{
    polled = true;
    addAndMakeVisible (*view);
    view->lowerSource = lowerParameter;
    view->upperSource = upperParameter;
    if (lowerParameter != nullptr)
        view->lowerSpan = std::make_unique<ParameterSpan> (*lowerParameter);
    if (upperParameter != nullptr)
        view->upperSpan = std::make_unique<ParameterSpan> (*upperParameter);
}

DoubleSliderContainer::~DoubleSliderContainer()
{
    if (parameterState != nullptr)
    {
        // Only host parameters found at attach had listeners added, so only those are removed.
        if (view->lowerParameter != nullptr)
            parameterState->removeParameterListener (lowerId, this);
        if (view->upperParameter != nullptr)
            parameterState->removeParameterListener (upperId, this);
    }
}

void DoubleSliderContainer::attach (juce::AudioProcessorValueTreeState& state)
{
    view->lowerParameter = lowerId.isNotEmpty() ? state.getParameter (lowerId) : nullptr;
    view->upperParameter = upperId.isNotEmpty() ? state.getParameter (upperId) : nullptr;
    view->parameterState = &state;
    parameterState = &state;
    for (auto* host : { view->lowerParameter, view->upperParameter })
    {
        if (host == nullptr)
            continue;
        // Picks the id that belongs to this host, so the listener and the first value go under the
        // same id.
        const auto& id = host == view->lowerParameter ? lowerId : upperId;
        state.addParameterListener (id, this);
        // The current plain value is fed in immediately, so the view is correct before any change
        // notification arrives.
        parameterChanged (id, HostParameters::getPlainValue (*host));
    }
}

void DoubleSliderContainer::parameterChanged (const juce::String& parameterId, float newValue)
{
    if (view->lowerSpan != nullptr && parameterId == lowerId)
        view->lowerProportion.store (frequencyToProportion (newValue, view->lowerSpan->start, view->lowerSpan->end));
    else if (view->upperSpan != nullptr && parameterId == upperId)
        view->upperProportion.store (frequencyToProportion (newValue, view->upperSpan->start, view->upperSpan->end));
    // This is set even for an id that matched neither side, which costs at most one extra repaint.
    view->needsRepaint.store (true);
}

void DoubleSliderContainer::refresh()
{
    // The exchange clears the flag, so each batch of changes causes only one repaint.
    if (view->needsRepaint.exchange (false))
        view->repaint();
}

void DoubleSliderContainer::resized()
{
    UIContainer::resized();
    view->setBounds (getBodyBounds());
}

void DoubleSliderContainer::setDimmed (bool shouldBeDimmed)
{
    UIContainer::setDimmed (shouldBeDimmed);
    view->dimmed = shouldBeDimmed;
    view->repaint();
}

void DoubleSliderContainer::mouseDown (const juce::MouseEvent& event)
{
    if (! event.mods.isRightButtonDown() || delegate == nullptr)
        return;

    std::vector<ControlEditorEntry> entries;
    // Lower comes before upper; a null source is skipped, and no editor opens if both are null.
    for (auto* source : { view->lowerSource, view->upperSource })
        if (source != nullptr)
            entries.emplace_back (juce::String (titleFromParameterId (source->id)), source);
    if (! entries.empty())
        delegate->showControlEditor (std::move (entries));
}
