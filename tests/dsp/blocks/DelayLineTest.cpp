/*
 * Checks the delay line and its writer and reader by feeding in impulses, sines and noise and
 * checking where and how exactly samples come back. The rows expect a fixed latency of 65 samples
 * with cubic interpolation (mode 2) and 64 with linear (mode 1), on top of the delay. A zero delay
 * comes out 64 samples later than that latency. Other tests cover feedback echoes, pass-through
 * with writing off, reset, bounded output for bad delay times, the longest delay, ring
 * wrap-around, and a restart matching a fully cleared ring.
 */
#include <gtest/gtest.h>

#include "dsp/blocks/DelayLine.h"

#include <cmath>
#include <limits>
#include <random>
#include <string>
#include <vector>

using namespace TorvinDSP;

namespace
{
// Runs signal through one channel of a prepared line in calls of blockLength samples.
std::vector<float> runLine (DelayLine& line, std::vector<float> signal, int blockLength, const DelayLineParameters& p, int channel = 0)
{
    // The signal is taken by value and processed in place in blockLength pieces. The last piece is
    // shorter when the length is not a multiple: 4096 in 441-sample calls gives nine full calls
    // and then one of 127.
    for (size_t offset = 0; offset < signal.size(); offset += (size_t) blockLength)
    {
        const int n = (int) std::min ((size_t) blockLength, signal.size() - offset);
        line.process (signal.data() + offset, n, channel, p);
    }
    return signal;
}

// Sets only the constant delay, in milliseconds; every other parameter keeps its default.
DelayLineParameters constantDelay (float ms)
{
    DelayLineParameters p;
    p.delayTime.value = ms;
    return p;
}

int peakIndex (const std::vector<float>& x)
{
    return (int) (std::max_element (x.begin(), x.end(), [] (float a, float b) { return std::abs (a) < std::abs (b); }) - x.begin());
}
} // namespace

TEST (DelayLine, ImpulseArrivesAfterTheFixedOffsetPlusTheDelay)
{
    struct Row
    {
        std::string name;
        double sampleRate;
        float delaySamples;
        int mode;
        int blockLength;
        int expectedIndex;
    };
    // Delays are given in samples and converted to milliseconds for the call; for example, 441
    // samples at 44.1 kHz is 10 ms. Each expected index is the latency plus the delay, and
    // zero-delay rows land at 65 + 64 = 129 or 64 + 64 = 128.
    const std::vector<Row> rows {
        { "zero delay is the 129-sample minimum (cubic)", 48000.0, 0.0f, 2, 64, 129 },
        { "zero delay, one 4096-sample call", 48000.0, 0.0f, 2, 4096, 129 },
        { "96 samples cubic at 48 kHz", 48000.0, 96.0f, 2, 64, 65 + 96 },
        { "441 samples cubic at 44.1 kHz in odd blocks", 44100.0, 441.0f, 2, 441, 65 + 441 },
        { "960 samples linear at 96 kHz", 96000.0, 960.0f, 1, 100, 64 + 960 },
        { "zero delay linear is 128", 48000.0, 0.0f, 1, 64, 128 },
        { "3000 samples cubic in one call", 44100.0, 3000.0f, 2, 4096, 65 + 3000 },
    };

    for (const auto& row : rows)
    {
        SCOPED_TRACE (row.name);
        DelayLine line;
        line.prepare (2, row.sampleRate);
        line.setInterpolationMode (row.mode);

        std::vector<float> signal (4096, 0.0f);
        signal[0] = 1.0f;
        const auto out = runLine (line, signal, row.blockLength, constantDelay ((float) (row.delaySamples * 1000.0 / row.sampleRate)));

        ASSERT_EQ (peakIndex (out), row.expectedIndex);
        EXPECT_NEAR (out[(size_t) row.expectedIndex], 1.0f, 1e-3f);
        double elsewhere = 0.0;
        for (size_t i = 0; i < out.size(); ++i)
            if ((int) i != row.expectedIndex)
                elsewhere += std::abs (out[i]);
        // Summing magnitudes over every other index checks that a whole-sample delay returns the
        // impulse in one sample, with nothing spread to its neighbours.
        EXPECT_LT (elsewhere, 1e-3);
    }
}

TEST (DelayLine, FractionalDelayFollowsASineClosely)
{
    const double sampleRate = 48000.0;
    const double frequency = 440.0;
    // 200.37 samples is about 4.174 ms at 48 kHz, which falls between samples and so exercises the
    // interpolation.
    const float delaySamples = 200.37f;

    std::vector<float> signal (4096);
    for (size_t i = 0; i < signal.size(); ++i)
        signal[i] = (float) std::sin (2.0 * M_PI * frequency * (double) i / sampleRate);

    // per-sample delay times must give the same result as the constant
    const std::vector<float> ms (4096, (float) (delaySamples * 1000.0 / sampleRate));
    DelayLineParameters perSample;
    perSample.delayTime = { 0.0f, ms.data(), true };

    for (int mode : { 1, 2 })
    {
        SCOPED_TRACE (mode == 2 ? "cubic" : "linear");
        DelayLine line;
        line.prepare (1, sampleRate);
        line.setInterpolationMode (mode);
        auto out = signal;
        line.process (out.data(), 4096, 0, perSample);

        // The delay is recomputed from the stored float milliseconds so its rounding matches what
        // the line received. For cubic it is about 65 + 200.37 = 265.37 samples.
        const double totalDelay = (mode == 2 ? 65.0 : 64.0) + (double) ms[0] * 0.001 * sampleRate;
        double worst = 0.0;
        // Starting at sample 1000 skips the silence before the delayed sine arrives, near sample
        // 265.
        for (size_t i = 1000; i < out.size(); ++i)
            worst = std::max (worst, std::abs (out[i] - std::sin (2.0 * M_PI * frequency * ((double) i - totalDelay) / sampleRate)));
        EXPECT_LT (worst, mode == 2 ? 1e-4 : 3e-3);
    }
}

TEST (DelayLine, FeedbackRepeatsTheEchoAtEachDelay)
{
    DelayLine line;
    line.prepare (1, 48000.0);
    // 2 ms at 48 kHz is 96 samples, so with the 65-sample latency the echo period d below is 161.
    auto p = constantDelay (2.0f); // 65 + 96 samples in all
    p.feedback.value = 0.5f;

    std::vector<float> signal (1024, 0.0f);
    signal[0] = 1.0f;
    const auto out = runLine (line, signal, 64, p);

    const int d = 65 + 96;
    // Each pass back through the line scales by the 0.5 feedback, giving 1 at 161, 0.5 at 322,
    // 0.25 at 483, and silence five samples later.
    EXPECT_NEAR (out[(size_t) d], 1.0f, 1e-4f);
    EXPECT_NEAR (out[(size_t) (2 * d)], 0.5f, 1e-4f);
    EXPECT_NEAR (out[(size_t) (3 * d)], 0.25f, 1e-4f);
    EXPECT_NEAR (out[(size_t) (3 * d + 5)], 0.0f, 1e-4f);
}

TEST (DelayLine, WithoutWritingTheOutputIsTheSignalAndResetSilences)
{
    DelayLine line;
    line.prepare (1, 44100.0);
    std::vector<float> noise (512);
    std::mt19937 rng { 1234 };
    std::uniform_real_distribution<float> dist (-1.0f, 1.0f);
    for (auto& x : noise)
        x = dist (rng);

    auto p = constantDelay (0.0f);
    p.writeInput = false;
    EXPECT_EQ (runLine (line, noise, 512, p), noise);

    p.writeInput = true;
    runLine (line, noise, 512, p);
    // reset must drop the history written just before it, so zero input afterwards yields exact
    // zeros instead of delayed noise.
    line.reset();
    const auto afterReset = runLine (line, std::vector<float> (512, 0.0f), 512, p);
    for (float v : afterReset)
        ASSERT_EQ (v, 0.0f);
}

TEST (DelayLine, ReadsStayInsideTheRingWhateverTheDelay)
{
    // a low rate makes the ring shorter than one 4096-sample call
    std::mt19937 rng { 1234 };
    std::uniform_real_distribution<float> dist (-1.0f, 1.0f);
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();

    for (double sampleRate : { 8000.0, 44100.0 })
    {
        SCOPED_TRACE (sampleRate);
        DelayLine line;
        // At 10 ms and 8000 Hz the ring holds 80 + 64 samples, far fewer than one 4096-sample
        // call.
        line.maxDelayMs = 10.0f;
        line.prepare (2, sampleRate);

        std::vector<float> ms (4096);
        // Cycling through negative, at-limit, beyond-limit, huge and non-finite delay times,
        // changing on every sample, must still give finite output below 2 in magnitude.
        const float pattern[] = { -50.0f, 0.0f, 9.99f, 10.0f, 1000.0f, 1.0e9f, nan, inf, -inf };
        for (size_t i = 0; i < ms.size(); ++i)
            ms[i] = pattern[i % 9];
        DelayLineParameters p;
        p.delayTime = { 0.0f, ms.data(), true };

        std::vector<float> signal (4096);
        for (int call = 0; call < 5; ++call)
        {
            for (auto& x : signal)
                x = dist (rng);
            line.process (signal.data(), 4096, call % 2, p);
            for (float v : signal)
                ASSERT_TRUE (std::isfinite (v) && std::abs (v) < 2.0f);
        }
    }
}

TEST (DelayLine, LongestDelayIsLimitedToTheRing)
{
    DelayLine line;
    line.prepare (1, 44100.0); // 120 ms: a ring of 5356 samples
    std::vector<float> signal (4096 * 3, 0.0f);
    signal[0] = 1.0f;
    const auto out = runLine (line, signal, 4096, constantDelay (500.0f));
    // The 500 ms request is cut to the 5356-slot ring less 68, that is 5288 samples, so the
    // impulse lands at 65 + 5288 = 5353.
    EXPECT_EQ (peakIndex (out), 65 + 5356 - 68);
    EXPECT_NEAR (out[(size_t) peakIndex (out)], 1.0f, 1e-4f);
}

TEST (DelayWriter, WrapContinuesAtSlotFourAndRefreshesTheRepeatSlots)
{
    // Capacity is the delay in samples plus 64; at 1000 Hz, 4 ms is 4 samples.
    DelayWriter writer (1000.0f, 4.0f); // 4 samples + 64: capacity 68
    ASSERT_EQ (writer.getCapacity(), 68);

    std::vector<float> ramp (70);
    for (size_t i = 0; i < ramp.size(); ++i)
        ramp[i] = (float) (i + 1);
    // Writing starts at slot 4, so 60 samples leave the write index at 64.
    writer.write (ramp.data(), 60);
    EXPECT_EQ (writer.getWriteIndex(), 64);
    // Slots 4 through 71 form the 68-slot ring. Positions 64 to 73 are written, and the two past
    // 71 wrap to slots 4 and 5, which leaves the index at 6.
    writer.write (ramp.data() + 60, 10); // ends at 74 > 72: wraps

    const float* ring = writer.getRing();
    EXPECT_EQ (writer.getWriteIndex(), 74 - 68);
    EXPECT_EQ (ring[71], 68.0f); // the last ring slot
    EXPECT_EQ (ring[4], 69.0f);  // the wrap continues at slot 4
    EXPECT_EQ (ring[5], 70.0f);
    // Slots 0 to 3 must mirror slots 68 to 71 after a write that reaches the end of the ring.
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ (ring[i], ring[68 + i]) << i;
}

// A restart clears no more than a short stretch of the ring, yet what follows it must be what the
// ring cleared whole gives: delays within what was written since, delays reaching back before the
// restart (on its first sample and later), past the ring's end, and with the write position
// anywhere on the ring, also where the stretch behind it runs back across the wrap.
TEST (DelayWriter, RestartReadsAsARingClearedWhole)
{
    struct Row
    {
        std::string name;
        float sampleRate;
        int mode;
        int playedBefore;
        int callLength;
        float longestMs; // per-sample delays drawn from 0 to this
    };
    // At 48 kHz a 120 ms ring holds 5760 + 64 = 5824 slots. Playing a multiple of 5824 samples
    // brings the write position back to its start, and adding 10 puts it just past the wrap. The
    // 125 ms and 130 ms delays reach beyond a 120 ms ring.
    const std::vector<Row> rows {
        { "short delays, cubic", 48000.0f, 2, 3000, 64, 2.0f },
        { "delays over the whole ring, cubic", 48000.0f, 2, 20000, 256, 130.0f },
        { "delays over the whole ring, linear, odd calls", 44100.0f, 1, 11111, 100, 130.0f },
        { "write position just past the wrap", 48000.0f, 2, 5824 * 3 + 10, 64, 130.0f },
        { "write position at the ring's end", 48000.0f, 2, 5824 * 2, 4096, 130.0f },
        { "one long call at the longest delays", 8000.0f, 2, 777, 4096, 125.0f },
    };

    std::mt19937 rng { 99 };
    std::uniform_real_distribution<float> unit (0.0f, 1.0f);
    const auto noise = [&] (int length) {
        std::vector<float> x ((size_t) length);
        for (auto& v : x)
            v = 2.0f * unit (rng) - 1.0f;
        return x;
    };
    // What DelayLine::process does: each stretch of at most the shortest delay is read, then written.
    const auto run = [] (DelayWriter& writer, DelayReader& reader, float* signal, const float* seconds, int n) {
        // Because each stretch is read before it is written and is no longer than minimumDelay,
        // every read looks only at samples already in the ring.
        for (int offset = 0; offset < n; offset += DelayReader::minimumDelay)
        {
            const int length = std::min (DelayReader::minimumDelay, n - offset);
            std::vector<float> out ((size_t) length);
            reader.read (seconds + offset, out.data(), writer, length);
            writer.write (signal + offset, length);
            std::copy (out.begin(), out.end(), signal + offset);
        }
    };

    for (const auto& row : rows)
    {
        SCOPED_TRACE (row.name);
        // Both pairs get identical history with 7 ms delays; one is then restarted and the other
        // cleared.
        DelayWriter restarted (row.sampleRate, 120.0f), cleared (row.sampleRate, 120.0f);
        DelayReader restartedReader (row.sampleRate), clearedReader (row.sampleRate);
        restartedReader.mode = clearedReader.mode = row.mode;

        auto before = noise (row.playedBefore);
        const std::vector<float> beforeSeconds ((size_t) row.playedBefore, 0.007f);
        auto copy = before;
        run (restarted, restartedReader, before.data(), beforeSeconds.data(), row.playedBefore);
        run (cleared, clearedReader, copy.data(), beforeSeconds.data(), row.playedBefore);
        restarted.restart();
        cleared.clear();

        const int length = 12000;
        auto seconds = noise (length);
        for (auto& v : seconds)
            v = (v + 1.0f) * 0.0005f * row.longestMs;
        seconds[0] = 0.001f * row.longestMs; // the very first read reaches furthest back
        auto actual = noise (length);
        auto expected = actual;
        for (int offset = 0; offset < length; offset += row.callLength)
        {
            const int n = std::min (row.callLength, length - offset);
            run (restarted, restartedReader, actual.data() + offset, seconds.data() + offset, n);
            run (cleared, clearedReader, expected.data() + offset, seconds.data() + offset, n);
        }
        for (int i = 0; i < length; ++i)
            ASSERT_EQ (actual[(size_t) i], expected[(size_t) i]) << "sample " << i;
    }
}
