#include <gtest/gtest.h>

#include "dsp/maths/NoteScale.h"
#include "dsp/pitch/PitchTracking.h"
#include "support/AllocationCounter.h"

#include <cmath>
#include <complex>
#include <limits>
#include <memory>
#include <random>
#include <string>
#include <vector>

using namespace TorvinDSP;

namespace
{
constexpr double twoPi = 6.283185307179586;
const double sampleRates[] = { 44100.0, 48000.0, 88200.0, 96000.0, 176400.0, 192000.0 };

// The frame length the kernel picks: the smallest power of two from 512 to
// 8192 that holds 30 ms.
int frameLengthFor (double sampleRate)
{
    const auto atLeast = (int) (sampleRate * (double) 0.03f);
    int n = 512;
    while (n < atLeast && n < 8192)
        n *= 2;
    return n;
}

// Sum of sines given as {frequency in Hz, amplitude}, each with its own start phase.
std::vector<float> partials (double sampleRate, int n, const std::vector<std::pair<double, double>>& parts, double phase = 0.3)
{
    std::vector<float> x ((size_t) n, 0.0f);
    for (const auto& [freq, amp] : parts)
    {
        for (int i = 0; i < n; ++i)
            x[(size_t) i] += (float) (amp * std::sin (twoPi * freq * i / sampleRate + phase));
        phase += 1.1;
    }
    return x;
}

// Band-limited sawtooth: every harmonic below Nyquist at amplitude 1/k.
std::vector<float> sawtooth (double sampleRate, int n, double freq, double phase)
{
    std::vector<float> x ((size_t) n);
    for (int i = 0; i < n; ++i)
    {
        // sin (k theta) for every k by repeated rotation: far cheaper than a sine per harmonic.
        const std::complex<double> step = std::polar (1.0, twoPi * freq * i / sampleRate + phase);
        std::complex<double> harmonic = step;
        double sum = 0.0;
        for (int k = 1; k * freq < 0.5 * sampleRate; ++k, harmonic *= step)
            sum += harmonic.imag() / k;
        x[(size_t) i] = (float) (0.5 * sum);
    }
    return x;
}

class Tracker
{
public:
    explicit Tracker (double sampleRate) { tracker->prepare (1, sampleRate); }

    float track (std::vector<float> frame)
    {
        tracker->process (frame.data(), (int) frame.size(), parameters);
        return tracker->trackedNote;
    }

    std::unique_ptr<PitchTracking> tracker = std::make_unique<PitchTracking>();
    ProcessBlockParameters parameters;
};

double centsFrom (float note, double frequency)
{
    return 100.0 * ((double) note - (double) frequencyToNote ((float) frequency));
}

SpectralPeak peakAt (float freq, float amp)
{
    SpectralPeak peak;
    peak.freq = freq;
    peak.amp = amp;
    describePeak (peak);
    return peak;
}

// The vote grid of a 2048-sample frame at 44.1 kHz: bin 0 at 21.53 Hz, 48 bins per octave.
constexpr int voteFrame = 2048;
constexpr float voteRate = 44100.0f;
float voteBinFrequency (double bin)
{
    return (float) (voteRate / voteFrame * std::exp2 (bin / 48.0));
}

float vote (std::vector<SpectralPeak>& peaks)
{
    std::vector<float> bins (maxVoteBins);
    return estimatePitch (peaks.data(), (int) peaks.size(), voteFrame, voteRate, bins.data());
}
} // namespace

TEST (PitchTracking, PureTonesWithinOneCent)
{
    for (const double rate : sampleRates)
    {
        Tracker t (rate);
        const int n = frameLengthFor (rate);
        for (const double freq : { 55.0, 82.4, 110.0, 220.0, 440.0, 1000.0, 2500.0, 5000.0, 7000.0 })
        {
            for (const double phase : { 0.0, 2.1, 4.4 })
            {
                SCOPED_TRACE (std::to_string (freq) + " Hz at " + std::to_string (rate) + ", phase " + std::to_string (phase));
                EXPECT_NEAR (centsFrom (t.track (partials (rate, n, { { freq, 0.5 } }, phase)), freq), 0.0, 1.0);
            }
        }
    }
}

// The lowest octave, 25 to 60 Hz, in frames of the kernel's length at every
// rate: a frame holds at least one whole period, and the vote's grid reaches
// below 25 Hz. Over the phases a frame can start at, the mean lies within 10
// cents; a frame alone of little more than one period within 20.
TEST (PitchTracking, LowestOctaveWithinTenCentsAtEveryRate)
{
    for (const double rate : sampleRates)
    {
        Tracker t (rate);
        const int n = frameLengthFor (rate);
        for (double freq = 25.0; freq <= 60.0; freq += 2.5)
        {
            SCOPED_TRACE (std::to_string (freq) + " Hz at " + std::to_string (rate));
            double sum = 0.0;
            constexpr int phases = 8;
            for (int k = 0; k < phases; ++k)
            {
                const double cents = centsFrom (t.track (partials (rate, n, { { freq, 0.5 } }, twoPi * k / phases)), freq);
                EXPECT_NEAR (cents, 0.0, 20.0) << "phase " << k << "/" << phases;
                sum += cents / phases;
            }
            EXPECT_NEAR (sum, 0.0, 10.0);
        }
    }
}

// Far more partials than the tracker keeps: it still finds the fundamental.
TEST (PitchTracking, SawtoothAt110HzWithinOneCent)
{
    for (const double rate : sampleRates)
    {
        Tracker t (rate);
        for (const double phase : { 0.0, 1.7, 3.9 })
        {
            SCOPED_TRACE (std::to_string (rate) + ", phase " + std::to_string (phase));
            EXPECT_NEAR (centsFrom (t.track (sawtooth (rate, frameLengthFor (rate), 110.0, phase)), 110.0), 0.0, 1.0);
            EXPECT_EQ (t.tracker->getNumPeaks(), PitchTracking::maxPeaks);
        }
    }
}

TEST (PitchTracking, MissingFundamentalIsReported)
{
    for (const double rate : sampleRates)
    {
        SCOPED_TRACE (rate);
        std::vector<std::pair<double, double>> harmonics;
        for (int k = 2; k <= 8; ++k)
            harmonics.push_back ({ 150.0 * k, 0.2 });
        Tracker t (rate);
        EXPECT_NEAR (centsFrom (t.track (partials (rate, frameLengthFor (rate), harmonics)), 150.0), 0.0, 1.0);
    }
}

// Each frame follows a tracked tone, so a stale note would show.
TEST (PitchTracking, UnpitchedOrUnmeasurableFramesGiveNoPitch)
{
    const double rate = 44100.0;
    const int n = frameLengthFor (rate);

    std::vector<float> noise ((size_t) n);
    std::mt19937 rng { 1234 };
    std::uniform_real_distribution<float> dist (-1.0f, 1.0f);
    for (auto& x : noise)
        x = dist (rng);

    auto withNaN = partials (rate, n, { { 440.0, 0.5 } });
    withNaN[100] = std::numeric_limits<float>::quiet_NaN();
    auto withInfinity = partials (rate, n, { { 440.0, 0.5 } });
    withInfinity[7] = std::numeric_limits<float>::infinity();
    auto overflowing = partials (rate, n, { { 440.0, 1e30 } });

    const std::vector<std::pair<std::string, std::vector<float>>> frames {
        { "silence", std::vector<float> ((size_t) n, 0.0f) },
        { "white noise", noise },
        { "15 Hz sine", partials (rate, n, { { 15.0, 0.5 } }) },
        { "NaN sample", withNaN },
        { "infinite sample", withInfinity },
        { "power overflows float", overflowing },
    };

    Tracker t (rate);
    for (const auto& [name, frame] : frames)
    {
        SCOPED_TRACE (name);
        ASSERT_NEAR (t.track (partials (rate, n, { { 220.0, 0.5 } })), 57.0f, 0.01f);
        EXPECT_EQ (t.track (frame), noFrequencyNote);
    }
}

TEST (PitchTracking, RefusedFrameLengthsGiveNoPitch)
{
    Tracker t (44100.0);
    for (const int n : { 0, 16, 1000, 3000, 16384 })
    {
        SCOPED_TRACE (n);
        ASSERT_NEAR (t.track (partials (44100.0, 2048, { { 220.0, 0.5 } })), 57.0f, 0.01f);
        EXPECT_EQ (t.track (partials (44100.0, n, { { 220.0, 0.5 } })), noFrequencyNote);
    }

    // The shortest accepted frame still measures.
    Tracker shortFrames (8000.0);
    EXPECT_NEAR (centsFrom (shortFrames.track (partials (8000.0, 32, { { 1000.0, 0.5 } })), 1000.0), 0.0, 5.0);
}

TEST (PitchTracking, FrameIsLeftUnchangedAndAllocatesNothing)
{
    Tracker t (48000.0);
    auto frame = sawtooth (48000.0, 2048, 196.0, 0.0);
    const auto original = frame;
    t.track (frame); // warm-up: nothing may be deferred to the first frame either

    AllocationCounter allocations;
    t.tracker->process (frame.data(), (int) frame.size(), t.parameters);
    EXPECT_EQ (allocations.count(), 0);
    EXPECT_EQ (frame, original);
    EXPECT_NEAR (centsFrom (t.tracker->trackedNote, 196.0), 0.0, 1.0);
}

TEST (PitchTracking, FirstFrameAllocatesNothing)
{
    PitchTracking tracker;
    tracker.prepare (1, 44100.0);
    auto frame = partials (44100.0, 2048, { { 440.0, 0.5 } });

    AllocationCounter allocations;
    tracker.process (frame.data(), 2048, {});
    EXPECT_EQ (allocations.count(), 0);
    EXPECT_NEAR (tracker.trackedNote, 69.0f, 0.01f);
}

// Two unrelated peaks of equal loudness tie in the vote; the lower bin wins,
// whatever their order in the array.
TEST (PitchVote, EqualVotesResolveToTheLowestBin)
{
    const float lower = voteBinFrequency (100.2), upper = voteBinFrequency (300.2);
    for (const bool lowerFirst : { true, false })
    {
        SCOPED_TRACE (lowerFirst ? "lower first" : "upper first");
        std::vector<SpectralPeak> peaks { peakAt (lower, 0.1f), peakAt (upper, 0.1f) };
        if (! lowerFirst)
            std::swap (peaks[0], peaks[1]);
        EXPECT_NEAR (vote (peaks), lower, 1e-3f);
    }
}

// Only the twelve most salient peaks vote; equal salience goes to the earlier peak.
TEST (PitchVote, TwelveMostSalientPeaksVoteEarliestFirstOnTies)
{
    struct Row
    {
        const char* name;
        float lastAmplitude;
        int unpicked;
    };
    for (const auto& row : { Row { "equal salience", 0.1f, 12 }, Row { "louder last peak", 0.2f, 11 } })
    {
        SCOPED_TRACE (row.name);
        std::vector<SpectralPeak> peaks;
        for (int i = 0; i < 13; ++i)
            peaks.push_back (peakAt (100.0f + 37.0f * (float) i, i == 12 ? row.lastAmplitude : 0.1f));
        vote (peaks);
        for (int i = 0; i < 13; ++i)
        {
            EXPECT_EQ (peaks[(size_t) i].picked, i == row.unpicked ? 0.0f : 1.0f) << "peak " << i;
            EXPECT_EQ (peaks[(size_t) i].salience, peaks[(size_t) i].db);
        }
    }
}

// Harmonics 1..6 of 200 Hz plus one extra peak: only a peak within 1.5 % x k
// of the k-th harmonic (k <= 16) moves the refined fundamental.
TEST (PitchVote, HarmonicRefinementUsesOnlyNearbyHarmonicsUpTo16)
{
    struct Row
    {
        const char* name;
        float extra;
        float expected;
    };
    const std::vector<Row> rows {
        { "3.06 x f0 is too far from harmonic 3", 612.0f, 200.0f },
        { "3.03 x f0 counts as harmonic 3", 606.0f, (0.3f * 200.0f * 21.0f + 0.9f * 202.0f) / 7.2f },
        { "harmonic 17 is ignored", 3400.0f, 200.0f },
    };
    for (const auto& row : rows)
    {
        SCOPED_TRACE (row.name);
        std::vector<SpectralPeak> peaks;
        for (int k = 1; k <= 6; ++k)
            peaks.push_back (peakAt (200.0f * (float) k, 0.3f));
        peaks.push_back (peakAt (row.extra, 0.3f));
        EXPECT_NEAR (vote (peaks), row.expected, 1e-3f);
    }
}

TEST (PitchVote, InvalidPeaksTakeNoPart)
{
    std::vector<SpectralPeak> peaks;
    for (int k = 1; k <= 5; ++k)
        peaks.push_back (peakAt (150.0f * (float) k, 0.3f));
    const float clean = vote (peaks);
    ASSERT_NEAR (clean, 150.0f, 1e-3f);

    auto notANumber = peakAt (300.0f, 0.9f);
    notANumber.freq = std::numeric_limits<float>::quiet_NaN();
    auto infiniteAmplitude = peakAt (450.0f, 0.9f);
    infiniteAmplitude.amp = std::numeric_limits<float>::infinity();
    infiniteAmplitude.db = 200.0f;
    for (const auto& bad : { notANumber, infiniteAmplitude, peakAt (-400.0f, 0.9f), peakAt (0.0f, 0.9f) })
        peaks.insert (peaks.begin(), bad);

    EXPECT_EQ (vote (peaks), clean);
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ (peaks[(size_t) i].picked, 0.0f) << "peak " << i;

    std::vector<SpectralPeak> none;
    EXPECT_EQ (vote (none), 0.0f);
}
