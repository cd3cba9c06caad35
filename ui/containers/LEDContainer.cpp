/*
 * Feeds an LEDView from the lamp parameter's output slots: attach points the view at the slots and
 * records how many there are. refresh walks only as many lamps as the view count, the slot count
 * and the level array all allow. In follow mode each level copies its slot. In decay mode a
 * positive slot value is taken and cleared, and otherwise the level falls through decayedLevel.
 */
#include "LEDContainer.h"

#include <algorithm>
#include <cmath>

LEDContainer::LEDContainer (ParameterUI* lampParameter, std::string name)
    : UIContainer (lampParameter, std::move (name)),
      view (std::make_unique<LEDView>())
{
    polled = true;
    addAndMakeVisible (*view);
}

LEDContainer::~LEDContainer() = default;

void LEDContainer::attach (juce::AudioProcessorValueTreeState& state)
{
    view->liveLevels = outputSlotOf (state, parameter);
    // Without slots the count is 0, so refresh would touch no lamp.
    slotCount = view->liveLevels != nullptr ? parameter->outputSlotCount : 0;
}

float LEDContainer::decayedLevel (float level, float s) noexcept
{
    // Kept within 0..1: above 1.2^(1/4) the decay would make a level grow.
    const auto next = s > 0.0f ? s : level - (1.2f - level * level * level * level) * 0.6f;
    return std::isfinite (next) ? std::min (std::max (next, 0.0f), 1.0f) : 0.0f;
}

void LEDContainer::refresh()
{
    if (view->liveLevels == nullptr)
        return;

    auto changed = false;
    const auto lamps = std::min ({ view->count, slotCount, (int) view->levels.size() });
    for (int i = 0; i < lamps; ++i)
    {
        auto& slot = view->liveLevels[i];
        const auto s = slot.load (std::memory_order_relaxed);
        auto& v = view->levels[(size_t) i];
        if (! view->decay)
        {
            // The negated equality also counts a NaN level as a change.
            if (! (v == s))
                changed = true;
            v = s;
        }
        else if (v > 0.0f || s > 0.0f)
        {
            if (s > 0.0f)
                slot.store (0.0f, std::memory_order_relaxed);
            v = decayedLevel (v, s);
            changed = true;
        }
    }
    if (changed)
        view->repaint();
}

void LEDContainer::resized()
{
    UIContainer::resized();
    view->setBounds (getBodyBounds());
}

void LEDContainer::setColour (juce::Colour colour)
{
    accentColour = colour;
    view->accentColour = colour;
}
