#pragma once

#include <cstdint>

// The host's musical position for the current block. The processor copies
// the play head into it on the audio thread before every block (only the
// fields the host supplies; isPlaying always); the kernel, the LFOs, the
// clock and the sequencer read it on the same thread.
struct TransportState
{
    // Tempo in beats per minute.
    double bpm = 120.0;
    // Beats per bar (a double because some hosts report fractional meters).
    double timeSigNumerator = 4.0;
    // Note value of one beat (4 = quarter note).
    std::int32_t timeSigDenominator = 4;
    // Musical position of the block start in quarter notes.
    double ppqPosition = 0.0;
    // The host's transport is running.
    bool isPlaying = false;
    // Position of the block start in samples (below 0 before the timeline's start).
    double timeInSamples = 0.0;
    // Whether the host gave the musical position and the sample position
    // for this block (the processor sets both every block; code that sets
    // ppqPosition directly, as tests do, leaves the first set).
    bool hasPpqPosition = true;
    bool hasTimeInSamples = false;
    // When the host's call that brought this block began, seconds on a
    // steady wall clock; below 0 when unknown. Every stretch of one call
    // carries the same time.
    double callSeconds = -1.0;
    // The host's loop range in quarter notes.
    double loopStartPpq = 0.0;
    double loopEndPpq = 0.0;
};
