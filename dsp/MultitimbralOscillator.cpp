/*
 * Morphs across a group of oscillators driven by one shared phasor. A waveform position from 0 to
 * 1 spreads over the oscillators, and each sample blends the two nearest ones, weighted by
 * distance. Only the oscillators that the block's positions can reach are run, each on its own
 * copy of the phase positions. Optionally, the top part of the waveform range drives the
 * oscillators' shape instead.
 */
#include "MultitimbralOscillator.h"

#include "dsp/NoteScale.h"
#include "dsp/VectorRoutines.h"

#include <juce_core/juce_core.h>

#include <algorithm>
#include <cmath>

namespace TorvinDSP
{
MultitimbralOscillator::MultitimbralOscillator (const std::vector<OscillatorSpec>& oscillatorSpecs)
    : OscillatorGroup (oscillatorSpecs)
{
    jassert (oscillators.size() >= 2);
}

void MultitimbralOscillator::process (float* out, int numSamples, int channel, const MultitimbralOscillatorParameters& p) noexcept
{
    const int n = limitBlockLength (numSamples);
    jassert (channel >= 0 && channel < numChannels);
    if (n == 0 || channel < 0 || channel >= numChannels)
        return;

    vec::zero (out, n);
    if (oscillators.empty())
        return;

    PhasorParameters generatorParameters;
    generatorParameters.channelOffsets = p.channelOffsets;
    generatorParameters.frequency = p.frequency;
    generator.process (positions.data(), n, channel, generatorParameters);

    auto* w = waveformPosition.data();
    if (p.waveform.buffer != nullptr)
        vec::copy (p.waveform.buffer, w, n);
    else
        vec::fill (w, p.waveform.value, n);

    const int count = (int) oscillators.size();
    OscillatorParameters member { p.frequency, p.shape, p.channelOffsets, true };

    if (shapeFromWaveform)
    {
        // l is where the shape range starts: with 3 oscillators it is 0.75. A waveform of 0.875
        // then gives a shape of 0.7375 and a position past 1, which the clamp below turns into 1.
        const float l = (float) count / (float) (count + 1);
        auto* s = shape.data();
        for (int i = 0; i < n; ++i)
            s[i] = 0.5f + (std::min (std::max (w[i], l), 1.0f) - l) * (1.0f / (1.0f - l)) * 0.95f * 0.5f;
        member.shape = { 0.0f, s, true };
        vec::multiplyScalar (w, 1.0f / l, w, n);
    }

    // NaN takes the first oscillator, so the index range below stays valid.
    for (int i = 0; i < n; ++i)
        w[i] = w[i] >= 0.0f ? std::min (w[i], 1.0f) : 0.0f;

    const float h = (float) (count - 1);
    // Blends only the oscillators between the block's lowest and highest position.
    const int lo = std::max (0, (int) std::floor (h * vec::minValue (w, n)));
    const int hi = std::min (count - 1, std::max (0, (int) std::ceil (h * vec::maxValue (w, n))));

    auto* g = weight.data();
    for (int t = lo; t <= hi; ++t)
    {
        for (int i = 0; i < n; ++i)
            g[i] = std::max (0.0f, 1.0f - std::abs (h * w[i] - (float) t));

        // The oscillator renders into the buffer it reads its phases from, so each one gets a
        // fresh copy.
        vec::copy (positions.data(), copy.data(), n);
        oscillators[(size_t) t]->process (copy.data(), n, channel, member);
        multiplyAdd (copy.data(), g, out, out, n);
    }
}
} // namespace TorvinDSP
