/*
 * Makes rotary knobs on top of SliderContainer and, when activityParameter is set before attach,
 * adds a dot fed by that parameter's output slot. refresh reads the slot each tick, writes 0 back
 * after taking a positive value, and steps activityLevel with nextActivityLevel. paint then draws
 * the dot at 40 % opacity plus 60 % of the level.
 */
#include "KnobContainer.h"

#include <algorithm>
#include <cmath>

KnobContainer::KnobContainer (Parameter* knobParameter, std::string name, std::vector<std::string> itemTexts)
    : SliderContainer (knobParameter, std::move (name), std::move (itemTexts))
{
    slider->setSliderStyle (juce::Slider::RotaryHorizontalVerticalDrag);
}

KnobContainer::~KnobContainer() = default;

void KnobContainer::attach (juce::AudioProcessorValueTreeState& state)
{
    SliderContainer::attach (state);
    if (activityParameter != nullptr)
    {
        activityValue = outputSlotOf (state, activityParameter);
        if (activityValue != nullptr)
            polled = true;
    }
}

float KnobContainer::nextActivityLevel (float level, float a) noexcept
{
    // Levels stay within 0..1: above 1.2^(1/4) the decay below would make a level grow.
    auto next = a;
    if (! (a > 0.0f))
        next = level > 0.0f ? std::max (level - (1.2f - level * level * level * level) * 0.2f, a) : level;
    return std::isfinite (next) ? std::min (std::max (next, 0.0f), 1.0f) : 0.0f;
}

void KnobContainer::refresh()
{
    SliderContainer::refresh();
    if (activityValue == nullptr)
        return;

    const auto a = activityValue->load (std::memory_order_relaxed);
    // With no new value and a dark dot, no repaint is needed.
    if (! (a > 0.0f) && ! (activityLevel > 0.0f))
        return;
    if (a > 0.0f)
        activityValue->store (0.0f, std::memory_order_relaxed);

    activityLevel = nextActivityLevel (activityLevel, a);
    repaint();
}

void KnobContainer::paint (juce::Graphics& g)
{
    UIContainer::paint (g);
    if (activityValue == nullptr)
        return;

    const auto hw = slider->getWidth() / 2;
    const auto hh = slider->getHeight() / 2;
    const auto m = (float) std::min (hw, hh) - 2.0f * layoutUnit();
    const auto o = 0.24f * m;
    const auto alpha = std::min (std::max (activityLevel * 0.6f + 0.4f, 0.0f), 1.0f);
    g.setColour (accentColour.withAlpha ((juce::uint8) std::lround (alpha * 255.0f)));
    // The dot is a square-bounded circle of side 0.24 m whose top-right corner sits at m right of
    // and m above the knob's centre.
    g.fillEllipse ((float) (slider->getX() + hw) + m - o, (float) (slider->getY() + hh) - m, o, o);
}

WaveformKnobContainer::WaveformKnobContainer (Parameter* knobParameter, std::string name, std::vector<std::string> itemTexts)
    : KnobContainer (knobParameter, std::move (name), {})
{
    // The base received no texts; the first text names the icon instead.
    lookAndFeel.drawsIcon = ! itemTexts.empty();
    if (! itemTexts.empty())
        lookAndFeel.iconName = itemTexts.front();
    slider->setSliderStyle (juce::Slider::RotaryHorizontalVerticalDrag);
}
