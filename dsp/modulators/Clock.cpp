#include "Clock.h"

#include "dsp/modulators/MusicalTime.h"
#include "dsp/maths/Random.h"

#include <juce_core/juce_core.h>

#include <algorithm>
#include <cmath>

namespace TorvinDSP
{
void Clock::setTransport (double ppqPosition, double newBpm, bool isPlaying) noexcept
{
    setTimeline (ppqPosition, 0, newBpm, isPlaying);
}

void Clock::setTimeline (double anchorBeats, std::int64_t samplesFromAnchor, double newBpm, bool isPlaying) noexcept
{
    if (isPlaying && ! playing)
        lastTick = -1;
    if (! isPlaying)
        stepPending = false;

    bpm = safeTempo (newBpm);
    count.anchorBeats = std::isfinite (anchorBeats) ? anchorBeats : 0.0;
    count.first = samplesFromAnchor;
    count.samplesPerBeat = samplesPerBeatAt (bpm, sampleRate);
    playing = isPlaying;
}

void Clock::setStepsPerBeat (double newStepsPerBeat) noexcept
{
    jassert (std::isfinite (newStepsPerBeat) && newStepsPerBeat > 0.0);
    if (std::isfinite (newStepsPerBeat) && newStepsPerBeat > 0.0)
        stepsPerBeat = std::clamp (newStepsPerBeat, 1.0 / 256.0, (double) ticksPerBeat);
}

void Clock::setSwing (double newSwing) noexcept
{
    jassert (newSwing >= 0.0 && newSwing <= 1.0);
    swing = std::isfinite (newSwing) ? std::clamp (newSwing, 0.0, 1.0) : 0.0;
}

void Clock::setProbability (double percent) noexcept
{
    jassert (percent >= 0.0 && percent <= 100.0);
    probability = std::isfinite (percent) ? std::clamp (percent, 0.0, 100.0) : 100.0;
}

void Clock::setFreePeriodMs (float periodMs) noexcept
{
    jassert (std::isfinite (periodMs) && periodMs > 0.0f);
    if (std::isfinite (periodMs) && periodMs > 0.0f)
        freePeriodMs = std::clamp (periodMs, 0.1f, 600000.0f);
}

bool Clock::probabilityPasses (std::int64_t step) const noexcept
{
    // A certain step reads nothing. A synced step reads the value of its
    // number on the grid from beat 0 (the first step is number 1); a free
    // one draws the generator's next value.
    if (probability >= 100.0)
        return true;
    const int value = synced ? randomAt (randomSource, step + 1) : nextRandom (randomSource);
    return std::llround (probability * 10.0) >= value % 1001;
}

void Clock::render (float* triggers, int n, int startSample) noexcept
{
    n = limitBlockLength (n);
    if (n == 0)
        return;

    if (synced)
        renderSynced (triggers, n, std::max (startSample, 0));
    else
        renderFree (triggers, n);
}

void Clock::renderSynced (float* triggers, int n, int startSample) noexcept
{
    if (! playing)
    {
        // Nothing fires while stopped; starting the transport recounts the ticks from scratch.
        std::fill (triggers, triggers + n, 0.0f);
        lastTick = -1;
        stepPending = false;
        return;
    }

    count.samplesPerBeat = samplesPerBeatAt (bpm, sampleRate); // the rate may have changed since the transport was set
    const double samplesPerBeat = std::max (std::floor (60.0 / bpm * sampleRate), 1.0);
    const auto ticksPerStep = std::max<std::int64_t> (std::llround (ticksPerBeat / stepsPerBeat), 1);
    const auto stepLength = std::max<std::int64_t> ((std::int64_t) std::floor (samplesPerBeat / stepsPerBeat), 1);
    const auto swingDelay = (std::int64_t) std::floor (swing * (double) stepLength);
    const auto stepOf = [this, ticksPerStep] (std::int64_t tick) { return floorDivide (tick - tickOffset, ticksPerStep); };

    // Each sample's tick comes from its own count, so however the stream is
    // split every sample sees exactly the same tick, and a boundary a whole
    // number of samples from the anchor is met on its sample, by the rule
    // the sequencers take their steps by. The tick is read one sample ahead
    // (the position after the sample), and never falls within a call, so
    // neither does its step.
    const auto tickAt = [&] (int i) { return count.lineAt ((std::int64_t) startSample + i + 1, (double) ticksPerBeat); };

    std::fill (triggers, triggers + n, 0.0f);
    for (int i = 0; i < n;)
    {
        const auto tick = tickAt (i);
        if (tick != lastTick)
        {
            // A step boundary, the transport's start or a jump into another step.
            if (lastTick < 0 || stepOf (tick) != stepOf (lastTick))
                stepPending = true;
            lastTick = tick;
        }

        if (stepPending)
        {
            bool due = true;
            if (swing > 0.0 && (floorDivide (tick, ticksPerStep) & 1) != 0)
            {
                // A step that swing delays waits until its sample's place in the step reaches the delay.
                const double now = count.at ((std::int64_t) startSample + i);
                const auto sampleInStep = floorModulo ((std::int64_t) floorOf (safePosition (now) * samplesPerBeat), stepLength);
                due = sampleInStep >= swingDelay && (double) sampleInStep < 0.95 * (double) stepLength;
            }
            if (due)
            {
                stepPending = false;
                if (probabilityPasses (stepOf (tick)))
                    triggers[i] = 1.0f;
            }
            ++i;
            continue;
        }

        // Nothing is pending: skip to the first later sample whose tick lies
        // in another step (a search, as ticks only grow within a call).
        const auto step = stepOf (tick);
        int low = i, high = n;
        while (high - low > 1)
        {
            const int middle = low + (high - low) / 2;
            if (stepOf (tickAt (middle)) != step)
                high = middle;
            else
                low = middle;
        }
        if (low > i)
            lastTick = tickAt (low);
        i = low + 1;
    }
}

void Clock::renderFree (float* triggers, int n) noexcept
{
    const double period = freePeriodMs / 1000.0 * sampleRate;
    const int low = std::max ((int) ((1.0 - swing) * period), 1);
    const int high = std::max ((int) ((1.0 + swing) * period), 1);

    for (int i = 0; i < n; ++i)
    {
        triggers[i] = (freeCounter == 0 && probabilityPasses (0)) ? 1.0f : 0.0f;
        ++freeCounter;
        if (freeCounter >= (swingToggle ? low : high))
        {
            freeCounter = 0;
            swingToggle = ! swingToggle;
        }
    }
}
} // namespace TorvinDSP
