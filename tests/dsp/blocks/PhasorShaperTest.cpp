/*
 * Exercises three signal blocks through their process calls. Phasor is a per-channel ramp whose
 * position carries from call to call. PhaseCurver bends a phase in place, and Waveshaper shapes
 * samples in place by a chosen curve. Each case prepares a fresh block with a channel count and
 * sample rate, fills a parameters struct whose ParameterInput fields hold either a constant or a
 * per-sample buffer chosen by their third field, processes a buffer and compares it with
 * hand-worked or reference values. Table-driven cases loop over rows under SCOPED_TRACE so a
 * failure names its row.
 */
#include <gtest/gtest.h>

#include "dsp/blocks/PhaseCurver.h"
#include "dsp/blocks/Phasor.h"
#include "dsp/blocks/Waveshaper.h"
#include "support/AllocationCounter.h"

#include "dsp/maths/VectorRoutines.h"

#include <cmath>
#include <cstdint>
#include <limits>
#include <random>
#include <string>
#include <tuple>
#include <vector>

using namespace TorvinDSP;

namespace
{
// Builds parameters with a constant frequency and every other field left at its default, as most
// phasor cases need.
PhasorParameters atFrequency (float hz)
{
    PhasorParameters p;
    p.frequency.value = hz;
    return p;
}
} // namespace

// 441 Hz at 44100 Hz is 0.01 cycles per sample, so sample i reads 0.01 * i. Each output is the
// position before that sample's step. After 64 samples channel 1 stores 0.64, while channel 0,
// never processed, stays at 0.
TEST (Phasor, ConstantFrequencyRampsAndStoresTheNextPosition)
{
    Phasor phasor;
    phasor.prepare (2, 44100.0);
    std::vector<float> out (64);
    phasor.process (out.data(), 64, 1, atFrequency (441.0f));

    for (int i = 0; i < 64; ++i)
        EXPECT_NEAR (out[(size_t) i], 0.01f * (float) i, 1e-5f);
    EXPECT_NEAR (phasor.getPosition (1), 0.64f, 1e-5f);
    EXPECT_EQ (phasor.getPosition (0), 0.0f);
}

// Both rows first run 64 constant samples to reach 0.64, then hand the phasor a per-sample buffer.
// With the varying buffer the steps are 0.01, 0.02 and 0.01, so the outputs read 0.64, 0.65, 0.67,
// 0.68.
TEST (Phasor, PositionCarriesAcrossConstantAndPerSampleFrequencies)
{
    const std::vector<float> varying { 441.0f, 882.0f, 441.0f, 441.0f };
    const std::vector<float> constant (64, 441.0f);
    struct Row
    {
        std::string name;
        const std::vector<float>* second;
        std::vector<float> expected;
    };
    const std::vector<Row> rows {
        { "constant buffer", &constant, { 0.64f, 0.65f, 0.66f, 0.67f } },
        { "varying buffer: a running sum", &varying, { 0.64f, 0.65f, 0.67f, 0.68f } },
    };

    for (const auto& row : rows)
    {
        SCOPED_TRACE (row.name);
        Phasor phasor;
        phasor.prepare (1, 44100.0);
        std::vector<float> out (64);
        phasor.process (out.data(), 64, 0, atFrequency (441.0f));

        PhasorParameters p;
        // The third field selects the buffer, so the constant 0.0f is not read here.
        p.frequency = { 0.0f, row.second->data(), true };
        phasor.process (out.data(), 4, 0, p);
        for (size_t i = 0; i < 4; ++i)
            EXPECT_NEAR (out[i], row.expected[i], 1e-5f) << i;

        // and back to a constant: continues from the stored position
        phasor.process (out.data(), 1, 0, atFrequency (441.0f));
        // The stored position is the last output plus that sample's step, e.g. 0.68 + 441 / 44100
        // = 0.69 for the varying row.
        EXPECT_NEAR (out[0], row.expected[3] + (*row.second)[3] / 44100.0f, 1e-5f);
    }
}

// Channel 1 adds an offset of -0.3 to every sample, while channel 0 has a null entry in
// channelOffsets and so no offset. With a negative frequency both must still stay in [0, 1) over
// 4096 samples.
TEST (Phasor, NegativeFrequenciesAndOffsetsWrapIntoTheUnitInterval)
{
    Phasor phasor;
    phasor.prepare (2, 48000.0);
    const std::vector<float> offsets (4096, -0.3f);
    const float* channelOffsets[] = { nullptr, offsets.data() };

    PhasorParameters p = atFrequency (-1000.0f);
    p.channelOffsets = channelOffsets;
    std::vector<float> out (4096);
    for (int channel : { 0, 1 })
    {
        phasor.process (out.data(), 4096, channel, p);
        for (float x : out)
            ASSERT_TRUE (x >= 0.0f && x < 1.0f) << x;
    }
    // one step back from 0 is just below 1
    Phasor fresh;
    fresh.prepare (1, 48000.0);
    // -4800 Hz at 48000 Hz is -0.1 cycles per sample. Sample 0 is the start position 0, and sample
    // 1 wraps from -0.1 to 0.9.
    fresh.process (out.data(), 2, 0, atFrequency (-4800.0f));
    EXPECT_EQ (out[0], 0.0f);
    EXPECT_NEAR (out[1], 0.9f, 1e-6f);
}

TEST (Phasor, PerSampleFrequenciesKeepEveryRoundingOfTheRunningSum)
{
    // The reference: one double addition after the other, carried from call
    // to call, whole cycles dropped every 4096 samples of the stream, the
    // offset added and the result wrapped; a sum gone beyond any real one
    // starts the next call from its position.
    struct Reference
    {
        // Running sum of frequencies in Hz, kept in double; the position in cycles is sum / 48000.
        double sum = 0.0;
        // Samples since whole cycles were last dropped, counted across calls rather than per call.
        int count = 0;
        std::vector<float> process (const std::vector<float>& f, const float* offset)
        {
            std::vector<float> out (f.size());
            for (size_t i = 0; i < f.size(); ++i)
            {
                const double position = sum * (1.0 / 48000.0);
                // Casting through int64 truncates toward zero, so a negative position keeps a
                // negative fraction here. It is brought into [0, 1) only by wrapUnit, after the
                // offset is added.
                out[i] = (float) (position - (double) (std::int64_t) position);
                if (offset != nullptr)
                    out[i] += offset[i];
                vec::wrapUnit (&out[i], &out[i], 1);
                // The step is added after the output is formed, so each output is the position
                // before that sample's step.
                sum += (double) f[i];
                // With 509-sample calls, the 4096th sample of a channel falls in its ninth call (8
                // * 509 = 4072). So only one drop happens within the ten calls below, and it lands
                // in the middle of a call.
                if (++count == 4096)
                {
                    sum -= std::floor (sum * (1.0 / 48000.0)) * 48000.0;
                    count = 0;
                }
            }
            const double position = sum * (1.0 / 48000.0);
            // The negated comparison is also true for NaN, so a NaN or infinite position is caught
            // along with one of 1e9 cycles or more.
            if (! (std::abs (position) < 1.0e9))
            {
                const double fraction = position - std::floor (position);
                // For an infinite position, infinity minus its floor is NaN and fails the range
                // check, so the sum restarts at 0. A finite position past 1e9 keeps its fraction
                // in cycles.
                sum = fraction >= 0.0 && fraction < 1.0 ? fraction * 48000.0 : 0.0;
            }
            return out;
        }
    };

    // A fixed seed makes every draw, and so every row, the same on each run.
    std::mt19937 rng { 77 };
    const auto draw = [&rng] (size_t n, float lo, float hi) {
        std::uniform_real_distribution<float> d (lo, hi);
        std::vector<float> v (n);
        for (auto& x : v)
            x = d (rng);
        return v;
    };
    auto tiny = draw (509, 1.0e-9f, 1.0e-5f); // beside large steps, finer than the sum's last digit
    // Every even index is replaced by 15000 Hz so that each tiny step sits beside a large one.
    for (size_t i = 0; i < tiny.size(); i += 2)
        tiny[i] = 15000.0f;
    auto mixed = draw (509, -20000.0f, 20000.0f);
    auto unusable = draw (509, 100.0f, 300.0f);
    // These three values push the sum to NaN, to infinity or far beyond 1e9 cycles, which
    // exercises the reset at the end of Reference::process.
    unusable[100] = std::numeric_limits<float>::quiet_NaN();
    unusable[200] = std::numeric_limits<float>::infinity();
    unusable[300] = 3.0e38f;
    struct Row
    {
        std::string name;
        std::vector<float> f;
    };
    const std::vector<Row> rows {
        { "a pitch moving around 200 Hz", draw (509, 199.0f, 211.0f) },
        { "tiny steps beside large ones", tiny },
        { "both directions up to 20 kHz", mixed },
        { "NaN, infinity and a huge value", unusable },
    };

    // Offsets from -2 to 2 reach more than one cycle either way, so the wrap after the offset must
    // handle whole cycles in both directions.
    const auto offsets = draw (509, -2.0f, 2.0f);
    const float* channelOffsets[] = { nullptr, offsets.data() };
    for (const auto& row : rows)
    {
        SCOPED_TRACE (row.name);
        Phasor phasor;
        phasor.prepare (2, 48000.0);
        // Each channel keeps its own sum and count, so there is one reference per channel. Channel
        // 1 runs only after channel 0's ten calls, so its matching results also show that channel
        // 0's calls leave channel 1's state alone.
        Reference reference[2];
        for (int channel : { 0, 1 })
            for (int call = 0; call < 10; ++call) // the running sum carries on, past whole cycles dropped
            {
                PhasorParameters p;
                p.frequency = { 0.0f, row.f.data(), true };
                p.channelOffsets = channelOffsets;
                std::vector<float> out (row.f.size());
                phasor.process (out.data(), (int) out.size(), channel, p);
                const auto expected = reference[channel].process (row.f, channelOffsets[channel]);
                // ASSERT_EQ on floats demands the same bits, not just close values.
                for (size_t i = 0; i < out.size(); ++i)
                    ASSERT_EQ (out[i], expected[i]) << "channel " << channel << ", call " << call << ", sample " << i;
            }
    }
}

// A phasor with ramp sharing switched on must give the same outputs and stored positions as a
// plain one over a sequence of calls on two channels.
TEST (Phasor, SharedRampsGiveTheSamePositionsAsSummingAgain)
{
    std::mt19937 rng { 5 };
    std::uniform_real_distribution<float> hz (150.0f, 450.0f);
    std::vector<float> a (300), b (300);
    for (size_t i = 0; i < a.size(); ++i)
        a[i] = b[i] = hz (rng);
    // Because b differs from a only at its last sample, a shared ramp must be summed again even
    // when all but one frequency match.
    b[299] += 1.0f; // the last sample alone differs

    Phasor shared, plain;
    shared.setRampSharing (true);
    for (Phasor* phasor : { &shared, &plain })
        phasor->prepare (2, 48000.0);

    // (channel, frequencies, length): repeats, a channel that has moved on,
    // other frequencies and a shorter call must all be summed again
    const std::vector<std::tuple<int, const std::vector<float>*, int>> calls {
        { 0, &a, 300 }, { 1, &a, 300 }, { 1, &a, 300 }, { 0, &a, 300 }, { 1, &b, 300 }, { 0, &b, 300 }, { 0, &a, 299 }, { 1, &a, 299 },
    };
    // Each call runs the plain phasor first to get the expected values, then the shared one with
    // the same channel, buffer and length.
    for (size_t k = 0; k < calls.size(); ++k)
    {
        const auto [channel, f, length] = calls[k];
        PhasorParameters p;
        p.frequency = { 0.0f, f->data(), true };
        std::vector<float> expected ((size_t) length), out ((size_t) length);
        plain.process (expected.data(), length, channel, p);
        shared.process (out.data(), length, channel, p);
        ASSERT_EQ (out, expected) << "call " << k;
        // Matching positions after every call also checks the state carried into the next call,
        // not only the outputs.
        ASSERT_EQ (shared.getPosition (channel), plain.getPosition (channel)) << "call " << k;
    }
}

TEST (Phasor, TriggersRestartTheCycle)
{
    struct Row
    {
        std::string name;
        std::vector<std::pair<int, float>> triggers;
        std::vector<int> restarts;
    };
    const std::vector<Row> rows {
        { "one trigger at sample 10", { { 10, 1.0f } }, { 10 } },
        { "a trigger at sample 0 starts the block at 0", { { 0, 1.0f } }, { 0 } },
        { "every 1 in a 0/1 buffer", { { 5, 1.0f }, { 20, 1.0f }, { 40, 1.0f } }, { 5, 20, 40 } },
        { "a smaller trigger before a larger one is skipped", { { 5, 0.5f }, { 20, 1.0f } }, { 20 } },
    };

    for (const auto& row : rows)
    {
        SCOPED_TRACE (row.name);
        Phasor phasor;
        phasor.prepare (1, 48000.0);
        const std::vector<float> f (64, 480.0f); // 0.01 cycles per sample
        std::vector<float> trigger (64, 0.0f);
        for (auto [index, value] : row.triggers)
            trigger[(size_t) index] = value;

        std::vector<float> out (64);
        phasor.process (out.data(), 64, 0, atFrequency (480.0f)); // start away from 0

        PhasorParameters p;
        p.frequency = { 0.0f, f.data(), true };
        p.trigger = trigger.data();
        {
            // The counter sees any heap allocation made while enabling sync and processing, and
            // the block must make none.
            AllocationCounter allocations;
            phasor.setSyncEnabled (true);
            phasor.process (out.data(), 64, 0, p);
            EXPECT_EQ (allocations.count(), 0);
        }

        int last = -1;
        for (int restart : row.restarts)
        {
            EXPECT_NEAR (out[(size_t) restart], 0.0f, 1e-6f) << restart;
            last = restart;
        }
        // After the last restart at sample r, the ramp has climbed 63 - r steps of 0.01 by sample
        // 63, e.g. 0.23 when the last restart is at 40.
        EXPECT_NEAR (out[63], 0.01f * (float) (63 - last), 1e-5f);
        if (row.restarts.front() > 0)
        {
            EXPECT_NEAR (out[0], 0.64f, 1e-5f); // before the first trigger the ramp continues
        }
    }
}

// Shape s, clamped to [0.01, 0.99], moves a bend point. The rows fit a line from 0 to (s, 1 - s)
// and another from there to (1, 1). For example, s = 0.25 gives slope 3 below the bend (0.25 to
// 0.75) and slope 1/3 above it (0.625 to 0.875).
TEST (PhaseCurver, MapsTheBendPointAndClampsTheShape)
{
    struct Row
    {
        std::string name;
        float shape, x, expected;
    };
    const std::vector<Row> rows {
        { "s 0.25 maps 0.25 to 0.75", 0.25f, 0.25f, 0.75f },
        { "s 0.25 maps 0.625 to 0.875", 0.25f, 0.625f, 0.875f },
        { "s 0.5 is the identity", 0.5f, 0.3f, 0.3f },
        { "s below 0.01 acts as 0.01", -2.0f, 0.005f, 0.005f * 99.0f },
        { "s above 0.99 acts as 0.99", 5.0f, 0.995f, 0.995f * 99.0f + 1.0f - 99.0f },
    };
    PhaseCurver curver;
    for (const auto& row : rows)
    {
        SCOPED_TRACE (row.name);
        float constant = row.x;
        // The nested braces build parameters holding a constant shape only.
        curver.process (&constant, 1, { { row.shape } });
        EXPECT_NEAR (constant, row.expected, 1e-4f);
    }

    // a varying shape buffer is clamped in a copy, never in the caller's buffer
    const std::vector<float> shapes { 0.25f, 7.0f };
    std::vector<float> x { 0.25f, 0.3f };
    curver.process (x.data(), 2, { { 0.0f, shapes.data(), true } });
    EXPECT_NEAR (x[0], 0.75f, 1e-6f);
    // 7.0 acts as 0.99, so 0.3 lies below the bend and is scaled by 0.01 / 0.99.
    EXPECT_NEAR (x[1], 0.3f * 0.01f / 0.99f, 1e-6f);
    EXPECT_EQ (shapes[1], 7.0f);
}

// Each row sets the curve kind, the positive flag, a constant drive and bias, and one input
// sample. The Chebyshev rows match the polynomials at simple points, e.g. T4(0.5) = 8(0.0625) -
// 8(0.25) + 1 = -0.5. Bias 50 turns 0.7 into 1.2, which the clip row limits to 1.
TEST (Waveshaper, CurvesAtKnownPoints)
{
    struct Row
    {
        std::string name;
        int kind;
        bool positive;
        float drive, bias, x, expected;
    };
    const std::vector<Row> rows {
        { "clip", curveClip, false, 0.0f, 0.0f, -1.7f, -1.0f },
        { "cubic at full scale", curveCubicSoftClip, false, 0.0f, 0.0f, 1.0f, 1.0f },
        { "cubic clamps first", curveCubicSoftClip, false, 0.0f, 0.0f, 2.0f, 1.0f },
        { "tanh normalised to 1 at 1", curveTanh, false, 0.3f, 0.0f, 1.0f, 1.0f },
        { "exponential is odd", curveExponential, false, 0.5f, 0.0f, -0.2f, -(1.0f - std::exp (-5.5f * 0.2f)) },
        { "sine", curveSine, false, 0.0f, 0.0f, 0.5f, std::sin (0.25f * (float) M_PI) },
        { "T2 at 0", curveChebyshev2, false, 0.0f, 0.0f, 0.0f, -1.0f },
        { "T3 at 0.5", curveChebyshev3, false, 0.0f, 0.0f, 0.5f, -1.0f },
        { "T4 at 0.5", curveChebyshev4, false, 0.0f, 0.0f, 0.5f, -0.5f },
        { "T5 clamps", curveChebyshev5, false, 0.0f, 0.0f, 2.0f, 1.0f },
        { "rational, a = -0.5 at 0.5", curveRational, false, 0.5f / 0.98f, 0.0f, 0.5f, 0.75f / 1.0f },
        { "rational, a = 0.5 at 0.5", curveRational, true, 0.5f / 0.98f, 0.0f, 0.5f, 0.25f },
        { "rational clamps past full scale", curveRational, true, 1.0f, 0.0f, 1.02f, 1.0f },
        { "rational without drive passes anything", curveRational, true, 0.0f, 0.0f, 1.5f, 1.5f },
        { "power with no drive is the identity", curvePower, false, 0.0f, 0.0f, -0.3f, -0.3f },
        { "power at 0 is 0", curvePower, false, 1.0f, 0.0f, 0.0f, 0.0f },
        { "arctan fold at 0", curveArctanFold, false, 0.5f, 0.0f, 0.0f, 0.0f },
        { "bias 50 shifts by a half before the curve", curveClip, false, 0.0f, 50.0f, 0.7f, 1.0f },
        { "unknown kind leaves the signal", 12, false, 0.0f, 0.0f, 3.0f, 3.0f },
    };

    for (const auto& row : rows)
    {
        SCOPED_TRACE (row.name);
        Waveshaper shaper;
        // Curve kind and polarity are plain fields, set before prepare.
        shaper.curveKind = row.kind;
        shaper.positive = row.positive;
        shaper.prepare (1, 48000.0);
        WaveshaperParameters p;
        p.drive.value = row.drive;
        p.bias.value = row.bias;
        float x = row.x;
        // One sample, processed in place on channel 0.
        shaper.process (&x, 1, 0, p);
        EXPECT_NEAR (x, row.expected, 1e-5f);
    }
}

// Drive is 1.5 on every sample, with inputs from -2 to 2 in steps of 0.02 (201 values). Every
// output must be finite and within [-1, 1], and the caller's drive buffer must keep its 1.5.
TEST (Waveshaper, RationalCurveStaysFiniteForAnyInputAndDrive)
{
    Waveshaper shaper;
    shaper.curveKind = curveRational;
    shaper.prepare (1, 48000.0);
    std::vector<float> drive (201), x (201);
    for (size_t i = 0; i < x.size(); ++i)
    {
        x[i] = -2.0f + 0.02f * (float) i;
        drive[i] = 1.5f; // out of range: limited in a copy
    }
    WaveshaperParameters p;
    p.drive = { 0.0f, drive.data(), true };
    shaper.process (x.data(), 201, 0, p);
    for (float v : x)
        ASSERT_TRUE (std::isfinite (v) && std::abs (v) <= 1.0f) << v;
    EXPECT_EQ (drive[0], 1.5f);
}

// Kind 12 matches no curve, so a constant 0.5 passes the curve stage unchanged and only the DC
// blocker acts. After 12 blocks of 4096 samples the output has settled near 0.
TEST (Waveshaper, DcBlockRemovesAnOffset)
{
    Waveshaper shaper;
    shaper.curveKind = 12; // no curve: only the high-pass acts
    shaper.dcBlock = true;
    shaper.prepare (1, 48000.0);
    std::vector<float> x (4096, 0.5f);
    for (int b = 0; b < 12; ++b)
    {
        // Processing is in place, so the input is refilled with 0.5 before each block.
        std::fill (x.begin(), x.end(), 0.5f);
        shaper.process (x.data(), 4096, 0, {});
    }
    EXPECT_NEAR (x.back(), 0.0f, 1e-3f);
}

// The positions of a moving frequency are the same bit for bit however the
// stream is cut into calls: in calls of 4096 samples, or of 1 to 700.
TEST (Phasor, PositionsDoNotDependOnHowTheStreamIsCut)
{
    std::mt19937 rng { 11 };
    std::uniform_real_distribution<float> hz (20.0f, 3000.0f);
    std::vector<float> f (30000);
    for (auto& x : f)
        x = hz (rng);

    // render cuts the 30000-sample stream into calls whose lengths nextLength gives, shortening
    // the last one to what remains. It returns the outputs in stream order.
    const auto render = [&f] (auto&& nextLength) {
        Phasor phasor;
        phasor.prepare (1, 44100.0);
        std::vector<float> out (f.size());
        for (size_t at = 0; at < f.size();)
        {
            const int n = (int) std::min<size_t> ((size_t) nextLength(), f.size() - at);
            PhasorParameters p;
            p.frequency = { 0.0f, f.data() + at, true };
            phasor.process (out.data() + at, n, 0, p);
            at += (size_t) n;
        }
        return out;
    };
    std::uniform_int_distribution<int> lengths (1, 700);
    // Calls of 4096 leave a final call of 1328 samples, since 30000 = 7 * 4096 + 1328.
    const auto whole = render ([] { return 4096; });
    // The random lengths from 1 to 700 are drawn from the same seeded rng, so the cut pattern is
    // also the same on each run.
    const auto cut = render ([&] { return lengths (rng); });
    for (size_t i = 0; i < f.size(); ++i)
        ASSERT_EQ (whole[i], cut[i]) << "sample " << i;
}
