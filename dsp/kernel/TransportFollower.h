#pragma once

#include "dsp/modulators/MusicalTime.h"
#include "dsp/kernel/TransportState.h"

#include <cstdint>

namespace TorvinDSP
{
// The song position of the kernel: the one place that reads the host's
// transport. It gives the beat the tempo-locked blocks (LFOs, clock,
// sequencer) run on, the song sample the pitch tracker lays its frames on,
// and whether the transport started, moved or began a new pass. Both run as
// the plug-in's own count of rendered samples from where the host placed
// them, so that a sample's position depends on the samples before it and not
// on how the host cut them into blocks.
//
// The host's sample position is exact wherever it gives one (below 0 too,
// before bar 1); its beat position may be rounded (Ardour: 1/1920 beat, about
// 12 samples at 120 BPM and 48 kHz). So:
// - at a start (and while the transport stands) both anchor to the report:
//   the song sample to the sample position, the beat to the sample position
//   over the tempo where that agrees with the beat report within the
//   rounding (a tempo that held since bar 1), to the beat report otherwise;
//   without a sample position, the song sample to the beat over the tempo;
// - one rule for a jump: the host's report is not where the count expects
//   it. Where the host gave its sample position for the stretch before and
//   gives it now, any difference is a jump; otherwise a beat position further
//   from the count than any host rounds (maximumHostRounding) is one;
// - a sample position that arrives after stretches without one (a host that
//   holds it at 0 before bar 1, which counts as none) and lies within the
//   rounding of the count corrects the count: no jump;
// - on the first stretch at a new tempo the beat takes the host's beat
//   position, its own integration of its tempo map (hosts give one tempo per
//   block, so the count ran the end of the block before at the old tempo);
//   without any position the count goes on at the new tempo;
// - a jump after the host stopped calling for longer than a few blocks of
//   wall-clock time is a new pass: a host that does not call the plug-in
//   while its transport stands shows it no stop, only the next pass. So is
//   a start after such a pause.
// Audio thread only; nothing allocates.
class TransportFollower
{
public:
    // The most any host rounds the beat position it reports, beats: Ardour
    // rounds to 1/1920, a 960-per-beat grid to 1/960; a report further from
    // the count than this is a move of the host's transport.
    static constexpr double maximumHostRounding = 1.0 / 480.0;
    // A pause in the host's calls longer than this many of its blocks, and
    // than minimumPauseSeconds, ends a pass.
    static constexpr double pauseBlocks = 4.0;
    static constexpr double minimumPauseSeconds = 0.2;

    // Where a stretch starts and how the transport moves during it.
    struct Position
    {
        BeatCount count;       // the position of the stretch's first sample is count.at (0)
        double bpm = fallbackTempo; // safe
        bool playing = false;
        // The song sample (0 at the host's sample 0) of the stretch's first sample.
        std::int64_t sample = 0;
        // The beat was re-anchored to the host's report at this stretch.
        bool followedHost = true;
        // The transport started at this stretch's first sample (also at a new pass).
        bool started = false;
        // The transport jumped here after a pause in the host's calls: the
        // last pass ended somewhere before, without a stop.
        bool newPass = false;
        // The host's transport moved while playing (a locate, a loop's
        // return): the stretch's first sample lies at the new place.
        bool moved = false;
        // The song sample was corrected within the host's rounding: the
        // first exact sample position after stretches that had none.
        bool corrected = false;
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
    // Whether the host paused its calls before the block that transport describes.
    bool pausedBefore (const TransportState& transport) noexcept;

    double sampleRate = 44100.0;
    Position position;
    bool anchored = false;
    // The song sample came from the host's sample position (not from beats).
    bool sampleExact = false;
    // The host gave its sample position for the stretch before.
    bool expectingTime = false;
    // The wall-clock time of the host's last call (below 0: none yet), and
    // the samples rendered since.
    double lastCallSeconds = -1.0;
    std::int64_t samplesSinceCall = 0;
};
} // namespace TorvinDSP
