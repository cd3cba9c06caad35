#pragma once

#include "dsp/maths/AudioMemory.h"
#include "dsp/blocks/BiquadFilter.h"
#include "dsp/modulators/MusicalTime.h"
#include "dsp/blocks/ProcessBlock.h"
#include "dsp/maths/Random.h"
#include "dsp/maths/SampleBuffer.h"

#include <atomic>
#include <cstdint>
#include <limits>
#include <vector>

namespace TorvinDSP
{
// The LFO's waveforms, as the waveform parameter numbers them.
namespace LfoWaveform
{
constexpr int sine = 0;
constexpr int triangle = 1;
constexpr int sawUp = 2;
constexpr int sawDown = 3;
constexpr int square = 4;
constexpr int random = 5; // stepped: a new value every half cycle
constexpr int count = 6;
} // namespace LfoWaveform

// The per-sample inputs of one LFO render; any may be null.
struct LfoInputs
{
    // Free-running rate in Hz; the first sample sets the block's rate (0.01 to 80).
    const float* freeRate = nullptr;
    // Phase offset of the synced cycle in percent of a cycle (0 to 100 in the product).
    const float* syncOffset = nullptr;
    // Bipolar phase shift, -1 to 1; its first sample also selects how random steps move.
    const float* shift = nullptr;
    // Output level in percent (squared when squareAmplitude is set); null means 100.
    const float* amplitude = nullptr;
    // Length of a synced cycle in whole notes per sample (as setSyncRate
    // takes it); null keeps the rate last set. A rate that moves (a ramp, a
    // modulation) is followed sample by sample, as the free rate is.
    const float* syncRate = nullptr;
    // The caller knows that the rates and the sync offset hold their first value over the render (no scan then).
    bool standing = false;
};

// A low-frequency oscillator rendering one modulation signal in -1..1,
// either free-running at a rate in Hz or, while the host plays, locked to the
// musical position at a note length (syncMode 1). Stopped, a synced LFO runs
// free at the period of its note length, on from where its cycle stood when
// the transport stopped (so a stop under a live input does not click). The
// output is low-passed at 100 Hz when smoothOutput is set, which takes the
// clicks out of square and random steps.
//
// The free-running cycle counts samples: from prepare, or from the song
// sample that locate gives (the host's position at a start of playback or a
// jump). There its phase is set from the count and the rate in force (sample
// times rate over sample rate, in cycles from the count's zero) and then runs
// on, each sample by its own rate; so with a rate that held since the song's
// zero, the phase at a song position is the same however long ago playback
// started. Each random step takes the value of its number, counted in half
// cycles from that zero (synced: in steps of the note grid from beat 0), from
// the LFO's generator (RandomGenerator::at). A synced LFO that runs on free
// after a stop numbers its steps on from the synced step it stood at.
//
// Waveform and sync mode may be set from any thread; set the transport and
// render on the audio thread, the transport before every render.
class Lfo : public ProcessBlock
{
public:
    // Beats (quarter notes) in a whole note: a sync rate counts whole notes.
    static constexpr double beatsPerWholeNote = 4.0;
    // Limits of the free-running rate in Hz.
    static constexpr float minimumRate = 0.01f;
    static constexpr float maximumRate = 80.0f;

    Lfo();

    // Stores the channel count and rate, counts samples from 0 again with the
    // cycle set from there, and prepares the smoother. May allocate.
    void prepare (int numChannels, double sampleRate) override;
    // Sets the free-running cycle again from the sample count and the next
    // render's rate (0 at the count's zero); random values and the smoother
    // keep their state.
    void reset() noexcept override;
    // Everything as prepare leaves it but the sample count: the cycle set
    // from the count, no random value held, the smoother at rest. Audio thread.
    void restart() noexcept;
    // The next render's first sample is song sample songSample (negative
    // before the song's zero): the free-running cycle is set from it at that
    // render. Audio thread.
    void locate (std::int64_t songSample) noexcept;

    // The host transport for the next render: position of the host block's
    // first sample in beats (quarter notes; negative waits at 0), the offset of
    // this render within the host block, tempo in BPM (non-finite or
    // non-positive means 120) and the playing flag.
    void setTransport (double ppqPosition, int startSample, double bpm, bool isPlaying) noexcept;
    // The same from a running count (see BeatCount): the next render's first
    // sample lies samplesFromAnchor samples after the sample at anchorBeats.
    // Every sample's position then comes from its own count, so the cycle
    // does not depend on how the stream is split.
    void setTimeline (double anchorBeats, std::int64_t samplesFromAnchor, double bpm, bool isPlaying) noexcept;
    // Length of one synced cycle in whole notes (1/64 to 128 in the product).
    void setSyncRate (float wholeNotes) noexcept;
    // LfoWaveform; values outside 0..5 select the sine. Any thread.
    void setWaveform (int newWaveform) noexcept;
    // 1 locks the cycle to the transport; anything else runs free. Any thread.
    void setSyncMode (int newSyncMode) noexcept { syncMode.store (newSyncMode, std::memory_order_relaxed); }
    // Low-passes the output at 100 Hz (the product sets it).
    void setSmoothOutput (bool shouldSmooth) noexcept { smoothOutput = shouldSmooth; }
    // Squares the amplitude input before applying it (the default).
    void setSquareAmplitude (bool shouldSquare) noexcept { squareAmplitude = shouldSquare; }
    // Lets the free-running random waveform take new values (the default);
    // off, it holds the last one.
    void setGenerateRandom (bool shouldGenerate) noexcept { generateRandom = shouldGenerate; }
    // The generator random values are read from (not owned; null: the
    // process-wide one, drawn in turn at each new step).
    void setRandomGenerator (RandomGenerator* generator) noexcept { randomSource = generator; }

    // Writes n samples (at most maxBlockSize) of the LFO into output. Audio thread.
    void process (float* output, int n, const LfoInputs& inputs) noexcept;
    // Moves the cycle on over n samples exactly as process would, without
    // rendering them (no waveform, no smoothing): where nothing listens to
    // the LFO, its later renders stay the same. Audio thread.
    void advance (int n, const LfoInputs& inputs) noexcept;

    // Where the cycle stands between renders: what a later render depends on.
    struct Cycle
    {
        std::int64_t wholeCycles, sampleCount, heldStep;
        double fraction, anchorOffset, anchorStep, nextSyncedPosition, syncedShift;
        float heldRandom, syncRate;
        bool phaseFromCount, followedBeat;
    };
    Cycle cycle() const noexcept;
    void restoreCycle (const Cycle& saved) noexcept;
    // Places the next render samples earlier on the free-running cycle as the
    // constant inputs give it, so that it renders again the samples before
    // it, as they were if those inputs held over them (from the count where
    // the cycle is to be set from it). Audio thread.
    void rewind (std::int64_t samples, const LfoInputs& inputs) noexcept;

    // The song sample (or the count from prepare) of the next render's first sample.
    std::int64_t getSampleCount() const noexcept { return sampleCount; }
    // Position in the free-running cycle, 0 to 1.
    double getCyclePosition() const noexcept { return fraction; }

private:
    // A null output moves the cycle on without rendering (advance).
    void render (float* output, int n, const LfoInputs& inputs) noexcept;
    void renderSynced (float* output, int n, int waveform, const LfoInputs& inputs) noexcept;
    void renderFree (float* output, int n, int waveform, const LfoInputs& inputs) noexcept;
    // The free-running step per sample (cycles) at constant inputs.
    double freeStep (const LfoInputs& inputs) const noexcept;
    // Sets the free-running cycle from where the synced cycle stands after its
    // last render, so the waveform goes on from the same value (the random
    // waveform from the same step, keeping the steps' timing); shift is the
    // next render's first shift sample.
    void continueSyncedCycle (int waveform, float shift) noexcept;
    // ratesHz: each sample's rate (already within limits).
    void renderFreeMoving (float* output, int n, int waveform, const LfoInputs& inputs, const double* ratesHz) noexcept;
    // The synced cycle length in whole notes of a sync-rate input value (the rate last set when unusable).
    float syncRateOf (float wholeNotes) const noexcept;
    // Turns the free-running positions in phases into the waveform.
    void shapeFree (float* output, int n, int waveform, const LfoInputs& inputs) noexcept;
    // The random value of the free-running step that a sample at position
    // (cycles from the count's zero) shows; shift is the shift input's first
    // sample (0 without one): at or below 0 a step shows |shift| of a cycle late.
    float freeRandomAt (double position, float shift) noexcept;
    // The random value of step number step, held until the step changes.
    float randomOfStep (std::int64_t step) noexcept;
    void applyAmplitude (float* output, int n, const float* amplitude) const noexcept;

    // The free-running cycle: whole cycles and the fraction (0 to 1) from the
    // count's zero at the next render's first sample.
    std::int64_t wholeCycles = 0;
    double fraction = 0.0;
    // The song sample (or the count from prepare) of the next render's first sample.
    std::int64_t sampleCount = 0;
    // The next render sets the cycle from sampleCount and its rate.
    bool phaseFromCount = true;
    // A constant free rate places each sample at anchorOffset + its count x
    // anchorStep (cycles); -1: take a new anchor at the next constant rate.
    double anchorOffset = 0.0;
    double anchorStep = -1.0;
    SampleBuffer phases;
    AudioMemory::Vector<double> movingRates; // maxBlockSize per-sample rates in Hz of a moving free run
    // The random step whose value is held (noStep: none yet) and its value.
    static constexpr std::int64_t noStep = std::numeric_limits<std::int64_t>::min();
    std::int64_t heldStep = noStep;
    float heldRandom = 0.0f;
    BeatCount count; // the position of this render's first sample is count.at (0)
    // The last render followed the playing transport's beat; the synced
    // cycle's position at the sample after it, in cycles from beat 0 (of the
    // random waveform's half cycles: its steps), and the shift (at or below 0)
    // that render applied.
    bool followedBeat = false;
    double nextSyncedPosition = 0.0;
    double syncedShift = 0.0;
    bool playing = false;
    double bpm = 120.0;
    float syncRate = 1.0f;
    BiquadFilter smoother;
    std::atomic<int> waveform { LfoWaveform::sine };
    std::atomic<int> syncMode { 0 };
    bool smoothOutput = false;
    bool squareAmplitude = true;
    bool generateRandom = true;
    RandomGenerator* randomSource = nullptr;
};
} // namespace TorvinDSP
