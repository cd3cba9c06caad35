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

    double at (int i) const noexcept
    {
        const double length = cycles != nullptr ? cycles[i] : cycle;
        double beats = safePosition (count.at (i));
        if (shifted)
            beats += length * shiftFraction;
        const double offset = offsets != nullptr ? offsets[i] : 0.0;
        return wrapUnit ((beats + length * offset / 100.0) / length);
    }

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

// How many of the next steps timer += step (rounded as each addition rounds)
// can be taken at once, as timer + k x delta: those that stay below limit and
// within timer's binary exponent, where every addition rounds step to the same
// multiple delta of the timer's unit in the last place. Stores delta; 0 when
// no step qualifies (a timer of 0, a step about to reach the next exponent, or
// one that rounds half-way), which leaves the next step to a plain addition.
int exactRun (double timer, double step, double limit, int maxSteps, double& delta) noexcept
{
    if (! (timer > 0.0) || ! std::isfinite (timer) || maxSteps <= 0)
        return 0;
    int exponent = 0;
    std::frexp (timer, &exponent);
    const double top = std::ldexp (1.0, exponent);
    const double unit = std::ldexp (1.0, exponent - 53);
    const double next = timer + step;
    if (! (next < top) || step < 4.0 * unit)
        return 0;
    delta = next - timer; // exact: both lie in timer's exponent
    if (std::abs (step - delta) * 2.0 == unit)
        return 0;

    limit = std::min (limit, top);
    // timer + k delta stays exact below top, and rounds to top or beyond above
    // it, so each comparison below is that of the exact value.
    const double estimate = std::floor ((limit - timer) / delta);
    int k = (int) std::clamp (estimate, 0.0, (double) maxSteps);
    while (k > 0 && ! (timer + (double) k * delta < limit))
        --k;
    while (k < maxSteps && timer + (double) (k + 1) * delta < limit)
        ++k;
    return k;
}
} // namespace

Lfo::Lfo() : movingRates ((size_t) maxBlockSize, 0.0)
{
    smoother.prepare (2, 44100.0);
}

void Lfo::prepare (int newNumChannels, double newSampleRate)
{
    ProcessBlock::prepare (newNumChannels, newSampleRate);
    reset();
    smoother.prepare (numChannels, sampleRate);
    smoother.setBlockSize (maxBlockSize);
}

void Lfo::reset() noexcept
{
    cyclePosition = 0.0;
    anchorStep = -1.0;
    followedBeat = false;
}

void Lfo::restart() noexcept
{
    reset();
    randomTimer = initialRandomTimer;
    heldRandom = pendingRandom = syncedRandom = 0.0f;
    gateOpen = false;
    smoother.reset();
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

    const int shape = waveform.load (std::memory_order_relaxed);
    // The random steps' timer runs on under any waveform, so a switch to the
    // random one keeps their beat, but only the random waveform draws.
    drawing = shape == LfoWaveform::random;
    if (inputs.syncRate != nullptr && vec::allEqual (inputs.syncRate, inputs.syncRate[0], n))
        syncRate = syncRateOf (inputs.syncRate[0]);
    const bool synced = syncMode.load (std::memory_order_relaxed) == 1;
    if (synced && playing)
    {
        renderSynced (output, n, shape, inputs);
    }
    else
    {
        if (synced && followedBeat)
            continueSyncedCycle (shape);
        renderFree (output, n, shape, inputs);
    }
    followedBeat = synced && playing;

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

void Lfo::renderSynced (float* output, int n, int shape, const LfoInputs& inputs) noexcept
{
    // The random waveform steps twice per cycle: its gate runs at half the length.
    const double wholeNoteBeats = beatsPerWholeNote * (shape == LfoWaveform::random ? 0.5 : 1.0);
    const double cycle = syncRate * wholeNoteBeats;
    const float shiftAtStart = inputs.shift != nullptr ? inputs.shift[0] : 0.0f;
    count.samplesPerBeat = samplesPerBeatAt (bpm, sampleRate); // the rate may have changed since the transport was set

    // A moving rate gives every sample its own cycle length, worked out as
    // the constant one is; the position stays locked to the beat.
    const bool moving = inputs.syncRate != nullptr && ! vec::allEqual (inputs.syncRate, inputs.syncRate[0], n);
    double* cycles = moving ? movingRates.data() : nullptr;
    if (moving)
        for (int i = 0; i < n; ++i)
            cycles[i] = syncRateOf (inputs.syncRate[i]) * wholeNoteBeats;
    const SyncedPositions positions { count, cycle, cycles, (double) shiftAtStart, shiftAtStart < 0.0f, inputs.syncOffset };

    constexpr int chunk = 64;
    double x[chunk];
    for (int start = 0; start < n; start += chunk)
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
                for (int i = 0; i < m; ++i)
                {
                    if (x[i] > 0.5)
                    {
                        gateOpen = true;
                    }
                    else if (gateOpen)
                    {
                        gateOpen = false;
                        syncedRandom = drawFree (syncedRandom);
                    }
                    out[i] = syncedRandom;
                }
                break;
            default:
                for (int i = 0; i < m; ++i)
                    out[i] = (float) (x[i] * twoPi);
                break;
        }
    }

    if (shape != LfoWaveform::triangle && shape != LfoWaveform::sawUp && shape != LfoWaveform::sawDown
        && shape != LfoWaveform::square && shape != LfoWaveform::random)
        vec::sin (output, output, n);

    // Where the cycle stands one sample on, at the last sample's length and
    // offset; without the shift, which the free run applies itself.
    const double lastLength = moving ? cycles[n - 1] : cycle;
    const double offset = inputs.syncOffset != nullptr ? (double) inputs.syncOffset[n - 1] : 0.0;
    nextSyncedPosition = wrapUnit ((safePosition (count.at (n)) + lastLength * offset / 100.0) / lastLength);
}

void Lfo::continueSyncedCycle (int shape) noexcept
{
    if (shape == LfoWaveform::random)
    {
        // The synced steps draw at each wrap of their half cycle, the free
        // ones a half period after their last draw: the same beat.
        const double periodMs = 60.0 / bpm * 1000.0 * syncRate * beatsPerWholeNote;
        randomTimer = nextSyncedPosition * periodMs * 0.5;
        heldRandom = pendingRandom = syncedRandom;
        cyclePosition = nextSyncedPosition * 0.5;
    }
    else
    {
        // Free-running, the sine and the triangle stand a quarter cycle behind the synced ones.
        const bool quarterBehind = shape != LfoWaveform::sawUp && shape != LfoWaveform::sawDown && shape != LfoWaveform::square;
        cyclePosition = wrapUnit (nextSyncedPosition + (quarterBehind ? 0.25 : 0.0));
    }
    anchorStep = -1.0;
}

void Lfo::renderFree (float* output, int n, int shape, const LfoInputs& inputs) noexcept
{
    const bool synced = syncMode.load (std::memory_order_relaxed) == 1;
    const float* moving = synced ? inputs.syncRate : inputs.freeRate;
    if (moving != nullptr && ! vec::allEqual (moving, moving[0], n))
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

    double periodMs;
    if (synced)
        periodMs = 60.0 / bpm * 1000.0 * syncRate * beatsPerWholeNote;
    else
        periodMs = 1000.0 / clampedRate (inputs.freeRate != nullptr ? inputs.freeRate[0] : 0.0f);

    float* randomOut = shape == LfoWaveform::random ? output : nullptr;
    if (generateRandom)
        advanceFreeRandom (randomOut, n, periodMs, inputs.shift);
    else if (randomOut != nullptr)
        std::fill (randomOut, randomOut + n, heldRandom);

    // Every sample's position comes from its count since the rate last
    // changed, never from a sum carried over block ends, so an edge that falls
    // exactly on a sample (a square at a rate that divides the sample rate)
    // stays on that sample however the stream is split.
    const double step = 1000.0 / periodMs / sampleRate;
    if (step != anchorStep)
    {
        anchorPosition = cyclePosition;
        anchorStep = step;
        samplesSinceAnchor = 0;
    }
    const double first = (double) samplesSinceAnchor;
    float* x = phases.data();
    if (anchorPosition + (first + (double) n) * step < 2147483647.0)
    {
        // Positions from 0 below 2^31: the integer conversion is their floor,
        // the fraction is exact (so below 1), and the loop vectorises.
        for (int i = 0; i < n; ++i)
        {
            const double position = anchorPosition + (first + (double) i) * step;
            x[i] = (float) (position - (double) (int) position);
        }
    }
    else
    {
        for (int i = 0; i < n; ++i)
            x[i] = (float) wrapUnit (anchorPosition + (first + (double) i) * step);
    }
    samplesSinceAnchor += n;
    cyclePosition = wrapUnit (anchorPosition + (double) samplesSinceAnchor * step);

    shapeFree (output, n, shape, inputs);
}

void Lfo::renderFreeMoving (float* output, int n, int shape, const LfoInputs& inputs, const double* ratesHz) noexcept
{
    float* x = phases.data();
    float* held = shape == LfoWaveform::random ? output : nullptr;
    const double inverseRate = 1.0 / sampleRate;
    double position = cyclePosition;
    if (generateRandom && inputs.shift != nullptr)
    {
        for (int i = 0; i < n; ++i)
        {
            const double rate = ratesHz[i];
            x[i] = (float) position;
            advanceFreeRandom (held != nullptr ? held + i : nullptr, 1, 1000.0 / rate, inputs.shift + i);
            position = wrapUnit (position + rate * inverseRate);
        }
    }
    else
    {
        // The unshifted random timer of advanceFreeRandom, sample by sample
        // at each sample's own period, kept in a local.
        const double msPerSample = 1000.0 * inverseRate;
        double timer = randomTimer;
        for (int i = 0; i < n; ++i)
        {
            const double rate = ratesHz[i];
            x[i] = (float) position;
            if (generateRandom)
            {
                const double half = 1000.0 / rate * 0.5;
                timer += msPerSample;
                if (timer >= half)
                {
                    timer -= half;
                    if (timer >= half)
                        timer = 0.0;
                    heldRandom = pendingRandom = drawFree (heldRandom);
                }
            }
            if (held != nullptr)
                held[i] = heldRandom;
            // The position stays in [0, 1) and the step is below 1: at most one wrap.
            const double next = position + rate * inverseRate;
            position = next >= 1.0 ? next - 1.0 : next;
        }
        randomTimer = timer;
    }
    cyclePosition = position;
    anchorStep = -1.0; // the next constant rate counts from here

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

void Lfo::advanceFreeRandom (float* held, int n, double periodMs, const float* shift) noexcept
{
    const double half = periodMs * 0.5;
    const double msPerSample = 1000.0 / sampleRate;

    // True when a half period has passed; a timer that is still behind after
    // one draw (at the first sample, or after a jump to a faster rate) restarts
    // instead of drawing on every sample to catch up.
    const auto drawDue = [half] (double& timer)
    {
        if (timer < half)
            return false;
        timer -= half;
        if (timer >= half)
            timer = 0.0;
        return true;
    };

    if (shift == nullptr)
    {
        // The common case: the timer passes whole runs of samples without a
        // draw at once, with exactly the value sample-by-sample additions give,
        // so the draws fall on the same samples whatever the waveform.
        double timer = randomTimer;
        for (int i = 0; i < n;)
        {
            double delta = 0.0;
            if (const int run = exactRun (timer, msPerSample, half, n - i, delta); run > 0)
            {
                timer += (double) run * delta;
                if (held != nullptr)
                    std::fill (held + i, held + i + run, heldRandom);
                i += run;
                continue;
            }
            timer += msPerSample;
            if (drawDue (timer))
                heldRandom = pendingRandom = drawFree (heldRandom);
            if (held != nullptr)
                held[i] = heldRandom;
            ++i;
        }
        randomTimer = timer;
        return;
    }

    const float o = shift[0];

    for (int i = 0; i < n; ++i)
    {
        randomTimer += msPerSample;

        if (o == 0.0f && heldRandom != pendingRandom)
        {
            heldRandom = pendingRandom = drawFree (heldRandom);
        }
        else if (o > 0.0f)
        {
            // The next value follows the held one after a fraction o of the period.
            if (randomTimer >= periodMs * o)
                pendingRandom = heldRandom;
            if (drawDue (randomTimer))
                heldRandom = drawFree (heldRandom);
        }
        else
        {
            // The held value takes the next one after a fraction |o| of the period.
            if (randomTimer >= periodMs * -o)
                heldRandom = pendingRandom;
            if (drawDue (randomTimer))
                pendingRandom = drawFree (pendingRandom);
        }

        if (held != nullptr)
            held[i] = heldRandom;
    }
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
