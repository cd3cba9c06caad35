#pragma once

#include "dsp/modulators/MusicalTime.h"
#include "dsp/blocks/ProcessBlock.h"
#include "dsp/maths/Random.h"

#include <array>
#include <atomic>
#include <cstdint>

namespace TorvinDSP
{
// A step sequencer of up to maxSteps steps that outputs a held value per step.
// Each trigger (a positive sample of the trigger buffer) either takes the step
// from the musical position (positionSync, the default) or advances by one
// step every stepsPerTrigger triggers, wrapping at the length.
//
// Step values and the length may be set from any thread; everything else is
// set and rendered on the audio thread. Set the transport before every call.
class Sequencer : public ProcessBlock
{
public:
    // The number of steps every sequencer owns.
    static constexpr int maxSteps = 16;

    Sequencer();

    // The host transport for the next call: position of the host block's
    // first sample in beats (quarter notes; negative waits at 0) and tempo in
    // BPM (non-finite or non-positive means 120).
    void setTransport (double ppqPosition, double bpm) noexcept;
    // The same from a running count (see BeatCount): the next call's first
    // sample lies samplesFromAnchor samples after the sample at anchorBeats.
    void setTimeline (double anchorBeats, std::int64_t samplesFromAnchor, double bpm) noexcept;
    // Steps per beat (positive; 0.0625 to 16 in the product).
    void setStepsPerBeat (double newStepsPerBeat) noexcept;
    // Number of steps played, clamped to 1..maxSteps. Any thread.
    void setLength (int newLength) noexcept;
    int getLength() const noexcept { return length.load (std::memory_order_relaxed); }
    // Value of step index (0..maxSteps - 1; others are ignored), 0 to 1 in the product. Any thread.
    void setStepValue (int index, float newValue) noexcept;
    float getStepValue (int index) const noexcept;
    // Whether a trigger takes the step from the position (true) or advances one step.
    void setPositionSync (bool shouldSync) noexcept { positionSync = shouldSync; }
    // Triggers needed to advance one step when not position-synced (at least 1).
    void setStepsPerTrigger (int triggers) noexcept;
    // The step a restart returns to (-1: before the first step).
    void setStartStep (int step) noexcept { startStep = step; }
    // Random deviation in percent of a step added to each step's value (base sequencer only).
    void setRandomness (float percent) noexcept { randomness = percent; }
    // The generator random deviations are drawn from (not owned; null: the process-wide one).
    void setRandomGenerator (RandomGenerator* generator) noexcept { randomSource = generator; }

    // Writes n samples (at most maxBlockSize) of the held step value, for the
    // stretch starting startSample samples after the first sample the
    // transport was set for.
    virtual void process (const float* triggers, float* output, int n, int startSample) noexcept;
    // Returns to the start step and clears the trigger count and the held value.
    virtual void restart() noexcept;

    // The playing step, or -1 before the first trigger.
    int getCurrentStep() const noexcept { return currentStep; }

protected:
    // Starts a render: clamps startSample at 0, takes the tempo's beats per
    // sample and returns n limited to 0..maxBlockSize.
    int beginRender (int n, int& startSample) noexcept;
    // The position of sample i of a call starting at startSample, read one
    // sample ahead as the step grid expects; never negative.
    double positionAt (int startSample, int i) const noexcept
    {
        return safePosition (count.at ((std::int64_t) startSample + i + 1));
    }
    // The number of the step, counted from 0 at beat 0, that sample i of a
    // call starting at startSample plays: read one sample ahead, as
    // positionAt, by the rule the clock finds its ticks by (BeatCount::lineAt),
    // so a step that begins exactly on a sample plays from that sample.
    std::int64_t stepNumberAt (int startSample, int i) const noexcept
    {
        return count.lineAt ((std::int64_t) startSample + i + 1, stepsPerBeat);
    }
    // The length clamped to 1..maxSteps.
    int activeLength() const noexcept;

    int startStep = -1;
    bool positionSync = true;
    float randomness = 0.0f;
    int stepsPerTrigger = 1;
    std::array<std::atomic<float>, maxSteps> stepValues;
    double stepsPerBeat = 4.0;
    int currentStep = -1;
    std::atomic<int> length { maxSteps };
    BeatCount count;
    double bpm = 120.0;
    double beatsPerSample = 0.0;
    int triggerCount = 0;
    float value = 0.0f;
    float randomOffset = 0.0f;
    RandomGenerator* randomSource = nullptr;
};
} // namespace TorvinDSP
