/*
 * Builds every control over the first three parameters up front, all hidden, and a client picks
 * the ones shown by filling rows and setting modeTable for their settings. attach binds the
 * controls, finds each host parameter and listens to each id, while parameterChanged only posts
 * into the matching slot. refresh takes each slot and, by the current mode's settings, turns it
 * into its row's fader text and another row's dimming.
 */
#include "MutableContainer.h"

#include "processor/HostParameters.h"

#include <algorithm>

namespace
{
// Gives index i of the list, or null past its end, so fewer than three parameters leave the later
// controls unbound instead of reading out of range.
Parameter* at (const std::vector<Parameter*>& list, size_t i)
{
    return i < list.size() ? list[i] : nullptr;
}
} // namespace

MutableContainer::MutableContainer (std::vector<Parameter*> parameterList, std::string name)
    : UIContainer (at (parameterList, 0), std::move (name)),
      parameters (std::move (parameterList)),
      pendingChanges (new PendingValue<float>[parameters.size()])
{
    auto* p1 = at (parameters, 0);
    auto* p2 = at (parameters, 1);
    auto* p3 = at (parameters, 2);
    fader1 = std::make_unique<SliderContainer> (p1, "1", std::vector<std::string>());
    fader2 = std::make_unique<SliderContainer> (p2, "2", std::vector<std::string>());
    fader3 = std::make_unique<SliderContainer> (p3, "3", std::vector<std::string>());
    knob1 = std::make_unique<KnobContainer> (p1, "1", std::vector<std::string>());
    knob2 = std::make_unique<KnobContainer> (p2, "2", std::vector<std::string>());
    knob3 = std::make_unique<KnobContainer> (p3, "3", std::vector<std::string>());
    // The scale selector and the on/off toggle both take the second parameter, as fader2 and knob2
    // do.
    scaleSelector = std::make_unique<RadioContainer> (p2, "", std::vector<std::string> { "Chrom", "Major", "Minor" });
    scaleSelector->normalised = true;
    onOffToggle = std::make_unique<OnOffContainer> (p2, "", std::vector<std::string> { "ON", "OFF" });

    hasTitle = false;
    titleHeight = 0.0f;
    titleLabel->setVisible (false);

    // fader3 is not a child, so it is never added, shown or recoloured here, though attach still
    // binds it.
    children = { fader1.get(), fader2.get(), knob1.get(), knob2.get(), knob3.get(), scaleSelector.get(), onOffToggle.get() };
    for (auto* child : children)
    {
        addAndMakeVisible (*child);
        child->setVisible (false);
        child->setColour (accentColour);
    }

    // A null parameter gets an empty id, which attach and the destructor skip, so ids, parameters
    // and pendingChanges keep one entry per index.
    for (auto* p : parameters)
        ids.push_back (p != nullptr ? juce::String::fromUTF8 (p->id.c_str(), (int) p->id.size()) : juce::String());
}

MutableContainer::~MutableContainer()
{
    if (parameterState != nullptr)
        for (const auto& id : ids)
            if (id.isNotEmpty())
                parameterState->removeParameterListener (id, this);
}

void MutableContainer::attach (juce::AudioProcessorValueTreeState& state)
{
    parameterState = &state;
    for (auto* control : std::initializer_list<UIContainer*> { fader1.get(), fader2.get(), fader3.get(), knob1.get(), knob2.get(),
                                                                knob3.get(), onOffToggle.get(), scaleSelector.get() })
        control->attach (state);

    // Cleared so that a second attach rebuilds one entry per parameter instead of appending to the
    // old ones.
    hostParameters.clear();
    for (size_t i = 0; i < parameters.size(); ++i)
    {
        hostParameters.push_back (hostParameterOf (state, parameters[i]));
        if (ids[i].isNotEmpty())
            state.addParameterListener (ids[i], this);
    }
}

void MutableContainer::parameterChanged (const juce::String& parameterId, float newValue)
{
    for (size_t i = 0; i < ids.size(); ++i)
        if (ids[i] == parameterId)
        {
            pendingChanges[i].post (newValue);
            return;
        }
}

const std::vector<MutableContainer::RowSpec>* MutableContainer::currentSpecs() const
{
    if (modeTable == nullptr)
        return nullptr;
    // A mode missing from the table gives null, which turns off value text and right-click editing
    // until currentMode names a listed mode.
    const auto found = modeTable->find (currentMode);
    return found != modeTable->end() ? &found->second : nullptr;
}

float MutableContainer::mappedValue (const RowSpec& spec, float v)
{
    if (spec.range.fromNormalised != nullptr)
    {
        spec.range.fromNormalised (spec.range.start, spec.range.end, &v, 1);
        return v;
    }
    // Linear fallback: start 20, end 200 and v 0.5 give 20 + 180 × 0.5 = 110.
    return spec.range.start + (spec.range.end - spec.range.start) * v;
}

void MutableContainer::refresh()
{
    const auto* specs = currentSpecs();
    for (size_t index = 0; index < parameters.size(); ++index)
    {
        float value = 0.0f;
        // Taken even when it cannot be shown, so a change without a row is dropped.
        if (! pendingChanges[index].take (value) || index >= rows.size() || specs == nullptr || index >= specs->size())
            continue;

        const auto& spec = (*specs)[index];
        const auto mapped = mappedValue (spec, value);
        // dimRow names another row, dimmed while this parameter's plain host value is exactly 0; a
        // missing host parameter leaves that row undimmed.
        if (spec.dimRow >= 0 && (size_t) spec.dimRow < rows.size() && rows[(size_t) spec.dimRow].component != nullptr)
        {
            auto* host = index < hostParameters.size() ? hostParameters[index] : nullptr;
            rows[(size_t) spec.dimRow].component->setDimmed (host != nullptr && HostParameters::getPlainValue (*host) == 0.0f);
        }

        // Only a fader row gets value text: range 0..10, no conversion and v 0.25 give "2.5" plus
        // the suffix.
        if (auto* slider = dynamic_cast<SliderContainer*> (rows[index].component))
        {
            slider->lookAndFeel.valueTextOverride = juce::String (mapped, 1) + spec.range.suffix;
            slider->repaint();
        }
    }

    for (auto& row : rows)
        if (row.component != nullptr)
            row.component->refresh();
}

void MutableContainer::resized()
{
    float total = 0.0f;
    for (const auto& row : rows)
        total += row.weight;
    // Also stops on NaN weights or on no rows, leaving the bounds as they were.
    if (! (total > 0.0f))
        return;

    const auto h = (float) getHeight();
    float s = 0.0f;
    for (const auto& row : rows)
    {
        // Tops follow the running weight sum: weights 1, 2, 1 in 400 px give tops 0, 100, 300 and
        // heights 100, 200, 100.
        if (row.component != nullptr)
            row.component->setBounds (0, (int) (h * s / total), getWidth(), std::max (0, (int) (h * row.weight / total)));
        s += row.weight;
    }
}

void MutableContainer::mouseDown (const juce::MouseEvent& event)
{
    const auto* specs = currentSpecs();
    if (! event.mods.isRightButtonDown() || delegate == nullptr || specs == nullptr)
        return;

    float total = 0.0f;
    for (const auto& row : rows)
        total += row.weight;

    // With the same sums as resized, weights 1, 2, 1 in 400 px and y = 150 stop at row 1, whose
    // bottom is at 300. A click below every row ends with i at rows.size(), and the check after
    // the loop returns.
    size_t i = 0;
    float s = 0.0f;
    for (; i < rows.size(); ++i)
    {
        s += rows[i].weight;
        if ((float) getHeight() * s / total > event.position.y)
            break;
    }
    if (i >= specs->size() || i >= parameters.size())
        return;

    const auto& spec = (*specs)[i];
    std::vector<ControlEditorEntry> entries;
    entries.emplace_back (juce::String::fromUTF8 (spec.label.c_str(), (int) spec.label.size()), parameters[i], spec.range.defaultValue,
                          spec.range.suffix, spec.range.start, spec.range.end, spec.range.toNormalised, spec.range.fromNormalised);
    delegate->showControlEditor (std::move (entries));
}

void MutableContainer::setColour (juce::Colour colour)
{
    accentColour = colour;
    for (auto* child : children)
        child->setColour (colour);
}
