/*
 * Tests ContainerBuilder's codes for groups, step rows, table views and displays. It checks that
 * each code makes its container class and that linked parameter records are cast to the kinds each
 * class needs. It also checks that a linked list shorter than a code needs gives null without
 * throwing. The first test runs its table through expectBuildRows; the others build directly and
 * inspect the built container's fields.
 */
#include "tests/ui/containers/ContainerTestSupport.h"

#include "editor/shell/ContainerBuilder.h"
#include "tests/editor/shell/ContainerBuilderRows.h"
#include "ui/containers/DisplayViewContainers.h"
#include "ui/containers/OnOffGroupContainers.h"
#include "ui/containers/StepSequencerContainer.h"
#include "ui/containers/TableViewContainers.h"

#include <typeinfo>

namespace containers
{
using BuilderTest = ContainerTest;

// Groups, step rows, table views and displays: each code gives its class
// with the parameters cast as that class takes them.
TEST_F (BuilderTest, GroupAndDisplayCodesMakeTheirClasses)
{
    auto& list = *processor().kernel->parameters;

    // Step values from step 1 on, because Step01Value is the row's own parameter.
    std::vector<std::int32_t> steps;
    for (int k = 1; k < 16; ++k)
        steps.push_back (I::stepValue (k));

    const std::vector<BuildRow> rows = {
        { "5 on/off group", I::SequencerSnap, { "Modes", 5, { I::Lfo1SyncMode, I::Lfo2SyncMode }, { "A", "B" }, { false, false }, {} }, typeid (OnOffGroupContainer), true },
        { "6 bit flags", I::SequencerLength, { "Bits", 6, {}, { "1", "2", "4", "8" }, { false, false }, {} }, typeid (BitFlagsGroupContainer), true },
        { "17 oscilloscope", I::Lfo1Meter, { "Scope", 17, {}, {}, { false, false }, {} }, typeid (MultiOscilloscopeContainer), true },
        { "18 granulizer", I::Lfo1Meter, { "Grains", 18, {}, {}, { false, false }, {} }, typeid (GranulizerViewContainer), false },
        { "19 step sequencer", I::Step01Value, { "Steps", 19, steps, {}, { false, false }, {} }, typeid (StepSequencerContainer), true },
        { "26 wavetable", I::Amount, { "Table", 26, { I::Lfo1Amount1 }, {}, { false, false }, {} }, typeid (WavetableViewContainer), true },
        { "27 table waveshaper", I::Amount, { "Shaper", 27, { I::Lfo1Amount1, I::SequencerSnap }, {}, { false, false }, {} }, typeid (TableWaveshaperViewContainer), true },
        { "29 compressor", I::Lfo1Meter, { "Comp", 29, { I::Amount, I::Ratio }, {}, { false, false }, {} }, typeid (CompressorViewContainer), true },
        { "31 double compressor", I::Lfo1Meter, { "Comp", 31, {}, {}, { false, false }, {} }, typeid (DoubleCompressorViewContainer), true },
    };
    expectBuildRows (rows, list, parameterState());
}

TEST_F (BuilderTest, GroupAndDisplayCodesCastTheirLinkedParameters)
{
    ContainerBuilder builder;

    // The main parameter plus two links gives three toggles. Lfo1Meter is output-only, so its
    // toggle gets no Parameter.
    auto group = builder.build (record (I::SequencerSnap), "Modes", 5, { record (I::Lfo1SyncMode), record (I::Lfo1Meter) }, { "A" }, {});
    auto& toggles = dynamic_cast<OnOffGroupContainer&> (*group).toggles;
    ASSERT_EQ (toggles.size(), 3u);
    EXPECT_EQ (toggles[1]->parameter, record (I::Lfo1SyncMode));
    EXPECT_EQ (toggles[2]->parameter, nullptr) << "an output-only link is no Parameter";

    // On SequencerLength, whose maximum is 16, the group gets four toggles for bits 1, 2, 4 and 8.
    // Only two texts are given, so the last two toggles get empty labels.
    auto bits = builder.build (record (I::SequencerLength), "Bits", 6, {}, { "one", "two" }, {});
    auto& bitToggles = dynamic_cast<BitFlagsGroupContainer&> (*bits).toggles;
    ASSERT_EQ (bitToggles.size(), 4u) << "maximum 16: four whole bits";
    EXPECT_EQ (bitToggles[1]->lookAndFeel.onText, "two");
    EXPECT_EQ (bitToggles[3]->lookAndFeel.onText, "") << "a bit without its text shows no label";

    // Both links come back as the kernel's own parameters for Amount and Ratio.
    auto compressor = builder.build (record (I::Lfo1Meter), "Comp", 29, { record (I::Amount), record (I::Ratio) }, {}, {});
    auto& comp = dynamic_cast<CompressorViewContainer&> (*compressor);
    EXPECT_EQ (comp.firstLinkedParameter, kernelParameter (I::Amount));
    EXPECT_EQ (comp.secondLinkedParameter, kernelParameter (I::Ratio));

    // The first link becomes the table parameter and the second becomes the symmetry button's
    // parameter.
    auto shaper = builder.build (record (I::Amount), "Shaper", 27, { record (I::Lfo1Amount1), record (I::SequencerSnap) }, {}, {});
    auto& tableShaper = dynamic_cast<TableWaveshaperViewContainer&> (*shaper);
    EXPECT_EQ (tableShaper.linkedParameter, kernelParameter (I::Lfo1Amount1));
    EXPECT_EQ (tableShaper.symmetryButton->parameter, record (I::SequencerSnap));

    // The main parameter plus two links gives three steps. The output-only Lfo1Meter link leaves
    // the third step without a parameter, and attaching binds it to no host parameter.
    auto row = builder.build (record (I::Step01Value), "Steps", 19, { record (I::stepValue (1)), record (I::Lfo1Meter) }, {}, {});
    auto& stepRow = dynamic_cast<StepSequencerContainer&> (*row);
    ASSERT_EQ (stepRow.steps.size(), 3u);
    EXPECT_EQ (stepRow.steps[2]->parameter, nullptr);
    stepRow.attach (parameterState());
    EXPECT_EQ (stepRow.steps[2]->hostParameter, nullptr) << "a step without a parameter binds to nothing";
}

TEST_F (BuilderTest, ShortLinkedListsGiveNullWithoutThrowing)
{
    ContainerBuilder builder;
    auto& list = *processor().kernel->parameters;
    struct Row
    {
        const char* name;
        int index, code;
        std::vector<std::int32_t> linked;
    };
    // Each row links fewer parameters than its code takes, from none to one.
    const Row rows[] = {
        { "26 wavetable, nothing linked", I::Amount, 26, {} },
        { "27 table waveshaper, one linked", I::Amount, 27, { I::Lfo1Amount1 } },
        { "29 compressor, one linked", I::Lfo1Meter, 29, { I::Amount } },
        { "29 compressor, nothing linked", I::Lfo1Meter, 29, {} },
    };
    for (const auto& row : rows)
    {
        SCOPED_TRACE (row.name);
        const ControlDescriptor descriptor ("X", row.code, row.linked, {}, { false, false }, {});
        // This goes through the descriptor overload with an index and the kernel list. Nesting the
        // equality check inside the no-throw check fails the case on either a thrown exception or
        // a non-null container.
        EXPECT_NO_THROW (EXPECT_EQ (builder.build (descriptor, row.index, list), nullptr));
    }
}
} // namespace containers
