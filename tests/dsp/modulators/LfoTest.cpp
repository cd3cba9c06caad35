#include <gtest/gtest.h>

#include "dsp/modulators/Lfo.h"
#include "dsp/maths/Random.h"
#include "tests/dsp/modulators/HostBlocks.h"
#include "tests/support/AllocationCounter.h"

#include <cmath>
#include <cstdint>
#include <limits>
#include <vector>

using TorvinDSP::Lfo;
using TorvinDSP::LfoInputs;
namespace LfoWaveform = TorvinDSP::LfoWaveform;

namespace
{
constexpr double twoPi = 6.283185307179586;

struct Render
{
    double sampleRate = 48000.0;
    double bpm = 120.0;
    double startBeats = 0.0;
    bool playing = true;
    int total = 4096;
    float freeRate = 1.0f;
    float syncOffset = 0.0f;
    const float* amplitude = nullptr;
};

// Renders r.total samples in host blocks of 4096 from a transport at r.startBeats.
std::vector<float> render (Lfo& lfo, const Render& r)
{
    std::vector<float> out ((size_t) r.total);
    const std::vector<float> freeRate (4096, r.freeRate), syncOffset (4096, r.syncOffset);
    LfoInputs inputs;
    inputs.freeRate = freeRate.data();
    inputs.syncOffset = syncOffset.data();
    inputs.amplitude = r.amplitude;
    renderInHostBlocks (r.total, 4096, r.startBeats, r.bpm, r.sampleRate, [&] (int start, int n, double beats) {
        lfo.setTransport (beats, 0, r.bpm, r.playing);
        lfo.process (out.data() + start, n, inputs);
    });
    return out;
}

Lfo& configure (Lfo& lfo, double sampleRate, int waveform, int syncMode, float syncRate = 0.25f)
{
    lfo.prepare (1, sampleRate);
    lfo.setWaveform (waveform);
    lfo.setSyncMode (syncMode);
    lfo.setSyncRate (syncRate);
    return lfo;
}

int risingZeroCrossings (const std::vector<float>& x)
{
    int count = 0;
    for (size_t i = 1; i < x.size(); ++i)
        count += (x[i - 1] < 0.0f && x[i] >= 0.0f) ? 1 : 0;
    return count;
}

std::vector<int> changes (const std::vector<float>& x)
{
    std::vector<int> at;
    for (size_t i = 1; i < x.size(); ++i)
        if (x[i] != x[i - 1])
            at.push_back ((int) i);
    return at;
}
} // namespace

TEST (Lfo, SyncedCycleFollowsTheNoteLengthTempoAndOffset)
{
    struct Row
    {
        const char* name;
        float syncRate;
        double bpm, sampleRate;
        float offsetPercent;
        double hz;
    };
    const std::vector<Row> rows {
        { "1/4 at 120 BPM is 2 Hz", 0.25f, 120.0, 44100.0, 0.0f, 2.0 },
        { "1/2 at 90 BPM", 0.5f, 90.0, 48000.0, 0.0f, 0.75 },
        { "one bar at 150 BPM", 1.0f, 150.0, 96000.0, 0.0f, 0.625 },
        { "3/16 at 100 BPM, a quarter cycle ahead", 0.1875f, 100.0, 44100.0, 25.0f, 100.0 / 60.0 / 0.75 },
    };

    for (const auto& row : rows)
    {
        SCOPED_TRACE (row.name);
        Lfo lfo;
        configure (lfo, row.sampleRate, LfoWaveform::sine, 1, row.syncRate);
        Render r;
        r.sampleRate = row.sampleRate;
        r.bpm = row.bpm;
        r.startBeats = 0.37;
        r.total = (int) (4.0 * row.sampleRate);
        r.syncOffset = row.offsetPercent;
        const auto out = render (lfo, r);

        EXPECT_NEAR (risingZeroCrossings (out), 4.0 * row.hz, 1.0);
        const double beatsPerCycle = row.syncRate * 4.0;
        for (int i = 0; i < r.total; i += 997)
        {
            const double beats = r.startBeats + i * row.bpm / 60.0 / row.sampleRate;
            const double expected = std::sin (twoPi * (beats / beatsPerCycle + row.offsetPercent / 100.0));
            ASSERT_NEAR (out[(size_t) i], expected, 1e-4) << "sample " << i;
        }
    }
}

TEST (Lfo, SyncedWaveformsAtQuarterCycles)
{
    struct Row
    {
        const char* name;
        int waveform;
        std::vector<float> atQuarters; // at 0, 1/4, 1/2 and 3/4 of the cycle
    };
    const std::vector<Row> rows {
        { "sine", LfoWaveform::sine, { 0.0f, 1.0f, 0.0f, -1.0f } },
        { "triangle", LfoWaveform::triangle, { 0.0f, 1.0f, 0.0f, -1.0f } },
        { "saw up", LfoWaveform::sawUp, { -1.0f, -0.5f, 0.0f, 0.5f } },
        { "saw down", LfoWaveform::sawDown, { 1.0f, 0.5f, 0.0f, -0.5f } },
        { "square", LfoWaveform::square, { 1.0f, 1.0f, 1.0f, -1.0f } },
    };

    for (const auto& row : rows)
    {
        SCOPED_TRACE (row.name);
        for (int q = 0; q < 4; ++q)
        {
            Lfo lfo;
            configure (lfo, 48000.0, row.waveform, 1); // 1/4: one cycle per beat
            Render r;
            r.startBeats = 5.0 + 0.25 * q;
            r.total = 1;
            EXPECT_NEAR (render (lfo, r)[0], row.atQuarters[(size_t) q], 1e-5) << "quarter " << q;
        }
    }
}

TEST (Lfo, SyncedPhaseFollowsATransportJump)
{
    Lfo lfo;
    configure (lfo, 48000.0, LfoWaveform::sawUp, 1, 0.5f); // two beats per cycle
    Render r;
    r.total = 512;
    render (lfo, r);

    for (double jumpTo : { 7.3, 0.5, 2.0 })
    {
        SCOPED_TRACE (jumpTo);
        r.startBeats = jumpTo;
        const double phase = std::fmod (jumpTo, 2.0) / 2.0;
        EXPECT_NEAR (render (lfo, r)[0], 2.0 * phase - 1.0, 1e-5);
    }

    // Pre-roll waits at the start of the cycle.
    r.startBeats = -1.0;
    for (float v : render (lfo, r))
        ASSERT_FLOAT_EQ (v, -1.0f);
}

TEST (Lfo, FreeRunningRateIsClampedAndContinuesAcrossBlocks)
{
    struct Row
    {
        const char* name;
        float requested;
        double hz;
    };
    const std::vector<Row> rows {
        { "1 Hz", 1.0f, 1.0 },
        { "100 Hz runs at 80 Hz", 100.0f, 80.0 },
        { "0.001 Hz runs at 0.01 Hz", 0.001f, 0.01 },
    };

    for (const auto& row : rows)
    {
        SCOPED_TRACE (row.name);
        Lfo lfo;
        configure (lfo, 48000.0, LfoWaveform::sawUp, 0);
        Render r;
        r.freeRate = row.requested;
        r.total = 3 * 4096;
        const auto out = render (lfo, r);

        // Starts at -1 and rises by 2 * rate / sampleRate per sample, wrapping each cycle.
        EXPECT_FLOAT_EQ (out[0], -1.0f);
        const double perSample = 2.0 * row.hz / 48000.0;
        for (int i = 0; i < r.total; i += 331)
        {
            const double expected = 2.0 * std::fmod (i * row.hz / 48000.0, 1.0) - 1.0;
            if (std::abs (expected) < 0.999) // away from the wrap
            {
                ASSERT_NEAR (out[(size_t) i], expected, 1e-4) << "sample " << i;
            }
        }
        EXPECT_NEAR (out[5001] - out[5000], perSample, 1e-5);
    }

    // The free sine starts at its trough.
    Lfo sine;
    configure (sine, 48000.0, LfoWaveform::sine, 0);
    Render r;
    r.freeRate = 5.0f;
    r.total = 48000;
    const auto out = render (sine, r);
    EXPECT_FLOAT_EQ (out[0], -1.0f);
    EXPECT_NEAR (risingZeroCrossings (out), 5, 1);
}

TEST (Lfo, AMovingFreeRateGivesTheSameWaveformInAnyBlockLength)
{
    // The rate sweeps 1 to 30 Hz and back. Each sample advances the cycle by
    // its own rate, wherever the blocks begin: the saw is the running sum of
    // the rates, and the random steps fall on the same samples.
    const int total = 30000;
    std::vector<float> rates ((size_t) total);
    for (int i = 0; i < total; ++i)
        rates[(size_t) i] = 1.0f + 29.0f * (float) std::sin (3.14159265 * i / total);

    for (int waveform : { LfoWaveform::sawUp, LfoWaveform::random })
    {
        SCOPED_TRACE ("waveform " + std::to_string (waveform));
        std::vector<float> reference;
        for (int block : { 64, 441, 4096 })
        {
            SCOPED_TRACE ("block " + std::to_string (block));
            TorvinDSP::seedRandom (99);
            Lfo lfo;
            configure (lfo, 48000.0, waveform, 0);
            std::vector<float> out ((size_t) total);
            for (int start = 0; start < total; start += block)
            {
                LfoInputs inputs;
                inputs.freeRate = rates.data() + start;
                lfo.setTransport (0.0, 0, 120.0, true);
                lfo.process (out.data() + start, std::min (block, total - start), inputs);
            }

            if (waveform == LfoWaveform::sawUp)
            {
                double cycles = 0.0;
                for (int i = 0; i < total; ++i)
                {
                    const double expected = 2.0 * (cycles - std::floor (cycles)) - 1.0;
                    if (std::abs (expected) < 0.999)
                    {
                        ASSERT_NEAR (out[(size_t) i], expected, 1e-5) << "sample " << i;
                    }
                    cycles += rates[(size_t) i] / 48000.0;
                }
            }
            if (reference.empty())
                reference = out;
            for (int i = 0; i < total; ++i)
                ASSERT_NEAR (out[(size_t) i], reference[(size_t) i], 1e-6) << "sample " << i;
        }
    }
}

TEST (Lfo, StoppedSyncedLfoRunsFreeAtItsNoteLength)
{
    Lfo lfo;
    configure (lfo, 48000.0, LfoWaveform::sawUp, 1); // 1/4 at 120 BPM: 2 Hz
    Render r;
    r.playing = false;
    r.startBeats = 3.7;
    r.total = 4096;
    const auto out = render (lfo, r);
    EXPECT_FLOAT_EQ (out[0], -1.0f);
    EXPECT_NEAR (out[1000] - out[999], 2.0 * 2.0 / 48000.0, 1e-6);
}

TEST (Lfo, RandomStepsHoldEachValueForHalfACycleAndStayInRange)
{
    struct Row
    {
        const char* name;
        int syncMode;
        double startBeats;
    };
    // Both run at 2 Hz at 120 BPM and 48 kHz: a new value every 12000 samples.
    const std::vector<Row> rows {
        { "synced 1/4", 1, 0.0 },
        { "free 2 Hz", 0, 0.0 },
    };

    for (const auto& row : rows)
    {
        SCOPED_TRACE (row.name);
        TorvinDSP::seedRandom (1234);
        Lfo lfo;
        configure (lfo, 48000.0, LfoWaveform::random, row.syncMode);
        Render r;
        r.freeRate = 2.0f;
        r.startBeats = row.startBeats;
        r.total = 20 * 12000;
        const auto out = render (lfo, r);

        const auto at = changes (out);
        ASSERT_GE (at.size(), 18u);
        for (size_t k = 1; k < at.size(); ++k)
            EXPECT_NEAR (at[k] - at[k - 1], 12000, 1);
        EXPECT_NEAR (at[0] % 12000, 0, 1);

        float lo = 1.0f, hi = -1.0f;
        for (float v : out)
        {
            lo = std::min (lo, v);
            hi = std::max (hi, v);
        }
        EXPECT_GE (lo, -1.0f);
        EXPECT_LE (hi, 1.0f);
        EXPECT_LT (lo, -0.5f);
        EXPECT_GT (hi, 0.5f);
    }
}

// Every random step shows the value its number has in the LFO's generator,
// counted from the count's zero (free: half cycles of the rate, the first
// numbered 1) or from beat 0 (synced: steps of half the note length, the
// song's first step 0), and reading it moves no sequence: the same values come
// whatever the block length, the waveform played before or the draws elsewhere.
TEST (Lfo, RandomStepsShowTheValuesOfTheirNumbers)
{
    struct Row
    {
        const char* name;
        int syncMode;
        bool playing;
        int block;
        int randomFrom; // the waveform turns random at this sample (sine before)
    };
    const std::vector<Row> rows {
        { "free", 0, true, 512, 0 },
        { "free, random late, one-sample blocks", 0, true, 1, 30001 },
        { "synced, stopped (free at its note length)", 1, false, 441, 0 },
        { "synced, playing", 1, true, 4096, 0 },
        { "synced, playing, random late", 1, true, 64, 50000 },
    };
    constexpr double rate = 48000.0;
    constexpr int total = 10 * 12000 - 6000; // both run at 2 Hz: a new value every 12000 samples

    for (const auto& row : rows)
    {
        SCOPED_TRACE (row.name);
        TorvinDSP::RandomGenerator generator, fresh;
        generator.seed (99);
        fresh.seed (99);
        Lfo lfo;
        configure (lfo, rate, LfoWaveform::sine, row.syncMode);
        lfo.setRandomGenerator (&generator);
        std::vector<float> out ((size_t) total);
        const std::vector<float> rates ((size_t) row.block, 2.0f);
        LfoInputs inputs;
        inputs.freeRate = rates.data();
        renderInHostBlocks (total, row.block, 0.0, 120.0, rate, [&] (int start, int n, double beats) {
            if (start >= row.randomFrom)
                lfo.setWaveform (LfoWaveform::random);
            lfo.setTransport (beats, 0, 120.0, row.playing);
            lfo.process (out.data() + start, n, inputs);
        });

        const bool synced = row.syncMode == 1 && row.playing;
        const int firstChecked = (row.randomFrom + row.block - 1) / row.block * row.block;
        for (int i = firstChecked; i < total; ++i)
        {
            // Half cycles of 2 Hz (free) or of half a beat (synced) up to the sample.
            const auto step = (std::int64_t) std::floor (2.0 * (double) i * (2.0 / rate)) + (synced ? 0 : 1);
            const float expected = synced && step == 0 ? 0.0f : fresh.unitAt (step) * 2.0f - 1.0f;
            ASSERT_EQ (out[(size_t) i], expected) << "sample " << i;
        }
        // Read, not drawn: the generator's own sequence has not moved.
        EXPECT_EQ (generator.next(), fresh.next());
    }
}

// Located at a song sample, the free cycle stands where the rate in force
// puts that sample (sample x rate / sample rate cycles from the song's zero),
// so runs that start at any earlier sample (before the zero too) agree from
// there on, bit for bit, for every waveform, random steps included; a rate
// changed after the start carries the phase on from there, also the same
// for every start before the change.
TEST (Lfo, AFreeCycleLocatedAtASongSampleIsTheSameFromAnyEarlierStart)
{
    constexpr double rate = 48000.0;
    struct Row
    {
        const char* name;
        float hz, laterHz;
        std::int64_t song;   // the compared part starts at this song sample
        std::int64_t change; // laterHz from here on
    };
    const std::vector<Row> rows {
        { "0.3 Hz from bar 1", 0.3f, 0.3f, 0, 0 },
        { "2 Hz (steps on samples) from 2.5 s", 2.0f, 2.0f, 120000, 0 },
        { "7 Hz from a second, 5.5 Hz from 1.2 s", 7.0f, 5.5f, 48000, 57600 },
    };
    constexpr int length = 3 * 48000;

    for (int waveform : { LfoWaveform::sine, LfoWaveform::square, LfoWaveform::random })
        for (const auto& row : rows)
        {
            SCOPED_TRACE (testing::Message() << row.name << ", waveform " << waveform);
            std::vector<float> reference;
            for (int preRoll : { 0, 2944, 8192, 100000 })
            {
                SCOPED_TRACE ("pre-roll " + std::to_string (preRoll));
                TorvinDSP::RandomGenerator generator;
                generator.seed (1234);
                Lfo lfo;
                configure (lfo, rate, waveform, 0);
                lfo.setRandomGenerator (&generator);
                // What ran before the start changes nothing.
                std::vector<float> out ((size_t) (preRoll + length)), rates (1024);
                lfo.process (out.data(), 700, {});
                lfo.restart();
                lfo.locate (row.song - preRoll);
                LfoInputs inputs;
                inputs.freeRate = rates.data();
                for (int start = 0; start < preRoll + length; start += 1024)
                {
                    const int n = std::min (1024, preRoll + length - start);
                    const auto songSample = row.song - preRoll + start;
                    for (int i = 0; i < n; ++i)
                        rates[(size_t) i] = songSample + i < row.change ? row.hz : row.laterHz;
                    lfo.process (out.data() + start, n, inputs);
                }
                out.erase (out.begin(), out.begin() + preRoll);
                if (reference.empty())
                {
                    reference = out;
                    if (waveform == LfoWaveform::square && row.change == 0)
                        for (int i = 0; i < length; i += 997)
                        {
                            const double cycles = (double) (row.song + i) * row.hz / rate;
                            const double phase = cycles - std::floor (cycles);
                            if (std::abs (phase - 0.5) > 1.0e-6 && phase > 1.0e-6)
                            {
                                ASSERT_EQ (out[(size_t) i], phase < 0.5 ? 1.0f : -1.0f) << "sample " << i;
                            }
                        }
                    continue;
                }
                for (int i = 0; i < length; ++i)
                    ASSERT_EQ (out[(size_t) i], reference[(size_t) i]) << "sample " << i;
            }
        }
}

TEST (Lfo, SyncedSawFollowsThePositionFormulaInAnyBlockLength)
{
    // The synced position of every sample, in double as written here: the
    // beat position made safe, shifted, offset by a share of the cycle, over
    // the cycle, wrapped. Odd block lengths, cycles that are and are not
    // powers of two, moving offsets, a negative shift and far positions.
    struct Row
    {
        const char* name;
        double bpm, startBeats;
        float syncRate, shift;
        bool movingOffset;
        int block;
    };
    const std::vector<Row> rows {
        { "1/4 at 120", 120.0, 0.0, 0.25f, 0.0f, false, 512 },
        { "dotted 1/8, moving offset", 97.3, 3.1, 0.1875f, 0.0f, true, 441 },
        { "1/12, negative shift", 133.0, 1.0e6 + 0.3, 1.0f / 12.0f, -0.4f, true, 7 },
        { "pre-roll", 120.0, -2.5, 1.0f, 0.0f, false, 33 },
        { "beyond the furthest position", 999.0, 1.0e9 - 0.01, 0.5f, -1.0f, true, 4096 },
    };

    for (const auto& row : rows)
    {
        SCOPED_TRACE (row.name);
        const double sampleRate = 44100.0;
        const int total = 20000;
        Lfo lfo;
        configure (lfo, sampleRate, LfoWaveform::sawUp, 1, row.syncRate);
        std::vector<float> offsets ((size_t) total, 12.5f), shifts ((size_t) total, row.shift), out ((size_t) total);
        if (row.movingOffset)
            for (int i = 0; i < total; ++i)
                offsets[(size_t) i] = (float) (i % 1000) * 0.1f;

        renderInHostBlocks (total, row.block, row.startBeats, row.bpm, sampleRate, [&] (int start, int n, double beats) {
            LfoInputs inputs;
            inputs.syncOffset = offsets.data() + start;
            inputs.shift = shifts.data() + start;
            lfo.setTransport (beats, 0, row.bpm, true);
            lfo.process (out.data() + start, n, inputs);
        });

        const double beatsPerSample = row.bpm / 60.0 / sampleRate;

        const double cycle = (double) row.syncRate * 4.0;
        for (int start = 0; start < total; start += row.block)
        {
            const double first = row.startBeats + start * beatsPerSample;
            for (int i = start; i < std::min (start + row.block, total); ++i)
            {
                // Each sample's position is its count from the render's first sample over the samples per beat.
                double beats = first + (double) (i - start) / (60.0 / row.bpm * sampleRate);
                beats = std::isfinite (beats) && beats > 0.0 ? std::min (beats, 1.0e9) : 0.0;
                if (row.shift < 0.0f)
                    beats += cycle * row.shift;
                const double x = (beats + cycle * (double) offsets[(size_t) i] / 100.0) / cycle;
                double position = x - std::floor (x);
                position = position < 1.0 ? position : 0.0;
                ASSERT_EQ (out[(size_t) i], (float) (2.0 * position - 1.0)) << "sample " << i;
            }
        }
    }
}

TEST (Lfo, HostileTransportsKeepEveryWaveformFiniteAndInRange)
{
    struct Row
    {
        const char* name;
        double position, bpm;
    };
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    const std::vector<Row> rows {
        { "pre-roll", -1.3, 120.0 },
        { "deep pre-roll", -1.0e9, 120.0 },
        { "zero tempo", 2.2, 0.0 },
        { "negative tempo", 2.2, -120.0 },
        { "NaN tempo", 2.2, nan },
        { "infinite tempo", 2.2, inf },
        { "NaN position", nan, 120.0 },
        { "huge position", 1.0e300, 120.0 },
    };

    for (const auto& row : rows)
        for (int waveform = 0; waveform < LfoWaveform::count; ++waveform)
            for (int syncMode : { 0, 1 })
            {
                SCOPED_TRACE (testing::Message() << row.name << ", waveform " << waveform << ", sync " << syncMode);
                Lfo lfo;
                configure (lfo, 44100.0, waveform, syncMode, 0.015625f);
                Render r;
                r.sampleRate = 44100.0;
                r.bpm = row.bpm;
                r.startBeats = row.position;
                r.syncOffset = 60.0f;
                for (float v : render (lfo, r))
                {
                    ASSERT_TRUE (std::isfinite (v));
                    ASSERT_LE (std::abs (v), 1.0f);
                }
            }
}

TEST (Lfo, AmplitudeScalesAndSmoothingRoundsTheSquaresEdges)
{
    const std::vector<float> halfAmplitude (4096, 50.0f);
    Lfo scaled;
    configure (scaled, 48000.0, LfoWaveform::square, 1);
    Render r;
    r.amplitude = halfAmplitude.data();
    EXPECT_FLOAT_EQ (render (scaled, r)[10], 0.25f); // 50 % squared

    Lfo smoothed;
    configure (smoothed, 48000.0, LfoWaveform::square, 1);
    smoothed.setSmoothOutput (true);
    Render edge;
    edge.total = 24000; // one beat: the edge at half a beat
    const auto out = render (smoothed, edge);
    float largestStep = 0.0f;
    for (size_t i = 1; i < out.size(); ++i)
        largestStep = std::max (largestStep, std::abs (out[i] - out[i - 1]));
    EXPECT_LT (largestStep, 0.05f);
    EXPECT_NEAR (out[11999], 1.0f, 0.01f);
    EXPECT_NEAR (out[23999], -1.0f, 0.01f);
}

TEST (Lfo, ProcessAllocatesNothing)
{
    Lfo lfo;
    configure (lfo, 44100.0, LfoWaveform::random, 1);
    lfo.setSmoothOutput (true);
    std::vector<float> out (4096), rate (4096, 3.0f), offset (4096, 10.0f), amount (4096, 80.0f);
    LfoInputs inputs;
    inputs.freeRate = rate.data();
    inputs.syncOffset = offset.data();
    inputs.amplitude = amount.data();

    AllocationCounter allocations;
    lfo.setTransport (1.5, 100, 120.0, true);
    lfo.process (out.data(), 4096, inputs);
    lfo.setSyncMode (0);
    lfo.process (out.data(), 4096, inputs);
    EXPECT_EQ (allocations.count(), 0);
}

// A sync rate that moves within a render (a ramp after an automated change, a
// modulation) gives every sample its own cycle length, and the cycle stays
// locked to the beat: each sample is where a steady rate would put it.
TEST (Lfo, ASyncRateThatMovesIsFollowedSampleBySample)
{
    constexpr int n = 4096;
    Lfo lfo;
    configure (lfo, 48000.0, LfoWaveform::sawUp, 1, 0.25f);
    std::vector<float> rates ((size_t) n), out ((size_t) n);
    for (int i = 0; i < n; ++i)
        rates[(size_t) i] = 0.25f + 0.25f * (float) i / (float) n;
    LfoInputs inputs;
    inputs.syncRate = rates.data();
    lfo.setTimeline (3.0, 100, 120.0, true);
    lfo.process (out.data(), n, inputs);

    for (int i = 0; i < n; ++i)
    {
        const double beats = 3.0 + (double) (100 + i) / 24000.0, cycle = (double) rates[(size_t) i] * 4.0;
        const double x = beats / cycle - std::floor (beats / cycle);
        ASSERT_NEAR (out[(size_t) i], 2.0 * x - 1.0, 1.0e-6) << "sample " << i;
    }
}

// A stop of the transport leaves a synced LFO's output where it stood: it
// runs on free at its note length from the same point of its cycle (its
// offset and shift kept, the random steps holding their value and keeping
// their beat and their numbers), so it goes on as if the transport still
// played. 1/4 at 120 BPM: 2 Hz, 24000 samples a cycle, a random step every 12000.
TEST (Lfo, ASyncedLfoRunsOnFromWhereTheTransportStopped)
{
    struct Row
    {
        const char* name;
        float offset, shift;
        int stop;
    };
    const Row rows[] = { { "offset 30 %", 30.0f, 0.0f, 10500 },
                         { "shifted back", 0.0f, -0.3f, 17000 },
                         { "shifted back more than half a cycle", 0.0f, -0.7f, 17000 },
                         { "shifted forward", 10.0f, 0.4f, 17000 },
                         { "in the song's first step", 0.0f, 0.0f, 6000 } };
    constexpr int total = 40000, block = 1000;
    for (const auto& row : rows)
        for (int waveform = 0; waveform < LfoWaveform::count; ++waveform)
        {
            SCOPED_TRACE (testing::Message() << row.name << ", waveform " << waveform);
            std::vector<std::vector<float>> outs;
            for (bool stopping : { false, true })
            {
                TorvinDSP::RandomGenerator generator;
                generator.seed (7);
                Lfo lfo;
                configure (lfo, 48000.0, waveform, 1);
                lfo.setRandomGenerator (&generator);
                const std::vector<float> offset ((size_t) block, row.offset), shift ((size_t) block, row.shift);
                LfoInputs inputs;
                inputs.syncOffset = offset.data();
                inputs.shift = shift.data();
                std::vector<float> out ((size_t) total);
                for (int start = 0; start < total;)
                {
                    const bool playing = ! stopping || start < row.stop;
                    const int n = std::min ({ block, total - start, playing && start < row.stop ? row.stop - start : block });
                    lfo.setTimeline (0.0, start, 120.0, playing);
                    lfo.process (out.data() + start, n, inputs);
                    start += n;
                }
                outs.push_back (std::move (out));
            }

            // Equal but at an edge of the square or a random step after the
            // stop, each of which may fall a sample apart.
            int apart = 0;
            for (int i = 0; i < total; ++i)
                if (std::abs (outs[0][(size_t) i] - outs[1][(size_t) i]) > 1.0e-3f)
                    ++apart;
            EXPECT_LE (apart, (total - row.stop) / 12000 + 1);
        }
}

namespace
{
// Moved on over some blocks without rendering, an LFO renders the blocks after
// them exactly as one that rendered throughout: free and synced, playing and
// stopped (a synced one runs on free from where it stood), at a rate that
// stands and one that moves, the random waveform's steps included.
TEST (Lfo, AdvancingWithoutRenderingLeavesTheLaterBlocksAsTheyWere)
{
    struct Row
    {
        const char* name;
        int waveform, syncMode;
        bool moving;
        int stopAt; // host block at which the transport stops (-1: never plays; large: plays throughout)
    };
    const Row rows[] = {
        { "free sine", LfoWaveform::sine, 0, false, -1 },
        { "free random", LfoWaveform::random, 0, false, -1 },
        { "free random, moving rate", LfoWaveform::random, 0, true, -1 },
        { "free triangle, moving rate", LfoWaveform::triangle, 0, true, -1 },
        { "synced saw, playing", LfoWaveform::sawUp, 1, false, 1000 },
        { "synced random, playing", LfoWaveform::random, 1, false, 1000 },
        { "synced random, moving rate", LfoWaveform::random, 1, true, 1000 },
        { "synced square, stopping", LfoWaveform::square, 1, false, 9 },
        { "synced random, stopping", LfoWaveform::random, 1, false, 9 },
    };
    constexpr int block = 256, blocks = 40, skipped = 23;
    constexpr double rate = 48000.0, bpm = 132.0;

    for (const auto& row : rows)
    {
        SCOPED_TRACE (row.name);
        TorvinDSP::RandomGenerator generator;
        generator.seed (99);
        std::vector<std::vector<float>> outputs;
        for (bool advancing : { false, true })
        {
            Lfo lfo;
            configure (lfo, rate, row.waveform, row.syncMode, 0.125f);
            lfo.setRandomGenerator (&generator);
            std::vector<float> out ((size_t) (block * blocks), 0.0f), freeRate ((size_t) block), syncRate ((size_t) block);
            for (int b = 0; b < blocks; ++b)
            {
                for (int i = 0; i < block; ++i)
                {
                    const double t = (double) (b * block + i) / rate;
                    freeRate[(size_t) i] = row.moving ? (float) (6.0 + 4.0 * std::sin (twoPi * 0.7 * t)) : 6.0f;
                    syncRate[(size_t) i] = row.moving ? (float) (0.125 + 0.0625 * std::sin (twoPi * 0.7 * t)) : 0.125f;
                }
                LfoInputs inputs;
                inputs.freeRate = freeRate.data();
                inputs.syncRate = syncRate.data();
                const bool playing = b < row.stopAt;
                lfo.setTimeline (0.0, (std::int64_t) b * block, bpm, playing);
                if (advancing && b < skipped)
                    lfo.advance (block, inputs);
                else
                    lfo.process (out.data() + b * block, block, inputs);
            }
            outputs.push_back (out);
        }
        int mismatches = 0;
        for (size_t i = (size_t) (skipped * block); i < outputs[0].size(); ++i)
            mismatches += outputs[0][i] != outputs[1][i];
        EXPECT_EQ (mismatches, 0);
    }
}
} // namespace
