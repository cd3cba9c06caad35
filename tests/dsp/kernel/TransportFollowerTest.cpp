#include <gtest/gtest.h>

#include "dsp/kernel/TransportFollower.h"

#include <cmath>
#include <vector>

using TorvinDSP::TransportFollower;

// The running count the tempo-locked blocks run on follows the host's
// transport only where the host's report breaks from it, so a host that
// rounds its beat position leaves no jitter behind.
namespace
{
constexpr double hostRate = 48000.0;

// A host playing at bpm from sample origin (beats originBeats), reporting
// its beat position rounded to 1/grid beat when grid is above 0.
struct Host
{
    double bpm = 120.0;
    double originBeats = 0.0;
    int grid = 0;
    bool giveTime = true;

    TransportState at (std::int64_t sample, bool playing = true) const
    {
        TransportState t;
        t.bpm = bpm;
        t.isPlaying = playing;
        double beats = originBeats + (double) sample * bpm / 60.0 / hostRate;
        if (grid > 0)
            beats = std::round (beats * grid) / grid;
        t.ppqPosition = beats;
        t.hasPpqPosition = true;
        t.timeInSamples = (double) sample;
        t.hasTimeInSamples = giveTime;
        return t;
    }
};

// Follows blocks of blockSize from sample first to last and returns the
// position of every block's first sample as the follower gives it.
std::vector<double> follow (TransportFollower& follower, const Host& host, std::int64_t first, std::int64_t last, int blockSize,
                            int* anchors = nullptr)
{
    std::vector<double> positions;
    for (auto start = first; start < last; start += blockSize)
    {
        const auto& p = follower.follow (host.at (start), 0);
        positions.push_back (p.count.at (0));
        if (anchors != nullptr && p.followedHost)
            ++*anchors;
        follower.advance (blockSize);
    }
    return positions;
}
} // namespace

TEST (TransportFollower, KeepsItsOwnCountWhereTheHostRoundsItsPosition)
{
    for (int grid : { 0, 1920, 960 })
        for (bool giveTime : { true, false })
        {
            SCOPED_TRACE (testing::Message() << "grid " << grid << (giveTime ? " with" : " without") << " the sample position");
            TransportFollower follower;
            follower.prepare (hostRate);
            Host host;
            host.grid = grid;
            host.giveTime = giveTime;
            host.originBeats = 0.37; // the transport starts between grid lines
            int anchors = 0;
            const auto positions = follow (follower, host, 0, 20 * 48000, 441, &anchors);

            // Anchored once, at the start, to the host's (rounded) report; from
            // then on every block's position is the count's.
            EXPECT_EQ (anchors, 1);
            const double start = host.at (0).ppqPosition;
            for (size_t k = 0; k < positions.size(); ++k)
                ASSERT_NEAR (positions[k], start + (double) (k * 441) / 24000.0, 1.0e-12) << "block " << k;
        }
}

TEST (TransportFollower, FollowsJumpsLoopsStartsAndTempoChanges)
{
    TransportFollower follower;
    follower.prepare (hostRate);
    Host host;
    host.grid = 1920;

    // Stopped: every report is taken as it is.
    auto p = follower.follow (host.at (1000, false), 0);
    EXPECT_TRUE (p.followedHost);
    follower.advance (512);
    p = follower.follow (host.at (48000, false), 0);
    EXPECT_DOUBLE_EQ (p.count.at (0), host.at (48000).ppqPosition);
    follower.advance (512);

    // The start anchors to the report.
    p = follower.follow (host.at (96000), 0);
    EXPECT_TRUE (p.followedHost);
    EXPECT_DOUBLE_EQ (p.count.at (0), host.at (96000).ppqPosition);
    follower.advance (512);
    p = follower.follow (host.at (96512), 0);
    EXPECT_FALSE (p.followedHost);
    follower.advance (512);

    // A loop back (the sample position jumps) re-anchors, however small the jump.
    p = follower.follow (host.at (96000 + 1024 - 48), 0);
    EXPECT_TRUE (p.followedHost);
    follower.advance (512);

    // Without a sample position, a beat position far from the count re-anchors; one within the rounding does not.
    Host noTime = host;
    noTime.giveTime = false;
    p = follower.follow (noTime.at (96000 + 1024 - 48 + 512 + 5), 0);
    EXPECT_FALSE (p.followedHost);
    follower.advance (512);
    p = follower.follow (noTime.at (200000), 0);
    EXPECT_TRUE (p.followedHost);
    EXPECT_DOUBLE_EQ (p.count.at (0), noTime.at (200000).ppqPosition);
    follower.advance (512);

    // A new tempo takes the host's beat position, however close the count is:
    // the host changed its tempo somewhere inside the block before.
    TransportState faster = noTime.at (200512);
    faster.bpm = 150.0;
    faster.ppqPosition += 1.0 / 960.0;
    p = follower.follow (faster, 0);
    EXPECT_TRUE (p.followedHost);
    EXPECT_DOUBLE_EQ (p.count.at (0), faster.ppqPosition);
    EXPECT_DOUBLE_EQ (p.count.samplesPerBeat, 60.0 / 150.0 * hostRate);
    EXPECT_DOUBLE_EQ (p.bpm, 150.0);
    follower.advance (512);

    // Without any position, a new tempo goes on from where the count stands, at the new rate.
    const double before = follower.current().count.at (0);
    TransportState slower = faster;
    slower.hasPpqPosition = false;
    slower.bpm = 100.0;
    p = follower.follow (slower, 0);
    EXPECT_FALSE (p.followedHost);
    EXPECT_EQ (p.count.at (0), before);
    EXPECT_DOUBLE_EQ (p.count.samplesPerBeat, 60.0 / 100.0 * hostRate);

    // No beat position at all: a count that never started starts at 0 and runs on.
    TransportFollower blind;
    blind.prepare (hostRate);
    TransportState none;
    none.isPlaying = true;
    none.hasPpqPosition = false;
    none.ppqPosition = 17.0;
    EXPECT_EQ (blind.follow (none, 0).count.at (0), 0.0);
    blind.advance (24000);
    EXPECT_EQ (blind.follow (none, 0).count.at (0), 1.0);
}

TEST (TransportFollower, AStretchInsideAHostBlockStartsAtItsOffset)
{
    TransportFollower follower;
    follower.prepare (hostRate);
    Host host;
    host.grid = 1920;
    // A host block of 1000 samples rendered as stretches of 300, 300 and 400.
    for (std::int64_t block = 0; block < 10; ++block)
        for (int offset : { 0, 300, 600 })
        {
            const auto& p = follower.follow (host.at (block * 1000), offset);
            EXPECT_EQ (p.followedHost, block == 0 && offset == 0);
            EXPECT_EQ (p.count.at (0), (double) (block * 1000 + offset) / 24000.0);
            follower.advance (offset == 600 ? 400 : 300);
        }
}

TEST (TransportFollower, WithoutABeatPositionTheBeatFollowsTheSamplePositionAndTempo)
{
    TransportFollower follower;
    follower.prepare (hostRate);
    TransportState t;
    t.isPlaying = true;
    t.hasPpqPosition = false;
    t.ppqPosition = 17.0; // stale: not this block's
    t.hasTimeInSamples = true;

    // At 120 BPM and 48 kHz a beat lasts 24000 samples: a start at sample 96000 is beat 4.
    t.timeInSamples = 96000.0;
    auto p = follower.follow (t, 0);
    EXPECT_EQ (p.count.at (0), 4.0);
    follower.advance (512);
    t.timeInSamples = 96512.0;
    p = follower.follow (t, 0);
    EXPECT_FALSE (p.followedHost);
    EXPECT_EQ (p.count.at (0), 4.0 + 512.0 / 24000.0);
    follower.advance (512);

    // A locate to sample 144000 is beat 6; a stretch 300 samples into the block lies 300 samples on.
    t.timeInSamples = 144000.0;
    p = follower.follow (t, 300);
    EXPECT_TRUE (p.followedHost);
    EXPECT_DOUBLE_EQ (p.count.at (0), 6.0 + 300.0 / 24000.0);
    follower.advance (212);

    // At 90 BPM a beat lasts 32000 samples: sample 144512 is beat 4.516.
    t.timeInSamples = 144512.0;
    t.bpm = 90.0;
    p = follower.follow (t, 0);
    EXPECT_EQ (p.count.at (0), 144512.0 / 32000.0);
}

// After a tempo change, which block's report the count takes depends on the
// host's block size. Where the new tempo puts its beats on whole samples, the
// count gives every later sample the same position, to the bit, whichever
// report it took: an edge or a step on a sample stays on that sample.
TEST (TransportFollower, ATempoWhoseBeatsFallOnSamplesGivesTheSameBitsFromAnyReport)
{
    // 90 BPM from 3 s at 48 kHz, where the beat is 5.5: 32000 samples per
    // beat. The host works its position out from seconds, as hosts do.
    const auto beatsAt = [] (std::int64_t sample) { return 5.5 + ((double) sample / 48000.0 - 3.0) * 90.0 / 60.0; };
    for (std::int64_t report : { 144000, 144384, 147456, 151234 })
    {
        SCOPED_TRACE ("report at sample " + std::to_string (report));
        TransportFollower follower;
        follower.prepare (hostRate);
        TransportState t;
        t.bpm = 90.0;
        t.isPlaying = true;
        t.ppqPosition = beatsAt (report);
        t.timeInSamples = (double) report;
        t.hasTimeInSamples = true;
        const auto& p = follower.follow (t, 0);

        // Every eighth of a beat lies on a sample; its position is exact.
        for (std::int64_t sample = 152000; sample <= 216000; sample += 4000)
            EXPECT_EQ (p.count.at (sample - report), 5.5 + (double) (sample - 144000) / 32000.0) << "sample " << sample;
    }
}

// The song sample the tracker's frames lie on, and the beat, come from the
// host's sample position wherever it gives one, also where its beats are
// rounded: at a start mid-song, before bar 1 (below 0), and once a sample
// position held at 0 through a count-in comes back at bar 1.
TEST (TransportFollower, TheSamplePositionPlacesTheSongAndTheBeatWhereTheBeatReportIsRounded)
{
    Host host;
    host.grid = 1920;
    // Starts mid-song (past bar 3, 4.5 samples off the rounded report) and in a pre-roll.
    for (std::int64_t startSample : { std::int64_t (192000 + 1117), std::int64_t (-2944), std::int64_t (-8192) })
    {
        SCOPED_TRACE ("start at sample " + std::to_string (startSample));
        TransportFollower follower;
        follower.prepare (hostRate);
        for (std::int64_t s = startSample; s < startSample + 20000; s += 128)
        {
            const auto& p = follower.follow (host.at (s), 0);
            EXPECT_EQ (p.started, s == startSample);
            EXPECT_FALSE (p.moved);
            EXPECT_EQ (p.sample, s);
            EXPECT_NEAR (p.count.at (0), (double) s / 24000.0, 1.0e-12);
            follower.advance (128);
        }
    }

    // A sample position held at 0 before bar 1 is none: the count-in runs on
    // the rounded beats; bar 1's exact position corrects the song sample.
    TransportFollower follower;
    follower.prepare (hostRate);
    const std::int64_t preRoll = 3072 + 1117;
    std::int64_t s = -preRoll;
    for (; s < 0; s += 1024)
    {
        auto t = host.at (s);
        t.timeInSamples = 0.0;
        const auto& p = follower.follow (t, 0);
        EXPECT_FALSE (p.corrected);
        follower.advance ((int) std::min<std::int64_t> (1024, -s));
        if (s + 1024 > 0)
            break;
    }
    const auto& atBarOne = follower.follow (host.at (0), 0);
    EXPECT_FALSE (atBarOne.moved);
    EXPECT_TRUE (atBarOne.corrected);
    EXPECT_EQ (atBarOne.sample, 0);
    EXPECT_EQ (atBarOne.count.at (0), 0.0);
}

// One rule for a jump: with the sample position given block after block any
// difference from the count is one; a pause in the host's calls before a
// jump makes it a new pass, which starts like a start.
TEST (TransportFollower, AJumpMovesTheSongAndAJumpAfterAPauseInTheCallsStartsANewPass)
{
    TransportFollower follower;
    follower.prepare (hostRate);
    Host host;
    double clock = 10.0;
    const auto call = [&] (std::int64_t sample, double after) {
        clock += after;
        auto t = host.at (sample);
        t.callSeconds = clock;
        return follower.follow (t, 0);
    };
    const double block = 512.0 / hostRate;

    auto p = call (0, 0.0);
    EXPECT_TRUE (p.started);
    follower.advance (512);
    p = call (512, block);
    EXPECT_FALSE (p.started || p.moved);
    follower.advance (512);

    // A loop's return by 48 samples, with calls on time: a move, no new pass.
    p = call (1024 - 48, block);
    EXPECT_TRUE (p.moved);
    EXPECT_FALSE (p.newPass || p.started);
    EXPECT_EQ (p.sample, 1024 - 48);
    follower.advance (512);

    // Calls late by a few blocks (a busy host) without a jump: nothing.
    p = call (1488, 0.15);
    EXPECT_FALSE (p.moved || p.newPass || p.started);
    follower.advance (512);

    // The host stopped calling for half a second and plays from 0 again.
    p = call (0, 0.5);
    EXPECT_TRUE (p.newPass);
    EXPECT_TRUE (p.started);
    EXPECT_EQ (p.sample, 0);
    EXPECT_EQ (p.count.at (0), 0.0);
    follower.advance (512);

    // A pause that ends where the pass left off goes on.
    p = call (512, 0.5);
    EXPECT_FALSE (p.moved || p.newPass || p.started);
    follower.advance (512);

    // A stop, a pause in the calls, and a start: a new pass; without the pause a plain start.
    for (double pause : { 0.5, 0.0 })
    {
        p = call (1024, block);
        auto stopped = host.at (1024, false);
        stopped.callSeconds = clock;
        follower.follow (stopped, 0);
        follower.advance (512);
        p = call (1024, block + pause);
        EXPECT_TRUE (p.started);
        EXPECT_EQ (p.newPass, pause > 0.0);
        follower.advance (512);
    }
}
