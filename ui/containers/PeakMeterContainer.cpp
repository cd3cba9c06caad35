/*
 * Mirrors live levels into a PeakMeterView: attach points the view at the output slot found for
 * the parameter, and each refresh copies the levels and stereo flag that changed, repainting only
 * then or while the view blinks.
 */
#include "PeakMeterContainer.h"

#include <algorithm>

PeakMeterContainer::PeakMeterContainer (ParameterUI* meterParameter, std::string name)
    : UIContainer (meterParameter, std::move (name)),
      view (std::make_unique<PeakMeterView>())
{
    // Asks for refresh calls on each tick; nothing pushes levels in.
    polled = true;
    addAndMakeVisible (*view);
}

PeakMeterContainer::~PeakMeterContainer() = default;

void PeakMeterContainer::attach (juce::AudioProcessorValueTreeState& state)
{
    view->liveLevels = outputSlotOf (state, parameter);
    // With no slot the count is 0, so refresh reads no levels at all.
    view->liveLevelCount = view->liveLevels != nullptr ? parameter->outputSlotCount : 0;
}

void PeakMeterContainer::refresh()
{
    auto changed = false;
    if (view->stereo != view->shownStereo)
    {
        view->shownStereo = view->stereo;
        changed = true;
    }

    // A stereo meter reads the second value only where the slot has one.
    const auto bars = std::min (view->stereo ? 2 : 1, view->liveLevelCount);
    for (int i = 0; i < bars; ++i)
    {
        const auto level = view->liveLevels[i].load (std::memory_order_relaxed);
        auto& shown = view->shownLevels[(size_t) i];
        // Written as a negated equality, so a NaN level counts as changed and repaints on each
        // tick.
        if (! (level == shown))
        {
            shown = level;
            changed = true;
        }
    }

    if (changed || view->blink)
    {
        view->repaint();
        ++view->frameCounter;
    }
}

void PeakMeterContainer::resized()
{
    UIContainer::resized();
    view->setBounds (getBodyBounds());
}

void PeakMeterContainer::setColour (juce::Colour colour)
{
    accentColour = colour;
    view->accentColour = colour;
}
