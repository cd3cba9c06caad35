#include <gtest/gtest.h>

#include "dsp/parameters/ParameterRamp.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <random>
#include <thread>
#include <vector>

namespace
{
// Renders n samples and returns them.
std::vector<float> renderSamples (ParameterRamp& ramp, std::uint64_t n)
{
    bool changed = false;
    const float* out = ramp.render (n, changed);
    return { out, out + n };
}
} // namespace

TEST (ParameterRamp, LengthIsTwentyMillisecondsInSinglePrecision)
{
    EXPECT_EQ (rampLengthForSampleRate (44100.0), 881u);
    EXPECT_EQ (rampLengthForSampleRate (48000.0), 959u);
    EXPECT_EQ (rampLengthForSampleRate (96000.0), 1919u);
    EXPECT_EQ (rampLengthForSampleRate (0.0), 0u);
    EXPECT_EQ (rampLengthForSampleRate (std::nan ("")), 0u);

    for (const double rate : { 44100.0, 48000.0 })
    {
        SCOPED_TRACE (rate);
        const auto length = rampLengthForSampleRate (rate);
        ParameterRamp ramp;
        ramp.setTarget (1.0f, length, false);
        const auto out = renderSamples (ramp, length + 10);
        EXPECT_LT (out[length - 2], 1.0f);
        EXPECT_FLOAT_EQ (out[length - 1], 1.0f - 1.0f / (float) length) << "one step short at the last ramped sample";
        EXPECT_FLOAT_EQ (out[length], 1.0f) << "the target is reached after exactly the ramp length";
    }
}

TEST (ParameterRamp, RampsLinearlyThenHoldsTheTarget)
{
    ParameterRamp ramp;
    ramp.setTarget (1.0f, 882, false);
    bool changed = false;
    const float* out = ramp.render (1000, changed);

    EXPECT_TRUE (changed);
    EXPECT_FLOAT_EQ (ramp.step, -1.0f / 882.0f);
    EXPECT_EQ (ramp.remaining, 0u);
    EXPECT_FLOAT_EQ (out[0], 0.0f);
    EXPECT_NEAR (out[441], 0.5f, 1e-5f);
    for (int i = 1; i < 882; ++i)
        ASSERT_GT (out[i], out[i - 1]) << i;
    for (int i = 882; i < 1000; ++i)
        ASSERT_EQ (out[i], 1.0f) << i;

    // A still ramp fills its buffer once, as far as the longest block asks.
    changed = false;
    ramp.render (1000, changed);
    EXPECT_TRUE (changed) << "the first still block fills the constant";
    changed = false;
    ramp.render (1000, changed);
    EXPECT_FALSE (changed);
    ramp.render (64, changed);
    EXPECT_FALSE (changed) << "a shorter block finds its values filled";
    out = ramp.render (2000, changed);
    EXPECT_TRUE (changed);
    for (int i = 0; i < 2000; ++i)
        ASSERT_EQ (out[i], 1.0f) << i;
}

// Filled while it stands (as prepare does), a ramp renders its first blocks without a fill, and
// after a settle that moves nothing; a ramp with a change pending is left to render it.
TEST (ParameterRamp, AStandingRampFilledAheadRendersWithoutAFill)
{
    ParameterRamp standing { 0.25f };
    standing.fillWhileStanding();
    standing.settle();
    for (const std::uint64_t n : { 256u, 4096u, 17u })
    {
        bool changed = false;
        const float* out = standing.render (n, changed);
        EXPECT_FALSE (changed) << n;
        EXPECT_TRUE (standing.renderedConstant());
        for (std::uint64_t i = 0; i < n; ++i)
            ASSERT_EQ (out[i], 0.25f) << i;
    }

    ParameterRamp moving { 0.25f };
    moving.setTarget (0.75f, 100, false);
    moving.fillWhileStanding();
    bool changed = false;
    const float* out = moving.render (256, changed);
    EXPECT_TRUE (changed);
    EXPECT_LT (out[0], 0.26f);
    EXPECT_EQ (out[255], 0.75f);
}

TEST (ParameterRamp, RampValuesDoNotDependOnHowTheRendersCutIt)
{
    // A ramp of an awkward length and step, rendered whole and in pieces of
    // several lengths: the same value at every sample, bit for bit.
    const auto renderInPieces = [] (const std::vector<std::uint64_t>& pieces) {
        ParameterRamp ramp { 0.3f };
        ramp.setTarget (1323.7f, 4409, false);
        std::vector<float> all;
        for (const auto n : pieces)
        {
            const auto part = renderSamples (ramp, n);
            all.insert (all.end(), part.begin(), part.end());
        }
        return all;
    };
    const auto whole = renderInPieces ({ 4096, 904 });
    const std::vector<std::vector<std::uint64_t>> cuts { { 1, 63, 441, 441, 3054, 1000 }, { 64, 64, 4096, 776 }, { 4000, 409, 591 } };
    for (const auto& cut : cuts)
    {
        SCOPED_TRACE (cut.size());
        const auto pieces = renderInPieces (cut);
        ASSERT_EQ (pieces.size(), whole.size());
        for (size_t i = 0; i < whole.size(); ++i)
            ASSERT_EQ (pieces[i], whole[i]) << "sample " << i;
    }
}

TEST (ParameterRamp, NewTargetMidwayStartsFromTheValueReached)
{
    ParameterRamp ramp;
    ramp.setTarget (1.0f, 100, false);
    auto first = renderSamples (ramp, 50);
    const float reached = first.back() + 0.01f;

    ramp.setTarget (-1.0f, 100, false);
    const auto second = renderSamples (ramp, 150);
    EXPECT_NEAR (second[0], reached, 1e-5f) << "no jump at the restart";
    const float step = (reached + 1.0f) / 100.0f;
    for (int i = 1; i < 100; ++i)
        ASSERT_NEAR (second[(size_t) i - 1] - second[(size_t) i], step, 1e-5f) << i;
    EXPECT_EQ (second[120], -1.0f);
}

TEST (ParameterRamp, RoundsIntegerTargetsAndJumpsWithoutLength)
{
    ParameterRamp ramp;
    ramp.setTarget (2.6f, 10, true);
    EXPECT_EQ (ramp.target.load(), 2.6f);
    EXPECT_EQ (renderSamples (ramp, 20)[15], 3.0f);

    ramp.setTarget (-7.0f, 0, false);
    const auto jumped = renderSamples (ramp, 4);
    EXPECT_EQ (jumped[0], -7.0f);
    EXPECT_EQ (ramp.remaining, 0u);
}

TEST (ParameterRamp, LatchTakesOverAnnouncedTargetsOnly)
{
    ParameterRamp ramp (440.0f);
    ramp.latch (100);
    EXPECT_EQ (renderSamples (ramp, 8)[7], 440.0f) << "equal counters change nothing";

    ramp.announceTarget (880.0f);
    ramp.latch (100);
    EXPECT_EQ (ramp.remaining, 100u);
    const auto out = renderSamples (ramp, 101);
    EXPECT_FLOAT_EQ (out[0], 440.0f);
    EXPECT_FLOAT_EQ (out[50], 660.0f);
    EXPECT_FLOAT_EQ (out[100], 880.0f);

    ramp.latch (100);
    EXPECT_EQ (ramp.remaining, 0u) << "an announcement is taken over once";

    ramp.setTarget (5.0f, 881, false);
    ramp.settle();
    EXPECT_EQ (renderSamples (ramp, 3)[0], 5.0f) << "settle stands at the target at once";
}

TEST (ParameterRamp, TargetsSetOnAnotherThreadArriveWhole)
{
    // A torn hand-over (new end value with an old step or length) would leave
    // the [0, 1] range or jump by more than one step of the slowest ramp.
    constexpr std::uint64_t length = 100;
    ParameterRamp ramp;
    std::atomic<bool> stop { false };

    std::thread writer ([&]
    {
        std::mt19937 rng { 1234 };
        std::uniform_real_distribution<float> unit (0.0f, 1.0f);
        while (! stop.load())
            ramp.setTarget (unit (rng), length, false);
    });

    float previous = 0.0f;
    float worst = 0.0f;
    float lowest = 0.0f, highest = 0.0f;
    for (int block = 0; block < 3000; ++block)
    {
        bool changed = false;
        const float* out = ramp.render (37, changed);
        for (int i = 0; i < 37; ++i)
        {
            lowest = std::min (lowest, out[i]);
            highest = std::max (highest, out[i]);
            worst = std::max (worst, std::abs (out[i] - previous));
            previous = out[i];
        }
    }
    stop = true;
    writer.join();

    // Restarting from the reached value may round by a few ulps, never more.
    EXPECT_GE (lowest, -1e-5f);
    EXPECT_LE (highest, 1.0f + 1e-5f);
    EXPECT_LE (worst, 1.0f / (float) length + 1e-5f);
}

TEST (ParameterRamp, LineToFollowsTheLineFromTheLastSampleAndDropsWhatWasPending)
{
    ParameterRamp ramp;
    renderSamples (ramp, 8);

    // The line from 0 (the last sample) to 1 on the 4th sample: a quarter each sample.
    ramp.setTarget (5.0f, 100, false);
    ramp.lineTo (1.0f, 4, false);
    const auto line = renderSamples (ramp, 6);
    const std::vector<float> expected { 0.25f, 0.5f, 0.75f, 1.0f, 1.0f, 1.0f };
    for (size_t i = 0; i < expected.size(); ++i)
        EXPECT_FLOAT_EQ (line[i], expected[i]) << i;
    EXPECT_EQ (ramp.target.load(), 1.0f);

    // Cut into renders of any length, the next line goes on from the value reached; 0 or 1 samples jump.
    ramp.lineTo (3.0f, 8, false);
    auto first = renderSamples (ramp, 3);
    const auto rest = renderSamples (ramp, 5);
    first.insert (first.end(), rest.begin(), rest.end());
    for (size_t i = 0; i < first.size(); ++i)
        EXPECT_FLOAT_EQ (first[i], 1.0f + 0.25f * (float) (i + 1)) << i;
    ramp.lineTo (-1.0f, 0, false);
    EXPECT_EQ (renderSamples (ramp, 1)[0], -1.0f);
    ramp.lineTo (2.4f, 1, true);
    EXPECT_EQ (renderSamples (ramp, 2)[1], 2.0f);
}

TEST (ParameterRamp, AJumpIsSmoothedFromItsSampleAndALineAfterItLeavesTheSmoothingToRunItsCourse)
{
    ParameterRamp ramp;
    renderSamples (ramp, 8);

    // The jump to 1, smoothed over 4 samples, moves on its own sample; a line to 3 over the
    // next 8 samples starts one sample later, under what is left of the smoothing.
    ramp.jumpTo (1.0f, 4, false);
    EXPECT_FLOAT_EQ (renderSamples (ramp, 1)[0], 0.25f);
    ramp.lineTo (3.0f, 8, false);
    const auto values = renderSamples (ramp, 10);
    for (size_t i = 0; i < values.size(); ++i)
    {
        const auto sample = (float) i + 1.0f;
        const auto curve = std::min (1.0f + 0.25f * sample, 3.0f);
        const auto smoothing = -0.25f * std::max (3.0f - sample, 0.0f);
        EXPECT_FLOAT_EQ (values[i], curve + smoothing) << i;
    }

    // A jump to where the curve stands changes nothing: the smoothing runs on as it was.
    ramp.jumpTo (0.0f, 8, false);
    const auto before = renderSamples (ramp, 2);
    ramp.jumpTo (0.0f, 8, false);
    const auto after = renderSamples (ramp, 2);
    EXPECT_FLOAT_EQ (after[0], before[1] - (before[0] - before[1]));

    // A point one sample after a line's end that goes on at its slope continues the line.
    ramp.settle();
    ramp.lineTo (2.0f, 4, false);
    renderSamples (ramp, 4);
    ramp.jumpTo (2.5f, 100, false);
    for (const auto value : renderSamples (ramp, 3))
        EXPECT_FLOAT_EQ (value, 2.5f);

    // Settling drops the smoothing and keeps the line.
    ramp.jumpTo (4.0f, 100, false);
    ramp.lineTo (2.0f, 9, false);
    ramp.settle();
    const auto settled = renderSamples (ramp, 10);
    for (size_t i = 0; i < settled.size(); ++i)
        EXPECT_FLOAT_EQ (settled[i], std::max (4.0f - 2.0f / 9.0f * (float) (i + 1), 2.0f)) << i;
}

TEST (ParameterRamp, PointsInsideAStretchGiveTheValuesOfPointsBetweenRenders)
{
    // A jump, a line under its smoothing and a line after it, each at its sample: rendered in
    // stretches of any length with the points inside them, or with a render ending at each point.
    struct Point
    {
        std::uint64_t sample;
        float value;
        std::uint64_t lineSamples;
    };
    const std::vector<Point> points { { 5, 2.0f, 0 }, { 7, 5.0f, 30 }, { 36, 1.0f, 20 } };
    const auto apply = [] (ParameterRamp& ramp, const Point& point) {
        if (point.lineSamples > 0)
            ramp.lineTo (point.value, point.lineSamples, false);
        else
            ramp.jumpTo (point.value, 16, false);
    };
    constexpr std::uint64_t total = 70;

    ParameterRamp reference;
    std::vector<float> expected;
    std::uint64_t at = 0;
    for (const auto& point : points)
    {
        const auto part = renderSamples (reference, point.sample - at);
        expected.insert (expected.end(), part.begin(), part.end());
        apply (reference, point);
        at = point.sample;
    }
    const auto rest = renderSamples (reference, total - at);
    expected.insert (expected.end(), rest.begin(), rest.end());

    for (const std::uint64_t stretch : { 1u, 3u, 16u, 70u })
    {
        SCOPED_TRACE (stretch);
        ParameterRamp ramp;
        std::vector<float> values;
        size_t next = 0;
        for (std::uint64_t start = 0; start < total; start += stretch)
        {
            const auto n = std::min (stretch, total - start);
            ramp.beginStretch (n);
            for (; next < points.size() && points[next].sample < start + n; ++next)
            {
                ramp.renderUntil (points[next].sample - start);
                apply (ramp, points[next]);
            }
            bool changed = false;
            const float* out = ramp.finishStretch (changed);
            values.insert (values.end(), out, out + n);
        }
        ASSERT_EQ (values.size(), expected.size());
        for (size_t i = 0; i < values.size(); ++i)
            EXPECT_EQ (values[i], expected[i]) << i;
    }
}

TEST (ParameterRamp, HoldsFilledExactlyWhenARenderWouldWriteNothing)
{
    // A ramp standing at 1 whose buffer holds 1 over 64 samples; then one
    // thing happens, and a render of n samples either writes or does not.
    struct Case
    {
        const char* what;
        std::uint64_t n;
        void (*act) (ParameterRamp&);
        bool holds;
    };
    const std::vector<Case> cases {
        { "nothing", 64, [] (ParameterRamp&) {}, true },
        { "a shorter length", 32, [] (ParameterRamp&) {}, true },
        { "a longer length", 128, [] (ParameterRamp&) {}, false },
        { "a ramp to a target", 64, [] (ParameterRamp& r) { r.setTarget (2.0f, 10, false); }, false },
        { "a jump to the same target", 64, [] (ParameterRamp& r) { r.setTarget (1.0f, 0, false); }, false },
        { "a host's line", 64, [] (ParameterRamp& r) { r.lineTo (3.0f, 100, false); }, false },
        { "a host's jump", 64, [] (ParameterRamp& r) { r.jumpTo (3.0f, 16, false); }, false },
        { "a host's point where it stands", 64, [] (ParameterRamp& r) { r.jumpTo (1.0f, 16, false); }, true },
        { "settling where it stands", 64, [] (ParameterRamp& r) { r.settle(); }, true },
        { "an announced target not latched", 64, [] (ParameterRamp& r) { r.announceTarget (5.0f); }, true },
        { "an announced target latched", 64, [] (ParameterRamp& r) { r.announceTarget (5.0f); r.latch (10); }, false },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        ParameterRamp ramp (1.0f);
        renderSamples (ramp, 64);
        c.act (ramp);
        EXPECT_EQ (ramp.holdsFilled (c.n), c.holds);

        std::vector<float> before (ramp.getBuffer(), ramp.getBuffer() + c.n);
        bool changed = false;
        const float* out = ramp.render (c.n, changed);
        EXPECT_EQ (changed, ! c.holds) << "a ramp that holds its buffer is not written again";
        if (c.holds)
        {
            EXPECT_TRUE (std::equal (before.begin(), before.end(), out));
        }
    }
}
