#include <gtest/gtest.h>

#include "processor/HostAutomation.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <memory>
#include <utility>
#include <vector>

namespace
{
using Change = HostAutomation::Change;
using Use = HostAutomation::Use;

// Parameter 0 ramps, parameter 1 jumps.
HostAutomation makeAutomation()
{
    HostAutomation automation;
    automation.prepare ({ Use::inRamp, Use::atCut });
    return automation;
}

// Every change of the block, those for the kernel's ramps and those at cuts, in order.
std::vector<Change> scheduled (HostAutomation& automation, int numSamples)
{
    automation.schedule (numSamples);
    std::vector<Change> changes;
    automation.forEachInRamp ([&changes] (const Change& change) { changes.push_back (change); });
    automation.applyDue (INT_MAX, [&changes] (const Change& change) { changes.push_back (change); });
    automation.finish (numSamples);
    std::stable_sort (changes.begin(), changes.end(),
                      [] (const Change& a, const Change& b) { return a.sample != b.sample ? a.sample < b.sample : a.order < b.order; });
    return changes;
}

void expectChange (const Change& change, int parameter, int sample, float value, int rampSamples)
{
    EXPECT_EQ (change.parameterIndex, parameter);
    EXPECT_EQ (change.sample, sample);
    EXPECT_FLOAT_EQ (change.value, value);
    EXPECT_EQ (change.rampSamples, rampSamples);
}
} // namespace

TEST (HostAutomation, LinesRunFromPointToPointStepsAndJumpsTakeTheUsualRampFromTheirSample)
{
    auto automation = std::make_unique<HostAutomation> (makeAutomation());

    // A lone point is a step; the next points of the block run on lines from it; a point
    // one sample after another is a jump; a jumping parameter changes on its sample.
    automation->begin (64);
    EXPECT_TRUE (automation->add (0, 10, 0.2));
    EXPECT_TRUE (automation->add (0, 30, 0.6));
    EXPECT_TRUE (automation->add (0, 31, 0.9));
    EXPECT_TRUE (automation->add (0, 63, 1.0));
    EXPECT_TRUE (automation->add (1, 20, 1.0));
    EXPECT_TRUE (automation->holds (0));
    EXPECT_TRUE (automation->holds (1));
    auto changes = scheduled (*automation, 64);
    ASSERT_EQ (changes.size(), 5u);
    expectChange (changes[0], 0, 10, 0.2f, 0);
    expectChange (changes[1], 0, 11, 0.6f, 20);
    expectChange (changes[2], 1, 20, 1.0f, 1);
    expectChange (changes[3], 0, 31, 0.9f, 0);
    expectChange (changes[4], 0, 32, 1.0f, 32);
    EXPECT_FALSE (automation->holds (0));

    // The point on the last sample carries the line into the next block, from its first sample.
    automation->begin (64);
    automation->add (0, 40, 0.5);
    changes = scheduled (*automation, 64);
    ASSERT_EQ (changes.size(), 1u);
    expectChange (changes[0], 0, 0, 0.5f, 41);

    // A block without a point on its last sample ends the line: the next point is a step.
    automation->begin (64);
    automation->add (0, 5, 0.1);
    changes = scheduled (*automation, 64);
    ASSERT_EQ (changes.size(), 1u);
    expectChange (changes[0], 0, 5, 0.1f, 0);
}

TEST (HostAutomation, TheKernelTakesTheChangesOfSeveralParametersInTheOrderOfTheirSamples)
{
    // The host hands the points over queue by queue; the kernel's ramps need them sample by
    // sample, and none of them cuts the block.
    HostAutomation automation;
    automation.prepare ({ Use::inRamp, Use::inRamp });
    automation.begin (64);
    automation.add (0, 40, 0.1);
    automation.add (0, 50, 0.2);
    automation.add (1, 10, 0.3);
    automation.add (1, 45, 0.4);
    automation.schedule (64);
    std::vector<std::pair<int, int>> taken;
    automation.forEachInRamp ([&taken] (const Change& change) { taken.emplace_back (change.parameterIndex, change.sample); });
    EXPECT_EQ (taken, (std::vector<std::pair<int, int>> { { 1, 10 }, { 1, 11 }, { 0, 40 }, { 0, 41 } }));
    EXPECT_EQ (automation.applyDue (0, [] (const Change&) { ADD_FAILURE() << "no change cuts the block"; }), INT_MAX);
    automation.finish (64);
}

TEST (HostAutomation, BadPointsAreClampedOrRefusedAndAFullBlockKeepsEachParametersLastPoint)
{
    auto automation = std::make_unique<HostAutomation> (makeAutomation());

    // Nothing is collected for an empty block, an unknown parameter or a value that is no number.
    automation->begin (0);
    EXPECT_FALSE (automation->add (0, 0, 0.5));
    automation->begin (32);
    EXPECT_FALSE (automation->add (2, 0, 0.5));
    EXPECT_FALSE (automation->add (-1, 0, 0.5));
    EXPECT_FALSE (automation->add (0, 0, std::nan ("")));
    EXPECT_FALSE (automation->holds (0));

    // Offsets land inside the block or on the next one's first sample, and in order; values inside 0..1.
    EXPECT_TRUE (automation->add (1, 100, 2.0));
    EXPECT_TRUE (automation->add (1, -5, -1.0));
    auto changes = scheduled (*automation, 32);
    ASSERT_EQ (changes.size(), 2u);
    expectChange (changes[0], 1, 32, 1.0f, 1);
    expectChange (changes[1], 1, 32, 0.0f, 1);

    // Past the capacity a parameter's newer point replaces its latest one; a parameter
    // with no point kept yet is left to the host's own setting.
    automation->begin (4096);
    for (int i = 0; i < HostAutomation::capacity; ++i)
        ASSERT_TRUE (automation->add (0, i, 0.0));
    EXPECT_TRUE (automation->add (0, 4000, 0.75));
    EXPECT_FALSE (automation->add (1, 10, 1.0));
    EXPECT_FALSE (automation->holds (1));
    changes = scheduled (*automation, 4096);
    ASSERT_EQ ((int) changes.size(), HostAutomation::capacity);
    EXPECT_EQ (changes.back().sample, HostAutomation::capacity - 1);
    EXPECT_FLOAT_EQ (changes.back().value, 0.75f);
}

TEST (HostAutomation, ARestartForgetsThePointsBeforeItAndOnlyCutsEndStretches)
{
    HostAutomation automation;
    automation.prepare ({ Use::inRamp, Use::atCut, Use::inRampAtCut });

    // A point on the last sample would make the next block's first point a line from it,
    // but not across a new activation: there it is a step on its own sample.
    automation.begin (64);
    automation.add (0, 63, 0.5);
    scheduled (automation, 64);
    automation.restart();
    automation.begin (64);
    automation.add (0, 40, 0.7);
    auto changes = scheduled (automation, 64);
    ASSERT_EQ (changes.size(), 1u);
    expectChange (changes[0], 0, 40, 0.7f, 0);

    // The kernel's ramps take the first parameter's changes inside a call: only the
    // others end a stretch, and only the processor applies those of the one that jumps.
    automation.begin (64);
    automation.add (0, 10, 0.1);
    automation.add (1, 20, 1.0);
    automation.add (2, 30, 0.3);
    automation.schedule (64);
    std::vector<int> applied;
    const auto apply = [&applied] (const Change& change) { applied.push_back (change.parameterIndex); };
    EXPECT_EQ (automation.applyDue (0, apply), 20);
    EXPECT_EQ (automation.applyDue (20, apply), 30);
    EXPECT_EQ (automation.applyDue (30, apply), INT_MAX);
    EXPECT_EQ (applied, std::vector<int> { 1 });
    automation.finish (64);
}

// Some hosts send each automated parameter per block as its value at offset 0, the lane's
// corners inside, and its value at offset = the block's length (the next block's first
// sample), which the next block sends again at 0.
TEST (HostAutomation, APointAtTheBlocksLengthIsTheNextBlocksFirstSample)
{
    struct Point
    {
        int parameter, offset;
        double value;
    };
    struct Expected
    {
        int parameter, sample;
        float value;
        int rampSamples;
    };
    struct Row
    {
        const char* name;
        std::vector<Point> first, second;
        std::vector<Expected> firstChanges, secondChanges;
    };
    const Row rows[] = {
        { "a line ends on the next block's first sample, which the next block's start repeats",
          { { 0, 0, 0.2 }, { 0, 64, 0.6 } }, { { 0, 0, 0.6 }, { 0, 20, 0.8 } },
          { { 0, 0, 0.2f, 0 }, { 0, 1, 0.6f, 64 } }, { { 0, 1, 0.8f, 20 } } },
        { "a jump onto the next block's first sample acts there",
          { { 0, 63, 0.2 }, { 0, 64, 0.9 } }, { { 0, 0, 0.9 } },
          { { 0, 63, 0.2f, 0 }, { 0, 64, 0.9f, 0 } }, {} },
        { "a start that differs from the end before it is a step",
          { { 0, 64, 0.5 } }, { { 0, 0, 0.4 } },
          { { 0, 64, 0.5f, 0 } }, { { 0, 0, 0.4f, 0 } } },
        { "a jumping parameter's point there is due after the block",
          { { 1, 64, 1.0 } }, { { 1, 0, 1.0 }, { 1, 10, 0.0 } },
          { { 1, 64, 1.0f, 1 } }, { { 1, 10, 0.0f, 1 } } },
    };

    for (const auto& row : rows)
    {
        SCOPED_TRACE (row.name);
        auto automation = std::make_unique<HostAutomation> (makeAutomation());
        for (const auto* block : { &row.first, &row.second })
        {
            automation->begin (64);
            for (const auto& point : *block)
                EXPECT_TRUE (automation->add (point.parameter, point.offset, point.value));
            const auto& expected = block == &row.first ? row.firstChanges : row.secondChanges;
            const auto changes = scheduled (*automation, 64);
            ASSERT_EQ (changes.size(), expected.size());
            for (size_t k = 0; k < changes.size(); ++k)
                expectChange (changes[k], expected[k].parameter, expected[k].sample, expected[k].value, expected[k].rampSamples);
        }
    }

    // Within the block a jumping parameter's change there cuts no stretch.
    auto automation = makeAutomation();
    automation.begin (64);
    automation.add (1, 64, 1.0);
    automation.schedule (64);
    int applied = 0;
    EXPECT_EQ (automation.applyDue (63, [&applied] (const Change&) { ++applied; }), 64);
    EXPECT_EQ (applied, 0);
    EXPECT_EQ (automation.applyDue (INT_MAX, [&applied] (const Change&) { ++applied; }), INT_MAX);
    EXPECT_EQ (applied, 1);
}
