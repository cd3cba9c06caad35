/*
 * Pushes the product's sequencer settings onto the curve sequencer display and its steps. The
 * static helpers turn a steps-per-beat choice into a rate and a rate into a highlight length.
 * setLength, setStepsPerBeat and setRandomness write straight into the display and repaint it.
 * followPlayingStep remembers the last index so that a step flashes once per change. resetSteps
 * writes the default into every step's display value and its host parameter.
 */
#include "editor/product/SequencerFeed.h"

#include "processor/HostParameters.h"
#include "ui/containers/CurveSequencerContainer.h"
#include "ui/containers/UIContainer.h"

#include <algorithm>
#include <cmath>

SequencerFeed::SequencerFeed (CurveSequencerContainer& display) : sequencer (display) {}

int SequencerFeed::roundedChoice (float value, int first, int last) noexcept
{
    // NaN passes through std::clamp unchanged, so it is caught first.
    if (std::isnan (value))
        return first;
    const auto clamped = std::clamp (value, (float) first, (float) last);
    // Clamping the float first keeps huge values inside lround's range, so 1e20 with last 10 gives
    // 10 and 2.5 rounds to 3.
    return std::clamp ((int) std::lround (clamped), first, last);
}

float SequencerFeed::stepsPerBeatOf (float choice) noexcept
{
    // For example, choice 4.4 rounds to index 4, which is 1 step per beat, and 12 clamps to index
    // 10, which is 16.
    return stepsPerBeatTable[(size_t) roundedChoice (choice, 0, (int) stepsPerBeatTable.size() - 1)];
}

float SequencerFeed::highlightTicks (float stepsPerBeat) noexcept
{
    // The negated comparison also catches zero, negative values and NaN.
    if (! (stepsPerBeat > 0.0f))
        return 1.0f;
    // For example, 4 steps per beat gives 3 ticks, 0.0625 gives 192, and 16 gives 0.75, which is
    // raised to 1.
    return std::max (12.0f / stepsPerBeat, 1.0f);
}

void SequencerFeed::setLength (int length)
{
    constexpr auto stepCount = CurveSequencerContainer::stepCount;
    length = std::clamp (length, 1, stepCount);
    sequencer.length = length;
    sequencer.grid->visibleStepCount = length;
    sequencer.grid->repaint();

    for (int k = 0; k < length; ++k)
    {
        auto& current = sequencer.step (k);
        // The predecessor wraps within the active steps, so with length 4 step 0 sets the end
        // level of step 3.
        auto& before = sequencer.step (k > 0 ? k - 1 : length - 1);
        // A curve kind of 3 ends its predecessor at 1 instead of at its own value.
        before.endLevel = current.curveKind.load (std::memory_order_relaxed) == 3 ? 1.0f
                                                                                 : current.value.load (std::memory_order_relaxed);
        before.repaint();
    }
    sequencer.resized();
    ++relayouts;
}

void SequencerFeed::setStepsPerBeat (float stepsPerBeat)
{
    sequencer.stepsPerBeat = stepsPerBeat;
    sequencer.updateStepColours();
    sequencer.repaint();
}

void SequencerFeed::setRandomness (float randomness)
{
    sequencer.randomness = randomness;
    for (auto& s : sequencer.steps)
    {
        s->randomness = randomness;
        s->repaint();
    }
}

void SequencerFeed::followPlayingStep (int index)
{
    // Reading the same index on consecutive ticks flashes it only once. A -1 still replaces
    // lastPlayingStep, so the step read after it flashes again.
    if (index >= 0 && index != lastPlayingStep && index < CurveSequencerContainer::stepCount)
    {
        auto& s = sequencer.step (index);
        // The flash length uses the display's steps per beat as it stands when this runs.
        s.flashLength = highlightTicks (sequencer.stepsPerBeat);
        s.flashActive = true;
    }
    lastPlayingStep = index;
}

void SequencerFeed::resetSteps (juce::AudioProcessorValueTreeState& state)
{
    // Without an undo manager the writes still happen, just outside any transaction.
    if (state.undoManager != nullptr)
        state.undoManager->beginNewTransaction ("Reset");

    for (auto& s : sequencer.steps)
    {
        s->value.store (defaultStepValue, std::memory_order_relaxed);
        s->needsRepaint.store (true, std::memory_order_release);
        // Steps with no span or parameter get only the display reset.
        if (s->valueSpan == nullptr || s->valueParameter == nullptr)
            continue;
        const auto target = s->valueSpan->fromProportion (defaultStepValue);
        // Parameters already at the centre are skipped, so they add nothing to the undo
        // transaction.
        if (HostParameters::getPlainValue (*s->valueParameter) != target)
            UIContainer::writeHostValue (&state, s->valueParameter, target, false);
    }
}
