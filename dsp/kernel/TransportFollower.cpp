#include "TransportFollower.h"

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
} // namespace

void TransportFollower::prepare (double newSampleRate) noexcept
{
    sampleRate = newSampleRate > 0.0 && std::isfinite (newSampleRate) ? newSampleRate : 44100.0;
    reset();
    expectingTime = false;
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

const TransportFollower::Position& TransportFollower::follow (const TransportState& transport, int startSample) noexcept
{
    const double bpm = safeTempo (transport.bpm);
    const double samplesPerBeat = samplesPerBeatAt (bpm, sampleRate);
    const bool hasTime = transport.hasTimeInSamples && std::isfinite (transport.timeInSamples);
    const double hostTime = hasTime ? transport.timeInSamples + (double) startSample : 0.0;
    // A host that gives its sample position but no beat position places the
    // beat by the sample position and its tempo.
    const bool reportsBeats = transport.hasPpqPosition && std::isfinite (transport.ppqPosition);
    const bool hasBeats = reportsBeats || hasTime;
    const double hostBeats = reportsBeats ? transport.ppqPosition + (double) startSample * beatsPerSampleAt (bpm, sampleRate)
                                          : (hasTime ? hostTime / samplesPerBeat : 0.0);
    const bool starting = transport.isPlaying && ! position.playing;

    position.followedHost = false;
    position.moved = false;
    if (! anchored || starting || ! transport.isPlaying)
    {
        // Without any position, a count that never started starts at 0; one
        // that runs goes on (a stopped transport's position matters little).
        if (hasBeats || ! anchored)
            anchorAt (hostBeats, samplesPerBeat);
    }
    else
    {
        // The host's beat position after a tempo change is its own integration
        // of its tempo map: the count, which ran the block before at the tempo
        // that block was given, takes it. Without one it goes on from where it
        // stands, at the new tempo.
        const bool newTempo = std::abs (bpm - position.bpm) > sameTempo * bpm;
        const bool jumped = hasTime && expectingTime && hostTime != expectedTime;
        const bool apart = hasBeats && std::abs (hostBeats - position.count.at (0)) > maximumHostRounding;
        // The first sample position after a count-in that the host held at 0.
        const bool timeReturned = hasTime && ! expectingTime;
        if (hasBeats && (newTempo || jumped || apart || timeReturned))
        {
            // A sample position is exact where a beat report may be rounded:
            // where the two agree within the rounding at a tempo that held
            // since bar 1, the count takes the sample position.
            const double beatsOfTime = hostTime / samplesPerBeat;
            const bool timeAgrees = hasTime && reportsBeats && ! newTempo && std::abs (beatsOfTime - hostBeats) <= maximumHostRounding;
            anchorAt (timeAgrees ? beatsOfTime : hostBeats, samplesPerBeat);
            position.moved = jumped || apart;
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
    expectedTime = hostTime;
    return position;
}

void TransportFollower::advance (int n) noexcept
{
    if (n <= 0)
        return;
    position.count.first += n;
    expectedTime += (double) n;
}
} // namespace TorvinDSP
