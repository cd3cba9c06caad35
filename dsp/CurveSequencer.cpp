/*
 * Renders a step sequencer whose steps each hold a value and a curve kind. For each sample it
 * advances step time or reacts to triggers, moves to the following step once the step fraction
 * passes 1, and interpolates between the current step's start and end levels. loadStep is the one
 * place a step change lands: it reloads the current and following step, shifts the random offsets
 * along and starts the crossfade from the last output. Curve kinds are atomics stored and read
 * with relaxed order. When enabled, an external counter is advanced and read back in place of the
 * own step on triggered advances.
 */
#include "CurveSequencer.h"

#include "dsp/MusicalTime.h"
#include "dsp/Random.h"

#include <juce_core/juce_core.h>

#include <algorithm>
#include <cmath>
#include <limits>

namespace TorvinDSP
{
namespace
{
constexpr float pi = 3.14159265358979f;

// 0 to 1 along a half sine: flat at both ends.
float halfSine (float t) noexcept
{
    // t = 0 gives 0, 0.5 gives 0.5 and 1 gives 1, with zero slope at both ends.
    return std::sin (t * pi - pi * 0.5f) * 0.5f + 0.5f;
}
} // namespace

CurveSequencer::CurveSequencer()
{
    // Every step ramps to the next step until a curve is set.
    for (auto& c : curves)
        c.store (CurveKind::toNext, std::memory_order_relaxed);
}

void CurveSequencer::setStepCurve (int index, int kind) noexcept
{
    jassert (index >= 0 && index < maxSteps);
    // Out-of-range indices are ignored in release builds, and reading one gives toNext.
    if (index >= 0 && index < maxSteps)
        curves[(size_t) index].store (kind, std::memory_order_relaxed);
}

int CurveSequencer::getStepCurve (int index) const noexcept
{
    return (index >= 0 && index < maxSteps) ? curves[(size_t) index].load (std::memory_order_relaxed) : CurveKind::toNext;
}

void CurveSequencer::setSmoothingSamples (int samples) noexcept
{
    jassert (samples >= 0);
    // Negative counts become 0, which turns the step crossfade off.
    smoothingSamples.store (std::max (samples, 0), std::memory_order_relaxed);
}

void CurveSequencer::setExternalIndex (int* index, bool shouldUse) noexcept
{
    // The pointer is not owned; while shouldUse is true, triggered advances write through it.
    externalIndex = index;
    useExternalIndex = shouldUse;
}

void CurveSequencer::restart() noexcept
{
    // Also clears the elapsed time, the crossfade counter and the crossfade start, so the next
    // output starts a fresh step and crossfades from 0.
    Sequencer::restart();
    stepElapsed = 0.0;
    samplesSinceStep = 0;
    smoothStart = 0.0f;
}

void CurveSequencer::loadStep (int steps) noexcept
{
    // A negative step becomes 0 and any other step wraps into 0..steps-1; the following step wraps
    // to 0 after the last one.
    currentStep = (int) floorModulo (std::max (currentStep, 0), steps);
    const int following = currentStep + 1 < steps ? currentStep + 1 : 0;

    next = { getStepValue (following), getStepCurve (following) };
    current = { getStepValue (currentStep), getStepCurve (currentStep) };

    // The crossfade in renderCurve starts from whatever was output last, which hides the jump to
    // the new step.
    smoothStart = lastOutput;
    randomCurrent = randomNext;
    // The offset drawn for the following step moves to the current one, so a step keeps the offset
    // its predecessor ramped towards. A unit draw u gives u - 0.5: 0.8 gives 0.3.
    randomNext = (nextRandomUnit() - 0.5f) * 2.0f * 0.5f;
    samplesSinceStep = 0;
}

void CurveSequencer::triggerStep (double beats, int steps) noexcept
{
    if (positionSync)
    {
        stepFromPosition = stepNumberAt (beats);
        currentStep = (int) floorModulo (stepFromPosition, steps);
    }
    else if (advanceAlways || currentStep == startStep)
    {
        ++triggerCount;
        stepElapsed = 0.0;

        // Only every stepsPerTrigger-th trigger moves the step. With 2, the first trigger only
        // restarts the step time and the second one advances.
        if (triggerCount >= stepsPerTrigger)
        {
            if (useExternalIndex && externalIndex != nullptr)
            {
                *externalIndex = (int) floorModulo ((std::int64_t) *externalIndex + 1, steps);
                currentStep = *externalIndex;
            }
            else
            {
                currentStep = (int) floorModulo (currentStep + 1, steps);
            }

            triggerCount = 0;
            running = true;
        }
    }

    // Reloads even when nothing advanced, so each trigger restarts the crossfade and shifts the
    // random offsets.
    loadStep (steps);
}

void CurveSequencer::advanceByTime (int steps) noexcept
{
    // stepElapsed is in beats, so f is the fraction of the current step: with 4 steps per beat,
    // 0.26 beats gives 1.04.
    const double f = stepElapsed * stepsPerBeat;
    if (f <= 1.0)
    {
        stepFraction = f;
    }
    else if (! loop && loopCount >= 1 && currentStep + 1 >= steps)
    {
        running = false;
        stepElapsed -= beatsPerSample;
        loopCount = 1;
        loadStep (steps);
    }
    else
    {
        // The overshoot carries into the next step: 1.04 leaves a fraction of 0.04 and 0.01 beats
        // elapsed.
        stepFraction = f - 1.0;
        stepElapsed = (f - 1.0) / stepsPerBeat;
        currentStep = (int) floorModulo (currentStep + 1, steps);
        ++loopCount;
        loadStep (steps);
    }
}

float CurveSequencer::levelAt (float depth, float randomAmount) const noexcept
{
    const float ownValue = randomAmount * randomCurrent + current.value;
    const float nextValue = randomAmount * randomNext + next.value;

    float a = ownValue, b = ownValue;
    // a is the level at the step start and b the level at its end. A step followed by a fall ramps
    // to 1, because a fall starts at 1.
    switch (current.curve)
    {
        case CurveKind::flat:   break;
        case CurveKind::toNext:
        case CurveKind::eased:  b = next.curve == CurveKind::fall ? 1.0f : nextValue; break;
        case CurveKind::rise:   b = 1.0f; break;
        case CurveKind::fall:   a = 1.0f; break;
        default:                b = 0.0f; break;
    }

    // depth pulls both ends towards centre: with centre 0.5, a level of 1 at depth 0.5 becomes
    // 0.75.
    a = centre - (centre - std::clamp (a, 0.0f, 1.0f)) * depth;
    b = centre - (centre - std::clamp (b, 0.0f, 1.0f)) * depth;

    auto t = (float) stepFraction;
    if (current.curve == CurveKind::eased)
        t = halfSine (t);

    return (1.0f - t) * a + t * b;
}

void CurveSequencer::renderCurve (const float* triggers, const float* depth, const float* randomAmount,
                                  float* output, int n, int startSample) noexcept
{
    n = beginRender (n, startSample);
    const int steps = activeLength();
    const int smoothing = smoothingSamples.load (std::memory_order_relaxed);

    for (int i = 0; i < n; ++i)
    {
        const double beats = positionAt (startSample, i);

        // Time moves only while free running or after a trigger has started the run.
        if (freeRun || running)
            stepElapsed += beatsPerSample;

        if (freeRun)
        {
            if (currentStep == startStep)
                loadStep (steps);
        }
        else if (triggers[i] > 0.0f)
        {
            triggerStep (beats, steps);
        }

        if (positionSync)
            stepFraction = std::clamp (stepsPerBeat * beats - (double) stepFromPosition, 0.0, 1.0);
        else
            advanceByTime (steps);

        // A missing random input means no randomness, and a missing depth means full depth.
        const float r = randomAmount != nullptr ? std::clamp (randomAmount[i], 0.0f, 1.0f) : 0.0f;
        float v = levelAt (depth != nullptr ? depth[i] : 1.0f, r);

        // For the first smoothing samples after a step load, the output eases from smoothStart
        // into the step's level.
        if (samplesSinceStep < smoothing)
        {
            const float w = halfSine ((float) samplesSinceStep / (float) smoothing);
            v = (1.0f - w) * smoothStart + w * v;
        }

        // Stored before the bipolar mapping, so crossfades work in the 0..1 range.
        lastOutput = v;
        output[i] = bipolar ? v * 2.0f - 1.0f : v;
        // Saturates instead of overflowing on long steps.
        if (samplesSinceStep < std::numeric_limits<int>::max())
            ++samplesSinceStep;
    }
}
} // namespace TorvinDSP
