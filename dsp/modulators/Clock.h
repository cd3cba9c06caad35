#pragma once

#include "dsp/modulators/MusicalTime.h"
#include "dsp/blocks/ProcessBlock.h"
#include "dsp/maths/Random.h"

#include <cstdint>

namespace TorvinDSP
{
// Turns the host's musical position into step triggers for the sequencers:
// 1 at the sample where a step begins, 0 elsewhere. Synced (the product's
// mode) it counts ticks of the position at ticksPerBeat and fires at every
// step boundary, and also at once when the transport starts or jumps to
// another step, so a sequencer never keeps playing a stale step. Free, it
// fires every freePeriodMs regardless of the transport.
//
// Set the transport before every render; all calls run on the audio thread.
class Clock : public ProcessBlock
{
public:
    // Ticks counted per beat in synced mode.
    static constexpr int ticksPerBeat = 96;

    Clock() = default;

    // The host transport for the next render: position of the host block's
    // first sample in beats (quarter notes; negative waits at 0), tempo in BPM
    // (non-finite or non-positive means 120) and the playing flag. Starting
    // the transport makes the next render fire the step it starts in; while
    // stopped no step is left pending.
    void setTransport (double ppqPosition, double bpm, bool isPlaying) noexcept;
    // The same from a running count (see BeatCount): the next render's first
    // sample lies samplesFromAnchor samples after the sample at anchorBeats.
    // Every sample's position then comes from its own count, so step
    // boundaries fall on the same sample however the stream is split.
    void setTimeline (double anchorBeats, std::int64_t samplesFromAnchor, double bpm, bool isPlaying) noexcept;

    // Steps per beat (positive; 0.0625 to 16 in the product).
    void setStepsPerBeat (double newStepsPerBeat) noexcept;
    // Fraction of a step by which odd steps are delayed, 0 to 1.
    void setSwing (double newSwing) noexcept;
    // Chance in percent that a step fires, 0 to 100.
    void setProbability (double percent) noexcept;
    // Selects synced (true, the default) or free-running mode.
    void setSynced (bool shouldBeSynced) noexcept { synced = shouldBeSynced; }
    // Period of the free-running mode in ms (0.1 to 600000).
    void setFreePeriodMs (float periodMs) noexcept;
    // Shifts the synced step grid by this many ticks.
    void setTickOffset (int ticks) noexcept { tickOffset = ticks; }
    // The generator the step probability reads from (not owned; null: the
    // process-wide one, drawn in turn).
    void setRandomGenerator (RandomGenerator* generator) noexcept { randomSource = generator; }

    // Writes n samples (at most maxBlockSize) of triggers (1 or 0) for the
    // stretch starting startSample samples after the first sample the
    // transport was set for.
    void render (float* triggers, int n, int startSample) noexcept;

    bool isPlaying() const noexcept { return playing; }

private:
    void renderSynced (float* triggers, int n, int startSample) noexcept;
    void renderFree (float* triggers, int n) noexcept;
    // Whether step number step (synced; ignored free) fires at the probability.
    bool probabilityPasses (std::int64_t step) const noexcept;

    bool synced = true;
    double swing = 0.0;
    double probability = 100.0;
    double stepsPerBeat = 4.0;
    float freePeriodMs = 250.0f;
    int tickOffset = 0;
    RandomGenerator* randomSource = nullptr;
    double bpm = 120.0;
    BeatCount count;
    bool playing = false;
    std::int64_t lastTick = -1; // -1: no tick seen since the transport started
    int freeCounter = 0;
    bool stepPending = false;
    bool swingToggle = false;
};
} // namespace TorvinDSP
