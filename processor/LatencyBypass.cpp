/*
 * Keeps one ring of recent input per channel and mixes the effect's output with that input read
 * latency samples back. Calls come in a fixed order: prepare, then for each stretch storeInput
 * before the effect overwrites the buffer, then apply on the same stretch. mix carries the fade's
 * progress from one apply to the next, so a fade may span many stretches.
 */
#include "LatencyBypass.h"

#include <algorithm>
#include <cmath>

void LatencyBypass::prepare (int numChannels, int maximumLatencyToUse, double sampleRate)
{
    maximumLatency = std::max (0, maximumLatencyToUse);
    // The ring holds a whole stretch plus the largest latency behind it: with latency 1000 and a
    // stretch of 4096, 5096 rounds up to 8192, giving a mask of 8191.
    const auto length = juce::nextPowerOfTwo (maximumLatency + maximumStretch);
    // No new memory when a host prepares again with the same layout: each line is cleared in place.
    const auto channels = (size_t) std::max (0, numChannels);
    if (delayLines.size() != channels || (! delayLines.empty() && delayLines.front().length() != length))
    {
        delayLines.clear();
        for (size_t channel = 0; channel < channels; ++channel)
            delayLines.emplace_back (length);
    }
    for (auto& line : delayLines)
        line.fill (0.0f);
    mask = length - 1;
    writePosition = 0;
    stretchStart = 0;

    // At least one sample: at 48000 Hz, 0.01 s is 480 samples, a step of about 0.00208 per sample.
    const auto fadeSamples = std::max (1.0, std::round (fadeSeconds * sampleRate));
    mixStep = (float) (1.0 / fadeSamples);
    takeStateAtOnce = true;
}

void LatencyBypass::storeInput (const juce::AudioBuffer<float>& buffer, int startSample, int numSamples) noexcept
{
    jassert (numSamples <= maximumStretch);
    numSamples = std::clamp (numSamples, 0, maximumStretch);
    // Marks where this stretch begins, so delayedSample counts positions from it.
    stretchStart = writePosition;

    const auto channels = std::min ((int) delayLines.size(), buffer.getNumChannels());
    for (size_t channel = 0; channel < delayLines.size(); ++channel)
    {
        auto& line = delayLines[channel];
        // Channels the buffer lacks are stored as zeros, so every ring advances in step.
        const auto* input = (int) channel < channels ? buffer.getReadPointer ((int) channel, startSample) : nullptr;
        // Two copies at most: the stretch may wrap around the end of the ring.
        const auto first = std::min (numSamples, line.length() - writePosition);
        if (input != nullptr)
        {
            std::copy (input, input + first, line.data() + writePosition);
            std::copy (input + first, input + numSamples, line.data());
        }
        else
        {
            std::fill (line.data() + writePosition, line.data() + writePosition + first, 0.0f);
            std::fill (line.data(), line.data() + (numSamples - first), 0.0f);
        }
    }

    writePosition = (writePosition + numSamples) & mask;
}

float LatencyBypass::delayedSample (int channel, int sampleInStretch, int latency) const noexcept
{
    // A position before the ring's start wraps through the mask: stretchStart 0, sample 0, latency
    // 10 gives -10 & 8191 = 8182, a sample of an earlier stretch.
    return delayLines[(size_t) channel][(stretchStart + sampleInStretch - latency) & mask];
}

void LatencyBypass::apply (juce::AudioBuffer<float>& buffer, int startSample, int numSamples, int latency, bool bypassed) noexcept
{
    const auto target = bypassed ? 1.0f : 0.0f;
    if (takeStateAtOnce)
    {
        // The first apply after prepare jumps straight to the bypass state, with no fade.
        mix = target;
        takeStateAtOnce = false;
    }

    // Not bypassed and not fading: the effect's output stands untouched.
    if (mix == 0.0f && target == 0.0f)
        return;

    jassert (latency >= 0 && latency <= maximumLatency);
    // Clamped so that the read position always falls inside the ring's prepared span.
    latency = std::clamp (latency, 0, maximumLatency);
    numSamples = std::clamp (numSamples, 0, maximumStretch);
    const auto channels = std::min ((int) delayLines.size(), buffer.getNumChannels());

    // Fully bypassed: the delayed input itself, sample for sample.
    if (mix == 1.0f && target == 1.0f)
    {
        for (int channel = 0; channel < channels; ++channel)
        {
            auto* output = buffer.getWritePointer (channel, startSample);
            for (int i = 0; i < numSamples; ++i)
                output[i] = delayedSample (channel, i, latency);
        }
        return;
    }

    // Fades toward the delayed input while bypassed, back toward the effect otherwise.
    const auto step = bypassed ? mixStep : -mixStep;
    auto endMix = mix;
    for (int channel = 0; channel < channels; ++channel)
    {
        auto* output = buffer.getWritePointer (channel, startSample);
        // Every channel starts from the same mix, so all channels fade alike and the last
        // channel's end value holds for them all.
        auto m = mix;
        for (int i = 0; i < numSamples; ++i)
        {
            // Steps before mixing and stops at the ends: with a step of 1/480, the mix reaches 1
            // on the 480th sample.
            m = std::clamp (m + step, 0.0f, 1.0f);
            // Exactly the effect at 0 and exactly the delayed input at 1.
            output[i] = output[i] * (1.0f - m) + delayedSample (channel, i, latency) * m;
        }
        endMix = m;
    }
    // With no channels to process, the fade still advances by numSamples steps so that its
    // duration holds.
    mix = channels > 0 ? endMix : std::clamp (mix + step * (float) numSamples, 0.0f, 1.0f);
}
