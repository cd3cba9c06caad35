#include "CobaltDriftDSPKernel.h"

#include "dsp/CobaltDriftParameterList.h"
#include "dsp/maths/NoteScale.h"
#include "dsp/maths/VectorRoutines.h"

#include <juce_core/juce_core.h>

#include <algorithm>
#include <limits>
#include <cmath>

namespace
{
namespace Index = CobaltDriftIndex;

// The oscillators the waveform control morphs across: cosine, triangle, saw, square.
const std::vector<TorvinDSP::OscillatorSpec> oscillatorSpecs { { 0, 0 }, { 2, 0 }, { 3, 0 }, { 4, 0 } };

// The choice parameters of LFO 1 and LFO 2, by LFO.
constexpr std::array<std::int32_t, 2> lfoSyncModeIds { Index::Lfo1SyncMode, Index::Lfo2SyncMode };
constexpr std::array<std::int32_t, 2> lfoWaveformIds { Index::Lfo1Waveform, Index::Lfo2Waveform };

template <std::size_t size>
int positionOf (const std::array<std::int32_t, size>& ids, std::int32_t index) noexcept
{
    for (std::size_t k = 0; k < size; ++k)
        if (ids[k] == index)
            return (int) k;
    return -1;
}

// The smallest power of two from 512 to 8192 that holds 30 ms at sampleRate.
int frameSizeFor (double sampleRate) noexcept
{
    const auto wanted = (std::int64_t) (sampleRate * (double) 0.03f);
    int size = 512;
    while (size < wanted && size < TorvinDSP::PitchTracking::maxFrameLength)
        size *= 2;
    return size;
}

// The sequencer's smoothing in samples for a time in ms.
int smoothingSamplesFor (float ms, double sampleRate) noexcept
{
    const double samples = std::floor ((double) ms * 0.001 * sampleRate);
    return std::isfinite (samples) ? (int) std::clamp (samples, 0.0, 1.0e9) : 0;
}
} // namespace

CobaltDriftDSPKernel::CobaltDriftDSPKernel()
    : oscillator (oscillatorSpecs)
{
    delayLine.maxDelayMs = maxStereoDelayMs;

    optionA = true;
    optionB = true;

    bindParameters (std::make_unique<CobaltDriftParameterList>());

    // Every parameter gets an entry now, so pointing it at its ramp never
    // allocates; the modulatable ones get a private copy the sources modulate.
    parameterBuffers.ensureEntry ((std::uint64_t) Index::recordCount - 1);
    for (const auto& m : modulatableParameters)
        parameterBuffers.createCopies (m.index, 1);
    parameterBuffers.currentChannel = 0;

    oscillatorFilter.setBlockSize (TorvinDSP::ProcessBlock::maxBlockSize);
    outputFilter.setBlockSize (TorvinDSP::ProcessBlock::maxBlockSize);
    // The wet signal can carry DC (a read moved by the signal itself
    // lingers on one side of its waveform): the output filter takes it out
    // before the mix, which leaves the dry signal and the bypass as they are.
    outputFilter.dcBlockHz = dcBlockHz;
    dryWet.centreBoost = false;
    curveSequencer.setCentre (0.5f);
    curveSequencer.setCurrentStepValue (0.5f);

    for (int level = 0; level < (int) modulationDestinations.size(); ++level)
        modulationDestinations[(std::size_t) level] = std::make_unique<ModulationDestinations> (level);

    // The kernel smooths the LFOs itself, both in one pass where it can.
    // Each random source draws from its own stream.
    for (std::size_t k = 0; k < lfos.size(); ++k)
    {
        lfos[k].setSmoothOutput (false);
        lfos[k].setRandomGenerator (&randomStreams[(std::size_t) RandomSource::lfo1 + k]);
    }
    clock.setRandomGenerator (&randomStreams[(std::size_t) RandomSource::clock]);
    curveSequencer.setRandomGenerator (&randomStreams[(std::size_t) RandomSource::sequencer]);
    lfoSmoother.setBlockSize (TorvinDSP::ProcessBlock::maxBlockSize);

    applyDefaults();
}

CobaltDriftDSPKernel::~CobaltDriftDSPKernel() = default;

std::int32_t CobaltDriftDSPKernel::latencyFor (int algorithmChoice, int intensityChoice, double rate) noexcept
{
    if (algorithmChoice == 1)
        return 0;
    const auto seconds = (double) lookaheadTimes[(std::size_t) std::clamp (intensityChoice, 0, 2)];
    const double samples = seconds * rate;
    return std::isfinite (samples) ? (std::int32_t) std::clamp (samples, 0.0, 1.0e7) : 0;
}

std::int32_t CobaltDriftDSPKernel::getLatencySamples()
{
    return requestedLatency.load (std::memory_order_relaxed);
}

std::int32_t CobaltDriftDSPKernel::getMaximumLatencySamples()
{
    std::int32_t longest = 0;
    for (int algorithmChoice = 0; algorithmChoice < 3; ++algorithmChoice)
        for (int intensityChoice = 0; intensityChoice < 3; ++intensityChoice)
            longest = std::max (longest, latencyFor (algorithmChoice, intensityChoice, sampleRate));
    return longest;
}

void CobaltDriftDSPKernel::prepare()
{
    if (! (std::isfinite (sampleRate) && sampleRate > 0.0))
    {
        jassertfalse;
        sampleRate = 44100.0;
    }
    jassert (numChannels >= 1);
    const int channels = std::max (numChannels, 1);

    pitchTracker.prepare (1, sampleRate);
    signalFollower.prepare (1, sampleRate);
    envelopeGain.prepare (1, sampleRate);
    modulationFollower.prepare (1, sampleRate);
    clock.prepare (1, sampleRate);
    curveSequencer.prepare (1, sampleRate);
    transportFollower.prepare (sampleRate);
    for (auto& lfo : lfos)
        lfo.prepare (1, sampleRate);
    lfoSmoother.prepare (2, sampleRate);

    delayLine.prepare (channels, sampleRate);
    oscillator.prepare (channels, sampleRate);
    oscillatorFilter.prepare (channels, sampleRate);
    outputFilter.prepare (channels, sampleRate);
    outputGain.prepare (channels, sampleRate);
    dryWet.prepare (channels, sampleRate);

    // Room for the longest latency at this rate plus the longest block, so an
    // Intensity change never outgrows the history, and for several blocks
    // more, which are appended before the history moves back to its start.
    const int longestLatency = latencyFor (0, 2, sampleRate);
    const int historyLength = longestLatency + historyBlocks * SampleBuffer::defaultLength;
    channelHistories.clear();
    for (int c = 0; c < std::max (channels, 2); ++c)
        channelHistories.push_back (std::make_unique<ChannelHistory> (historyLength, longestLatency));

    channelOffsets.assign ((std::size_t) channels, nullptr);
    channelInputs.assign ((std::size_t) channels, nullptr);
    channelOutputs.assign ((std::size_t) channels, nullptr);
    cleanInputs.clear();
    for (int c = 0; c < channels; ++c)
        cleanInputs.emplace_back (SampleBuffer::defaultLength);
    preparedChannels = channels;

    frameFill = 0;
    frameSize = frameSizeFor (sampleRate);

    algorithm = requestedAlgorithm.load (std::memory_order_relaxed);
    intensity = requestedIntensity.load (std::memory_order_relaxed);
    latencySamples = latencyFor (algorithm, intensity, sampleRate);
    requestedLatency.store (latencySamples, std::memory_order_relaxed);
    curveSequencer.setSmoothingSamples (smoothingSamplesFor (sequencerSmoothMs.load (std::memory_order_relaxed), sampleRate));
    sequencerReleaseSamples = (int) std::lround (sequencerReleaseSeconds * sampleRate);

    if (! destinationsBound)
        bindModulationDestinations();

    isPrepared = true;
    resetProcessing();
    restartForPlayback (true);
    trackedPitchRamp.fillWhileStanding();
    // Nothing of any input is in the path yet.
    quietSamples = std::numeric_limits<std::int32_t>::max();
}

bool CobaltDriftDSPKernel::followsPointsWithinCall (std::int32_t index) const noexcept
{
    // The sequencer's clock takes its steps per beat at the start of each stretch.
    return index != Index::SequencerStepsPerBeat;
}

void CobaltDriftDSPKernel::refresh()
{
    if (! isPrepared)
        return;

    // A replaced state's read geometry starts with this restart: the block's latch then finds
    // nothing new and restarts nothing a second time.
    algorithm = requestedAlgorithm.load (std::memory_order_relaxed);
    intensity = requestedIntensity.load (std::memory_order_relaxed);
    latencySamples = latencyFor (algorithm, intensity, sampleRate);
    resetProcessing();
}

void CobaltDriftDSPKernel::resetProcessing() noexcept
{
    pitchTracker.reset();
    signalFollower.reset();
    delayLine.reset();
    oscillator.reset();
    oscillatorFilter.reset();
    outputFilter.reset();
    outputGain.reset();
    dryWet.reset();
    for (auto& lfo : lfos)
        lfo.reset();
    envelopeGain.reset();
    modulationFollower.reset();
    clock.reset();
    curveSequencer.reset();

    // Each stretch writes a channel's signalCopy before it reads it: only the histories restart.
    for (auto& h : channelHistories)
        h->clear (latencySamples);
    streamPosition = 0;
    needsRecovery = false;
    sequencerReleaseLeft = 0;
}

void CobaltDriftDSPKernel::restartForPlayback (bool signalPath) noexcept
{
    // What is tied to the song restarts at every start: the tracker's frames
    // and what it remembers of the last ones, the LFOs (whose free phase the
    // start's song position then sets), the clock and the sequencer, the
    // random values they hold.
    pitchTracker.reset();
    for (auto& lfo : lfos)
        lfo.restart();
    clock.reset();
    curveSequencer.restart();
    restartRandomStreams();
    if (! signalPath)
    {
        // Under a live input the signal path runs on, and so do the smoothers
        // that take a restarted LFO's step out of it: cutting a filter's
        // memory or the oscillator in the middle of a signal would click.
        return;
    }

    // From silence, also what runs on through it and would carry what
    // happened before playback into the render: the tracked pitch, the
    // oscillator, the free LFOs' smoothing, the sequencer's level, and what
    // smooths them. A control changed before (a state, a preset, the host's
    // first automation value) stands at its value from the first sample; the
    // host's automation curve runs on as the song has it.
    settleParameters();
    trackedPitchRamp.setTarget (0.0f, 0, false);
    trackedPitchRamp.settle();
    oscillator.reset();
    oscillatorFilter.reset();
    outputFilter.reset();
    signalFollower.reset();
    modulationFollower.reset();
    lfoSmoother.reset();
    lfoSmoothingStale = { true, true };
    frameFill = 0;
    frameBuffer.fill (0.0f);
    // The output filter's cutoff chunks start at the restart.
    streamPosition = 0;
}

void CobaltDriftDSPKernel::restartRandomStreams() noexcept
{
    streamsSeed = randomSeed.load (std::memory_order_relaxed);
    for (std::size_t k = 0; k < randomStreams.size(); ++k)
        randomStreams[k].seed (TorvinDSP::streamSeed (streamsSeed, (std::uint32_t) k));
}

void CobaltDriftDSPKernel::followRandomSeed() noexcept
{
    // A state restored since the last start of playback brings its own seed:
    // its render takes that seed's values even where no start of playback
    // comes (a host that gives no play head).
    if (randomSeed.load (std::memory_order_relaxed) != streamsSeed)
        restartRandomStreams();
}

void CobaltDriftDSPKernel::parameterChanged (std::int32_t index, float value)
{
    const auto rounded = roundToInt32 (value);

    if (index >= Index::Step01Curve && index < Index::Step01Curve + 2 * Index::stepCount)
    {
        const int step = (index - Index::Step01Curve) / 2;
        if ((index - Index::Step01Curve) % 2 == 0)
            curveSequencer.setStepCurve (step, rounded);
        else
            curveSequencer.setStepValue (step, value);
        return;
    }

    if (const int lfo = positionOf (lfoSyncModeIds, index); lfo >= 0)
    {
        lfos[(std::size_t) lfo].setSyncMode (rounded);
        return;
    }

    if (const int lfo = positionOf (lfoWaveformIds, index); lfo >= 0)
    {
        lfos[(std::size_t) lfo].setWaveform (waveformFromChoice (rounded));
        return;
    }

    switch (index)
    {
        case Index::Algorithm:
        case Index::Intensity:
        {
            // Only recorded here; process switches (and resets) at its next block.
            (index == Index::Algorithm ? requestedAlgorithm : requestedIntensity).store (std::clamp (rounded, 0, 2), std::memory_order_relaxed);
            requestedLatency.store (latencyFor (requestedAlgorithm.load (std::memory_order_relaxed),
                                                requestedIntensity.load (std::memory_order_relaxed),
                                                sampleRate),
                                    std::memory_order_relaxed);
            break;
        }
        case Index::SourceChannel:
            sourceChannel.store (std::clamp (rounded, 0, 2), std::memory_order_relaxed);
            break;
        case Index::EffectSmooth:
            pitchSmoothingSeconds.store (std::isfinite (value) ? std::max (value, 0.0f) * 0.001f : 0.0f, std::memory_order_relaxed);
            break;
        case Index::Lfo1Destination1: lfoRoutings[0].chosen[0].store (rounded, std::memory_order_relaxed); break;
        case Index::Lfo1Destination2: lfoRoutings[0].chosen[1].store (rounded, std::memory_order_relaxed); break;
        case Index::Lfo2Destination1: lfoRoutings[1].chosen[0].store (rounded, std::memory_order_relaxed); break;
        case Index::Lfo2Destination2: lfoRoutings[1].chosen[1].store (rounded, std::memory_order_relaxed); break;
        case Index::EnvelopeDestination1: envelopeRoutings.chosen[0].store (rounded, std::memory_order_relaxed); break;
        case Index::EnvelopeDestination2: envelopeRoutings.chosen[1].store (rounded, std::memory_order_relaxed); break;
        case Index::SequencerDestination1: sequencerRoutings.chosen[0].store (rounded, std::memory_order_relaxed); break;
        case Index::SequencerDestination2: sequencerRoutings.chosen[1].store (rounded, std::memory_order_relaxed); break;
        case Index::SequencerLength:
            curveSequencer.setLength (rounded);
            break;
        case Index::SequencerSmooth:
            sequencerSmoothMs.store (value, std::memory_order_relaxed);
            curveSequencer.setSmoothingSamples (smoothingSamplesFor (value, sampleRate));
            break;
        default:
            break;
    }
}

void CobaltDriftDSPKernel::bindModulationDestinations()
{
    for (auto& list : modulationDestinations)
    {
        for (auto& entry : list->entries)
        {
            auto* p = entry.name == "None" ? nullptr : parameters->findParameter (mapParameterName (entry.name));
            if (p == nullptr)
            {
                entry.target = nullptr;
                entry.bufferList = nullptr;
                entry.directBuffer = nullptr;
                entry.internalTarget = true;
                continue;
            }

            entry.target = p;
            entry.bufferList = &parameterBuffers;
            entry.channel = 0;
            entry.internalTarget = false;

            float span;
            if (p->kind == ParameterKind::integer)
            {
                if (! p->values.empty())
                {
                    entry.rangeMin = std::min (p->values.front(), p->values.back());
                    entry.rangeMax = std::max (p->values.front(), p->values.back());
                    span = (float) p->values.size() - 1.0f;
                }
                else
                {
                    entry.rangeMin = p->minValue;
                    entry.rangeMax = p->maxValue;
                    span = std::abs (p->maxValue - p->minValue);
                }
                entry.integer = true;
            }
            else
            {
                entry.rangeMin = p->minValue * p->scale;
                entry.rangeMax = p->maxValue * p->scale;
                span = std::abs (entry.rangeMax - entry.rangeMin);
                entry.logarithmic = p->kind == ParameterKind::logFrequency && ! p->hasFlag (ParameterFlag::linear);
                entry.valueToNormalised = p->valueToNormalised;
                entry.normalisedToValue = p->normalisedToValue;
            }
            entry.depth = span * 0.01f;
        }
    }
    destinationsBound = true;
}
