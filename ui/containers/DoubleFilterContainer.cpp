/*
 * Gathers the parameters of a low-pass and a high-pass filter into two sets and shows them
 * together in one DoubleFilterView, with an "LP" and an "HP" on/off switch wherever an enable
 * parameter exists. On attach, each of the view's eight ranges is looked up as a host parameter
 * and listened to when it is found. The callback only forwards values to the view, and refresh
 * later applies them together with the switches' own refreshes. The recorded ids let the
 * destructor remove exactly the listeners that were added.
 */
#include "DoubleFilterContainer.h"

#include "processor/HostParameters.h"

std::pair<FilterParameterSet, FilterParameterSet> FilterParameterSet::sort (const std::vector<ParameterBase*>& parameters)
{
    std::pair<FilterParameterSet, FilterParameterSet> sets;
    // Fills the given slot of filter 1 if it is empty, and otherwise overwrites filter 2's slot.
    // Example: three frequencies give filter 1 the first and filter 2 the third.
    const auto place = [&sets] (Parameter* FilterParameterSet::*slot, Parameter* p)
    {
        if (sets.first.*slot == nullptr)
            sets.first.*slot = p;
        else
            sets.second.*slot = p;
    };

    for (auto* record : parameters)
    {
        auto* p = dynamic_cast<Parameter*> (record);
        if (p == nullptr)
            continue;
        if (p->kind == ParameterKind::logFrequency)
            place (&FilterParameterSet::frequency, p);
        else if (p->kind == ParameterKind::decibels)
            place (p->id.find ("Res") != std::string::npos ? &FilterParameterSet::resonance : &FilterParameterSet::gain, p);
        else if (p->kind == ParameterKind::onOff)
            place (&FilterParameterSet::enable, p);
    }
    return sets;
}

namespace
{
DoubleFilterView::FilterGroup groupOf (const FilterParameterSet& set)
{
    // The order is frequency, resonance, gain, enable, matching the order of FilterGroup's fields.
    return { set.frequency, set.resonance, set.gain, set.enable };
}

juce::String idOf (const std::unique_ptr<ParameterSpan>& span)
{
    return span != nullptr ? span->hostId : juce::String();
}
} // namespace

DoubleFilterContainer::DoubleFilterContainer (const FilterParameterSet& filter1, const FilterParameterSet& filter2, std::string name)
    : UIContainer (filter1.frequency, std::move (name)),
      view (std::make_unique<DoubleFilterView> (groupOf (filter1), groupOf (filter2))),
      switchA (createSwitch (filter1.enable, "LP")),
      switchB (createSwitch (filter2.enable, "HP"))
{
    view->setSwitches (switchA.get(), switchB.get());
    polled = true;
    addAndMakeVisible (*view);
    // This derives the handle and switch shades from the base accent, which can only happen once
    // the view and switches exist.
    setColour (accentColour);
}

std::unique_ptr<OnOffContainer> DoubleFilterContainer::createSwitch (Parameter* parameter, const juce::String& text)
{
    if (parameter == nullptr)
        return nullptr;
    // The same text serves both states, so the switch's look, not its label, shows whether it is
    // on.
    auto toggle = std::make_unique<OnOffContainer> (parameter, std::string(), std::vector<std::string> { text.toStdString(), text.toStdString() });
    toggle->marginFlags = { false, false, false, false };
    // No title strip: the switch shows only its text, in a plain box.
    toggle->removeTitle();
    toggle->lookAndFeel.squareBox = false;
    return toggle;
}

DoubleFilterContainer::~DoubleFilterContainer()
{
    if (parameterState != nullptr)
        for (const auto& id : listenedIds)
            if (id.isNotEmpty())
                parameterState->removeParameterListener (id, this);
}

juce::Colour DoubleFilterContainer::darkerShade (juce::Colour c)
{
    const auto shade = [] (juce::uint8 channel) { return (juce::uint8) ((float) channel * 0.8333333f); };
    return juce::Colour (shade (c.getRed()), shade (c.getGreen()), shade (c.getBlue()), c.getAlpha());
}

juce::Colour DoubleFilterContainer::lighterShade (juce::Colour c)
{
    // Example: a channel of 0 becomes 42 and 255 stays 255. darkerShade turns 240 into 200.
    const auto shade = [] (juce::uint8 channel) { return (juce::uint8) (255.0f - (255.0f - (float) channel) * 0.8333333f); };
    return juce::Colour (shade (c.getRed()), shade (c.getGreen()), shade (c.getBlue()), c.getAlpha());
}

void DoubleFilterContainer::setColour (juce::Colour colour)
{
    accentColour = colour;
    view->accentColour = colour;
    view->handleColourA = lighterShade (colour);
    view->handleColourB = darkerShade (colour);
    if (switchB != nullptr)
        switchB->setColour (view->handleColourB);
    if (switchA != nullptr)
        switchA->setColour (view->handleColourA);
}

void DoubleFilterContainer::attach (juce::AudioProcessorValueTreeState& state)
{
    parameterState = &state;
    listenedIds.clear();
    for (auto* spans : { &view->spansA, &view->spansB })
    {
        // This picks the host array of the same filter as the span list being walked.
        auto& hosts = spans == &view->spansA ? view->hostA : view->hostB;
        for (size_t i = 0; i < spans->size(); ++i)
        {
            const auto id = idOf ((*spans)[i]);
            hosts[i] = id.isNotEmpty() ? state.getParameter (id) : nullptr;
            if (hosts[i] != nullptr)
                state.addParameterListener (id, this);
            // One entry is pushed per span, even when empty, so listenedIds stays aligned with
            // filter 1's ranges followed by filter 2's.
            listenedIds.push_back (hosts[i] != nullptr ? id : juce::String());
        }
    }

    for (auto* s : { switchA.get(), switchB.get() })
        if (s != nullptr)
            s->attach (state);
    view->parameterState = &state;

    // A filter without a switch is always on.
    const auto isOn = [] (const juce::RangedAudioParameter* p) { return p == nullptr || HostParameters::getPlainValue (*p) >= 0.5f; };
    view->enabledA = isOn (view->hostA[DoubleFilterView::switchEntry]);
    view->enabledB = isOn (view->hostB[DoubleFilterView::switchEntry]);

    const auto& a = view->sourcesA;
    const auto& b = view->sourcesB;
    // The first three sources of each filter feed live slots 0–2 (filter 1) and 3–5 (filter 2). A
    // source without a slot leaves its entry as outputSlotOf returns it.
    for (size_t i = 0; i < 3; ++i)
    {
        view->liveValues[i] = outputSlotOf (state, a[i]);
        view->liveValues[i + 3] = outputSlotOf (state, b[i]);
    }
    // This makes the next refresh draw the newly bound state.
    view->needsRepaint = true;
}

void DoubleFilterContainer::parameterChanged (const juce::String& parameterId, float newValue)
{
    // Because this may run off the message thread, it only hands the value to the view; drawing
    // waits for refresh.
    view->configure (parameterId, newValue);
}

void DoubleFilterContainer::refresh()
{
    for (auto* s : { switchA.get(), switchB.get() })
        if (s != nullptr)
            s->refresh();
    view->refreshLiveValue();
}

void DoubleFilterContainer::resized()
{
    UIContainer::resized();
    view->setBounds (getBodyBounds());
}

void DoubleFilterContainer::mouseDown (const juce::MouseEvent& event)
{
    if (! event.mods.isRightButtonDown() || delegate == nullptr)
        return;

    std::vector<ControlEditorEntry> entries;
    // Filter 2's frequency goes first, then filter 1's; a missing frequency is skipped, and no
    // editor opens if both are missing.
    for (auto* frequency : { view->sourcesB[DoubleFilterView::frequencyEntry], view->sourcesA[DoubleFilterView::frequencyEntry] })
        if (frequency != nullptr)
            entries.emplace_back (juce::String (titleFromParameterId (frequency->id)), frequency);
    if (! entries.empty())
        delegate->showControlEditor (std::move (entries));
}
