#include "TransportFollower.h"

#include <algorithm>
#include <cmath>

namespace TorvinDSP
{
namespace
{
// Tempo reports that differ by less than this fraction are the same tempo
// (a host computing it afresh every block may change its last bits).
constexpr double sameTempo = 1.0e-9;
// A position this close to a whole number of samples from beat 0 (at the
// tempo it is anchored at) lies on the tempo's sample grid: far above the
// rounding of an exact host's beat position, far below anything audible.
constexpr double onSampleGrid = 1.0e-6;
// Beyond this many samples from beat 0 the grid is not looked for (a double
// then no longer resolves that closeness).
constexpr double furthestGridCount = 1.0e12;
// Sample positions beyond this are no position (a whole sample count in a double stays exact below it).
constexpr double furthestSample = 9.0e15;

std::int64_t sampleOfBeats (double beats, double samplesPerBeat) noexcept
{
    const double samples = beats * samplesPerBeat;
    return std::abs (samples) < furthestSample ? (std::int64_t) std::llround (samples) : 0;
}
} // namespace

void TransportFollower::prepare (double newSampleRate) noexcept
{
    sampleRate = newSampleRate > 0.0 && std::isfinite (newSampleRate) ? newSampleRate : 44100.0;
    reset();
    position = {};
    sampleExact = false;
    expectingTime = false;
    lastCallSeconds = -1.0;
    samplesSinceCall = 0;
}

void TransportFollower::anchorAt (double beats, double samplesPerBeat) noexcept
{
    beats = std::isfinite (beats) ? beats : 0.0;

    // Where the tempo's grid of beats falls on whole samples (a host with
    // exact positions, a tempo change on a sample), the count runs from beat
    // 0 itself: every position is then a whole count over the samples per
    // beat, the same bits whichever block's report the count took, so an
    // edge or a step that falls on a sample falls on the same one however
    // the host cuts its blocks around a tempo change.
    const double fromBeatZero = beats * samplesPerBeat;
    const double whole = std::round (fromBeatZero);
    if (std::abs (whole) < furthestGridCount && std::abs (fromBeatZero - whole) < onSampleGrid)
    {
        position.count.anchorBeats = 0.0;
        position.count.first = (std::int64_t) whole;
    }
    else
    {
        position.count.anchorBeats = beats;
        position.count.first = 0;
    }
    position.followedHost = true;
    anchored = true;
}

bool TransportFollower::pausedBefore (const TransportState& transport) noexcept
{
    const double now = transport.callSeconds;
    if (! (now >= 0.0) || now == lastCallSeconds)
        return false; // no clock, or another stretch of the same call
    const double expected = (double) samplesSinceCall / sampleRate;
    const bool paused = lastCallSeconds >= 0.0 && now - lastCallSeconds > std::max (minimumPauseSeconds, pauseBlocks * expected);
    lastCallSeconds = now;
    samplesSinceCall = 0;
    return paused;
}

const TransportFollower::Position& TransportFollower::follow (const TransportState& transport, int startSample) noexcept
{
    const double bpm = safeTempo (transport.bpm);
    const double samplesPerBeat = samplesPerBeatAt (bpm, sampleRate);
    const bool reportsBeats = transport.hasPpqPosition && std::isfinite (transport.ppqPosition);
    // Some hosts (and the framework's wrapper, unpatched) hold the sample
    // position at 0 while the beat position runs on below 0 before bar 1:
    // that 0 is no position.
    const bool held = transport.timeInSamples == 0.0 && reportsBeats && transport.ppqPosition < 0.0;
    const bool hasTime = transport.hasTimeInSamples && std::abs (transport.timeInSamples) < furthestSample && ! held;
    const double hostTime = hasTime ? transport.timeInSamples + (double) startSample : 0.0;
    const std::int64_t hostSample = hasTime ? (std::int64_t) std::llround (hostTime) : 0;
    // A host that gives its sample position but no beat position places the
    // beat by the sample position and its tempo.
    const bool hasBeats = reportsBeats || hasTime;
    const double hostBeats = reportsBeats ? transport.ppqPosition + (double) startSample * beatsPerSampleAt (bpm, sampleRate)
                                          : (hasTime ? hostTime / samplesPerBeat : 0.0);
    const bool starting = transport.isPlaying && ! position.playing;
    const bool paused = pausedBefore (transport);
    const double roundingSamples = maximumHostRounding * samplesPerBeat;

    position.followedHost = false;
    position.started = false;
    position.newPass = false;
    position.moved = false;
    position.corrected = false;

    // Where the host's report breaks from the count while it plays.
    const bool timeGoesOn = hasTime && expectingTime;
    const bool jumped = timeGoesOn && hostSample != position.sample;
    const bool apart = hasBeats && std::abs (hostBeats - position.count.at (0)) > maximumHostRounding;
    const bool timeReturned = hasTime && ! expectingTime;
    const bool timeReturnedElsewhere = timeReturned && (double) std::abs (hostSample - position.sample) > roundingSamples;

    bool anchorToReport = ! anchored || starting || ! transport.isPlaying;
    if (! anchorToReport && paused && (jumped || apart || timeReturnedElsewhere))
    {
        // The host stopped calling and then went on from another place: the
        // last pass ended without a stop, a new one starts here.
        anchorToReport = true;
        position.newPass = true;
    }
    // A start after such a pause: what the path holds is from before it, not
    // the live input of this pass.
    if (starting && paused)
        position.newPass = true;

    if (anchorToReport)
    {
        // Without any position, a count that never started starts at 0; one
        // that runs goes on (a stopped transport's position matters little).
        if (hasBeats || ! anchored)
        {
            // A sample position is exact where a beat report may be rounded:
            // where the two agree within the rounding, the beat is the sample
            // position over the tempo.
            const double beatsOfTime = hostTime / samplesPerBeat;
            const bool timeAgrees = hasTime && reportsBeats && std::abs (beatsOfTime - hostBeats) <= maximumHostRounding;
            anchorAt (timeAgrees ? beatsOfTime : hostBeats, samplesPerBeat);
        }
        if (hasTime)
            position.sample = hostSample;
        else if (reportsBeats)
            position.sample = sampleOfBeats (hostBeats, samplesPerBeat);
        sampleExact = hasTime;
        position.started = starting || position.newPass;
    }
    else
    {
        // The song sample: exact where the host gives it, counted on where it does not.
        if (jumped || (timeReturned && timeReturnedElsewhere))
        {
            position.sample = hostSample;
            position.moved = true;
        }
        else if (timeReturned)
        {
            position.corrected = hostSample != position.sample || ! sampleExact;
            position.sample = hostSample;
        }
        else if (! hasTime && apart && reportsBeats)
        {
            position.sample += sampleOfBeats (hostBeats - position.count.at (0), samplesPerBeat);
            position.moved = true;
        }
        sampleExact = sampleExact || hasTime;

        // The host's beat position after a tempo change is its own integration
        // of its tempo map: the count, which ran the block before at the tempo
        // that block was given, takes it. Without one it goes on from where it
        // stands, at the new tempo.
        const bool newTempo = std::abs (bpm - position.bpm) > sameTempo * bpm;
        if (hasBeats && (newTempo || jumped || apart || timeReturned))
        {
            // Where the sample position and the beat report agree within the
            // rounding at a tempo that held, the count takes the sample position.
            const double beatsOfTime = hostTime / samplesPerBeat;
            const bool timeAgrees = hasTime && reportsBeats && ! newTempo && std::abs (beatsOfTime - hostBeats) <= maximumHostRounding;
            anchorAt (timeAgrees ? beatsOfTime : hostBeats, samplesPerBeat);
            position.moved = position.moved || jumped || apart;
        }
        else if (newTempo)
        {
            anchorAt (position.count.at (0), samplesPerBeat);
            position.followedHost = false;
        }
    }

    position.count.samplesPerBeat = samplesPerBeat;
    position.bpm = bpm;
    position.playing = transport.isPlaying;
    expectingTime = hasTime;
    return position;
}

void TransportFollower::advance (int n) noexcept
{
    if (n <= 0)
        return;
    position.count.first += n;
    position.sample += n;
    samplesSinceCall += n;
}
} // namespace TorvinDSP
