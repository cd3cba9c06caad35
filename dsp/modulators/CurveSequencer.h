#pragma once

#include "dsp/modulators/Sequencer.h"

#include <array>
#include <atomic>
#include <cstdint>

namespace TorvinDSP
{
// How a curve-sequencer step moves across its length (a = start, b = end level).
namespace CurveKind
{
constexpr int flat = 0;     // a = b = the step's value
constexpr int toNext = 1;   // the step's value to the next step's (1 when the next is a fall)
constexpr int rise = 2;     // the step's value up to 1
constexpr int fall = 3;     // 1 down to the step's value
constexpr int eased = 4;    // as toNext along a half sine
// Any other kind runs from the step's value down to 0.
} // namespace CurveKind

// A 16-step sequencer whose steps draw curves (see CurveKind) from their own
// value towards a target; after each step change the output blends from the
// value it had along a half sine over smoothingSamples. Levels are 0..1
// (-1..1 when bipolar). A per-sample depth pulls both ends of a curve towards
// the centre; per-sample randomness (0..1) adds each step's random deviation
// (within +-0.5). Steps that follow the position take the deviation of their
// number on the grid from beat 0 from the generator (RandomGenerator::at),
// the song's first step none; other steps, and a sequencer without a
// generator, draw one in turn as each step loads.
//
// Step values, curve kinds, the length and the smoothing may be set from any
// thread; the rest is set and rendered on the audio thread.
class CurveSequencer : public Sequencer
{
public:
    CurveSequencer();

    // Curve kind of step index (0..maxSteps - 1; others are ignored), CurveKind. Any thread.
    void setStepCurve (int index, int kind) noexcept;
    int getStepCurve (int index) const noexcept;
    // Samples over which the output blends into the new curve after a step change (0: none). Any thread.
    void setSmoothingSamples (int samples) noexcept;
    // The level both curve ends move towards as the depth falls to 0 (0.5 in the product).
    void setCentre (float newCentre) noexcept { centre = newCentre; }
    // The level the current step starts from before the first step has loaded.
    void setCurrentStepValue (float newValue) noexcept { current.value = initialStepValue = newValue; }
    // Maps the output from 0..1 to -1..1.
    void setBipolar (bool shouldBeBipolar) noexcept { bipolar = shouldBeBipolar; }
    // Steps follow elapsed time at stepsPerBeat instead of triggers.
    void setFreeRun (bool shouldRunFree) noexcept { freeRun = shouldRunFree; }
    // When clear, a time-driven sequence stops at its last step after one pass.
    void setLoop (bool shouldLoop) noexcept { loop = shouldLoop; }
    // When clear, triggers only advance a sequence that sits at its start step.
    void setAdvanceAlways (bool shouldAlwaysAdvance) noexcept { advanceAlways = shouldAlwaysAdvance; }
    // A step index shared with another sequencer (audio thread only; null for none).
    void setExternalIndex (int* index, bool shouldUse) noexcept;

    // A trigger of 1 starts a step on the sample after it (the clock reads the
    // position one sample ahead); a trigger of stepStartsHere starts one on
    // its own sample, where the transport jumped into the step, so that its
    // first sample already moves towards the step's level.
    static constexpr float stepStartsHere = 2.0f;

    // Renders n samples (at most maxBlockSize) of the curve for the stretch
    // starting startSample samples after the host block's first sample.
    // triggers: the clock's step triggers (null: none); depth: 0..1 per sample
    // (null: 1); randomAmount: 0..1 per sample (null: 0); output may be null.
    // Audio thread.
    void renderCurve (const float* triggers, const float* depth, const float* randomAmount,
                      float* output, int n, int startSample) noexcept;

    // Advances n samples in which no trigger comes (the clock stands still), as
    // renderCurve would, but keeps only the last level (getLastOutput). Audio thread.
    void advanceWithoutTriggers (const float* depth, const float* randomAmount, int n, int startSample) noexcept;

    // Back to the state before the first step, as set up: no step loaded, no
    // random deviation drawn, the level of the current step value last set.
    void restart() noexcept override;

    // The last rendered level (before the bipolar mapping).
    float getLastOutput() const noexcept { return lastOutput; }
    // Position inside the current step, 0 to 1.
    double getStepFraction() const noexcept { return stepFraction; }

private:
    // A step as copied when it loads: value and curve kind.
    struct CurveStep
    {
        float value = 0.0f;
        int curve = CurveKind::toNext;
    };

    void loadStep (int steps) noexcept;
    // A random deviation, -0.5 to 0.5, from a value 0..1.
    static float deviationOf (float unit) noexcept { return (unit - 0.5f) * 2.0f * 0.5f; }
    // The deviation of step number step of the grid from beat 0 (needs a generator).
    float deviationOfStep (std::int64_t step) const noexcept;
    // A trigger at sample i of a call starting at startSample.
    void triggerStep (int startSample, int i, int steps) noexcept;
    // At the first step after a restart (sample i of the render): the blend
    // into it as a render that played through would have it there.
    void joinStepInProgress (int startSample, int i, int steps) noexcept;
    void advanceByTime (int steps) noexcept;
    void curveEnds (float depth, float randomAmount, float& a, float& b) const noexcept;
    float levelAt (float depth, float randomAmount) const noexcept;
    void renderPositionSynced (const float* triggers, const float* depth, const float* randomAmount,
                               float* output, int n, int startSample, int steps, int smoothing) noexcept;
    void renderSyncedRun (const float* depth, const float* randomAmount, bool constantInputs,
                          float* output, int from, int to, int startSample, int smoothing) noexcept;
    float smoothedLevelAt (int i, const float* depth, const float* randomAmount, int smoothing) const noexcept;

    std::array<std::atomic<int>, maxSteps> curves;
    std::atomic<int> smoothingSamples { 0 };
    bool bipolar = false;
    bool freeRun = false;
    bool loop = true;
    bool advanceAlways = true;
    bool useExternalIndex = true;
    int* externalIndex = nullptr;
    CurveStep next;
    CurveStep current;
    float centre = 0.0f;
    float lastOutput = 1.0f;
    float smoothStart = 1.0f;
    std::int64_t stepFromPosition = 0;
    double stepFraction = 0.0;
    float initialStepValue = 0.0f;
    float randomCurrent = 0.0f;
    float randomNext = 0.0f;
    int samplesSinceStep = 0;
    // No step loaded since the last restart.
    bool startPending = true;
    // The depth and randomness at the first sample of the current render.
    float renderDepth = 1.0f;
    float renderRandomAmount = 0.0f;
    double stepElapsed = 0.0;
    bool running = true;
    std::uint64_t loopCount = 0;
};
} // namespace TorvinDSP
