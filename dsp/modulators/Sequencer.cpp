/*
 * Renders one held value per sample from a trigger buffer: each positive trigger picks a step,
 * either from the musical position or by counting triggers, and the step's value plus a random
 * offset is held until the next trigger. setTransport or setTimeline must run before each process
 * call. They fill the BeatCount and tempo; beginRender derives samples per beat from them, and
 * stepNumberAt reads the step grid through BeatCount::lineAt. Step values and the length are
 * relaxed atomics, so another thread may edit them while process reads them. currentStep,
 * triggerCount and the held value carry across calls until restart.
 */
#include "Sequencer.h"

#include "dsp/modulators/MusicalTime.h"
#include "dsp/maths/Random.h"

#include <juce_core/juce_core.h>

#include <algorithm>
#include <cmath>

namespace TorvinDSP
{
Sequencer::Sequencer()
{
    // Every step starts at 0, so a step that is never set plays 0.
    for (auto& v : stepValues)
        v.store (0.0f, std::memory_order_relaxed);
}

void Sequencer::setTransport (double ppqPosition, double newBpm) noexcept
{
    // The transport position is the anchor itself, so the call's first sample lies 0 samples from
    // it.
    setTimeline (ppqPosition, 0, newBpm);
}

void Sequencer::setTimeline (double anchorBeats, std::int64_t samplesFromAnchor, double newBpm) noexcept
{
    // Only a non-finite anchor is replaced. A negative pre-roll anchor is kept, because lineAt
    // limits each position it reads, so steps wait at 0.
    count.anchorBeats = std::isfinite (anchorBeats) ? anchorBeats : 0.0;
    count.first = samplesFromAnchor;
    // safeTempo keeps bpm within 1..1000, so the per-sample ratios in beginRender never divide by
    // zero.
    bpm = safeTempo (newBpm);
}

void Sequencer::setStepsPerBeat (double newStepsPerBeat) noexcept
{
    jassert (std::isfinite (newStepsPerBeat) && newStepsPerBeat > 0.0);
    // An invalid rate keeps the previous one.
    if (std::isfinite (newStepsPerBeat) && newStepsPerBeat > 0.0)
        stepsPerBeat = std::clamp (newStepsPerBeat, 1.0 / 256.0, 256.0);
}

void Sequencer::setLength (int newLength) noexcept
{
    length.store (std::clamp (newLength, 1, maxSteps), std::memory_order_relaxed);
}

void Sequencer::setStepValue (int index, float newValue) noexcept
{
    jassert (index >= 0 && index < maxSteps);
    if (index >= 0 && index < maxSteps)
        stepValues[(size_t) index].store (std::isfinite (newValue) ? newValue : 0.0f, std::memory_order_relaxed);
}

float Sequencer::getStepValue (int index) const noexcept
{
    // Indices outside the array read 0 instead of touching it.
    return (index >= 0 && index < maxSteps) ? stepValues[(size_t) index].load (std::memory_order_relaxed) : 0.0f;
}

void Sequencer::setStepsPerTrigger (int triggers) noexcept
{
    jassert (triggers >= 1);
    // Counts below 1 become 1, so the counter in process always reaches its target.
    stepsPerTrigger = std::max (triggers, 1);
}

int Sequencer::activeLength() const noexcept
{
    return std::clamp (getLength(), 1, maxSteps);
}

int Sequencer::beginRender (int n, int& startSample) noexcept
{
    startSample = std::max (startSample, 0);
    beatsPerSample = beatsPerSampleAt (bpm, sampleRate);
    // Derived from the tempo of the latest setTransport, e.g. 120 BPM at 48 kHz gives 60 / 120 *
    // 48000 = 24000 samples per beat.
    count.samplesPerBeat = samplesPerBeatAt (bpm, sampleRate);
    return limitBlockLength (n);
}

void Sequencer::process (const float* triggers, float* output, int n, int startSample) noexcept
{
    n = beginRender (n, startSample);
    // Read once per call, so a length changed from another thread takes effect from the next call.
    const int steps = activeLength();

    for (int i = 0; i < n; ++i)
    {
        if (triggers[i] > 0.0f)
        {
            // Drawn on every trigger, even when the step stays: a unit value of 0.75 with
            // randomness 50 gives (0.25) * 2 * 50 / 100 = 0.25.
            randomOffset = (nextRandomUnit (randomSource) - 0.5f) * 2.0f * randomness / 100.0f;

            if (positionSync)
            {
                // With 16 steps, step number 37 plays step 5. floorModulo keeps the result in
                // 0..steps - 1.
                currentStep = (int) floorModulo (stepNumberAt (startSample, i), steps);
            }
            else if (++triggerCount >= stepsPerTrigger)
            {
                triggerCount = 0;
                // From the start step -1, the first advance lands on step 0.
                currentStep = (int) floorModulo (currentStep + 1, steps);
            }

            // Before the first step the output is 0. min guards a step left beyond a length that
            // was shortened since the step was chosen.
            value = currentStep < 0 ? 0.0f : randomOffset + getStepValue (std::min (currentStep, steps - 1));
        }

        // Between triggers the last value is held, also across calls.
        output[i] = value;
    }
}

void Sequencer::restart() noexcept
{
    // With the default start step -1, the output stays 0 until a trigger picks a step.
    currentStep = startStep;
    triggerCount = 0;
    value = 0.0f;
    randomOffset = 0.0f;
}
} // namespace TorvinDSP
