/*
 * Designs second-order filter coefficients for seven response types and runs them as a per-channel
 * cascade of up to 16 stages. designBiquad turns a frequency and two shape values into normalised
 * feed-forward (a0–a2) and feedback (b1, b2) coefficients, using the bilinear tangent K =
 * tan(π·f/fs). prepare sizes one state pair per stage and channel and marks the design dirty when
 * the sample rate changes. process redesigns only when a value, the type or the rate has changed.
 * It redesigns per chunk only when both frequency and the second value vary per sample.
 */
#include "BiquadFilter.h"

#include <juce_core/juce_core.h>

#include <algorithm>
#include <cmath>

namespace TorvinDSP
{
// Returns leaving c as it was when the type is out of range, any input is not finite, or the
// sample rate is not positive.
void designBiquad (BiquadCoefficients& c, float frequency, float second, float third, int type) noexcept
{
    if (type < biquadLowPass || type > biquadAllPass)
        return;
    if (! std::isfinite (frequency) || ! std::isfinite (second) || ! std::isfinite (third)
        || ! std::isfinite (c.sampleRate) || c.sampleRate <= 0.0f)
        return;

    // At or above Nyquist the tangent folds over and the section turns unstable.
    frequency = std::clamp (frequency, 1.0f, 0.97f * 0.5f * c.sampleRate);

    // At 48 kHz the clamp caps frequency at 23280 Hz. For f = 1000, K = tan(π·1000/48000) ≈
    // 0.0655.
    const float K = std::tan ((float) ((double) frequency * juce::MathConstants<double>::pi / (double) c.sampleRate));
    const float K2 = K * K;
    // Q comes from second as a decibel value: second = 0 gives Q = 1, and second = 6 gives Q ≈ 2.
    const float Q = (float) std::pow (10.0, (double) second * 0.05);
    // Peak takes its gain from third and its Q from second; the shelves take their gain from
    // second and ignore Q.
    const float g = type == biquadPeak ? third : second;
    // V is the linear gain of |g|, for example g = ±6 gives V ≈ 2. The sign of g then picks the
    // boost branch or the cut branch below.
    const float V = (float) std::pow (10.0, (double) std::abs (g) / 20.0);
    const float KQ = K / Q;
    // The shelves use a fixed √2 damping term in place of K/Q.
    const float root2K = (float) (std::sqrt (2.0) * (double) K);
    const float root2VK = (float) (std::sqrt (2.0 * (double) V) * (double) K);

    // Every branch divides by the leading denominator term, so the recursion in process needs no
    // separate output scale.
    float norm;
    switch (type)
    {
        case biquadLowPass:
            norm = 1.0f / (1.0f + KQ + K2);
            c.a0 = K2 * norm;
            c.a1 = 2.0f * c.a0;
            c.a2 = c.a0;
            c.b1 = 2.0f * (K2 - 1.0f) * norm;
            c.b2 = (1.0f - KQ + K2) * norm;
            break;

        case biquadHighPass:
            norm = 1.0f / (1.0f + KQ + K2);
            c.a0 = norm;
            c.a1 = -2.0f * norm;
            c.a2 = norm;
            c.b1 = 2.0f * (K2 - 1.0f) * norm;
            c.b2 = (1.0f - KQ + K2) * norm;
            break;

        case biquadBandPass:
            norm = 1.0f / (1.0f + KQ + K2);
            c.a0 = KQ * norm;
            c.a1 = 0.0f;
            c.a2 = -c.a0;
            c.b1 = 2.0f * (K2 - 1.0f) * norm;
            c.b2 = (1.0f - KQ + K2) * norm;
            break;

        case biquadNotch:
            norm = 1.0f / (1.0f + KQ + K2);
            c.a0 = (1.0f + K2) * norm;
            c.a1 = 2.0f * (K2 - 1.0f) * norm;
            c.a2 = c.a0;
            c.b1 = c.a1;
            c.b2 = (1.0f - KQ + K2) * norm;
            break;

        case biquadPeak:
            // For a cut, the boost design's numerator and denominator swap places, so the response
            // is the reciprocal of the matching boost. With g = 0, V = 1 and the numerator equals
            // the denominator, giving unity gain.
            if (g >= 0.0f)
            {
                norm = 1.0f / (1.0f + KQ + K2);
                c.a0 = (1.0f + V * KQ + K2) * norm;
                c.a1 = 2.0f * (K2 - 1.0f) * norm;
                c.a2 = (1.0f - V * KQ + K2) * norm;
                c.b1 = c.a1;
                c.b2 = (1.0f - KQ + K2) * norm;
            }
            else
            {
                norm = 1.0f / (1.0f + V * KQ + K2);
                c.a0 = (1.0f + KQ + K2) * norm;
                c.a1 = 2.0f * (K2 - 1.0f) * norm;
                c.a2 = (1.0f - KQ + K2) * norm;
                c.b1 = c.a1;
                c.b2 = (1.0f - V * KQ + K2) * norm;
            }
            break;

        case biquadLowShelf:
            if (g >= 0.0f)
            {
                norm = 1.0f / (1.0f + root2K + K2);
                c.a0 = (1.0f + root2VK + V * K2) * norm;
                c.a1 = 2.0f * (V * K2 - 1.0f) * norm;
                c.a2 = (1.0f - root2VK + V * K2) * norm;
                c.b1 = 2.0f * (K2 - 1.0f) * norm;
                c.b2 = (1.0f - root2K + K2) * norm;
            }
            else
            {
                norm = 1.0f / (1.0f + root2VK + V * K2);
                c.a0 = (1.0f + root2K + K2) * norm;
                c.a1 = 2.0f * (K2 - 1.0f) * norm;
                c.a2 = (1.0f - root2K + K2) * norm;
                c.b1 = 2.0f * (V * K2 - 1.0f) * norm;
                c.b2 = (1.0f - root2VK + V * K2) * norm;
            }
            break;

        case biquadHighShelf:
            if (g >= 0.0f)
            {
                norm = 1.0f / (1.0f + root2K + K2);
                c.a0 = (V + root2VK + K2) * norm;
                c.a1 = 2.0f * (K2 - V) * norm;
                c.a2 = (V - root2VK + K2) * norm;
                c.b1 = 2.0f * (K2 - 1.0f) * norm;
                c.b2 = (1.0f - root2K + K2) * norm;
            }
            else
            {
                norm = 1.0f / (V + root2VK + K2);
                c.a0 = (1.0f + root2K + K2) * norm;
                c.a1 = 2.0f * (K2 - 1.0f) * norm;
                c.a2 = (1.0f - root2K + K2) * norm;
                c.b1 = 2.0f * (K2 - V) * norm;
                c.b2 = (V - root2VK + K2) * norm;
            }
            break;

        // The numerator is the denominator in reverse order (a0 = b2, a1 = b1, a2 = 1), which
        // passes every frequency at unity magnitude.
        case biquadAllPass:
        default:
            norm = 1.0f / (1.0f + KQ + K2);
            c.a0 = (1.0f - KQ + K2) * norm;
            c.a1 = 2.0f * (K2 - 1.0f) * norm;
            c.a2 = (1.0f + KQ + K2) * norm;
            c.b1 = c.a1;
            c.b2 = c.a0;
            break;
    }
}

//==============================================================================
void BiquadFilter::prepare (int newNumChannels, double newSampleRate)
{
    ProcessBlock::prepare (newNumChannels, newSampleRate);
    // A rate change forces a redesign on the next process call, even when every parameter is the
    // same.
    if ((float) sampleRate != coefficients.sampleRate)
        dirty = true;
    coefficients.sampleRate = (float) sampleRate;

    // States are laid out stage-major: stage s of channel ch sits at s·numChannels + ch. assign
    // also zeroes every memory.
    jassert (allocatedStages >= 1 && allocatedStages <= 16);
    allocatedStages = std::clamp (allocatedStages, 1, 16);
    states.assign ((size_t) (numChannels * allocatedStages), BiquadState {});
}

// Clears only the filter memories; the coefficients and the last-designed values remain.
void BiquadFilter::reset() noexcept
{
    for (auto& state : states)
        state.reset();
}

void BiquadFilter::process (float* buffer, int numSamples, int channel, const BiquadFilterParameters& parameters) noexcept
{
    const int n = limitBlockLength (numSamples);
    jassert (channel >= 0 && channel < numChannels);
    jassert (stages >= 1 && stages <= allocatedStages);
    // Without states (prepare not yet called) or with an out-of-range channel, the buffer is left
    // untouched.
    if (n == 0 || channel < 0 || channel >= numChannels || states.empty())
        return;

    const int stageCount = std::clamp (stages, 1, allocatedStages);
    const bool chunked = parameters.frequency.isPerSample() && parameters.second.isPerSample();
    // For example, with n = 512 and a blockSize of 32, there are 16 chunks, each designed from the
    // values at its first sample. Otherwise the whole call uses the values at offset 0.
    const int chunkLength = chunked ? std::min (blockSize, n) : n;

    for (int offset = 0; offset < n; offset += chunkLength)
    {
        const int length = std::min (chunkLength, n - offset);
        const float frequency = parameters.frequency.at (offset);
        const float second = parameters.second.at (offset);
        const float third = parameters.third.at (offset);

        // Comparing against the last design skips the tangent and pow calls when the values are
        // steady.
        if (dirty || frequency != lastFrequency || second != lastSecond || third != lastThird || type != lastType)
        {
            designBiquad (coefficients, frequency, second, third, type);
            lastFrequency = frequency;
            lastSecond = second;
            lastThird = third;
            lastType = type;
            dirty = false;
        }

        // The recursion runs in double, so the feedback memories keep more precision than the
        // float buffer.
        const double a0 = coefficients.a0, a1 = coefficients.a1, a2 = coefficients.a2;
        const double b1 = coefficients.b1, b2 = coefficients.b2;
        float* x = buffer + offset;

        // Each stage filters the chunk in place with the same coefficients, so the stages compound
        // the response.
        for (int s = 0; s < stageCount; ++s)
        {
            auto& state = states[(size_t) (s * numChannels + channel)];
            double z1 = state.z1, z2 = state.z2;
            // Transposed direct form II: each output is a0·in + z1, and the two memories carry the
            // rest of the difference equation forward.
            for (int i = 0; i < length; ++i)
            {
                const double in = x[i];
                const double out = a0 * in + z1;
                z1 = a1 * in - b1 * out + z2;
                z2 = a2 * in - b2 * out;
                x[i] = (float) out;
            }

            // A NaN or infinity in the input would otherwise stay in the memory
            // for good; a decayed tail is flushed rather than left to go denormal.
            if (! std::isfinite (z1) || ! std::isfinite (z2))
                z1 = z2 = 0.0;
            // Memories that have decayed below 1e-30 are zeroed, so a silent input ends at exactly
            // zero.
            if (std::abs (z1) < 1.0e-30 && std::abs (z2) < 1.0e-30)
                z1 = z2 = 0.0;
            state.z1 = z1;
            state.z2 = z2;
        }
    }
}
} // namespace TorvinDSP
