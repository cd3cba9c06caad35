#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <array>

class CurveSequencerContainer;

// What the product editor does to the curve sequencer display on its timer:
// takes the sequence length, the steps per beat and the randomness, starts
// the highlight of each newly playing step, and resets every step value.
// Message thread; the editor hands over values from its parameter callbacks.
class SequencerFeed
{
public:
    // Steps per beat of each SequencerStepsPerBeat choice (0..10), as the engine plays them.
    static constexpr std::array<float, 11> stepsPerBeatTable { 0.0625f, 0.125f, 0.25f, 0.5f, 1.0f, 2.0f,
                                                               3.0f,    4.0f,   6.0f,  8.0f, 16.0f };
    // The value the reset writes and the grid's centre line, 0..1 of a step's range.
    static constexpr float defaultStepValue = 0.5f;

    explicit SequencerFeed (CurveSequencerContainer& display);

    // A choice or count value rounded half away from zero and clamped to first..last (NaN gives first).
    static int roundedChoice (float value, int first, int last) noexcept;
    // The steps per beat of a SequencerStepsPerBeat value (rounded and clamped to the table).
    static float stepsPerBeatOf (float choice) noexcept;
    // Highlight length in refresh ticks: 12 ticks per beat, at least 1.
    static float highlightTicks (float stepsPerBeat) noexcept;

    // The sequence length (clamped to 1..16): the display's steps, the grid's
    // visible steps and each active step's predecessor end level; one relayout.
    void setLength (int length);
    // Recolours the steps by beat groups.
    void setStepsPerBeat (float stepsPerBeat);
    // Randomness 0..1 of the display and of all 16 steps.
    void setRandomness (float randomness);
    // The kernel's playing step (-1: none) read on a tick: a step other than the last one read
    // (or any step after a -1) starts its highlight. Indices past the last step are ignored.
    void followPlayingStep (int index);
    // Every step (all 16, shown or not) back to the default value: one undo transaction, each
    // value written inside a change gesture.
    void resetSteps (juce::AudioProcessorValueTreeState& state);

    // The index read on the last tick.
    int lastPlayingStep = -1;
    // Relayouts made by setLength (tests count them).
    int relayouts = 0;

private:
    CurveSequencerContainer& sequencer;
};
