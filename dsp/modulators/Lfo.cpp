#include "Lfo.h"

#include "dsp/modulators/MusicalTime.h"
#include "dsp/maths/Random.h"
#include "dsp/maths/Sse2.h"
#include "dsp/maths/VectorRoutines.h"

#include <juce_core/juce_core.h>

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace TorvinDSP
{
namespace
{
constexpr double twoPi = 6.283185307179586;

// The fractional part, always in [0, 1) (also for negative x).
double wrapUnit (double x) noexcept
{
    const double f = x - floorOf (x);
    return f < 1.0 ? f : 0.0;
}

#if COBALT_SSE2
// wrapUnit on two lanes, with the same results: floorOf's steps, its
// truncation done by adding and subtracting 2^52.
inline __m128d wrapUnitPair (__m128d x) noexcept
{
    const __m128d signBit = _mm_set1_pd (-0.0), one = _mm_set1_pd (1.0), big = _mm_set1_pd (4503599627370496.0);
    const __m128d magnitude = _mm_andnot_pd (signBit, x);
    __m128d whole = _mm_sub_pd (_mm_add_pd (magnitude, big), big);
    whole = _mm_sub_pd (whole, _mm_and_pd (_mm_cmpgt_pd (whole, magnitude), one));
    whole = _mm_or_pd (whole, _mm_and_pd (x, signBit));
    whole = _mm_sub_pd (whole, _mm_and_pd (_mm_cmpgt_pd (whole, x), one));
    const __m128d inRange = _mm_cmplt_pd (magnitude, big);
    const __m128d floor = _mm_or_pd (_mm_and_pd (inRange, whole), _mm_andnot_pd (inRange, x));
    const __m128d f = _mm_sub_pd (x, floor);
    return _mm_and_pd (f, _mm_cmplt_pd (f, one));
}
#endif

// wrapUnit over an array in place.
void wrapUnits (double* x, int n) noexcept
{
    int i = 0;
#if COBALT_SSE2
    for (; i + 2 <= n; i += 2)
        _mm_storeu_pd (x + i, wrapUnitPair (_mm_loadu_pd (x + i)));
#endif
    for (; i < n; ++i)
        x[i] = wrapUnit (x[i]);
}

// The synced cycle's positions of samples first .. first + n - 1 of a
// render: the sample's position in beats from its own count (made safe,
// shifted by a fraction of the cycle), offset by a percentage of the cycle,
// over the cycle, wrapped to [0, 1). The cycle is one length for the render,
// or each sample's own (cycles, indexed as the render's samples).
struct SyncedPositions
{
    BeatCount count;
    double cycle;
    const double* cycles;
    double shiftFraction;
    bool shifted;
    const float* offsets;

    // The position before wrapping: cycles from beat 0.
    double unwrappedAt (int i) const noexcept
    {
        const double length = cycles != nullptr ? cycles[i] : cycle;
        double beats = safePosition (count.at (i));
        if (shifted)
            beats += length * shiftFraction;
        const double offset = offsets != nullptr ? offsets[i] : 0.0;
        return (beats + length * offset / 100.0) / length;
    }

    double at (int i) const noexcept { return wrapUnit (unwrappedAt (i)); }

    void render (double* positions, int first, int n) const noexcept
    {
        int i = 0;
#if COBALT_SSE2
        // at() two samples at a time, operation for operation. A constant
        // offset over a constant cycle gives a constant term, and a cycle that
        // is a power of two divides exactly as its exact reciprocal multiplies.
        const __m128d anchor = _mm_set1_pd (count.anchorBeats), perBeat = _mm_set1_pd (count.samplesPerBeat);
        const __m128d zero = _mm_setzero_pd(), infinity = _mm_set1_pd (HUGE_VAL), latest = _mm_set1_pd (maximumPosition);
        const __m128d signBit = _mm_set1_pd (-0.0), hundred = _mm_set1_pd (100.0), shift = _mm_set1_pd (shiftFraction);
        const bool moving = cycles != nullptr;
        const bool constantOffset = ! moving && (offsets == nullptr || (n > 0 && vec::allEqual (offsets + first, offsets[first], n)));
        const double constantTerm = cycle * (offsets != nullptr && n > 0 ? (double) offsets[first] : 0.0) / 100.0;
        int exponent = 0;
        const bool powerOfTwo = ! moving && std::frexp (cycle, &exponent) == 0.5;
        const __m128d reciprocal = _mm_set1_pd (1.0 / cycle);
        const __m128d constantLength = _mm_set1_pd (cycle);

        for (; i + 2 <= n; i += 2)
        {
            const int k = first + i;
            const __m128d length = moving ? _mm_loadu_pd (cycles + k) : constantLength;
            __m128d beats = _mm_add_pd (anchor, _mm_div_pd (_mm_set_pd (count.countAt (k + 1), count.countAt (k)), perBeat));
            const __m128d usable = _mm_and_pd (_mm_cmplt_pd (_mm_andnot_pd (signBit, beats), infinity), _mm_cmpgt_pd (beats, zero));
            beats = _mm_min_pd (_mm_and_pd (beats, usable), latest);
            if (shifted)
                beats = _mm_add_pd (beats, _mm_mul_pd (length, shift));
            const __m128d offset = offsets != nullptr ? _mm_set_pd ((double) offsets[k + 1], (double) offsets[k]) : zero;
            const __m128d term = constantOffset ? _mm_set1_pd (constantTerm) : _mm_div_pd (_mm_mul_pd (length, offset), hundred);
            const __m128d sum = _mm_add_pd (beats, term);
            const __m128d x = powerOfTwo ? _mm_mul_pd (sum, reciprocal) : _mm_div_pd (sum, length);
            _mm_storeu_pd (positions + i, wrapUnitPair (x));
        }
#endif
        for (; i < n; ++i)
            positions[i] = at (first + i);
    }
};

// A free-running rate in Hz within the LFO's limits; NaN or infinity gives the lowest.
float clampedRate (float requested) noexcept
{
    return std::isfinite (requested) ? std::clamp (requested, Lfo::minimumRate, Lfo::maximumRate) : Lfo::minimumRate;
}

} // namespace

Lfo::Lfo() : movingRates ((size_t) maxBlockSize, 0.0)
{
    smoother.prepare (2, 44100.0);
}

void Lfo::prepare (int newNumChannels, double newSampleRate)
{
    ProcessBlock::prepare (newNumChannels, newSampleRate);
    sampleCount = 0;
    reset();
    smoother.prepare (numChannels, sampleRate);
    smoother.setBlockSize (maxBlockSize);
}

void Lfo::reset() noexcept
{
    phaseFromCount = true;
    anchorStep = -1.0;
    followedBeat = false;
}

void Lfo::restart() noexcept
{
    reset();
    heldStep = noStep;
    heldRandom = 0.0f;
    smoother.reset();
}

void Lfo::locate (std::int64_t songSample) noexcept
{
    sampleCount = songSample;
    reset();
}

void Lfo::setTransport (double ppqPosition, int startSample, double newBpm, bool isPlaying) noexcept
{
    setTimeline (ppqPosition, std::max (startSample, 0), newBpm, isPlaying);
}

void Lfo::setTimeline (double anchorBeats, std::int64_t samplesFromAnchor, double newBpm, bool isPlaying) noexcept
{
    bpm = safeTempo (newBpm);
    playing = isPlaying;
    count.anchorBeats = std::isfinite (anchorBeats) ? anchorBeats : 0.0;
    count.first = samplesFromAnchor;
    count.samplesPerBeat = samplesPerBeatAt (bpm, sampleRate);
}

void Lfo::setSyncRate (float wholeNotes) noexcept
{
    jassert (std::isfinite (wholeNotes) && wholeNotes > 0.0f);
    if (std::isfinite (wholeNotes) && wholeNotes > 0.0f)
        syncRate = std::clamp (wholeNotes, 1.0f / 256.0f, 1024.0f);
}

float Lfo::syncRateOf (float wholeNotes) const noexcept
{
    return std::isfinite (wholeNotes) && wholeNotes > 0.0f ? std::clamp (wholeNotes, 1.0f / 256.0f, 1024.0f) : syncRate;
}

void Lfo::setWaveform (int newWaveform) noexcept
{
    const bool known = newWaveform >= 0 && newWaveform < LfoWaveform::count;
    waveform.store (known ? newWaveform : LfoWaveform::sine, std::memory_order_relaxed);
}

void Lfo::process (float* output, int n, const LfoInputs& inputs) noexcept
{
    n = limitBlockLength (n);
    if (n == 0)
        return;

    render (output, n, inputs);
    applyAmplitude (output, n, inputs.amplitude);

    if (smoothOutput)
    {
        BiquadFilterParameters lowPass;
        lowPass.frequency.value = 100.0f;
        lowPass.second.value = -3.0f;
        lowPass.third.value = 0.0f;
        smoother.process (output, n, 0, lowPass);
    }
}

void Lfo::advance (int n, const LfoInputs& inputs) noexcept
{
    n = limitBlockLength (n);
    if (n > 0)
        render (nullptr, n, inputs);
}

void Lfo::render (float* output, int n, const LfoInputs& inputs) noexcept
{
    const int shape = waveform.load (std::memory_order_relaxed);
    if (inputs.syncRate != nullptr && (inputs.standing || vec::allEqual (inputs.syncRate, inputs.syncRate[0], n)))
        syncRate = syncRateOf (inputs.syncRate[0]);
    const bool synced = syncMode.load (std::memory_order_relaxed) == 1;
    if (synced && playing)
    {
        renderSynced (output, n, shape, inputs);
    }
    else
    {
        if (synced && followedBeat)
            continueSyncedCycle (shape, inputs.shift != nullptr ? inputs.shift[0] : 0.0f);
        renderFree (output, n, shape, inputs);
    }
    followedBeat = synced && playing;
}

Lfo::Cycle Lfo::cycle() const noexcept
{
    return { wholeCycles, sampleCount,        heldStep,    fraction,       anchorOffset,  anchorStep,
             nextSyncedPosition, syncedShift, heldRandom, syncRate, phaseFromCount, followedBeat };
}

void Lfo::restoreCycle (const Cycle& saved) noexcept
{
    wholeCycles = saved.wholeCycles;
    sampleCount = saved.sampleCount;
    heldStep = saved.heldStep;
    fraction = saved.fraction;
    anchorOffset = saved.anchorOffset;
    anchorStep = saved.anchorStep;
    nextSyncedPosition = saved.nextSyncedPosition;
    syncedShift = saved.syncedShift;
    heldRandom = saved.heldRandom;
    syncRate = saved.syncRate;
    phaseFromCount = saved.phaseFromCount;
    followedBeat = saved.followedBeat;
}

void Lfo::rewind (std::int64_t samples, const LfoInputs& inputs) noexcept
{
    if (inputs.syncRate != nullptr)
        syncRate = syncRateOf (inputs.syncRate[0]);
    const bool synced = syncMode.load (std::memory_order_relaxed) == 1;
    if (synced && followedBeat && ! playing)
    {
        continueSyncedCycle (waveform.load (std::memory_order_relaxed), inputs.shift != nullptr ? inputs.shift[0] : 0.0f);
        followedBeat = false;
    }
    if (! phaseFromCount)
    {
        // On the line the next render would follow, from where the cycle stands.
        const double step = freeStep (inputs);
        if (step != anchorStep)
        {
            anchorOffset = ((double) wholeCycles + fraction) - (double) sampleCount * step;
            anchorStep = step;
        }
    }
    sampleCount -= samples;
}

double Lfo::freeStep (const LfoInputs& inputs) const noexcept
{
    double periodMs;
    if (syncMode.load (std::memory_order_relaxed) == 1)
        periodMs = 60.0 / bpm * 1000.0 * syncRate * beatsPerWholeNote;
    else
        periodMs = 1000.0 / clampedRate (inputs.freeRate != nullptr ? inputs.freeRate[0] : 0.0f);
    return 1000.0 / periodMs / sampleRate;
}

void Lfo::renderSynced (float* output, int n, int shape, const LfoInputs& inputs) noexcept
{
    // The random waveform steps twice per cycle: its gate runs at half the length.
    const double wholeNoteBeats = beatsPerWholeNote * (shape == LfoWaveform::random ? 0.5 : 1.0);
    const double cycle = syncRate * wholeNoteBeats;
    const float shiftAtStart = inputs.shift != nullptr ? inputs.shift[0] : 0.0f;
    count.samplesPerBeat = samplesPerBeatAt (bpm, sampleRate); // the rate may have changed since the transport was set

    // A moving rate gives every sample its own cycle length, worked out as
    // the constant one is; the position stays locked to the beat.
    const bool moving = inputs.syncRate != nullptr && ! inputs.standing && ! vec::allEqual (inputs.syncRate, inputs.syncRate[0], n);
    double* cycles = moving ? movingRates.data() : nullptr;
    if (moving)
        for (int i = 0; i < n; ++i)
            cycles[i] = syncRateOf (inputs.syncRate[i]) * wholeNoteBeats;
    const SyncedPositions positions { count, cycle, cycles, (double) shiftAtStart, shiftAtStart < 0.0f, inputs.syncOffset };

    // The random waveform's step number changes only where the cycle wraps,
    // unless the cycle's length or offset moves: then it is found per sample.
    const bool stepEverySample = moving || (inputs.syncOffset != nullptr && ! inputs.standing
                                            && ! vec::allEqual (inputs.syncOffset, inputs.syncOffset[0], n));
    double lastPosition = 2.0;
    float randomValue = 0.0f;

    constexpr int chunk = 64;
    double x[chunk];
    if (output == nullptr && shape == LfoWaveform::random)
    {
        // Moving on only: the value held is the last sample's step's, as a render leaves it.
        if (const auto step = (std::int64_t) floorOf (positions.unwrappedAt (n - 1)); step != 0)
            randomOfStep (step);
    }
    for (int start = 0; output != nullptr && start < n; start += chunk)
    {
        const int m = std::min (chunk, n - start);
        positions.render (x, start, m);
        float* out = output + start;

        switch (shape)
        {
            case LfoWaveform::triangle:
                for (int i = 0; i < m; ++i)
                    x[i] += 0.25;
                wrapUnits (x, m);
                for (int i = 0; i < m; ++i)
                    out[i] = (float) (4.0 * (x[i] > 0.5 ? 1.0 - x[i] : x[i]) - 1.0);
                break;
            case LfoWaveform::sawUp:
                for (int i = 0; i < m; ++i)
                    out[i] = (float) (2.0 * x[i] - 1.0);
                break;
            case LfoWaveform::sawDown:
                for (int i = 0; i < m; ++i)
                    out[i] = (float) (1.0 - 2.0 * x[i]);
                break;
            case LfoWaveform::square:
                for (int i = 0; i < m; ++i)
                    out[i] = x[i] > 0.5 ? -1.0f : 1.0f;
                break;
            case LfoWaveform::random:
                // Each step of the grid from beat 0 shows the value of its
                // number; the song's first step shows 0 (no step before it).
                for (int i = 0; i < m; ++i)
                {
                    if (stepEverySample || ! (x[i] >= lastPosition))
                    {
                        const auto step = (std::int64_t) floorOf (positions.unwrappedAt (start + i));
                        randomValue = step == 0 ? 0.0f : randomOfStep (step);
                    }
                    lastPosition = x[i];
                    out[i] = randomValue;
                }
                break;
            default:
                for (int i = 0; i < m; ++i)
                    out[i] = (float) (x[i] * twoPi);
                break;
        }
    }

    if (output != nullptr && shape != LfoWaveform::triangle && shape != LfoWaveform::sawUp && shape != LfoWaveform::sawDown
        && shape != LfoWaveform::square && shape != LfoWaveform::random)
        vec::sin (output, output, n);

    // Where the cycle stands one sample on, at the last sample's length and
    // offset, in whole cycles (the random waveform's half cycles are halved);
    // the shift apart, which the free run applies itself.
    const double lastLength = moving ? cycles[n - 1] : cycle;
    const double offset = inputs.syncOffset != nullptr ? (double) inputs.syncOffset[n - 1] : 0.0;
    const double perCycle = shape == LfoWaveform::random ? 0.5 : 1.0;
    nextSyncedPosition = perCycle * (safePosition (count.at (n)) + lastLength * offset / 100.0) / lastLength;
    syncedShift = perCycle * (double) std::min (shiftAtStart, 0.0f);
}

void Lfo::continueSyncedCycle (int shape, float shift) noexcept
{
    double position;
    if (shape == LfoWaveform::random)
    {
        // The synced run showed step floor (2 x (position + shift)); the free
        // one shows step floor (2p - late) + 1 at p, its steps |shift| of a
        // cycle (at most a half) late. Placed where the two agree, the free
        // run goes on from the same step, through the same numbers, on the
        // same beat. The song's first step shows 0, which it keeps.
        const double shown = 2.0 * (nextSyncedPosition + syncedShift);
        const double late = std::min (-2.0 * (double) std::min (shift, 0.0f), 1.0);
        position = 0.5 * (shown + late - 1.0);
        if (floorOf (shown) == 0.0)
        {
            heldStep = 0;
            heldRandom = 0.0f;
        }
    }
    else
    {
        // Free-running, the sine and the triangle stand a quarter cycle behind the synced ones.
        const bool quarterBehind = shape != LfoWaveform::sawUp && shape != LfoWaveform::sawDown && shape != LfoWaveform::square;
        position = nextSyncedPosition + (quarterBehind ? 0.25 : 0.0);
    }
    const double whole = floorOf (position);
    wholeCycles = (std::int64_t) whole;
    fraction = wrapUnit (position - whole);
    phaseFromCount = false;
    anchorStep = -1.0;
}

void Lfo::renderFree (float* output, int n, int shape, const LfoInputs& inputs) noexcept
{
    const bool synced = syncMode.load (std::memory_order_relaxed) == 1;
    const float* moving = synced ? inputs.syncRate : inputs.freeRate;
    if (moving != nullptr && ! inputs.standing && ! vec::allEqual (moving, moving[0], n))
    {
        // A moving rate (a ramp, a modulation) advances every sample by its
        // own rate, so the waveform does not depend on where blocks begin.
        // Stopped, a synced rate runs at the period of its note length.
        double* rates = movingRates.data();
        for (int i = 0; i < n; ++i)
            rates[i] = synced ? 1000.0 / (60.0 / bpm * 1000.0 * syncRateOf (moving[i]) * beatsPerWholeNote)
                              : (double) clampedRate (moving[i]);
        renderFreeMoving (output, n, shape, inputs, rates);
        return;
    }

    const double step = freeStep (inputs);
    if (phaseFromCount)
    {
        anchorOffset = 0.0;
        anchorStep = step;
        phaseFromCount = false;
    }
    else if (step != anchorStep)
    {
        anchorOffset = ((double) wholeCycles + fraction) - (double) sampleCount * step;
        anchorStep = step;
    }
    // The count as a double plus the index is the exact sum below 2^53, and vectorises.
    const double firstCount = (double) sampleCount;
    const auto positionAt = [this, step, firstCount] (int i) { return anchorOffset + (firstCount + (double) i) * step; };

    float* x = phases.data();
    const double firstPosition = positionAt (0), lastPosition = positionAt (n);
    if (output == nullptr)
    {
        // Moving on only: the value held is the last sample's step's, as a render leaves it.
        if (shape == LfoWaveform::random)
            freeRandomAt (positionAt (n - 1), inputs.shift != nullptr ? inputs.shift[0] : 0.0f);
    }
    else if (firstPosition >= 0.0 && lastPosition < 2147483647.0)
    {
        // Positions from 0 below 2^31: the integer conversion is their floor,
        // the fraction is exact (so below 1), and the loop vectorises.
        vec::fractionsOfLine (x, anchorOffset, firstCount, step, n);
    }
    else
    {
        for (int i = 0; i < n; ++i)
            x[i] = (float) wrapUnit (positionAt (i));
    }

    if (output != nullptr && shape == LfoWaveform::random)
    {
        const float shift = inputs.shift != nullptr ? inputs.shift[0] : 0.0f;
        if (shift == 0.0f)
        {
            // Unshifted, a step is a half cycle: each run of samples in one
            // takes its value at once, up to the first sample in the next (an
            // estimate from the line of positions, settled by the same test).
            const auto halfAt = [&] (int i) { return (std::int64_t) floorOf (2.0 * positionAt (i)); };
            for (int i = 0; i < n;)
            {
                const auto half = halfAt (i);
                const float value = randomOfStep (half + 1);
                const double next = (0.5 * (double) (half + 1) - anchorOffset) / step - firstCount;
                int end = (int) std::clamp (std::ceil (next), (double) (i + 1), (double) n);
                while (end > i + 1 && halfAt (end - 1) != half)
                    --end;
                while (end < n && halfAt (end) == half)
                    ++end;
                std::fill (output + i, output + end, value);
                i = end;
            }
        }
        else
        {
            for (int i = 0; i < n; ++i)
                output[i] = freeRandomAt (positionAt (i), shift);
        }
    }

    sampleCount += n;
    const double end = floorOf (lastPosition);
    wholeCycles = (std::int64_t) end;
    fraction = std::clamp (lastPosition - end, 0.0, 1.0);
    if (fraction >= 1.0)
    {
        ++wholeCycles;
        fraction = 0.0;
    }

    if (output != nullptr)
        shapeFree (output, n, shape, inputs);
}

void Lfo::renderFreeMoving (float* output, int n, int shape, const LfoInputs& inputs, const double* ratesHz) noexcept
{
    const double inverseRate = 1.0 / sampleRate;
    if (phaseFromCount)
    {
        // From the count at the rate in force at the first sample.
        const double position = (double) sampleCount * ratesHz[0] * inverseRate;
        const double whole = floorOf (position);
        wholeCycles = (std::int64_t) whole;
        fraction = wrapUnit (position - whole);
        phaseFromCount = false;
    }

    float* x = phases.data();
    const float shift = inputs.shift != nullptr ? inputs.shift[0] : 0.0f;
    double position = fraction;
    double last = 0.0;
    for (int i = 0; i < n; ++i)
    {
        x[i] = (float) position;
        last = (double) wholeCycles + position;
        if (output != nullptr && shape == LfoWaveform::random)
            output[i] = freeRandomAt (last, shift);
        // The position stays in [0, 1) and the step is below 1: at most one wrap.
        const double next = position + ratesHz[i] * inverseRate;
        if (next >= 1.0)
        {
            position = next - 1.0;
            ++wholeCycles;
        }
        else
        {
            position = next;
        }
    }
    fraction = position;
    sampleCount += n;
    anchorStep = -1.0; // the next constant rate counts from here

    if (output == nullptr)
    {
        // Moving on only: the value held is the last sample's step's, as a render leaves it.
        if (shape == LfoWaveform::random)
            freeRandomAt (last, shift);
        return;
    }
    shapeFree (output, n, shape, inputs);
}

void Lfo::shapeFree (float* output, int n, int shape, const LfoInputs& inputs) noexcept
{
    float* x = phases.data();
    if (inputs.shift != nullptr && inputs.shift[0] < 0.0f)
        for (int i = 0; i < n; ++i)
            x[i] = (float) wrapUnit ((double) x[i] + inputs.shift[i] + 1.0);

    // Free-running, sine and triangle start at -1 (the synced ones start at 0 and rise).
    switch (shape)
    {
        case LfoWaveform::triangle:
            for (int i = 0; i < n; ++i)
                output[i] = 4.0f * std::min (x[i], 1.0f - x[i]) - 1.0f;
            break;
        case LfoWaveform::sawUp:
            for (int i = 0; i < n; ++i)
                output[i] = 2.0f * x[i] - 1.0f;
            break;
        case LfoWaveform::sawDown:
            for (int i = 0; i < n; ++i)
                output[i] = 1.0f - 2.0f * x[i];
            break;
        case LfoWaveform::square:
            for (int i = 0; i < n; ++i)
                output[i] = x[i] < 0.5f ? 1.0f : -1.0f;
            break;
        case LfoWaveform::random:
            break;
        default:
            for (int i = 0; i < n; ++i)
                output[i] = (float) (twoPi * x[i] - twoPi * 0.25);
            vec::sin (output, output, n);
            break;
    }
}

float Lfo::freeRandomAt (double position, float shift) noexcept
{
    // Steps every half cycle; the first step from the count's zero is number 1.
    const double halves = floorOf (2.0 * position);
    auto step = (std::int64_t) halves + 1;
    if (shift <= 0.0f && position - 0.5 * halves < -(double) shift)
        --step;
    return randomOfStep (step);
}

float Lfo::randomOfStep (std::int64_t step) noexcept
{
    if (step != heldStep && generateRandom)
    {
        heldStep = step;
        heldRandom = randomUnitAt (randomSource, step) * 2.0f - 1.0f;
    }
    return heldRandom;
}

void Lfo::applyAmplitude (float* output, int n, const float* amplitude) const noexcept
{
    if (amplitude == nullptr)
        return;

    for (int i = 0; i < n; ++i)
    {
        const float gain = amplitude[i] * 0.01f;
        output[i] *= squareAmplitude ? gain * gain : gain;
    }
}
} // namespace TorvinDSP
