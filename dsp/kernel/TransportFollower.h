#pragma once

#include "dsp/modulators/MusicalTime.h"
#include "dsp/kernel/TransportState.h"

#include <cstdint>

namespace TorvinDSP
{
// The musical position the tempo-locked blocks (LFOs, clock, sequencer) run
// on: the plug-in's own running count of samples from the position the
// transport started at, so that a sample's position depends on the samples
// before it and not on how the host cut them into blocks.
//
// Hosts report the position of every block, but some round it (Ardour to
// 1/1920 beat, about 12 samples at 120 BPM and 48 kHz) while the audio runs
// on exactly. Re-anchoring to every report would make the position jitter by
// that rounding from block to block, so the count follows the host only where
// the host's report breaks from it:
// - at the start of the transport (and while it stands: it anchors to every report then);
// - when the host's sample position is not where the count expects it (a
//   jump, a loop, a locate), when the host gives its sample position;
// - when the host's beat position is further from the count than any host
//   rounds (maximumHostRounding);
// - when the host's sample position returns after a count-in that reported
//   none (the framework holds it at 0 before bar 1);
// - on the first block at a new tempo: hosts give one tempo per block, so
//   the count ran the end of the block before at the old tempo even where
//   the change came inside it; the host's beat position, its own
//   integration of its tempo map, puts it right (within the host's rounding).
//   Without any position the count goes on at the new tempo.
// Where the host's sample position and beat position agree within the
// rounding (the tempo held since bar 1), the count re-anchors on the sample
// position, which is exact. A host that reports its sample position but no
// beat position places the beat at its sample position over the samples per
// beat of its tempo.
// Audio thread only; nothing allocates.
class TransportFollower
{
public:
    // The most any host rounds the beat position it reports, beats: Ardour
    // rounds to 1/1920, a 960-per-beat grid to 1/960; a report further from
    // the count than this is a move of the host's transport.
    static constexpr double maximumHostRounding = 1.0 / 480.0;

    // Where a stretch starts and how the transport moves during it.
    struct Position
    {
        BeatCount count;       // the position of the stretch's first sample is count.at (0)
        double bpm = fallbackTempo; // safe
        bool playing = false;
        // The position was re-anchored to the host's report at this stretch.
        bool followedHost = true;
        // The host's transport moved while playing (a locate, a loop's
        // return): the stretch's first sample lies at the new place.
        bool moved = false;
    };

    void prepare (double newSampleRate) noexcept;
    // Forgets the count: the next stretch anchors to the host's report.
    void reset() noexcept { anchored = false; }

    // The position for a stretch of the host block that transport describes,
    // startSample samples into it. Call advance with the stretch's length after rendering it.
    const Position& follow (const TransportState& transport, int startSample) noexcept;
    // Counts n rendered samples.
    void advance (int n) noexcept;

    const Position& current() const noexcept { return position; }

private:
    // Anchors the count at beats for the next stretch's first sample, at the
    // tempo of samplesPerBeat.
    void anchorAt (double beats, double samplesPerBeat) noexcept;

    double sampleRate = 44100.0;
    Position position;
    bool anchored = false;
    // The sample position the host should report for the next stretch, when it gives one.
    bool expectingTime = false;
    double expectedTime = 0.0;
};
} // namespace TorvinDSP
