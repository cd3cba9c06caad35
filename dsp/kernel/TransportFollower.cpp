#include "TransportFollower.h"

#include <cmath>

namespace TorvinDSP
{
namespace
{
// Tempo reports that differ by less than this fraction are the same tempo
// (a host computing it afresh every block may change its last bits).
constexpr double sameTempo = 1.0e-9;
} // namespace

void TransportFollower::prepare (double newSampleRate) noexcept
{
    sampleRate = newSampleRate > 0.0 && std::isfinite (newSampleRate) ? newSampleRate : 44100.0;
    reset();
    expectingTime = false;
}

void TransportFollower::anchorAt (double beats) noexcept
{
    position.count.anchorBeats = std::isfinite (beats) ? beats : 0.0;
    position.count.first = 0;
    position.followedHost = true;
    anchored = true;
}

const TransportFollower::Position& TransportFollower::follow (const TransportState& transport, int startSample) noexcept
{
    const double bpm = safeTempo (transport.bpm);
    const bool hasTime = transport.hasTimeInSamples && std::isfinite (transport.timeInSamples);
    const double hostTime = hasTime ? transport.timeInSamples + (double) startSample : 0.0;
    // A host that gives its sample position but no beat position places the
    // beat by the sample position and its tempo.
    const bool reportsBeats = transport.hasPpqPosition && std::isfinite (transport.ppqPosition);
    const bool hasBeats = reportsBeats || hasTime;
    const double hostBeats = reportsBeats ? transport.ppqPosition + (double) startSample * beatsPerSampleAt (bpm, sampleRate)
                                          : (hasTime ? hostTime / samplesPerBeatAt (bpm, sampleRate) : 0.0);
    const bool starting = transport.isPlaying && ! position.playing;

    position.followedHost = false;
    if (! anchored || starting || ! transport.isPlaying)
    {
        // Without any position, a count that never started starts at 0; one
        // that runs goes on (a stopped transport's position matters little).
        if (hasBeats || ! anchored)
            anchorAt (hostBeats);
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
        if (hasBeats && (newTempo || jumped || apart))
        {
            anchorAt (hostBeats);
        }
        else if (newTempo)
        {
            anchorAt (position.count.at (0));
            position.followedHost = false;
        }
    }

    position.count.samplesPerBeat = samplesPerBeatAt (bpm, sampleRate);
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
