#pragma once

#include "dsp/maths/SampleBuffer.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <vector>

// The processor's own bypass: while bypassed the output is the input delayed
// by the latency the processor reports, so a bypassed track stays in time
// under the host's latency compensation. Switching fades between the effect
// and the delayed input over fadeSeconds.
//
// Threads: prepare on the message thread (never while audio runs); the rest
// on the audio thread, where nothing allocates.
class LatencyBypass
{
public:
    // Length of the fade between the effect and the delayed input.
    static constexpr double fadeSeconds = 0.01;
    // Longest stretch handed to storeInput and apply.
    static constexpr int maximumStretch = 4096;

    // Sizes the delay for up to maximumLatency samples on numChannels
    // channels and clears it. The first apply afterwards takes its bypass
    // state at once: nothing has been heard yet that a fade would smooth.
    void prepare (int numChannels, int maximumLatency, double sampleRate);

    // Keeps the input of a stretch (at most maximumStretch samples at
    // startSample) before the effect overwrites it in place.
    void storeInput (const juce::AudioBuffer<float>& buffer, int startSample, int numSamples) noexcept;

    // Turns the effect's output of the stretch last stored into the bypassed
    // output as far as the fade has come. latency is clamped to the prepared maximum.
    void apply (juce::AudioBuffer<float>& buffer, int startSample, int numSamples, int latency, bool bypassed) noexcept;

    // How far the fade stands: 0 the effect alone, 1 the delayed input alone.
    float getMix() const noexcept { return mix; }

private:
    float delayedSample (int channel, int sampleInStretch, int latency) const noexcept;

    std::vector<SampleBuffer> delayLines;
    // Ring length - 1 (the length is a power of two).
    int mask = 0;
    int writePosition = 0;
    // Ring position of the first sample of the stretch last stored.
    int stretchStart = 0;
    int maximumLatency = 0;
    float mix = 0.0f;
    float mixStep = 1.0f;
    bool takeStateAtOnce = true;
};
