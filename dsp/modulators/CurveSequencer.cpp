#include "CurveSequencer.h"

#include "dsp/modulators/MusicalTime.h"
#include "dsp/maths/Random.h"
#include "dsp/maths/Sse2.h"
#include "dsp/maths/VectorRoutines.h"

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
    return std::sin (t * pi - pi * 0.5f) * 0.5f + 0.5f;
}
// The first sample from on whose trigger is positive, or n.
int nextTrigger (const float* triggers, int from, int n) noexcept
{
    int i = from;
#if COBALT_SSE2
    const __m128 zero = _mm_setzero_ps();
    while (i + 4 <= n && _mm_movemask_ps (_mm_cmpgt_ps (_mm_loadu_ps (triggers + i), zero)) == 0)
        i += 4;
#endif
    while (i < n && ! (triggers[i] > 0.0f))
        ++i;
    return i;
}
} // namespace

CurveSequencer::CurveSequencer()
{
    for (auto& c : curves)
        c.store (CurveKind::toNext, std::memory_order_relaxed);
}

void CurveSequencer::setStepCurve (int index, int kind) noexcept
{
    jassert (index >= 0 && index < maxSteps);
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
    smoothingSamples.store (std::max (samples, 0), std::memory_order_relaxed);
}

void CurveSequencer::setExternalIndex (int* index, bool shouldUse) noexcept
{
    externalIndex = index;
    useExternalIndex = shouldUse;
}

void CurveSequencer::restart() noexcept
{
    Sequencer::restart();
    stepElapsed = 0.0;
    samplesSinceStep = 0;
    stepFraction = 0.0;
    stepFromPosition = 0;
    loopCount = 0;
    current = next = CurveStep {};
    current.value = initialStepValue;
    randomCurrent = randomNext = 0.0f;
    lastOutput = smoothStart = levelAt (1.0f, 0.0f);
    startPending = true;
}

void CurveSequencer::loadStep (int steps) noexcept
{
    currentStep = (int) floorModulo (std::max (currentStep, 0), steps);
    const int following = currentStep + 1 < steps ? currentStep + 1 : 0;

    next = { getStepValue (following), getStepCurve (following) };
    current = { getStepValue (currentStep), getStepCurve (currentStep) };

    smoothStart = lastOutput;
    if (positionSync && ! freeRun && randomSource != nullptr)
    {
        // Steps that follow the position take the deviations of their own
        // numbers on the song's grid, wherever playback started.
        randomCurrent = deviationOfStep (stepFromPosition);
        randomNext = deviationOfStep (stepFromPosition + 1);
    }
    else
    {
        randomCurrent = randomNext;
        randomNext = deviationOf (nextRandomUnit (randomSource));
    }
    samplesSinceStep = 0;
}

float CurveSequencer::deviationOfStep (std::int64_t step) const noexcept
{
    // The song's first step has none, as no step before it drew one for it.
    return step <= 0 ? 0.0f : deviationOf (randomSource->unitAt (step));
}

void CurveSequencer::triggerStep (int startSample, int i, int steps) noexcept
{
    const bool starting = startPending;
    startPending = false;
    if (positionSync)
    {
        stepFromPosition = stepNumberAt (startSample, i);
        currentStep = (int) floorModulo (stepFromPosition, steps);
    }
    else if (advanceAlways || currentStep == startStep)
    {
        ++triggerCount;
        stepElapsed = 0.0;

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

    loadStep (steps);
    if (starting && positionSync && ! freeRun)
        joinStepInProgress (startSample, i, steps);
}

void CurveSequencer::joinStepInProgress (int startSample, int i, int steps) noexcept
{
    // A render that played through entered this step at its own trigger,
    // from the level the step before had on the sample before it; a start
    // takes up that blend where it stands, so that the render from the start
    // is the song's. The song's first step has no step before it: no blend.
    const auto step = stepFromPosition;
    if (step <= 0)
    {
        samplesSinceStep = std::numeric_limits<int>::max();
        return;
    }

    // The trigger fell on the first sample whose next sample's line reached
    // the step (the clock's rule), at most a step's length back.
    const auto lineReached = [&] (std::int64_t k) { return count.lineAt ((std::int64_t) startSample + k + 1, stepsPerBeat) >= step; };
    auto low = (std::int64_t) i - (std::int64_t) std::ceil (count.samplesPerBeat / stepsPerBeat) - 2;
    auto high = (std::int64_t) i;
    if (! lineReached (high) || lineReached (low))
        return;
    while (high - low > 1)
    {
        const auto middle = low + (high - low) / 2;
        (lineReached (middle) ? high : low) = middle;
    }
    samplesSinceStep = (int) std::min<std::int64_t> ((std::int64_t) i - high, std::numeric_limits<int>::max());

    // The step before, on the sample before the trigger, as it rendered then.
    const auto before = (int) floorModulo (step - 1, steps);
    const CurveStep loaded = current, following = next;
    const float ownDeviation = randomCurrent, nextDeviation = randomNext;
    current = { getStepValue (before), getStepCurve (before) };
    next = loaded;
    randomNext = ownDeviation;
    randomCurrent = randomSource != nullptr ? deviationOfStep (step - 1) : ownDeviation;
    // Read one sample ahead, as positionAt reads the sample before the trigger.
    const double beats = safePosition (count.at ((std::int64_t) startSample + high));
    const double fractionThen = std::clamp (stepsPerBeat * beats - (double) (step - 1), 0.0, 1.0);
    float a, b;
    curveEnds (renderDepth, renderRandomAmount, a, b);
    auto t = (float) fractionThen;
    if (current.curve == CurveKind::eased)
        t = halfSine (t);
    smoothStart = (1.0f - t) * a + t * b;
    current = loaded;
    next = following;
    randomCurrent = ownDeviation;
    randomNext = nextDeviation;
}

void CurveSequencer::advanceByTime (int steps) noexcept
{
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
        stepFraction = f - 1.0;
        stepElapsed = (f - 1.0) / stepsPerBeat;
        currentStep = (int) floorModulo (currentStep + 1, steps);
        ++loopCount;
        loadStep (steps);
    }
}

void CurveSequencer::curveEnds (float depth, float randomAmount, float& a, float& b) const noexcept
{
    const float ownValue = randomAmount * randomCurrent + current.value;
    const float nextValue = randomAmount * randomNext + next.value;

    a = ownValue;
    b = ownValue;
    switch (current.curve)
    {
        case CurveKind::flat:   break;
        case CurveKind::toNext:
        case CurveKind::eased:  b = next.curve == CurveKind::fall ? 1.0f : nextValue; break;
        case CurveKind::rise:   b = 1.0f; break;
        case CurveKind::fall:   a = 1.0f; break;
        default:                b = 0.0f; break;
    }

    a = centre - (centre - std::clamp (a, 0.0f, 1.0f)) * depth;
    b = centre - (centre - std::clamp (b, 0.0f, 1.0f)) * depth;
}

float CurveSequencer::levelAt (float depth, float randomAmount) const noexcept
{
    float a, b;
    curveEnds (depth, randomAmount, a, b);

    auto t = (float) stepFraction;
    if (current.curve == CurveKind::eased)
        t = halfSine (t);

    return (1.0f - t) * a + t * b;
}

float CurveSequencer::smoothedLevelAt (int i, const float* depth, const float* randomAmount, int smoothing) const noexcept
{
    const float r = randomAmount != nullptr ? std::clamp (randomAmount[i], 0.0f, 1.0f) : 0.0f;
    float v = levelAt (depth != nullptr ? depth[i] : 1.0f, r);

    if (samplesSinceStep < smoothing)
    {
        const float w = halfSine ((float) samplesSinceStep / (float) smoothing);
        v = (1.0f - w) * smoothStart + w * v;
    }
    return v;
}

void CurveSequencer::renderCurve (const float* triggers, const float* depth, const float* randomAmount,
                                  float* output, int n, int startSample) noexcept
{
    n = beginRender (n, startSample);
    const int steps = activeLength();
    const int smoothing = smoothingSamples.load (std::memory_order_relaxed);
    if (n > 0)
    {
        renderDepth = depth != nullptr ? depth[0] : 1.0f;
        renderRandomAmount = randomAmount != nullptr ? std::clamp (randomAmount[0], 0.0f, 1.0f) : 0.0f;
    }

    if (positionSync && ! freeRun)
    {
        renderPositionSynced (triggers, depth, randomAmount, output, n, startSample, steps, smoothing);
        return;
    }

    for (int i = 0; i < n; ++i)
    {
        const double beats = positionAt (startSample, i);

        if (freeRun || running)
            stepElapsed += beatsPerSample;

        if (freeRun)
        {
            if (currentStep == startStep)
                loadStep (steps);
        }
        else if (triggers != nullptr && triggers[i] > 0.0f)
        {
            triggerStep (startSample, i, steps);
            if (triggers[i] >= stepStartsHere)
                samplesSinceStep = 1;
        }

        if (positionSync)
            stepFraction = std::clamp (stepsPerBeat * beats - (double) stepFromPosition, 0.0, 1.0);
        else
            advanceByTime (steps);

        const float v = smoothedLevelAt (i, depth, randomAmount, smoothing);
        lastOutput = v;
        if (output != nullptr)
            output[i] = bipolar ? v * 2.0f - 1.0f : v;
        if (samplesSinceStep < std::numeric_limits<int>::max())
            ++samplesSinceStep;
    }
}

void CurveSequencer::renderPositionSynced (const float* triggers, const float* depth, const float* randomAmount,
                                           float* output, int n, int startSample, int steps, int smoothing) noexcept
{
    if (n == 0)
        return;

    // The position drives the steps in this mode; the elapsed time is only
    // carried for a later switch to trigger-driven steps.
    if (running)
        stepElapsed += beatsPerSample * (double) n;

    // Depth and randomness usually stand still through a block: the curve's
    // ends are then worked out once per run instead of once per sample.
    const bool constantInputs = (depth == nullptr || vec::allEqual (depth + 1, depth[0], n - 1))
                                && (randomAmount == nullptr || vec::allEqual (randomAmount + 1, randomAmount[0], n - 1));

    // Between two triggers the step stands, and each sample's level depends
    // on its own position alone.
    for (int i = 0; i < n;)
    {
        if (triggers != nullptr && triggers[i] > 0.0f)
        {
            triggerStep (startSample, i, steps);
            if (triggers[i] >= stepStartsHere)
                samplesSinceStep = 1;
        }

        const int end = triggers != nullptr ? nextTrigger (triggers, i + 1, n) : n;

        renderSyncedRun (depth, randomAmount, constantInputs, output, i, end, startSample, smoothing);
        i = end;
    }
}

void CurveSequencer::renderSyncedRun (const float* depth, const float* randomAmount, bool constantInputs,
                                      float* output, int from, int to, int startSample, int smoothing) noexcept
{
    const double fromStep = (double) stepFromPosition;
    const double perBeat = stepsPerBeat;
    const bool eased = current.curve == CurveKind::eased;
    const auto depthAt = [depth] (int k) { return depth != nullptr ? depth[k] : 1.0f; };
    const auto randomAt = [randomAmount] (int k) { return randomAmount != nullptr ? std::clamp (randomAmount[k], 0.0f, 1.0f) : 0.0f; };

    float a = 0.0f, b = 0.0f;
    if (constantInputs)
        curveEnds (depthAt (from), randomAt (from), a, b);

    const auto fractionAt = [&] (int k) { return std::clamp (perBeat * positionAt (startSample, k) - fromStep, 0.0, 1.0); };
    const auto levelOf = [&] (int k) {
        if (! constantInputs)
            curveEnds (depthAt (k), randomAt (k), a, b);
        auto t = (float) fractionAt (k);
        if (eased)
            t = halfSine (t);
        return (1.0f - t) * a + t * b;
    };
    const auto smoothedLevelOf = [&] (int k) {
        // Counted as the per-sample count would be, saturating at the int range.
        const auto since = std::min<std::int64_t> ((std::int64_t) samplesSinceStep + (k - from), std::numeric_limits<int>::max());
        float v = levelOf (k);
        if (since < smoothing)
        {
            const float w = halfSine ((float) since / (float) smoothing);
            v = (1.0f - w) * smoothStart + w * v;
        }
        return v;
    };

    if (output != nullptr)
    {
        // The blend into the new step covers the run's first samples at most.
        const auto blendEnd = (int) std::clamp<std::int64_t> ((std::int64_t) from + smoothing - samplesSinceStep, from, to);
        for (int k = from; k < blendEnd; ++k)
        {
            const float v = smoothedLevelOf (k);
            output[k] = bipolar ? v * 2.0f - 1.0f : v;
        }
        int k = blendEnd;
#if COBALT_SSE2
        // Four samples at a time where the curve's ends stand still and no
        // position needs limiting (positions only grow within a call), with
        // the same operations in the same order as the plain loop below.
        const double firstBeats = count.at ((std::int64_t) startSample + blendEnd + 1);
        const double lastBeats = count.at ((std::int64_t) startSample + to);
        if (constantInputs && ! eased && firstBeats > 0.0 && lastBeats < maximumPosition)
        {
            const __m128d origin = _mm_set1_pd (count.anchorBeats), perBeatSamples = _mm_set1_pd (count.samplesPerBeat);
            const __m128d scale = _mm_set1_pd (perBeat), offset = _mm_set1_pd (fromStep);
            const __m128d zero = _mm_setzero_pd(), one = _mm_set1_pd (1.0);
            const __m128 start = _mm_set1_ps (a), end = _mm_set1_ps (b), unit = _mm_set1_ps (1.0f), two = _mm_set1_ps (2.0f);
            const auto fractions = [&] (__m128d samples) {
                const __m128d beats = _mm_add_pd (origin, _mm_div_pd (samples, perBeatSamples));
                const __m128d f = _mm_sub_pd (_mm_mul_pd (scale, beats), offset);
                return _mm_cvtpd_ps (_mm_min_pd (_mm_max_pd (zero, f), one));
            };
            __m128d low = _mm_set_pd (count.countAt ((std::int64_t) startSample + k + 2), count.countAt ((std::int64_t) startSample + k + 1));
            const __m128d two64 = _mm_set1_pd (2.0), four64 = _mm_set1_pd (4.0);
            for (; k + 4 <= to; k += 4)
            {
                const __m128 t = _mm_movelh_ps (fractions (low), fractions (_mm_add_pd (low, two64)));
                __m128 v = _mm_add_ps (_mm_mul_ps (_mm_sub_ps (unit, t), start), _mm_mul_ps (t, end));
                if (bipolar)
                    v = _mm_sub_ps (_mm_mul_ps (v, two), unit);
                _mm_storeu_ps (output + k, v);
                low = _mm_add_pd (low, four64);
            }
        }
#endif
        for (; k < to; ++k)
        {
            const float v = levelOf (k);
            output[k] = bipolar ? v * 2.0f - 1.0f : v;
        }
    }

    const int last = to - 1;
    stepFraction = fractionAt (last);
    lastOutput = smoothedLevelOf (last);
    constexpr int longest = std::numeric_limits<int>::max();
    samplesSinceStep = samplesSinceStep < longest - (to - from) ? samplesSinceStep + (to - from) : longest;
}

void CurveSequencer::advanceWithoutTriggers (const float* depth, const float* randomAmount, int n, int startSample) noexcept
{
    if (freeRun || ! positionSync)
    {
        // Time alone moves these through their steps: render sample by sample.
        renderCurve (nullptr, depth, randomAmount, nullptr, n, startSample);
        return;
    }

    // Synced to the position and never triggered, no step loads: only the
    // fraction of the step, the time since it loaded and the level move, and
    // the level that stays is the last sample's.
    n = beginRender (n, startSample);
    if (n == 0)
        return;

    // The position drives the steps in this mode; the elapsed time is only
    // carried for a later switch to trigger-driven steps.
    if (running)
        stepElapsed += beatsPerSample * (double) n;

    const int last = n - 1;
    stepFraction = std::clamp (stepsPerBeat * positionAt (startSample, last) - (double) stepFromPosition, 0.0, 1.0);

    constexpr int longest = std::numeric_limits<int>::max();
    samplesSinceStep = samplesSinceStep < longest - last ? samplesSinceStep + last : longest;
    lastOutput = smoothedLevelAt (last, depth, randomAmount, smoothingSamples.load (std::memory_order_relaxed));
    if (samplesSinceStep < longest)
        ++samplesSinceStep;
}
} // namespace TorvinDSP
