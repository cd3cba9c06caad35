/*
 * Turns cycle positions into samples of one waveform. process makes positions with its own phasor
 * unless they are given, adds the waveform's cycle offset and wraps, and may warp them with a
 * phase curver or a rational waveshaper. It then reads band-limited tables for the triangle, saw
 * and square, or else evaluates the waveform directly. renderFromPositions takes the direct route
 * for oscillators with neither warp nor tables, and Noise keeps the linear congruential state
 * behind the noise waveform.
 */
#include "Oscillator.h"

#include "dsp/maths/VectorRoutines.h"
#include "dsp/blocks/Wavetables.h"

#include <juce_core/juce_core.h>

#include <algorithm>
#include <cmath>

namespace TorvinDSP
{
void Noise::generate (float* out, int n) noexcept
{
    constexpr float scale = 1.0f / 1073741824.0f; // 2^-30
    for (int i = 0; i < n; ++i)
    {
        // The low 31 bits minus 2^30, times 2^-30, give values in [-1, 1): the bits 0 give -1 and
        // the bits 0x7fffffff give just under 1.
        out[i] = (float) ((std::int64_t) (state & 0x7fffffffu) - 1073741824) * scale;
        // Unsigned arithmetic makes the update wrap modulo 2^32.
        state = state * 435898247u + 382842987u;
    }
}

//==============================================================================
Oscillator::Oscillator (int waveformToUse, int typeToUse)
    : waveform (waveformToUse), type (typeToUse)
{
    jassert (type >= warpNone && type <= warpWaveshaper);
    // Only the warp chosen here is allocated; warpNone leaves both pointers null, and prepare,
    // reset and process skip null ones.
    if (type == warpPhaseCurver)
        curver = std::make_unique<PhaseCurver>();
    else if (type == warpWaveshaper)
    {
        shaper = std::make_unique<Waveshaper>();
        shaper->curveKind = curveRational;
        shaper->positive = true;
    }
}

void Oscillator::prepare (int newNumChannels, double newSampleRate)
{
    ProcessBlock::prepare (newNumChannels, newSampleRate);
    generator.prepare (numChannels, sampleRate);
    if (curver != nullptr)
        curver->prepare (numChannels, sampleRate);
    if (shaper != nullptr)
        shaper->prepare (numChannels, sampleRate);
    noise.prepare (numChannels, sampleRate);
}

void Oscillator::reset() noexcept
{
    generator.reset();
    if (curver != nullptr)
        curver->reset();
    if (shaper != nullptr)
        shaper->reset();
    noise.reset();
}

void Oscillator::setBandLimited (bool shouldBeBandLimited)
{
    tables = shouldBeBandLimited ? &BandLimitedTables::get() : nullptr;
}

void Oscillator::process (float* x, int numSamples, int channel, const OscillatorParameters& p) noexcept
{
    const int n = limitBlockLength (numSamples);
    jassert (channel >= 0 && channel < numChannels);
    if (n == 0 || channel < 0 || channel >= numChannels)
        return;

    if (! p.positionIsInput)
    {
        PhasorParameters positions;
        positions.channelOffsets = p.channelOffsets;
        positions.frequency = p.frequency;
        generator.process (x, n, channel, positions);
    }

    // Every waveform below is defined on [0, 1): positions from outside
    // (negative offsets included) are wrapped here, not truncated towards 0.
    // The generator's own positions are wrapped already.
    const float offset = waveform >= 0 && waveform < 7 ? cycleOffsets[waveform] : 0.0f;
    if (offset > 0.0f)
        vec::addScalar (x, offset, x, n);
    // Wrapping is needed only where positions may have left [0, 1); for the square, a generator
    // position of 0.9 becomes 1.15 and wraps to 0.15.
    if (offset > 0.0f || p.positionIsInput)
        vec::wrapUnit (x, x, n);

    // The warp acts on the offset, wrapped positions, and its output is not wrapped again here.
    if (curver != nullptr)
        curver->process (x, n, { p.shape });
    else if (shaper != nullptr)
        shaper->process (x, n, channel, { p.shape, {}, {}, {} });

    // Every other waveform, and every waveform when tables is null, takes the direct formula.
    if (tables != nullptr && (waveform == waveformTriangle || waveform == waveformSaw || waveform == waveformSquare))
    {
        renderBandLimited (x, n, p.frequency);
        return;
    }

    shapeWaveform (x, x, n);
}

bool Oscillator::renderFromPositions (const float* positions, float* out, int numSamples) noexcept
{
    const int n = limitBlockLength (numSamples);
    // These are the cases that process routes through a warp or the tables, so they are refused
    // before anything is written.
    if (curver != nullptr || shaper != nullptr
        || (tables != nullptr && (waveform == waveformTriangle || waveform == waveformSaw || waveform == waveformSquare)))
        return false;

    const float* x = positions;
    const float offset = waveform >= 0 && waveform < 7 ? cycleOffsets[waveform] : 0.0f;
    if (offset > 0.0f)
    {
        // The offset positions go into out, so the positions buffer, which a caller may share
        // across oscillators, stays unchanged.
        vec::addScalar (positions, offset, out, n);
        vec::wrapUnit (out, out, n);
        x = out;
    }
    shapeWaveform (x, out, n);
    return true;
}

void Oscillator::shapeWaveform (const float* x, float* y, int n) noexcept
{
    switch (waveform)
    {
        case waveformCosine:
            // The position is scaled by 2 pi as a float, so one cycle of the cosine spans [0, 1).
            vec::multiplyScalar (x, 6.2831855f, y, n);
            vec::cos (y, y, n);
            break;

        case waveformSine:
            vec::multiplyScalar (x, 6.2831855f, y, n);
            vec::sin (y, y, n);
            break;

        case waveformTriangle:
            // x = 0 gives 1, x = 0.25 gives 0 and x = 0.5 gives -1, and the second half mirrors
            // the first.
            for (int i = 0; i < n; ++i)
                y[i] = 1.0f - 4.0f * std::min (x[i], 1.0f - x[i]);
            break;

        case waveformSaw:
            // The saw rises from -1 at x = 0 towards 1 as x nears 1.
            for (int i = 0; i < n; ++i)
                y[i] = 2.0f * x[i] - 1.0f;
            break;

        case waveformSquare:
            // strict comparisons: exactly half a cycle passes through as 0.5
            for (int i = 0; i < n; ++i)
                y[i] = x[i] < 0.5f ? -1.0f : (x[i] > 0.5f ? 1.0f : x[i]);
            break;

        // Noise ignores the positions and advances the state by n values.
        case waveformNoise:
            noise.generate (y, n);
            break;

        case waveformFallingSaw:
            for (int i = 0; i < n; ++i)
                y[i] = 1.0f - 2.0f * x[i];
            break;

        // Waveform numbers outside 0..6 output the positions themselves.
        default:
            vec::copy (x, y, n);
            break;
    }
}

void Oscillator::renderBandLimited (float* x, int n, const ParameterInput& frequency) noexcept
{
    for (int i = 0; i < n; ++i)
    {
        // The table is picked per sample from that sample's frequency.
        const int table = BandLimitedTables::tableForFrequency (frequency.at (i));
        const float position = x[i];
        if (waveform == waveformTriangle)
            x[i] = tables->triangle (table, position);
        else if (waveform == waveformSaw)
            x[i] = tables->saw (table, position);
        else
        {
            // The square is the saw read half a cycle ahead, wrapped into [0, 1), minus the saw at
            // the position.
            float half = position + 0.5f;
            half -= std::floor (half);
            x[i] = tables->saw (table, half) - tables->saw (table, position);
        }
    }
}
} // namespace TorvinDSP
