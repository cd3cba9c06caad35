#pragma once

#include "dsp/maths/AudioMemory.h"
#include "dsp/blocks/BiquadFilter.h"
#include "dsp/modulators/Clock.h"
#include "dsp/CobaltDriftParameterList.h"
#include "dsp/modulators/CurveSequencer.h"
#include "dsp/blocks/DelayLine.h"
#include "dsp/blocks/DryWet.h"
#include "dsp/blocks/EnvelopeFollower.h"
#include "dsp/kernel/FilterDSPKernel.h"
#include "dsp/blocks/Gain.h"
#include "dsp/modulators/Lfo.h"
#include "dsp/parameters/ModulationRouting.h"
#include "dsp/blocks/MultitimbralOscillator.h"
#include "dsp/parameters/ParameterBufferList.h"
#include "dsp/parameters/ParameterRamp.h"
#include "dsp/pitch/PitchTracking.h"
#include "dsp/maths/Random.h"
#include "dsp/maths/SampleBuffer.h"
#include "dsp/kernel/TransportFollower.h"

#include <array>
#include <atomic>
#include <cstdint>
#include <limits>
#include <memory>
#include <vector>

// The product's audio engine. It tracks the pitch of one input channel, runs
// an oscillator at a ratio of that pitch and uses it to modulate a fractional
// read of a short history of every channel (algorithm 0), lets the signal
// modulate its own read (algorithm 2), or frequency-modulates the oscillator
// with the signal and outputs the oscillator (algorithm 1); a low-pass filter,
// an output gain and a dry/wet mix follow. Two LFOs, an envelope follower and
// a 16-step curve sequencer modulate up to 22 parameters.
//
// Threads: construction, prepare and destruction on the message thread (never
// while process runs); parameterChanged on whichever thread changes a
// parameter (it only stores values); process on the audio thread. Whatever
// resets processing state does so on the audio thread, at a block start.
class CobaltDriftDSPKernel : public FilterDSPKernel
{
public:
    // Lookahead per Intensity (0, 1, 2), in seconds.
    static constexpr std::array<float, 3> lookaheadTimes { 0.001f, 0.01f, 0.05f };
    // The delay line and the output filter follow their per-sample inputs at this resolution (samples).
    static constexpr int chunkSize = 64;
    // The output filter takes a moving cutoff every cutoffStep samples.
    static constexpr int cutoffStep = 16;
    // The corner (Hz) of the high-pass in the output filter's pass that keeps DC out of the wet signal.
    static constexpr float dcBlockHz = 5.0f;
    // Each channel's input history holds this many of the longest blocks beyond the longest latency.
    static constexpr int historyBlocks = 4;
    // The longest stereo delay, in ms.
    static constexpr float maxStereoDelayMs = 120.0f;
    // After the transport stops, the sequencer's modulation goes to rest along a line this long, in seconds.
    static constexpr double sequencerReleaseSeconds = 0.02;

    CobaltDriftDSPKernel();
    ~CobaltDriftDSPKernel() override;

    // Resets every block and history (not the tracked pitch or the frame being
    // gathered). Nothing before the first prepare. Thread of the caller: only
    // while process is not running.
    void refresh() override;
    // Prepares every block for the sampleRate and numChannels the processor
    // stored, sizes the histories for the longest latency and resets. Message thread.
    void prepare() override;
    // Audio thread. Renders numSamples (any count; split into stretches of at
    // most 4096) of inputs[0] into outputs[0], from startSample on.
    void process (std::uint64_t numSamples, std::uint64_t startSample, std::int32_t busIndex) noexcept override;
    // Any thread. Takes the parameters that jump (choices, sequencer steps); stores only.
    void parameterChanged (std::int32_t index, float value) override;
    bool followsPointsWithinCall (std::int32_t index) const noexcept override;
    // Any thread. The latency of the algorithm and intensity last set, in samples.
    std::int32_t getLatencySamples() override;
    // The latency of the longest lookahead at the prepared sampleRate.
    std::int32_t getMaximumLatencySamples() override;

    // The latency in samples of algorithm (0..2) and intensity (0..2) at sampleRate:
    // 0 for algorithm 1, else the lookahead time in samples, truncated.
    static std::int32_t latencyFor (int algorithm, int intensity, double sampleRate) noexcept;

    // Analysis frame length in samples: the smallest power of two from 512 to
    // 8192 holding 30 ms at the prepared rate, so that a frame holds a whole
    // period of 25 Hz at every rate up to 192 kHz.
    int getFrameSize() const noexcept { return frameSize; }
    // The sequencer (step values, curves, length and smoothing as set).
    const TorvinDSP::CurveSequencer& getCurveSequencer() const noexcept { return curveSequencer; }

    // The sequencer's playing step (0..15), or -1 before the first step. Any thread.
    std::atomic<int> playingStep { -1 };

private:
    // One channel's signal path state.
    struct ChannelHistory : AudioMemory::Object
    {
        // Room for historyLength samples behind a silent lead of longestLatency samples.
        ChannelHistory (int historyLength, int longestLatency)
            : history (longestLatency + historyLength), origin (longestLatency), window (longestLatency)
        {
        }

        // The oscillator's output for this channel (filtered, then shaped by the envelope).
        SampleBuffer oscillatorOutput;
        // Where this channel renders when the host gave no output for it.
        SampleBuffer discardedOutput;

        // The block's input for this channel, delayed (and scaled in algorithm 1).
        SampleBuffer signalCopy;
        // This channel's stereo delay: a fraction of stereoTime, then ms.
        SampleBuffer stereoDelay;
        // The input, written on from block to block: the block's window is
        // the last latencySamples samples before it followed by the block.
        // Nothing is ever written before origin: a window that starts there
        // begins with silence, so a restart needs no clearing.
        SampleBuffer history;
        const int origin;
        // Where the block's window begins in history, and the previous block's length.
        int window;
        int lastBlockLength = 0;

        // Appends n samples of in to the history behind the last latency
        // samples and returns the block's window. The history moves back to
        // its start only when the end is reached, so a block moves no more
        // than its own samples however long the latency.
        float* append (const float* in, int latency, int n) noexcept;
        // The window of the block last appended.
        const float* blockWindow() const noexcept { return history.data() + window; }
        // Silence before the next block, for a window of latency samples (at most the
        // longest latency); costs the same whatever the latency.
        void clear (int latency) noexcept;
    };

    // One modulation source's routing slots and the destinations they choose from.
    struct SourceRoutings
    {
        std::array<ModulationRouting, 2> slots;
        // Destination choices as parameterChanged stored them; latched per block.
        std::array<std::atomic<std::int32_t>, 2> chosen { { 0, 0 } };
    };

    // Construction
    void bindModulationDestinations();
    void resetProcessing() noexcept;
    // Restarts what is tied to the song at a start of playback; with
    // signalPath also the tracked pitch, the oscillator, the envelopes and
    // the filters (only where they hold nothing of a live input).
    void restartForPlayback (bool signalPath) noexcept;
    // Seeds every random source's generator from the instance's seed. Audio thread.
    void restartRandomStreams() noexcept;
    // Seeds the generators again when the seed changed since they last took it (a restored state). Audio thread.
    void followRandomSeed() noexcept;

    // Block processing (see CobaltDriftDSPKernelProcess.cpp)
    void latchSettings() noexcept;
    void followPlayback (const TorvinDSP::TransportFollower::Position& now) noexcept;
    void noteQuietInput (int n) noexcept;
    std::int64_t quietBeforeStart() const noexcept;
    void alignFrames (std::int64_t songSample) noexcept;
    void renderStretch (int n, int startSample) noexcept;
    void collectChannels (int n, int startSample) noexcept;
    void renderParameterBuffers (int n) noexcept;
    void gatherTrackingInput (int n) noexcept;
    void noteSilence (int n) noexcept;
    void renderSequencer (int n, const TorvinDSP::TransportFollower::Position& now) noexcept;
    void releaseSequencer (int n) noexcept;
    void renderEnvelopeSource (int n) noexcept;
    void renderLfos (int n, const TorvinDSP::TransportFollower::Position& now) noexcept;
    void warmLfoSmoothing (int lfo, const TorvinDSP::TransportFollower::Position& now) noexcept;
    static bool routesSomewhere (const SourceRoutings& routings) noexcept;
    bool lfo2DrivesLfo1Rate() noexcept;
    // heard: rendered into the LFO's output; else only moved on.
    void renderLfoWaveform (int lfo, int n, const TorvinDSP::TransportFollower::Position& now, bool heard) noexcept;
    void finishLfo (int lfo, int n) noexcept;
    void prepareCutoff (int n) noexcept;
    void trackPitch (int n) noexcept;
    void renderTrackedPitch (int from, int to) noexcept;
    void takeTrackedNote (float note) noexcept;
    void prepareStereoTimes (int n) noexcept;
    void prepareOscillatorPitch (int n) noexcept;
    void renderChannels (int n) noexcept;
    bool channelsAreSeparate (int n) const noexcept;
    float* outputOf (int channel) noexcept;
    template <typename BufferOf>
    void filterChannels (TorvinDSP::BiquadFilter& filter, int first, int count, int offset, int length,
                         const TorvinDSP::BiquadFilterParameters& settings, BufferOf&& bufferOf) noexcept;
    void renderOscillator (int channel, int n) noexcept;
    void renderChannel (int channel, int n) noexcept;
    void readHistory (ChannelHistory& h, const float* input, const float* modulator, float* out, int n) noexcept;
    void filterOutputs (int first, int count, int n) noexcept;
    int carriedCutoffStepLength() const noexcept;
    void finishChannel (int channel, int n) noexcept;
    void applyRoutings (SourceRoutings& routings, const std::int32_t* amountIndices, const float* source,
                        ModulationDestinations& list, int n) noexcept;
    void writeMeter (std::int32_t index, float value) noexcept;
    const float* buffer (std::int32_t index) noexcept;
    // The parameter's buffer holds one value over the stretch's n samples: as
    // its ramp rendered it (no scan), or found by a scan.
    bool standsStill (std::int32_t index, int n) noexcept;
    // The value a ramped parameter's latest change goes to (its ramp's end,
    // as this stretch's render latched it); the first sample of its buffer
    // for a parameter without a ramp.
    float settledValue (std::int32_t index) noexcept;

    // Settings stored by parameterChanged (any thread) and latched per block.
    std::atomic<std::int32_t> requestedAlgorithm { 0 };
    std::atomic<std::int32_t> requestedIntensity { 0 };
    std::atomic<std::int32_t> requestedLatency { 0 };
    std::atomic<std::int32_t> sourceChannel { 0 };
    std::atomic<float> pitchSmoothingSeconds { 0.005f };
    std::atomic<float> sequencerSmoothMs { 10.0f };

    // The settings the audio path runs with (audio thread).
    int algorithm = 0;
    int intensity = 0;
    int latencySamples = 0;

    ParameterBufferList parameterBuffers;
    bool isPrepared = false;

    // Tracking
    SampleBuffer trackingInput;
    int frameFill = 0;
    SampleBuffer frameBuffer { TorvinDSP::PitchTracking::maxFrameLength };
    TorvinDSP::PitchTracking pitchTracker;
    int frameSize = 2048;
    // Samples of silent input in a row while the transport stood (large after prepare).
    std::int64_t quietSamples = 0;
    // Only silence was tracked since the transport started.
    bool silentSinceStart = true;
    ParameterRamp trackedPitchRamp { 0.0f };
    SampleBuffer oscillatorPitch, stereoTime, ratioUp, ratioDown;
    TorvinDSP::EnvelopeFollower signalFollower;
    SampleBuffer signalEnvelope;
    SampleBuffer envelopeScale { SampleBuffer::defaultLength, 0.9f };
    SampleBuffer zeroInput;
    TorvinDSP::MultitimbralOscillator oscillator;
    TorvinDSP::BiquadFilter oscillatorFilter;
    SampleBuffer readPositions;
    TorvinDSP::DelayLine delayLine;

    // Signal path per channel
    std::vector<std::unique_ptr<ChannelHistory>> channelHistories;
    AudioMemory::Vector<const float*> channelOffsets;
    TorvinDSP::BiquadFilter outputFilter;
    // The steps filterOutputs hands the output filter this stretch (prepareCutoff):
    // one from the start (cutoffStarts[0] stays 0) and one per cutoffStep samples
    // at most, their starts and their frequencies (Hz); cutoffSteps counts them.
    static constexpr std::size_t maxCutoffSteps = SampleBuffer::defaultLength / cutoffStep + 2;
    std::array<int, maxCutoffSteps> cutoffStarts {};
    std::array<float, maxCutoffSteps> cutoffFrequencies {};
    TorvinDSP::BiquadSteps cutoffSteps { cutoffStarts.data(), cutoffFrequencies.data(), 1 };
    // The highest cutoff note (0.97 x Nyquist) at the rate it was worked out for.
    float highestCutoffNote = 0.0f;
    double highestCutoffNoteRate = 0.0;
    // The last held cutoff note converted, and its frequency in Hz.
    float stillCutoffNote = std::numeric_limits<float>::quiet_NaN();
    float stillCutoffHz = 0.0f;
    TorvinDSP::Gain outputGain;
    TorvinDSP::DryWet dryWet;
    // This stretch's input and output pointers per channel (null when absent), rebuilt every stretch.
    AudioMemory::Vector<const float*> channelInputs;
    AudioMemory::Vector<float*> channelOutputs;
    // Channels the blocks and pointer tables were prepared for.
    int preparedChannels = 0;
    // Finite copies of inputs that held NaN or infinity.
    std::vector<SampleBuffer> cleanInputs;
    // Samples rendered since the last reset: aligns the filter chunks to the stream, not to the host's blocks.
    std::uint64_t streamPosition = 0;
    // The cutoff (Hz) of the output filter's last step begun in a stretch.
    float chunkCutoff = 0.0f;
    // Some state went non-finite: reset it at the next stretch.
    bool needsRecovery = false;

    // Modulation sources
    // The musical position the LFOs, the clock and the sequencer run on: a
    // running count that follows the host's reports only where they break from it.
    TorvinDSP::TransportFollower transportFollower;
    std::array<TorvinDSP::Lfo, 2> lfos;
    std::array<SampleBuffer, 2> lfoOutputs;
    // Smooths LFO 1 (channel 0) and LFO 2 (channel 1), as each LFO's own smoother would.
    TorvinDSP::BiquadFilter lfoSmoother;
    // Per LFO: its smoother was reset, or has not followed it since it was last
    // heard; the next stretch that hears it first runs it over the LFO's last moments.
    std::array<bool, 2> lfoSmoothingStale { { true, true } };
    // Constant inputs of an LFO for those moments (sync rate, free rate, sync offset).
    std::array<SampleBuffer, 3> lfoWarmUpInputs;
    std::array<SourceRoutings, 2> lfoRoutings;
    TorvinDSP::Gain envelopeGain;
    TorvinDSP::EnvelopeFollower modulationFollower;
    SampleBuffer envelopeOutput;
    SourceRoutings envelopeRoutings;
    TorvinDSP::Clock clock;
    TorvinDSP::CurveSequencer curveSequencer;
    SampleBuffer sequencerTriggers, sequencerOutput;
    // How long the sequencer's modulation takes to come to rest after the
    // transport stops (samples), what it stood at then, and what is left of it.
    int sequencerReleaseSamples = 0;
    float sequencerStopLevel = 0.0f;
    int sequencerReleaseLeft = 0;
    SampleBuffer unityInput { SampleBuffer::defaultLength, 1.0f };
    SampleBuffer modulationScratch;
    // Destination lists of LFO 1, LFO 2, the envelope and the sequencer, bound to this kernel.
    std::array<std::unique_ptr<ModulationDestinations>, 4> modulationDestinations;
    bool destinationsBound = false;
    SourceRoutings sequencerRoutings;
    // The random sources, each with its own generator of the instance's seed,
    // read at the places of their events in the song (RandomGenerator::at),
    // so that no source's values depend on another's or on where playback started.
    enum class RandomSource : std::size_t
    {
        sequencer,
        clock,
        lfo1,
        lfo2,
        count
    };
    std::array<TorvinDSP::RandomGenerator, (std::size_t) RandomSource::count> randomStreams;
    // The seed the generators last took.
    std::uint32_t streamsSeed = 0;
};
