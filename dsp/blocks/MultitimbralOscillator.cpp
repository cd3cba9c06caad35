/*
 * Morphs across a list of oscillators that share one phasor's cycle positions. Each sample's
 * waveform position w (0..1) is placed on h = count - 1 member slots. Only the members from floor
 * (h x lowest w) to ceil (h x highest w) are rendered, each weighted by the triangle 1 - |h w - t|
 * and summed into the output. With shapeFromWaveform, the top 1 / (count + 1) of the waveform
 * range raises the members' shape instead, and the rest is stretched over the whole list.
 */
#include "MultitimbralOscillator.h"

#include "dsp/maths/NoteScale.h"
#include "dsp/maths/Sse2.h"
#include "dsp/maths/VectorRoutines.h"

#include <juce_core/juce_core.h>

#include <algorithm>
#include <cmath>

namespace TorvinDSP
{
namespace
{
struct Range
{
    float lowest, highest;
};

// w[i] = the waveform position source[i] x scale limited to 0..1 (NaN takes 0),
// and the smallest and largest of them.
Range clampPositions (const float* source, float scale, float* w, int n) noexcept
{
    const auto limited = [scale] (float x) {
        x *= scale;
        return x >= 0.0f ? std::min (x, 1.0f) : 0.0f;
    };
    float lowest = 1.0f, highest = 0.0f;
    int i = 0;
#if COBALT_SSE2
    if (n >= 4)
    {
        const __m128 k = _mm_set1_ps (scale), one = _mm_set1_ps (1.0f), zero = _mm_setzero_ps();
        __m128 low = one, high = zero;
        for (; i + 4 <= n; i += 4)
        {
            const __m128 x = _mm_mul_ps (_mm_loadu_ps (source + i), k);
            // The compare mask is all ones only for x >= 0, which is false for NaN, so NaN and
            // negatives become 0 as in the scalar lambda; min caps the rest at 1.
            const __m128 v = _mm_and_ps (_mm_cmpge_ps (x, zero), _mm_min_ps (one, x));
            _mm_storeu_ps (w + i, v);
            low = _mm_min_ps (low, v);
            high = _mm_max_ps (high, v);
        }
        alignas (16) float lows[4], highs[4];
        _mm_store_ps (lows, low);
        _mm_store_ps (highs, high);
        lowest = std::min ({ lows[0], lows[1], lows[2], lows[3] });
        highest = std::max ({ highs[0], highs[1], highs[2], highs[3] });
    }
#endif
    for (; i < n; ++i)
    {
        w[i] = limited (source[i]);
        lowest = std::min (lowest, w[i]);
        highest = std::max (highest, w[i]);
    }
    return { lowest, highest };
}
} // namespace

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

    if (oscillators.empty())
    {
        vec::zero (out, n);
        return;
    }

    PhasorParameters generatorParameters;
    generatorParameters.channelOffsets = p.channelOffsets;
    generatorParameters.frequency = p.frequency;
    // Positions are made once per call and shared by every rendered member, so all members stay on
    // the same cycle.
    generator.process (positions.data(), n, channel, generatorParameters);

    const int count = (int) oscillators.size();
    // positionIsInput is true, so a member's process reads the positions from its buffer instead
    // of running its own generator.
    OscillatorParameters member { p.frequency, p.shape, p.channelOffsets, true };
    const float* source = p.waveform.buffer;
    if (source == nullptr)
    {
        vec::fill (waveformPosition.data(), p.waveform.value, n);
        source = waveformPosition.data();
    }
    float scale = 1.0f;

    if (shapeFromWaveform)
    {
        // Here is a worked case with count = 4: l = 0.8, and a source of 0.9 gives shape 0.5 + 0.5
        // x 0.475 = 0.7375, while w = 0.9 / 0.8 is capped at 1.
        const float l = (float) count / (float) (count + 1);
        auto* s = shape.data();
        for (int i = 0; i < n; ++i)
            s[i] = 0.5f + (std::min (std::max (source[i], l), 1.0f) - l) * (1.0f / (1.0f - l)) * 0.95f * 0.5f;
        member.shape = { 0.0f, s, true };
        scale = 1.0f / l;
    }

    auto* w = waveformPosition.data();
    const auto [lowest, highest] = clampPositions (source, scale, w, n);
    // Here is a worked case with count = 4: h = 3, and w between 0.4 and 0.5 gives h x w from 1.2
    // to 1.5, so only members 1 and 2 are rendered.
    const float h = (float) (count - 1);
    const int lo = std::max (0, (int) std::floor (h * lowest));
    const int hi = std::min (count - 1, std::max (0, (int) std::ceil (h * highest)));

    // One member alone has the weight 1 everywhere: h x w is exactly lo.
    float* rendered = lo == hi ? out : copy.data();
    // A single member renders straight into out; several members render one at a time into copy
    // and are accumulated into out.
    for (int t = lo; t <= hi; ++t)
    {
        auto& oscillator = *oscillators[(size_t) t];
        // The shortcut reads the shared positions without touching them; otherwise the positions
        // are copied into rendered and the member's full process warps them and writes the
        // waveform in place.
        const bool plain = oscillator.renderFromPositions (positions.data(), rendered, n);
        if (! plain)
        {
            vec::copy (positions.data(), rendered, n);
            oscillator.process (rendered, n, channel, member);
        }

        if (lo == hi)
        {
            // c x 1 + 0, as the weighted sum below would give: c itself but
            // for -0, which the plain waveforms never give (the cosine and
            // sine at wrapped positions were checked over every float).
            if (! plain)
                for (int i = 0; i < n; ++i)
                    out[i] += 0.0f;
        }
        else
        {
            const float tf = (float) t;
            // At h x w = 1.2, member 1 takes weight 0.8 and member 2 takes weight 0.2, and members
            // further away take 0.
            const auto weight = [&] (int i) { return std::max (0.0f, 1.0f - std::abs (h * w[i] - tf)); };
            // The lowest member overwrites out, and each later member adds to it.
            if (t == lo)
                for (int i = 0; i < n; ++i)
                    out[i] = rendered[i] * weight (i) + 0.0f;
            else
                for (int i = 0; i < n; ++i)
                    out[i] = rendered[i] * weight (i) + out[i];
        }
    }
}
} // namespace TorvinDSP
