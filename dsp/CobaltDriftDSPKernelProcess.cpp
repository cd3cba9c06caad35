// The audio path of CobaltDriftDSPKernel: everything process runs.

#include "CobaltDriftDSPKernel.h"

#include "dsp/maths/NoteScale.h"
#include "dsp/maths/Sse2.h"
#include "dsp/maths/VectorRoutines.h"
#include "dsp/parameters/ParameterText.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

namespace
{
namespace Index = CobaltDriftIndex;

constexpr std::array<std::int32_t, 2> sequencerAmountIds { Index::SequencerAmount1, Index::SequencerAmount2 };
constexpr std::array<std::int32_t, 2> envelopeAmountIds { Index::EnvelopeAmount1, Index::EnvelopeAmount2 };
constexpr std::array<std::array<std::int32_t, 2>, 2> lfoAmountIds { { { Index::Lfo1Amount1, Index::Lfo1Amount2 },
                                                                      { Index::Lfo2Amount1, Index::Lfo2Amount2 } } };
constexpr std::array<std::int32_t, 2> lfoSyncRateIds { Index::Lfo1SyncRate, Index::Lfo2SyncRate };
constexpr std::array<std::int32_t, 2> lfoFreeRateIds { Index::Lfo1FreeRate, Index::Lfo2FreeRate };
constexpr std::array<std::int32_t, 2> lfoSyncOffsetIds { Index::Lfo1SyncOffset, Index::Lfo2SyncOffset };
constexpr std::array<std::int32_t, 2> lfoMeterIds { Index::Lfo1Meter, Index::Lfo2Meter };

// The fixed design of the filter after the oscillator.
constexpr float oscillatorFilterHz = 5000.0f;
constexpr float oscillatorFilterQdB = -6.0f;
constexpr float outputFilterQdB = -3.0f;
// The low-pass after each LFO, which takes the clicks out of square and random steps.
constexpr float lfoSmoothingHz = 100.0f;
constexpr float lfoSmoothingQdB = -3.0f;
// How long the LFO smoother runs over the LFOs before a start from rest, seconds.
constexpr double lfoWarmUpSeconds = 0.04;
// Cutoff limits: a note below 22 (about 29 Hz) and above 0.97 x Nyquist.
constexpr float lowestCutoffNote = 22.0f;
constexpr float cutoffNyquistFraction = 0.97f;
// The tracked pitch is taken only from notes in this open range.
constexpr float lowestTrackedNote = 0.0f, highestTrackedNote = 120.0f;

using BiquadInput = TorvinDSP::ParameterInput;

// A block input that is per sample only when its values change within the
// block, so the blocks take their cheap constant path while a ramp stands still.
TorvinDSP::ParameterInput perSampleInput (const float* values, bool standing) noexcept
{
    if (standing)
        return { values[0] };
    return { 0.0f, values, true };
}

// Copies src into dst with every NaN or infinity replaced by 0.
void copyFinite (const float* src, float* dst, int n) noexcept
{
    for (int i = 0; i < n; ++i)
        dst[i] = std::isfinite (src[i]) ? src[i] : 0.0f;
}
// min (hi, max (lo, x)) as vec::clamp computes it: NaN stays NaN.
inline float clampValue (float x, float lo, float hi) noexcept
{
    return x < lo ? lo : (x > hi ? hi : x);
}

// The pitch multiplier of a Ratio value: ratioOneToOne (7) is 1:1; r steps
// above it multiply by 1 + r, r below it (r negative) divide by 1 - r.
float ratioMultiplier (float ratio) noexcept
{
    const float r = ratio - (float) ratioOneToOne;
    return (clampValue (r, 0.0f, 7.0f) + 1.0f) / (1.0f - clampValue (r, -7.0f, 0.0f));
}

// pitch = clamp (clamp (pitch x multiplier) x factor), each product kept to
// the range of positive floats; a multiplier or factor that stands for the
// whole stretch is read from its first element.
void scalePitch (float* pitch, const float* multiplier, bool multiplierMoves, const float* factor, bool factorMoves,
                 int n) noexcept
{
    constexpr float lowest = 1.0e-10f, highest = 3.4028235e38f;
    int i = 0;
#if COBALT_SSE2
    const __m128 lo = _mm_set1_ps (lowest), hi = _mm_set1_ps (highest);
    const __m128 m0 = _mm_set1_ps (multiplier[0]), f0 = _mm_set1_ps (factor[0]);
    for (; i + 4 <= n; i += 4)
    {
        const __m128 m = multiplierMoves ? _mm_loadu_ps (multiplier + i) : m0;
        const __m128 f = factorMoves ? _mm_loadu_ps (factor + i) : f0;
        __m128 p = _mm_min_ps (hi, _mm_max_ps (lo, _mm_mul_ps (_mm_loadu_ps (pitch + i), m)));
        p = _mm_min_ps (hi, _mm_max_ps (lo, _mm_mul_ps (p, f)));
        _mm_storeu_ps (pitch + i, p);
    }
#endif
    for (; i < n; ++i)
    {
        const float p = clampValue (pitch[i] * multiplier[multiplierMoves ? i : 0], lowest, highest);
        pitch[i] = clampValue (p * factor[factorMoves ? i : 0], lowest, highest);
    }
}

// The read offsets of the history: ((clamp (m, -1, 1) + 1) x half the latency) x Amount.
void readOffsets (const float* modulator, const float* amount, float halfLatency, float* offsets, int n) noexcept
{
    int i = 0;
#if COBALT_SSE2
    const __m128 lo = _mm_set1_ps (-1.0f), hi = _mm_set1_ps (1.0f), half = _mm_set1_ps (halfLatency);
    for (; i + 4 <= n; i += 4)
    {
        const __m128 m = _mm_add_ps (_mm_min_ps (hi, _mm_max_ps (lo, _mm_loadu_ps (modulator + i))), hi);
        _mm_storeu_ps (offsets + i, _mm_mul_ps (_mm_mul_ps (m, half), _mm_loadu_ps (amount + i)));
    }
#endif
    for (; i < n; ++i)
        offsets[i] = ((clampValue (modulator[i], -1.0f, 1.0f) + 1.0f) * halfLatency) * amount[i];
}
} // namespace

void CobaltDriftDSPKernel::process (std::uint64_t numSamples, std::uint64_t startSample, std::int32_t busIndex) noexcept
{
    const juce::ScopedNoDenormals noDenormals;

    FilterDSPKernel::process (numSamples, startSample, busIndex);
    if (numSamples == 0)
        return;

    if (! isPrepared)
    {
        // Called before prepare: pass the input through rather than touch unsized state.
        jassertfalse;
        float** ins = ! inputs.empty() ? inputs[0] : nullptr;
        float** outs = ! outputs.empty() ? outputs[0] : nullptr;
        for (int c = 0; c < numChannels && ins != nullptr && outs != nullptr; ++c)
            if (ins[c] != nullptr && outs[c] != nullptr && ins[c] != outs[c])
                std::memmove (outs[c] + startSample, ins[c] + startSample, (std::size_t) numSamples * sizeof (float));
        return;
    }

    latchSettings();
    followRandomSeed();

    for (std::uint64_t done = 0; done < numSamples;)
    {
        const int n = (int) std::min<std::uint64_t> (numSamples - done, (std::uint64_t) SampleBuffer::defaultLength);
        renderStretch (n, (int) (startSample + done));
        done += (std::uint64_t) n;
    }
}

void CobaltDriftDSPKernel::latchSettings() noexcept
{
    const int newAlgorithm = requestedAlgorithm.load (std::memory_order_relaxed);
    const int newIntensity = requestedIntensity.load (std::memory_order_relaxed);
    if (newAlgorithm != algorithm || newIntensity != intensity)
    {
        // A new read geometry: restart every block and history from silence.
        algorithm = newAlgorithm;
        intensity = newIntensity;
        latencySamples = latencyFor (algorithm, intensity, sampleRate);
        resetProcessing();
    }

    const auto latchRoutings = [] (SourceRoutings& routings, const ModulationDestinations& list) {
        const auto last = (std::int32_t) list.size() - 1;
        for (std::size_t j = 0; j < routings.slots.size(); ++j)
            routings.slots[j].destination = std::clamp (routings.chosen[j].load (std::memory_order_relaxed), 0, last);
    };
    latchRoutings (lfoRoutings[0], *modulationDestinations[0]);
    latchRoutings (lfoRoutings[1], *modulationDestinations[1]);
    latchRoutings (envelopeRoutings, *modulationDestinations[2]);
    latchRoutings (sequencerRoutings, *modulationDestinations[3]);
}

void CobaltDriftDSPKernel::renderStretch (int n, int startSample) noexcept
{
    if (needsRecovery)
        resetProcessing();
    const auto& now = transportFollower.follow (transport, startSample);
    followPlayback (now);

    collectChannels (n, startSample);
    if (! now.playing)
        noteQuietInput (n);
    renderParameterBuffers (n);
    gatherTrackingInput (n);
    noteSilence (n);

    // Sources in order: each may modulate the parameters of the sources after it.
    renderSequencer (n, now);
    renderEnvelopeSource (n);
    renderLfos (n, now);
    transportFollower.advance (n);

    prepareCutoff (n);
    trackPitch (n);
    if (algorithm != 0)
        prepareStereoTimes (n);
    if (algorithm != 2)
        prepareOscillatorPitch (n);

    renderChannels (n);

    streamPosition += (std::uint64_t) n;
    writeOutputValues (parameterBuffers, modulatableParameters);
}

void CobaltDriftDSPKernel::followPlayback (const TorvinDSP::TransportFollower::Position& now) noexcept
{
    // A render is a function of the song and its input from the start of
    // playback: what runs on through silence starts again where prepare
    // leaves it, and the tracker's frames are laid on the song's sample grid,
    // so that a render from any earlier point sees the same frames. The
    // signal path restarts only where it holds nothing of the input: after a
    // quiet stretch, or at a new pass, whose input does not go on from the
    // last one's; under live input it runs on through the start.
    if (now.newPass)
    {
        resetProcessing();
        restartForPlayback (true);
    }
    else if (now.started)
    {
        const bool quiet = quietSamples >= quietBeforeStart();
        if (quiet)
            resetProcessing();
        restartForPlayback (quiet);
    }
    if (now.started)
    {
        silentSinceStart = true;
        alignFrames (now.sample);
    }
    else if (now.playing && (now.moved || (now.corrected && silentSinceStart)))
    {
        // A jump or a loop moves the frames to the host's position. So does
        // the first exact position after a count-in that had none, but only
        // while nothing but silence was played: a move at another point of
        // the sound would make each block length sound different.
        alignFrames (now.sample);
    }
    if (now.started || now.moved)
    {
        // A free LFO's phase at a song position is that position's, in
        // cycles of the rate in force from the song's zero, however long
        // ago playback started; from there it runs on.
        for (auto& lfo : lfos)
            lfo.locate (now.sample);
    }
    if (now.playing)
        quietSamples = 0;
}

void CobaltDriftDSPKernel::noteQuietInput (int n) noexcept
{
    for (int c = 0; c < preparedChannels; ++c)
        if (const float* in = channelInputs[(std::size_t) c]; in != nullptr && ! vec::allEqual (in, 0.0f, n))
        {
            quietSamples = 0;
            return;
        }
    quietSamples = std::min<std::int64_t> (quietSamples + n, std::numeric_limits<std::int32_t>::max());
}

std::int64_t CobaltDriftDSPKernel::quietBeforeStart() const noexcept
{
    // Past the longest the path holds an input sample (the stereo delay, 120 ms).
    return (std::int64_t) std::ceil (0.125 * sampleRate);
}

void CobaltDriftDSPKernel::alignFrames (std::int64_t songSample) noexcept
{
    // The frame being gathered keeps its samples, as the latest ones of a
    // frame that began on the grid; before them (at a start of playback from
    // silence: before it) the frame holds silence.
    const int fill = (int) (((songSample % frameSize) + frameSize) % frameSize);
    if (fill < frameFill)
        std::memmove (frameBuffer.data(), frameBuffer.data() + (frameFill - fill), (std::size_t) fill * sizeof (float));
    else if (fill > frameFill)
    {
        std::memmove (frameBuffer.data() + (fill - frameFill), frameBuffer.data(), (std::size_t) frameFill * sizeof (float));
        vec::zero (frameBuffer.data(), fill - frameFill);
    }
    frameFill = fill;
}

void CobaltDriftDSPKernel::collectChannels (int n, int startSample) noexcept
{
    float** ins = ! inputs.empty() ? inputs[0] : nullptr;
    float** outs = ! outputs.empty() ? outputs[0] : nullptr;
    const int hostChannels = std::min (numChannels, preparedChannels);

    for (int c = 0; c < preparedChannels; ++c)
    {
        const bool present = c < hostChannels;
        const float* in = present && ins != nullptr && ins[c] != nullptr ? ins[c] + startSample : nullptr;
        if (in != nullptr && ! vec::allFinite (in, n))
        {
            auto& clean = cleanInputs[(std::size_t) c];
            copyFinite (in, clean.data(), n);
            in = clean.data();
        }
        channelInputs[(std::size_t) c] = in;
        channelOutputs[(std::size_t) c] = present && outs != nullptr && outs[c] != nullptr ? outs[c] + startSample : nullptr;
    }
}

const float* CobaltDriftDSPKernel::buffer (std::int32_t index) noexcept
{
    const float* b = parameterBuffers.readBuffer (0, (std::uint64_t) index);
    jassert (b != nullptr);
    return b != nullptr ? b : zeroInput.data();
}

bool CobaltDriftDSPKernel::standsStill (std::int32_t index, int n) noexcept
{
    return parameterBuffers.isKnownConstant (0, (std::uint64_t) index) || isConstantBuffer (buffer (index), (std::uint64_t) n);
}

float CobaltDriftDSPKernel::settledValue (std::int32_t index) noexcept
{
    auto* p = parameters != nullptr ? parameters->getParameter (index) : nullptr;
    if (p != nullptr && p->holder.ramp != nullptr)
        return p->holder.ramp->endValue;
    return buffer (index)[0];
}

void CobaltDriftDSPKernel::renderParameterBuffers (int n) noexcept
{
    parameterBuffers.sampleCount = (std::uint64_t) n;
    renderParameterRamps ((std::uint64_t) n, [this] (Parameter& p, float* values, bool changed) {
        parameterBuffers.setSource ((std::uint64_t) p.index, values, changed, p.holder.ramp->renderedConstant());
        parameterBuffers.clearCopied ((std::uint64_t) p.index);
    });
}

void CobaltDriftDSPKernel::gatherTrackingInput (int n) noexcept
{
    const float* left = channelInputs[0];
    const float* right = preparedChannels > 1 ? channelInputs[1] : nullptr;
    const int source = sourceChannel.load (std::memory_order_relaxed);

    if (source == 2 && left != nullptr && right != nullptr)
    {
        // Halved before the sum so two full-scale channels cannot overflow.
        vec::multiplyScalar (left, 0.5f, trackingInput.data(), n);
        multiplyScalarAdd (right, 0.5f, trackingInput.data(), trackingInput.data(), n);
        return;
    }

    // A missing channel (a mono layout, an absent bus) tracks the one that is there.
    const float* chosen = source == 0 ? (left != nullptr ? left : right) : (right != nullptr ? right : left);
    if (chosen != nullptr)
        vec::copy (chosen, trackingInput.data(), n);
    else
        vec::zero (trackingInput.data(), n);
}

void CobaltDriftDSPKernel::noteSilence (int n) noexcept
{
    if (silentSinceStart && ! vec::allEqual (trackingInput.data(), 0.0f, n))
        silentSinceStart = false;
}

void CobaltDriftDSPKernel::writeMeter (std::int32_t index, float value) noexcept
{
    if (! editorOpen.load (std::memory_order_relaxed))
        return;
    if (auto* slot = getOutputSlot (index))
        slot[0].store (value, std::memory_order_relaxed);
}

void CobaltDriftDSPKernel::applyRoutings (SourceRoutings& routings, const std::int32_t* amountIndices, const float* source,
                                          ModulationDestinations& list, int n) noexcept
{
    for (std::size_t j = 0; j < routings.slots.size(); ++j)
    {
        if (routings.slots[j].destination == 0)
            continue; // None
        routings.slots[j].amount = buffer (amountIndices[j]);
        applyModulation (routings.slots[j], (std::uint64_t) n, source, modulationScratch.data(), &list, 1.0f);
    }
}

void CobaltDriftDSPKernel::renderSequencer (int n, const TorvinDSP::TransportFollower::Position& now) noexcept
{
    // The steps per beat the last change asked for, from the sample it
    // arrived at: a stepped choice, whose 20 ms ramp every block length would
    // sample at other points (its first sample moves with the block start).
    const double stepsPerBeat = (double) settledValue (Index::SequencerStepsPerBeat);
    clock.setStepsPerBeat (stepsPerBeat);
    curveSequencer.setStepsPerBeat (stepsPerBeat);

    // Both run on the kernel's running count (the position of this stretch's
    // first sample), so step boundaries fall on the same sample however the
    // host cuts its blocks.
    clock.setTimeline (now.count.anchorBeats, now.count.first, now.bpm, now.playing);
    vec::zero (sequencerTriggers.data(), n);
    clock.render (sequencerTriggers.data(), n, 0);
    if (now.moved && sequencerTriggers[0] > 0.0f)
        sequencerTriggers[0] = TorvinDSP::CurveSequencer::stepStartsHere;

    curveSequencer.setTimeline (now.count.anchorBeats, now.count.first, now.bpm);
    const float* randomness = buffer (Index::SequencerRandomness);

    // A 0..1 curve becomes -0.5..0.5; the sequencer is silent while the
    // transport stands, and the clock fires nothing then, so only the last
    // level (for the meter) and the sequencer's own state are needed.
    if (now.playing)
    {
        curveSequencer.renderCurve (sequencerTriggers.data(), unityInput.data(), randomness, sequencerOutput.data(), n, 0);
        vec::addScalar (sequencerOutput.data(), -0.5f, sequencerOutput.data(), n);
        sequencerStopLevel = sequencerOutput[n - 1];
        sequencerReleaseLeft = sequencerReleaseSamples;
    }
    else
    {
        curveSequencer.advanceWithoutTriggers (unityInput.data(), randomness, n, 0);
        releaseSequencer (n);
    }

    writeMeter (Index::SequencerMeter, 1.0f - curveSequencer.getLastOutput());
    playingStep.store (curveSequencer.getCurrentStep(), std::memory_order_relaxed);

    applyRoutings (sequencerRoutings, sequencerAmountIds.data(), sequencerOutput.data(), *modulationDestinations[3], n);
}

void CobaltDriftDSPKernel::releaseSequencer (int n) noexcept
{
    // A stop under a live input would cut what the sequencer moves back to
    // its rest in one sample, a click: it goes there along a line instead,
    // counted from the stop, so it falls the same way however the host cuts
    // its blocks.
    float* out = sequencerOutput.data();
    const int fading = std::min (n, sequencerReleaseLeft);
    const float slope = sequencerStopLevel / (float) std::max (sequencerReleaseSamples, 1);
    for (int i = 0; i < fading; ++i)
        out[i] = slope * (float) (sequencerReleaseLeft - 1 - i);
    vec::zero (out + fading, n - fading);
    sequencerReleaseLeft -= fading;
}

void CobaltDriftDSPKernel::renderEnvelopeSource (int n) noexcept
{
    vec::copy (trackingInput.data(), envelopeOutput.data(), n);
    envelopeGain.process (envelopeOutput.data(), n, { perSampleInput (buffer (Index::EnvelopeGain), standsStill (Index::EnvelopeGain, n)) });

    TorvinDSP::EnvelopeFollowerParameters follow;
    follow.attack = { 0.0f, buffer (Index::EnvelopeAttack), true };
    follow.release = { 0.0f, buffer (Index::EnvelopeRelease), true };
    follow.scale = { 1.0f, unityInput.data(), true };
    follow.inputGain = { 0.0f }; // 0 dB
    modulationFollower.process (envelopeOutput.data(), n, 0, follow);

    writeMeter (Index::EnvelopeMeter, 1.0f - envelopeOutput[0]);
    applyRoutings (envelopeRoutings, envelopeAmountIds.data(), envelopeOutput.data(), *modulationDestinations[2], n);
}

void CobaltDriftDSPKernel::renderLfos (int n, const TorvinDSP::TransportFollower::Position& now) noexcept
{
    // An LFO that modulates nothing is rendered only for an editor's meter,
    // and otherwise only moved on (its cycle exactly as a render leaves it).
    // Either way its smoothing is brought up to date, over its last moments,
    // once it is heard again: what it is heard to do never depends on
    // whether an editor was open before.
    const bool shown = editorOpen.load (std::memory_order_relaxed);
    std::array<bool, 2> heard {}, rendered {};
    for (std::size_t k = 0; k < heard.size(); ++k)
    {
        heard[k] = routesSomewhere (lfoRoutings[k]);
        rendered[k] = shown || heard[k];
    }
    for (int index : { 1, 0 })
        if (const auto k = (std::size_t) index; heard[k] && lfoSmoothingStale[k])
        {
            warmLfoSmoothing (index, now);
            lfoSmoothingStale[k] = false;
        }
    for (std::size_t k = 0; k < heard.size(); ++k)
        if (! heard[k])
            lfoSmoothingStale[k] = true;

    // LFO 2 comes first: it may modulate LFO 1's rate. Where it does not, both
    // waveforms are rendered before either is smoothed, and the two smoothers run side by side.
    const TorvinDSP::BiquadFilterParameters smoothing { { lfoSmoothingHz }, { lfoSmoothingQdB }, { 0.0f } };
    if (! (rendered[0] && rendered[1]) || lfo2DrivesLfo1Rate())
    {
        for (int index : { 1, 0 })
        {
            const auto k = (std::size_t) index;
            renderLfoWaveform (index, n, now, rendered[k]);
            if (! rendered[k])
                continue;
            lfoSmoother.process (lfoOutputs[k].data(), n, index, smoothing);
            finishLfo (index, n);
        }
        return;
    }

    renderLfoWaveform (1, n, now, true);
    renderLfoWaveform (0, n, now, true);
    lfoSmoother.processPair (lfoOutputs[0].data(), lfoOutputs[1].data(), n, 0, 1, smoothing);
    finishLfo (1, n);
    finishLfo (0, n);
}

bool CobaltDriftDSPKernel::routesSomewhere (const SourceRoutings& routings) noexcept
{
    return std::any_of (routings.slots.begin(), routings.slots.end(), [] (const ModulationRouting& slot) { return slot.destination != 0; });
}

void CobaltDriftDSPKernel::warmLfoSmoothing (int index, const TorvinDSP::TransportFollower::Position& now) noexcept
{
    // Smoothed from rest (or from where it stood when it was last heard), a
    // restarted LFO would rise from that into its value at the start, and a
    // render from there would differ from one that started earlier and played
    // through. So the smoother first takes in what the LFO gives over the
    // moments before (the same positions, at the settings in force there,
    // unmodulated), long enough for its memory of before to fade below 1e-6;
    // then the LFO's cycle stands where it stood.
    const TorvinDSP::BiquadFilterParameters smoothing { { lfoSmoothingHz }, { lfoSmoothingQdB }, { 0.0f } };
    const auto total = (std::int64_t) std::ceil (lfoWarmUpSeconds * sampleRate);
    const auto k = (std::size_t) index;
    auto& lfo = lfos[k];
    const std::array<std::int32_t, 3> ids { lfoSyncRateIds[k], lfoFreeRateIds[k], lfoSyncOffsetIds[k] };
    // Only as much as one of the renders below reads; held values, so the LFO need not scan them.
    const auto filled = (int) std::min<std::int64_t> (total, TorvinDSP::ProcessBlock::maxBlockSize);
    for (std::size_t j = 0; j < ids.size(); ++j)
        vec::fill (lfoWarmUpInputs[j].data(), buffer (ids[j])[0], filled);
    TorvinDSP::LfoInputs constantInputs;
    constantInputs.syncRate = lfoWarmUpInputs[0].data();
    constantInputs.freeRate = lfoWarmUpInputs[1].data();
    constantInputs.syncOffset = lfoWarmUpInputs[2].data();
    constantInputs.standing = true;

    const auto saved = lfo.cycle();
    lfo.setTimeline (now.count.anchorBeats, now.count.first - total, now.bpm, now.playing);
    lfo.rewind (total, constantInputs);
    for (std::int64_t done = 0; done < total;)
    {
        const int m = (int) std::min<std::int64_t> (total - done, TorvinDSP::ProcessBlock::maxBlockSize);
        lfo.setTimeline (now.count.anchorBeats, now.count.first - total + done, now.bpm, now.playing);
        lfo.process (lfoOutputs[k].data(), m, constantInputs);
        lfoSmoother.process (lfoOutputs[k].data(), m, index, smoothing);
        done += m;
    }
    lfo.restoreCycle (saved);
}

bool CobaltDriftDSPKernel::lfo2DrivesLfo1Rate() noexcept
{
    for (const auto& slot : lfoRoutings[1].slots)
        if (const auto* entry = modulationDestinations[1]->entryAt (slot.destination); entry != nullptr && entry->target != nullptr)
            if (entry->target->index == Index::Lfo1FreeRate || entry->target->index == Index::Lfo1SyncRate)
                return true;
    return false;
}

void CobaltDriftDSPKernel::renderLfoWaveform (int index, int n, const TorvinDSP::TransportFollower::Position& now, bool heard) noexcept
{
    auto& lfo = lfos[(std::size_t) index];
    lfo.setTimeline (now.count.anchorBeats, now.count.first, now.bpm, now.playing);

    // The sync rate per sample: a ramp or a modulation of it is followed sample by sample.
    TorvinDSP::LfoInputs lfoInputs;
    lfoInputs.syncRate = buffer (lfoSyncRateIds[(std::size_t) index]);
    lfoInputs.freeRate = buffer (lfoFreeRateIds[(std::size_t) index]);
    lfoInputs.syncOffset = buffer (lfoSyncOffsetIds[(std::size_t) index]);
    const auto known = [this] (std::int32_t id) { return parameterBuffers.isKnownConstant (0, (std::uint64_t) id); };
    lfoInputs.standing = known (lfoSyncRateIds[(std::size_t) index]) && known (lfoFreeRateIds[(std::size_t) index])
                         && known (lfoSyncOffsetIds[(std::size_t) index]);
    if (heard)
        lfo.process (lfoOutputs[(std::size_t) index].data(), n, lfoInputs);
    else
        lfo.advance (n, lfoInputs);
}

void CobaltDriftDSPKernel::finishLfo (int index, int n) noexcept
{
    auto& output = lfoOutputs[(std::size_t) index];
    vec::multiplyScalar (output.data(), 0.5f, output.data(), n);
    writeMeter (lfoMeterIds[(std::size_t) index], 2.0f * output[0]);

    applyRoutings (lfoRoutings[(std::size_t) index], lfoAmountIds[(std::size_t) index].data(), output.data(),
                   *modulationDestinations[(std::size_t) index], n);
}

// Defined inline, for prepareCutoff alone to ask it without a call.
inline int CobaltDriftDSPKernel::carriedCutoffStepLength() const noexcept
{
    return (int) ((std::uint64_t) cutoffStep - streamPosition % (std::uint64_t) cutoffStep) % cutoffStep;
}

void CobaltDriftDSPKernel::prepareCutoff (int n) noexcept
{
    // The filter takes the cutoff on a fixed grid of the stream, whatever the
    // host's block lengths: a step begun in the previous stretch finishes at the
    // cutoff it began with. Steps at one cutoff run as one, so a held cutoff
    // costs one design per block, and a moving one is followed closely enough
    // that a fast move sounds as a sweep, not as a train of small clicks. Only
    // the cutoffs at the grid's points are worked out.
    if (highestCutoffNoteRate != sampleRate)
    {
        highestCutoffNote = std::max (frequencyToNote ((float) sampleRate * 0.5f * cutoffNyquistFraction), lowestCutoffNote);
        highestCutoffNoteRate = sampleRate;
    }
    const int carried = std::min (carriedCutoffStepLength(), n);
    const float* cutoff = buffer (Index::Cutoff);
    int* starts = cutoffStarts.data();
    float* hz = cutoffFrequencies.data();
    hz[0] = chunkCutoff;
    cutoffSteps.count = 1;
    if (standsStill (Index::Cutoff, n))
    {
        const float note = std::clamp (cutoff[0], lowestCutoffNote, highestCutoffNote);
        if (note != stillCutoffNote)
        {
            // A held cutoff is converted once, not at every block.
            stillCutoffHz = note;
            noteToFrequencyBuffer (&stillCutoffHz, 1);
            stillCutoffNote = note;
        }
        if (carried < n)
        {
            if (carried == 0)
                hz[0] = stillCutoffHz;
            else if (stillCutoffHz != chunkCutoff)
            {
                starts[1] = carried;
                hz[1] = stillCutoffHz;
                cutoffSteps.count = 2;
            }
            chunkCutoff = stillCutoffHz;
        }
        return;
    }

    // The grid's points go after a step carried in from the last stretch, are
    // converted in place, and then kept only where the frequency changes.
    const int first = carried > 0 ? 1 : 0;
    int total = first;
    int at = carried;
#if COBALT_SSE2
    const __m128 lowest = _mm_set1_ps (lowestCutoffNote), highest = _mm_set1_ps (highestCutoffNote);
    for (; at + 3 * cutoffStep < n; at += 4 * cutoffStep, total += 4)
    {
        const __m128 gridNotes = _mm_setr_ps (cutoff[at], cutoff[at + cutoffStep], cutoff[at + 2 * cutoffStep], cutoff[at + 3 * cutoffStep]);
        _mm_storeu_ps (hz + total, _mm_min_ps (highest, _mm_max_ps (lowest, gridNotes)));
    }
#endif
    for (; at < n; at += cutoffStep)
        hz[total++] = clampValue (cutoff[at], lowestCutoffNote, highestCutoffNote);
    noteToFrequencyBuffer (hz + first, total - first);

    // Each point is written at the next free place, which it keeps where it changes the frequency.
    int count = 1;
    at = carried + (1 - first) * cutoffStep;
    for (int j = 1; j < total; ++j, at += cutoffStep)
    {
        const float frequency = hz[j];
        const bool changes = frequency != hz[count - 1];
        hz[count] = frequency;
        starts[count] = at;
        count += changes ? 1 : 0;
    }
    cutoffSteps.count = count;
    chunkCutoff = hz[count - 1];
}

void CobaltDriftDSPKernel::trackPitch (int n) noexcept
{
    // Frames do not overlap and no sample is dropped or repeated. A frame's
    // pitch takes effect from the sample after its last one, so the output
    // does not depend on how the host cuts the stream into blocks.
    int rendered = 0;
    for (int consumed = 0; consumed < n;)
    {
        const int take = std::min (frameSize - frameFill, n - consumed);
        vec::copy (trackingInput.data() + consumed, frameBuffer.data() + frameFill, take);
        frameFill += take;
        consumed += take;

        if (frameFill == frameSize)
        {
            renderTrackedPitch (rendered, consumed);
            rendered = consumed;
            pitchTracker.process (frameBuffer.data(), frameSize, {});
            frameFill = 0;
            takeTrackedNote (pitchTracker.trackedNote);
        }
    }
    renderTrackedPitch (rendered, n);
}

void CobaltDriftDSPKernel::takeTrackedNote (float note) noexcept
{
    // No pitch (or an implausible one) keeps the last target.
    if (! (note > lowestTrackedNote && note < highestTrackedNote))
        return;
    const float frequency = noteToFrequency (note);
    if (frequency != trackedPitchRamp.target.load (std::memory_order_relaxed))
        trackedPitchRamp.announceTarget (frequency);
}

void CobaltDriftDSPKernel::renderTrackedPitch (int from, int to) noexcept
{
    if (to <= from)
        return;
    const double smoothing = (double) pitchSmoothingSeconds.load (std::memory_order_relaxed) * sampleRate;
    trackedPitchRamp.latch ((std::uint64_t) std::clamp (smoothing, 0.0, 1.0e9));
    bool changed = false;
    const float* values = trackedPitchRamp.render ((std::uint64_t) (to - from), changed);
    vec::copy (values, oscillatorPitch.data() + from, to - from);
}

void CobaltDriftDSPKernel::prepareStereoTimes (int n) noexcept
{
    // A negative Stereo delays the first channel, a positive one the second,
    // by up to half of two tracked periods.
    const float* stereo = buffer (Index::Stereo);
    auto& first = channelHistories[0]->stereoDelay;
    vec::clamp (stereo, -1.0f, 0.0f, first.data(), n);
    vec::negate (first.data(), first.data(), n);
    vec::clamp (stereo, 0.0f, 1.0f, channelHistories[1]->stereoDelay.data(), n);
    for (std::size_t c = 2; c < channelHistories.size(); ++c)
        vec::zero (channelHistories[c]->stereoDelay.data(), n);

    // Two periods of the tracked pitch in ms; no pitch yet (0 Hz) gives the longest delay.
    for (int i = 0; i < n; ++i)
        stereoTime[i] = 2000.0f / oscillatorPitch[i];
    vec::clamp (stereoTime.data(), 0.0f, maxStereoDelayMs, stereoTime.data(), n);
}

void CobaltDriftDSPKernel::prepareOscillatorPitch (int n) noexcept
{
    TorvinDSP::EnvelopeFollowerParameters follow;
    follow.attack = { 0.0f, buffer (Index::Attack), true };
    follow.release = { 0.0f, buffer (Index::Release), true };
    follow.scale = { 0.9f, envelopeScale.data(), true };
    follow.inputGain = { 0.0f }; // 0 dB
    signalFollower.processBlock (trackingInput.data(), signalEnvelope.data(), n, follow);

    // Ratio 7 is 1:1; r above it multiplies by 1 + r, below it divides by 1 - r.
    // Fine shifts by up to +-12 semitones: a factor of 2^(24 x Fine / 12). The
    // factor comes from the same arithmetic whether Fine stands or moves, and
    // on every platform, so neither how the stream is cut nor the build
    // changes the pitch (and the phase after it).
    const float* ratio = buffer (Index::Ratio);
    const float* fine = buffer (Index::Fine);
    const int ratios = standsStill (Index::Ratio, n) ? 1 : n;
    const int factors = standsStill (Index::Fine, n) ? 1 : n;
    float* multiplier = ratioUp.data();
    for (int i = 0; i < ratios; ++i)
        multiplier[i] = ratioMultiplier (ratio[i]);
    float* factor = ratioDown.data();
    vec::multiplyScalar (fine, 2.0f, factor, factors);
    vec::exp2Portable (factor, factor, factors);

    scalePitch (oscillatorPitch.data(), multiplier, ratios == n, factor, factors == n, n);
}

void CobaltDriftDSPKernel::renderChannels (int n) noexcept
{
    // Two channels run their filters side by side, which needs every channel's
    // input read before any output is written: so only when no output overlaps
    // another channel's input or output. Otherwise one channel after the other.
    const bool paired = preparedChannels == 2 && channelsAreSeparate (n);
    const int step = paired ? 2 : 1;
    for (int first = 0; first < preparedChannels; first += step)
    {
        const int last = first + step;
        for (int c = first; c < last; ++c)
            renderOscillator (c, n);
        if (algorithm != 2)
        {
            const float filterHz = std::min (oscillatorFilterHz, (float) sampleRate * 0.5f * cutoffNyquistFraction);
            filterChannels (oscillatorFilter, first, step, 0, n, { { filterHz }, { oscillatorFilterQdB }, { 0.0f } },
                            [this] (int c) { return channelHistories[(std::size_t) c]->oscillatorOutput.data(); });
        }
        for (int c = first; c < last; ++c)
            renderChannel (c, n);
        filterOutputs (first, step, n);
        for (int c = first; c < last; ++c)
            finishChannel (c, n);
    }
}

bool CobaltDriftDSPKernel::channelsAreSeparate (int n) const noexcept
{
    const auto overlaps = [n] (const float* a, const float* b) { return a != nullptr && b != nullptr && a < b + n && b < a + n; };
    for (int c = 0; c < preparedChannels; ++c)
        for (int other = 0; other < preparedChannels; ++other)
            if (other != c
                && (overlaps (channelOutputs[(std::size_t) c], channelOutputs[(std::size_t) other])
                    || overlaps (channelOutputs[(std::size_t) c], channelInputs[(std::size_t) other])))
                return false;
    return true;
}

float* CobaltDriftDSPKernel::outputOf (int c) noexcept
{
    float* out = channelOutputs[(std::size_t) c];
    return out != nullptr ? out : channelHistories[(std::size_t) c]->discardedOutput.data();
}

template <typename BufferOf>
void CobaltDriftDSPKernel::filterChannels (TorvinDSP::BiquadFilter& filter, int first, int count, int offset, int length,
                                           const TorvinDSP::BiquadFilterParameters& settings, BufferOf&& bufferOf) noexcept
{
    if (count == 2)
        filter.processPair (bufferOf (first) + offset, bufferOf (first + 1) + offset, length, first, first + 1, settings);
    else
        filter.process (bufferOf (first) + offset, length, first, settings);
}

void CobaltDriftDSPKernel::renderOscillator (int c, int n) noexcept
{
    auto& h = *channelHistories[(std::size_t) c];
    const float* in = channelInputs[(std::size_t) c] != nullptr ? channelInputs[(std::size_t) c] : zeroInput.data();

    if (algorithm != 0)
    {
        vec::copy (in, h.signalCopy.data(), n);
        vec::multiply (h.stereoDelay.data(), stereoTime.data(), h.stereoDelay.data(), n);
        TorvinDSP::DelayLineParameters delay;
        delay.delayTime = { 0.0f, h.stereoDelay.data(), true };
        delay.writeInput = true;
        delay.recirculate = false;
        delayLine.process (h.signalCopy.data(), n, c, delay);
    }

    if (algorithm == 1)
    {
        vec::multiply (h.signalCopy.data(), buffer (Index::Amount), h.signalCopy.data(), n);
        vec::multiplyScalar (h.signalCopy.data(), lookaheadTimes[(std::size_t) intensity] * 250.0f, h.signalCopy.data(), n);
    }

    if (algorithm != 2)
    {
        // Algorithm 1 offsets each channel's cycle by its delayed, scaled input;
        // the others offset the second channel by Stereo cycles.
        for (std::size_t k = 0; k < channelOffsets.size(); ++k)
            channelOffsets[k] = algorithm == 1 ? channelHistories[k]->signalCopy.data() : nullptr;
        if (algorithm != 1 && channelOffsets.size() > 1)
            channelOffsets[1] = buffer (Index::Stereo);

        TorvinDSP::MultitimbralOscillatorParameters osc;
        osc.frequency = { 0.0f, oscillatorPitch.data(), true };
        osc.shape = { 0.5f, nullptr, false };
        osc.channelOffsets = channelOffsets.data();
        osc.positionIsInput = false;
        osc.waveform = { 0.0f, buffer (Index::Waveform), true };
        oscillator.process (h.oscillatorOutput.data(), n, c, osc);
    }
}

void CobaltDriftDSPKernel::renderChannel (int c, int n) noexcept
{
    auto& h = *channelHistories[(std::size_t) c];
    const float* in = channelInputs[(std::size_t) c] != nullptr ? channelInputs[(std::size_t) c] : zeroInput.data();
    float* out = outputOf (c);

    if (algorithm != 2)
        vec::multiply (h.oscillatorOutput.data(), signalEnvelope.data(), h.oscillatorOutput.data(), n);

    if (algorithm == 1)
    {
        h.append (in, 0, n);
        vec::copy (h.oscillatorOutput.data(), out, n);
    }
    else
    {
        readHistory (h, in, algorithm == 0 ? h.oscillatorOutput.data() : h.signalCopy.data(), out, n);
    }
}

void CobaltDriftDSPKernel::readHistory (ChannelHistory& h, const float* in, const float* modulator, float* out, int n) noexcept
{
    const int latency = latencySamples;

    // Read position i + Amount x (m + 1) x latency / 2, where history[latency + i]
    // is the current input: m = -1 or Amount 0 reads latency samples behind, m = 1
    // with Amount 1 the present. m beyond full scale would read the future.
    // Only the offset from i is computed here; the read adds i exactly.
    const float* amount = buffer (Index::Amount);
    // Amount 0 that stands still puts every offset at 0, whatever the modulator.
    const bool still = amount[0] == 0.0f && parameterBuffers.isKnownConstant (0, Index::Amount);
    if (! still)
        readOffsets (modulator, amount, (float) latency * 0.5f, readPositions.data(), n);

    const float* history = h.append (in, latency, n);

    // Every offset 0 (Amount 0) reads the history as it stands: the blend
    // with a fraction of 0 gives each sample back (the history holds only finite values).
    if (still || vec::allEqual (readPositions.data(), 0.0f, n))
        vec::copy (history, out, n);
    else
        readInterpolatedAhead (readPositions.data(), history, n + latency, out, n);
}

float* CobaltDriftDSPKernel::ChannelHistory::append (const float* in, int latency, int n) noexcept
{
    window += lastBlockLength;
    if (window + latency + n > history.length())
    {
        std::memmove (history.data() + origin, history.data() + window, (std::size_t) latency * sizeof (float));
        window = origin;
    }
    vec::copy (in, history.data() + window + latency, n);
    lastBlockLength = n;
    return history.data() + window;
}

void CobaltDriftDSPKernel::ChannelHistory::clear (int latency) noexcept
{
    window = origin - std::clamp (latency, 0, origin);
    lastBlockLength = 0;
}

void CobaltDriftDSPKernel::filterOutputs (int first, int count, int n) noexcept
{
    float* second = count == 2 ? outputOf (first + 1) : nullptr;
    outputFilter.processSteps (outputOf (first), second, n, first, first + 1, cutoffSteps, outputFilterQdB, 0.0f);
}

void CobaltDriftDSPKernel::finishChannel (int c, int n) noexcept
{
    auto& h = *channelHistories[(std::size_t) c];
    float* out = outputOf (c);

    // A moving gain or mix is worked out once a stretch: every channel after the first takes it again.
    const bool again = c > 0;
    outputGain.process (out, n, { perSampleInput (buffer (Index::OutputGain), standsStill (Index::OutputGain, n)), again });
    // The dry signal is the input delayed by the latency (undelayed in algorithm 1).
    dryWet.mix (h.blockWindow(), out, out, n, buffer (Index::EffectDryWet), standsStill (Index::EffectDryWet, n), again);

    if (! vec::allFinite (out, n))
    {
        // Only an overflow inside the path gets here: never pass it on, and
        // restart the state that now holds it at the next stretch.
        copyFinite (out, out, n);
        needsRecovery = true;
    }
}
