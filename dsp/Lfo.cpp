/*
 * Generates a low-frequency waveform, either locked to the host's beat position or from a
 * free-running phase, then scales it by an amplitude in percent and can low-pass it. process reads
 * the tempo, play state and position last passed to setTransport. Synced rendering derives the
 * phase from the position at every sample; free rendering carries cyclePosition between calls. The
 * random waveform holds values drawn at phase wraps when synced, or by a millisecond timer when
 * free, and the shift input moves when the held value changes.
 */
#include "Lfo.h"

#include "dsp/MusicalTime.h"
#include "dsp/Random.h"

#include <juce_core/juce_core.h>

#include <algorithm>
#include <cmath>

namespace TorvinDSP
{
namespace
{
constexpr double twoPi = 6.283185307179586;

// The fractional part, always in [0, 1) (also for negative x).
double wrapUnit (double x) noexcept
{
    const double f = x - std::floor (x);
    // Rounding can make x - floor(x) equal 1 for a tiny negative x; that result maps to 0.
    return f < 1.0 ? f : 0.0;
}

float drawBipolar() noexcept
{
    return nextRandomUnit() * 2.0f - 1.0f;
}
} // namespace

Lfo::Lfo()
{
    // Gives the smoother a channel count and rate before prepare runs.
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
}

void Lfo::setTransport (double ppqPosition, int startSample, double newBpm, bool isPlaying) noexcept
{
    bpm = safeTempo (newBpm);
    playing = isPlaying;
    const double start = std::isfinite (ppqPosition) ? ppqPosition : 0.0;
    // Moves the position to the block's first rendered sample. A negative startSample counts as 0,
    // and a non-finite position as 0.
    beatPosition = start + (double) std::max (startSample, 0) * beatsPerSampleAt (bpm, sampleRate);
}

void Lfo::setSyncRate (float wholeNotes) noexcept
{
    jassert (std::isfinite (wholeNotes) && wholeNotes > 0.0f);
    if (std::isfinite (wholeNotes) && wholeNotes > 0.0f)
        syncRate = std::clamp (wholeNotes, 1.0f / 256.0f, 1024.0f);
}

void Lfo::setWaveform (int newWaveform) noexcept
{
    const bool known = newWaveform >= 0 && newWaveform < LfoWaveform::count;
    // Unknown values fall back to sine.
    waveform.store (known ? newWaveform : LfoWaveform::sine, std::memory_order_relaxed);
}

void Lfo::process (float* output, int n, const LfoInputs& inputs) noexcept
{
    n = limitBlockLength (n);
    if (n == 0)
        return;

    const int shape = waveform.load (std::memory_order_relaxed);
    // In sync mode 1 with the transport stopped, the LFO still renders free, with a period taken
    // from tempo and sync rate.
    if (syncMode.load (std::memory_order_relaxed) == 1 && playing)
        renderSynced (output, n, shape, inputs);
    else
        renderFree (output, n, shape, inputs);

    applyAmplitude (output, n, inputs.amplitude);

    if (smoothOutput)
    {
        // The smoother runs a fixed 100 Hz low-pass on channel 0.
        BiquadFilterParameters lowPass;
        lowPass.frequency.value = 100.0f;
        lowPass.second.value = -3.0f;
        lowPass.third.value = 0.0f;
        smoother.process (output, n, 0, lowPass);
    }
}

void Lfo::renderSynced (float* output, int n, int shape, const LfoInputs& inputs) noexcept
{
    const double beatsPerSample = beatsPerSampleAt (bpm, sampleRate);
    // The random waveform steps twice per cycle: its gate runs at half the length.
    const double cycle = syncRate * beatsPerWholeNote * (shape == LfoWaveform::random ? 0.5 : 1.0);
    // Only a negative shift counts here. It is read once at the block start and moves the position
    // back by that fraction of a cycle.
    const float shiftAtStart = inputs.shift != nullptr ? inputs.shift[0] : 0.0f;

    for (int i = 0; i < n; ++i)
    {
        double beats = safePosition (beatPosition + (double) i * beatsPerSample);
        if (shiftAtStart < 0.0f)
            beats += cycle * shiftAtStart;

        const double offset = inputs.syncOffset != nullptr ? inputs.syncOffset[i] : 0.0;
        // syncOffset is in percent of a cycle: 25 moves the phase a quarter cycle on.
        const double x = wrapUnit ((beats + cycle * offset / 100.0) / cycle);

        switch (shape)
        {
            case LfoWaveform::triangle:
            {
                // Shifted by a quarter so the triangle starts at 0 and rises: x = 0 gives 0 and x
                // = 0.25 gives 1.
                const double y = wrapUnit (x + 0.25);
                output[i] = (float) (4.0 * (y > 0.5 ? 1.0 - y : y) - 1.0);
                break;
            }
            case LfoWaveform::sawUp:   output[i] = (float) (2.0 * x - 1.0); break;
            case LfoWaveform::sawDown: output[i] = (float) (1.0 - 2.0 * x); break;
            case LfoWaveform::square:  output[i] = x > 0.5 ? -1.0f : 1.0f; break;
            case LfoWaveform::random:
                // The gate opens in the second half of the cycle, and a new value is drawn when
                // the phase wraps back, once per halved cycle.
                if (x > 0.5)
                {
                    gateOpen = true;
                }
                else if (gateOpen)
                {
                    gateOpen = false;
                    syncedRandom = drawBipolar();
                }
                output[i] = syncedRandom;
                break;
            default: output[i] = (float) std::sin (x * twoPi); break;
        }
    }
}

void Lfo::renderFree (float* output, int n, int shape, const LfoInputs& inputs) noexcept
{
    double periodMs;
    if (syncMode.load (std::memory_order_relaxed) == 1)
    {
        // Milliseconds per beat at the current tempo, times the cycle's length in beats.
        periodMs = 60.0 / bpm * 1000.0 * syncRate * beatsPerWholeNote;
    }
    else
    {
        const float requested = inputs.freeRate != nullptr ? inputs.freeRate[0] : 0.0f;
        // A rate in Hz, read at the block start and clamped: 2 Hz gives a 500 ms period, and NaN
        // gives the slowest rate.
        periodMs = 1000.0 / (std::isfinite (requested) ? std::clamp (requested, minimumRate, maximumRate) : minimumRate);
    }

    float* randomOut = shape == LfoWaveform::random ? output : nullptr;
    // The random timers advance even while another waveform is shown; they get a null output, so
    // nothing is written.
    if (generateRandom)
        advanceFreeRandom (randomOut, n, periodMs, inputs.shift);
    else if (randomOut != nullptr)
        std::fill (randomOut, randomOut + n, heldRandom);

    // Cycles per sample: a 500 ms period at 48000 Hz gives 1/24000.
    const double step = 1000.0 / periodMs / sampleRate;
    float* x = phases.data();
    for (int i = 0; i < n; ++i)
        x[i] = (float) wrapUnit (cyclePosition + (double) i * step);
    // The phase carries across calls, so a rate change alters the speed without a jump.
    cyclePosition = wrapUnit (cyclePosition + (double) n * step);

    // A negative shift at the block start adds each sample's shift, plus one cycle so the sum
    // stays positive, before wrapping.
    if (inputs.shift != nullptr && inputs.shift[0] < 0.0f)
        for (int i = 0; i < n; ++i)
            x[i] = (float) wrapUnit ((double) x[i] + inputs.shift[i] + 1.0);

    // Free-running, sine and triangle start at -1 (the synced ones start at 0 and rise).
    for (int i = 0; i < n; ++i)
    {
        switch (shape)
        {
            // x = 0 gives -1 and x = 0.5 gives 1.
            case LfoWaveform::triangle: output[i] = 4.0f * std::min (x[i], 1.0f - x[i]) - 1.0f; break;
            case LfoWaveform::sawUp:    output[i] = 2.0f * x[i] - 1.0f; break;
            case LfoWaveform::sawDown:  output[i] = 1.0f - 2.0f * x[i]; break;
            case LfoWaveform::square:   output[i] = x[i] < 0.5f ? 1.0f : -1.0f; break;
            // Already filled by the random generator.
            case LfoWaveform::random:   break;
            // A quarter cycle back, so x = 0 gives -1.
            default: output[i] = (float) std::sin (twoPi * x[i] - twoPi * 0.25); break;
        }
    }
}

void Lfo::advanceFreeRandom (float* held, int n, double periodMs, const float* shift) noexcept
{
    // Values change every half period, so the random waveform steps twice per cycle.
    const double half = periodMs * 0.5;
    const double msPerSample = 1000.0 / sampleRate;

    // True when a half period has passed; a timer that is still behind after
    // one draw (at the first sample, or after a jump to a faster rate) restarts
    // instead of drawing on every sample to catch up.
    const auto drawDue = [this, half]
    {
        // With half at 250 ms, a timer of 260 ms draws and leaves 10, while 600 ms draws and
        // restarts at 0.
        if (randomTimer < half)
            return false;
        randomTimer -= half;
        if (randomTimer >= half)
            randomTimer = 0.0;
        return true;
    };

    const float o = shift != nullptr ? shift[0] : 0.0f;

    for (int i = 0; i < n; ++i)
    {
        randomTimer += msPerSample;

        if (shift == nullptr)
        {
            // Without a shift, held and pending move together on each draw.
            if (drawDue())
                heldRandom = pendingRandom = drawBipolar();
        }
        else if (o == 0.0f && heldRandom != pendingRandom)
        {
            // A shift of exactly 0 while held and pending differ brings them back together with a
            // fresh draw.
            heldRandom = pendingRandom = drawBipolar();
        }
        else if (o > 0.0f)
        {
            // The next value follows the held one after a fraction o of the period.
            if (randomTimer >= periodMs * o)
                pendingRandom = heldRandom;
            if (drawDue())
                heldRandom = drawBipolar();
        }
        else
        {
            // The held value takes the next one after a fraction |o| of the period.
            if (randomTimer >= periodMs * -o)
                heldRandom = pendingRandom;
            if (drawDue())
                pendingRandom = drawBipolar();
        }

        if (held != nullptr)
            held[i] = heldRandom;
    }
}

void Lfo::applyAmplitude (float* output, int n, const float* amplitude) const noexcept
{
    // A missing amplitude leaves the waveform at full scale.
    if (amplitude == nullptr)
        return;

    for (int i = 0; i < n; ++i)
    {
        const float gain = amplitude[i] * 0.01f;
        // amplitude is in percent; when squared, 50 gives 0.25 instead of 0.5.
        output[i] *= squareAmplitude ? gain * gain : gain;
    }
}
} // namespace TorvinDSP
