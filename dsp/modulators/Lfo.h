#pragma once

#include "dsp/blocks/BiquadFilter.h"
#include "dsp/modulators/MusicalTime.h"
#include "dsp/blocks/ProcessBlock.h"
#include "dsp/maths/Random.h"
#include "dsp/maths/SampleBuffer.h"

#include <atomic>
#include <cstdint>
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
};

// A low-frequency oscillator rendering one modulation signal in -1..1,
// either free-running at a rate in Hz or, while the host plays, locked to the
// musical position at a note length (syncMode 1). Stopped, a synced LFO runs
// free at the period of its note length, on from where its cycle stood when
// the transport stopped (so a stop under a live input does not click). The
// output is low-passed at 100 Hz when smoothOutput is set, which takes the
// clicks out of square and random steps.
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

    // Stores the channel count and rate, rewinds the cycle and prepares the smoother. May allocate.
    void prepare (int numChannels, double sampleRate) override;
    // Rewinds the free-running cycle to 0 (random values and the smoother keep their state).
    void reset() noexcept override;
    // Everything as prepare leaves it: the cycle at 0, no random value drawn
    // yet, the smoother at rest. Audio thread.
    void restart() noexcept;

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
    // Lets the free-running random waveform draw new values (the default).
    // Only the random waveform draws: any other leaves its generator alone.
    void setGenerateRandom (bool shouldGenerate) noexcept { generateRandom = shouldGenerate; }
    // The generator random values are drawn from (not owned; null: the process-wide one).
    void setRandomGenerator (RandomGenerator* generator) noexcept { randomSource = generator; }

    // Writes n samples (at most maxBlockSize) of the LFO into output. Audio thread.
    void process (float* output, int n, const LfoInputs& inputs) noexcept;

    // Position in the free-running cycle, 0 to 1.
    double getCyclePosition() const noexcept { return cyclePosition; }

private:
    void renderSynced (float* output, int n, int waveform, const LfoInputs& inputs) noexcept;
    void renderFree (float* output, int n, int waveform, const LfoInputs& inputs) noexcept;
    // Moves the free-running cycle (and the random steps' timer and value) to
    // where the synced cycle stands after its last render: the same value, then on.
    void continueSyncedCycle (int waveform) noexcept;
    // ratesHz: each sample's rate (already within limits).
    void renderFreeMoving (float* output, int n, int waveform, const LfoInputs& inputs, const double* ratesHz) noexcept;
    // The synced cycle length in whole notes of a sync-rate input value (the rate last set when unusable).
    float syncRateOf (float wholeNotes) const noexcept;
    // Turns the free-running positions in phases into the waveform.
    void shapeFree (float* output, int n, int waveform, const LfoInputs& inputs) noexcept;
    void advanceFreeRandom (float* held, int n, double periodMs, const float* shift) noexcept;
    // A new random value when this render draws (the random waveform), else kept.
    float drawFree (float kept) noexcept { return drawing ? nextRandomUnit (randomSource) * 2.0f - 1.0f : kept; }
    void applyAmplitude (float* output, int n, const float* amplitude) const noexcept;

    double cyclePosition = 0.0;
    // A constant free rate counts samples from an anchor: the position there
    // and the step per sample it was taken at (-1: take a new anchor).
    double anchorPosition = 0.0;
    double anchorStep = -1.0;
    std::int64_t samplesSinceAnchor = 0;
    SampleBuffer phases;
    std::vector<double> movingRates; // maxBlockSize per-sample rates in Hz of a moving free run
    // Large, so that the first sample draws.
    static constexpr double initialRandomTimer = 99999.0;
    double randomTimer = initialRandomTimer; // ms since the last free random draw
    float heldRandom = 0.0f;
    float pendingRandom = 0.0f;
    BeatCount count; // the position of this render's first sample is count.at (0)
    bool gateOpen = false;
    float syncedRandom = 0.0f;
    // The last render followed the playing transport's beat, and where its
    // cycle stood at the sample after it (0 to 1; of its half cycle for the
    // random waveform).
    bool followedBeat = false;
    double nextSyncedPosition = 0.0;
    bool playing = false;
    double bpm = 120.0;
    float syncRate = 1.0f;
    BiquadFilter smoother;
    std::atomic<int> waveform { LfoWaveform::sine };
    std::atomic<int> syncMode { 0 };
    bool smoothOutput = false;
    bool squareAmplitude = true;
    bool generateRandom = true;
    // This render's waveform is the random one: its timer's steps draw.
    bool drawing = false;
    RandomGenerator* randomSource = nullptr;
};
} // namespace TorvinDSP
