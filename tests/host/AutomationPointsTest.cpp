#include "HostFixture.h"
#include "Vst3PointHost.h"

// Automation a host places inside blocks takes effect on its own samples: the
// same lanes render the same at every block length, and a change starts where
// the host put it. Through the bundle's own VST3 interfaces, with points at
// their offsets (the test host's framework sends none inside a block).
namespace
{
constexpr double rate = 48000.0;
constexpr int length = 84000;
constexpr int referenceBlock = 1024;
const std::vector<int> blockSizes { 64, 128, 1024, 8192 };

// A stretch of a lane: a step to value at `from` (when to == from) or a line to value from `from` to `to`.
struct Move
{
    juce::int64 from, to;
    double value;
};

struct Row
{
    const char* name;
    const char* parameter;
    std::vector<Move> moves;
    // How far past the first point of its moves the change may first be heard: a line moves from the
    // sample after it, a switch on its next point, and the output filter follows its cutoff in
    // steps of 16 samples on the stream.
    int heardWithin;
};

// The lane sets its parameter to startValue on the first sample (an instance starts with a
// preset), then makes the row's moves; with moves false, only the first.
hosttest::AutomationLane laneFor (const Row& row, double startValue, bool moves)
{
    hosttest::AutomationLane lane { row.parameter, { { 0, startValue } } };
    if (! moves)
        return lane;
    auto value = startValue;
    for (const auto& move : row.moves)
    {
        // A jump is the old value and, one sample later, the new one; a line has its two ends.
        lane.corners.emplace_back (move.from == move.to ? move.from - 1 : move.from, value);
        lane.corners.emplace_back (move.to, move.value);
        value = move.value;
    }
    return lane;
}

float firstDifference (const juce::AudioBuffer<float>& a, const juce::AudioBuffer<float>& b)
{
    for (int i = 0; i < a.getNumSamples(); ++i)
        for (int c = 0; c < 2; ++c)
            if (a.getSample (c, i) != b.getSample (c, i))
                return (float) i;
    return -1.0f;
}

float largestDifference (const juce::AudioBuffer<float>& a, const juce::AudioBuffer<float>& b)
{
    float largest = 0.0f;
    for (int c = 0; c < 2; ++c)
        for (int i = 0; i < a.getNumSamples(); ++i)
            largest = std::max (largest, std::abs (a.getSample (c, i) - b.getSample (c, i)));
    return largest;
}

// The largest step between neighbouring samples of either channel in [from, to).
float largestStep (const juce::AudioBuffer<float>& audio, int from, int to)
{
    float largest = 0.0f;
    for (int c = 0; c < 2; ++c)
        for (int i = std::max (from, 1); i < std::min (to, audio.getNumSamples()); ++i)
            largest = std::max (largest, std::abs (audio.getSample (c, i) - audio.getSample (c, i - 1)));
    return largest;
}

juce::AudioBuffer<float> sine (double seconds, double freq, float level)
{
    juce::AudioBuffer<float> audio (2, (int) (rate * seconds));
    for (int i = 0; i < audio.getNumSamples(); ++i)
        for (int c = 0; c < 2; ++c)
            audio.setSample (c, i, level * (float) std::sin (juce::MathConstants<double>::twoPi * freq * (double) i / rate));
    return audio;
}

bool renderLanes (const juce::AudioBuffer<float>& input, int block, const std::vector<hosttest::AutomationLane>& lanes,
                  juce::AudioBuffer<float>& output, hosttest::Vst3PointHost::BlockEnds ends = hosttest::Vst3PointHost::BlockEnds::lastSample)
{
    hosttest::Vst3PointHost host (hosttest::bundle(), rate, block);
    return host.isReady() && host.render (input, block, lanes, output, ends);
}

// Renders `before`, deactivates and activates the instance as a host does between two passes,
// then renders `after` from the song's start again into output.
bool renderAfterReactivation (const juce::AudioBuffer<float>& input, int block, const std::vector<hosttest::AutomationLane>& before,
                              const std::vector<hosttest::AutomationLane>& after, juce::AudioBuffer<float>& output)
{
    hosttest::Vst3PointHost host (hosttest::bundle(), rate, block);
    juce::AudioBuffer<float> first;
    return host.isReady() && host.render (input, block, before, first) && host.reactivate() && host.render (input, block, after, output);
}

TEST (AutomationPoints, EveryBlockLengthRendersTheLanesAlikeAndEachChangeStartsOnItsSample)
{
    const std::vector<Row> rows {
        { "Cutoff step", "Cutoff", { { 30011, 30011, 0.3 } }, 16 },
        { "Cutoff sweep over a second", "Cutoff", { { 24000, 72000, 0.15 } }, 16 },
        { "Amount ramp", "Amount", { { 20000, 50000, 1.0 } }, 1 },
        { "EffectDryWet up and down", "EffectDryWet", { { 10007, 40000, 1.0 }, { 40000, 60000, 0.0 } }, 1 },
        { "OutputGain ramp", "OutputGain", { { 20000, 52000, 0.0 } }, 1 },
        { "Bypass on and off", "Bypass", { { 40001, 40001, 1.0 }, { 60001, 60001, 0.0 } }, 1 },
    };

    const auto input = hosttest::sawtooth (rate, (double) length / rate);
    hosttest::Vst3PointHost defaults (hosttest::bundle(), rate, referenceBlock);
    ASSERT_TRUE (defaults.isReady());

    for (const auto& row : rows)
    {
        SCOPED_TRACE (row.name);
        const auto startValue = defaults.defaultOf (row.parameter);
        const std::vector<hosttest::AutomationLane> lanes { laneFor (row, startValue, true) };
        std::map<int, juce::AudioBuffer<float>> renders, unautomated;
        for (const auto block : blockSizes)
        {
            ASSERT_TRUE (renderLanes (input, block, lanes, renders[block])) << block;
            ASSERT_TRUE (renderLanes (input, block, { laneFor (row, startValue, false) }, unautomated[block])) << block;
        }

        for (const auto block : blockSizes)
        {
            SCOPED_TRACE ("block " + std::to_string (block));
            EXPECT_LE (largestDifference (renders[block], renders[referenceBlock]), 1.0e-4f);

            const auto firstPoint = (float) lanes.front().corners[1].first;
            const auto first = firstDifference (renders[block], unautomated[block]);
            EXPECT_GE (first, firstPoint);
            EXPECT_LE (first, firstPoint + (float) row.heardWithin);
        }
    }
}
} // namespace

namespace
{
TEST (AutomationPoints, AJumpAndTheLineAfterItRenderAlikeAtEveryBlockLengthWithoutAClick)
{
    // A jump between two samples and a line back down from it, as a host sends them: the jump's
    // smoothing runs its whole course under the line, whichever block the points of the line fall in.
    struct JumpRow
    {
        const char* parameter;
        double from, to;
    };
    // The line ends on a block boundary at some lengths: its last point then comes one sample after the one before it.
    constexpr juce::int64 jumpAt = 70000, lineEnd = 76800;
    const auto input = sine (2.0, 220.0, 0.4);
    for (const auto& row : { JumpRow { "Amount", 0.35, 0.9 }, JumpRow { "OutputGain", 0.45, 0.8 } })
    {
        SCOPED_TRACE (row.parameter);
        const hosttest::AutomationLane lane { row.parameter, { { 0, row.from }, { jumpAt - 1, row.from }, { jumpAt, row.to }, { lineEnd, row.from } } };
        std::map<int, juce::AudioBuffer<float>> renders;
        for (const auto block : blockSizes)
            ASSERT_TRUE (renderLanes (input, block, { lane }, renders[block])) << block;

        const auto steady = largestStep (renders[referenceBlock], 40000, 60000);
        const auto atJump = [&renders] (int block) { return largestStep (renders[block], (int) jumpAt - 2000, (int) lineEnd + 2000); };
        for (const auto block : blockSizes)
        {
            SCOPED_TRACE ("block " + std::to_string (block));
            EXPECT_LE (largestDifference (renders[block], renders[referenceBlock]), 1.0e-4f);
            EXPECT_LE (atJump (block), 1.5f * atJump (referenceBlock));
        }
        // The smoothing keeps the jump near the signal's own steps.
        EXPECT_LE (atJump (64), 2.0f * steady);
    }
}

TEST (AutomationPoints, PointsInTheFirstBlockAfterAnActivationActOnTheirOwnSamples)
{
    // The last pass ended on a point on its last sample; the first point of the next pass is a
    // step at its own sample, however long the first block is.
    struct FirstRow
    {
        const char* name;
        const char* parameter;
        juce::int64 pointAt;
        double value;
        std::vector<int> blocks;
    };
    const auto input = hosttest::sawtooth (rate, 0.5);
    const auto length = (juce::int64) input.getNumSamples();
    for (const auto& row : { FirstRow { "DryWet step at 3000", "EffectDryWet", 3000, 0.2, { 64, 8192 } },
                             FirstRow { "Cutoff point at 300", "Cutoff", 300, 0.3, { 64, 512 } } })
    {
        SCOPED_TRACE (row.name);
        const hosttest::AutomationLane before { row.parameter, { { 0, 0.9 }, { length - 1, 0.7 } } };
        const hosttest::AutomationLane after { row.parameter, { { row.pointAt, row.value } } };
        std::map<int, juce::AudioBuffer<float>> renders, unautomated;
        for (const auto block : row.blocks)
        {
            ASSERT_TRUE (renderAfterReactivation (input, block, { before }, { after }, renders[block])) << block;
            ASSERT_TRUE (renderAfterReactivation (input, block, { before }, {}, unautomated[block])) << block;
            SCOPED_TRACE ("block " + std::to_string (block));
            EXPECT_GE (firstDifference (renders[block], unautomated[block]), (float) row.pointAt);
        }
        EXPECT_LE (largestDifference (renders[row.blocks.back()], renders[row.blocks.front()]), 1.0e-4f);
    }
}
} // namespace

namespace
{
TEST (AutomationPoints, ABlocksValueAtItsLengthIsTheNextBlocksFirstSample)
{
    // Each block framed by the lane's value at offset 0 and at offset = its length, with the
    // corners between: the lines end on the sample after the block, not a sample short, so
    // every block length renders as the host's corners and block-end values do at 1024. The
    // jump and one corner fall on a boundary of every block length.
    struct EndsRow
    {
        const char* name;
        hosttest::AutomationLane lane;
    };
    hosttest::AutomationLane cutoffLines { "Cutoff", { { 0, 0.5 } } };
    for (int k = 1; k <= 24; ++k)
        cutoffLines.corners.emplace_back (12000 + 2400 * k, k % 2 == 0 ? 0.35 : 0.7);
    const EndsRow rows[] {
        { "an Amount jump and lines after it", { "Amount", { { 0, 0.2 }, { 40959, 0.2 }, { 40960, 0.8 }, { 43360, 0.4 }, { 45760, 0.9 }, { 49152, 0.3 }, { 60011, 0.6 } } } },
        { "Cutoff lines of 50 ms", cutoffLines },
    };

    const auto input = hosttest::sawtooth (rate, (double) length / rate);
    for (const auto& row : rows)
    {
        SCOPED_TRACE (row.name);
        juce::AudioBuffer<float> reference;
        ASSERT_TRUE (renderLanes (input, referenceBlock, { row.lane }, reference));
        for (const auto block : blockSizes)
        {
            SCOPED_TRACE ("block " + std::to_string (block));
            juce::AudioBuffer<float> render;
            ASSERT_TRUE (renderLanes (input, block, { row.lane }, render, hosttest::Vst3PointHost::BlockEnds::startAndLength));
            EXPECT_LE (largestDifference (render, reference), 1.0e-4f);
        }
    }
}
} // namespace
