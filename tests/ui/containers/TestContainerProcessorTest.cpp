/*
 * Checks the parameter table that every container test builds on: each record sits at its own
 * index, host parameters start at their defaults and output records are not host parameters, each
 * declaring the slot count the containers read. It also checks that writes through the fixture
 * reach the kernel and that one transaction undoes as one step.
 */
#include "tests/ui/containers/TestProcessorFixture.h"

#include <cmath>

namespace containers
{
// The table every container test builds on: each record where its index
// says, each host parameter at its default, each output slot as long as declared.
TEST_F (TestProcessorTest, TableHasEveryRecordWithItsHostParameterAndSlots)
{
    for (int index = 0; index < T::recordCount; ++index)
    {
        SCOPED_TRACE (index);
        auto* r = record (index);
        ASSERT_NE (r, nullptr) << "no gap in the table";
        EXPECT_EQ (r->index, index);
        // A slot exists exactly when the record declares at least one.
        EXPECT_EQ (slot (index) != nullptr, r->outputSlotCount > 0);
        if (auto* p = kernelParameter (index))
            // Logarithmic frequencies sit on a grid of 0.001 of their normalised range.
            EXPECT_NEAR (plain (index), p->defaultValue, 0.005f * std::abs (p->defaultValue)) << p->id;
        else
            EXPECT_EQ (parameterState().getParameter (juce::String (r->id)), nullptr) << "outputs are not host parameters";
    }

    struct Row
    {
        int index;
        int slots;
    };
    // Counts cover a parameter with a slot, one without, and every output record, including the
    // one with none.
    for (auto row : { Row { T::Level, 1 }, Row { T::Freeze, 0 }, Row { T::Meter, 1 }, Row { T::CompressorLive, 5 },
                      Row { T::BandsLive, 6 }, Row { T::WingsLive, 4 }, Row { T::SilentOutput, 0 } })
        EXPECT_EQ (record (row.index)->outputSlotCount, row.slots) << record (row.index)->id;

    EXPECT_EQ (kernelParameter (T::Filter1Cutoff)->kind, ParameterKind::logFrequency);
    EXPECT_EQ (kernelParameter (T::Filter2Res)->kind, ParameterKind::decibels);
    EXPECT_NE (kernelParameter (T::Filter2Res)->id.find ("Res"), std::string::npos);
    EXPECT_NE (kernelParameter (T::AmpVelocity)->id.find ("Velocity"), std::string::npos);
    EXPECT_EQ (kernelParameter (T::step (17))->id, "Step17");
}

TEST_F (TestProcessorTest, WritesReachTheKernelAndOneTransactionIsOneUndoStep)
{
    // Both writes fall into this one transaction, so a single undo reverts Mode to its default of
    // 0.
    undoManager().beginNewTransaction();
    setPlain (T::Filter1Cutoff, 2000.0f);
    setPlain (T::Mode, 2.0f);
    // The 10 Hz tolerance allows for the logarithmic normalised grid around 2000 Hz.
    EXPECT_NEAR (plain (T::Filter1Cutoff), 2000.0f, 10.0f);
    EXPECT_EQ (processor().kernel->getParameterValue (T::Mode), 2.0f);
    EXPECT_EQ (undoSteps(), 1);
    undoManager().undo();
    EXPECT_EQ (plain (T::Mode), 0.0f);
}
} // namespace containers
