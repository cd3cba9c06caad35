/*
 * Tests the grouped toggle containers. OnOffGroupContainer lays out its toggles two to a row and
 * widens a lone last cell across both columns. It shows each parameter's value only at refresh and
 * turns a click into one write and one undo step, and colour and dimming set on the group reach
 * every toggle. BitFlagsGroupContainer makes one toggle per whole bit of its parameter's maximum,
 * shows the rounded value bit by bit, and flips one bit per click. An extra cell added to it sets
 * or clears all bits within the undo step before it.
 */
#include "tests/ui/containers/ContainerTestSupport.h"
#include "tests/ui/containers/TestProcessorFixture.h"

#include "ui/containers/OnOffGroupContainers.h"

#include <array>

namespace containers
{
class OnOffGroupTest : public ContainerTest
{
protected:
    // Three two-state parameters of the product.
    std::vector<Parameter*> switches()
    {
        return { kernelParameter (I::SequencerSnap), kernelParameter (I::Lfo1SyncMode), kernelParameter (I::Lfo2SyncMode) };
    }
};

TEST_F (OnOffGroupTest, GridRowsOfTwoWithAWideLastCell)
{
    struct Row
    {
        const char* name;
        int toggles;
        std::uint64_t visibleCount;
        int rows;
        // Per cell: column, row, span in columns, visible.
        std::vector<std::array<int, 4>> cells;
    };
    // A visibleCount of 0 shows every toggle, and one larger than the number of toggles is clamped
    // to it. Toggles past the visible ones are laid out in further rows but hidden.
    const Row rows[] = {
        { "three: the third spans the second row", 3, 0, 2, { { 0, 0, 1, 1 }, { 1, 0, 1, 1 }, { 0, 1, 2, 1 } } },
        { "four: two by two", 4, 0, 2, { { 0, 0, 1, 1 }, { 1, 0, 1, 1 }, { 0, 1, 1, 1 }, { 1, 1, 1, 1 } } },
        { "one: the whole body", 1, 0, 1, { { 0, 0, 1, 1 } } },
        { "two of five visible: one row, the rest hidden further down", 5, 2, 1,
          { { 0, 0, 1, 1 }, { 1, 0, 1, 1 }, { 0, 1, 1, 0 }, { 1, 1, 1, 0 }, { 0, 2, 1, 0 } } },
        { "more visible than there are: clamped", 3, 9, 2, { { 0, 0, 1, 1 }, { 1, 0, 1, 1 }, { 0, 1, 2, 1 } } },
    };
    const auto u = getLayoutUnit();
    for (const auto& row : rows)
    {
        SCOPED_TRACE (row.name);
        // The same parameter is repeated, since only the layout is checked here.
        std::vector<Parameter*> parameters ((size_t) row.toggles, kernelParameter (I::SequencerSnap));
        OnOffGroupContainer group (parameters, "Group", {});
        group.visibleCount = row.visibleCount;
        group.setBounds (0, 0, 200, 120);
        ASSERT_EQ (group.toggles.size(), (size_t) row.toggles);

        // There are at most two columns. Three toggles with visibleCount 0 give min(2, 3) = 2
        // columns, while one toggle gives a single column that fills the body.
        const auto columns = (float) std::min<std::uint64_t> (2, row.visibleCount != 0 ? std::min<std::uint64_t> (row.visibleCount, (std::uint64_t) row.toggles) : (std::uint64_t) row.toggles);
        // The body is inset by u at the sides and by 2u above and below the space under the title.
        // Each cell then loses u/2 on every edge.
        const auto cellWidth = (200.0f - 2.0f * u) / columns;
        const auto rowHeight = (120.0f - 4.0f * u - group.titleHeight) / (float) row.rows;
        for (size_t k = 0; k < row.cells.size(); ++k)
        {
            SCOPED_TRACE (k);
            const auto [c, r, span, visible] = row.cells[k];
            const auto& toggle = *group.toggles[k];
            // For three toggles, the third cell has column 0, row 1 and span 2, so its width is 2
            // * cellWidth - u.
            EXPECT_EQ (toggle.getBounds(), juce::Rectangle<int> ((int) ((float) c * cellWidth + u / 2 + u),
                                                                 (int) ((float) r * rowHeight + 2 * u + group.titleHeight + u / 2),
                                                                 (int) ((float) span * cellWidth - u), (int) (rowHeight - u)));
            EXPECT_EQ (toggle.isVisible(), visible == 1);
            EXPECT_FALSE (toggle.hasTitle);
            EXPECT_EQ (toggle.button->getBounds(), toggle.getLocalBounds()) << "no margins inside a cell";
        }
    }

    // A group with no parameters has no toggles and no parameter, and laying it out must not fail.
    OnOffGroupContainer empty ({}, "Empty", {});
    EXPECT_NO_FATAL_FAILURE (empty.setBounds (0, 0, 100, 50));
    EXPECT_TRUE (empty.toggles.empty());
    EXPECT_EQ (empty.parameter, nullptr);
}

TEST_F (OnOffGroupTest, TogglesShowTheirValuesWriteOneUndoStepAndShareTheGroupSettings)
{
    // With two texts for three toggles, toggle i uses text i for both its states and the third
    // keeps the defaults.
    OnOffGroupContainer group (switches(), "Modes", { "SNAP", "SYNC" });
    ASSERT_EQ (group.toggles.size(), 3u);
    EXPECT_EQ (group.toggles[0]->lookAndFeel.onText, "SNAP");
    EXPECT_EQ (group.toggles[1]->lookAndFeel.offText, "SYNC") << "one text labels both states";
    EXPECT_EQ (group.toggles[2]->lookAndFeel.onText, "ON") << "a toggle past the texts keeps the default texts";
    // The group's parameter is the first one it was given.
    EXPECT_EQ (group.parameter, kernelParameter (I::SequencerSnap));
    EXPECT_TRUE (group.polled);

    // All three parameters start at 0 and the history is cleared before attach, so the refreshes
    // below begin from off.
    setPlain (I::SequencerSnap, 0.0f);
    setPlain (I::Lfo1SyncMode, 0.0f);
    setPlain (I::Lfo2SyncMode, 0.0f);
    forgetHistory();
    group.setBounds (0, 0, 200, 100);
    group.attach (parameterState());
    group.refresh();

    setPlain (I::SequencerSnap, 1.0f);
    setPlain (I::Lfo2SyncMode, 1.0f);
    EXPECT_FALSE (group.toggles[0]->button->getToggleState()) << "shown only at the next refresh";
    group.refresh();
    // After refresh, the toggles show 1, 0, 1 for SequencerSnap, Lfo1SyncMode and Lfo2SyncMode.
    EXPECT_TRUE (group.toggles[0]->button->getToggleState());
    EXPECT_FALSE (group.toggles[1]->button->getToggleState());
    EXPECT_TRUE (group.toggles[2]->button->getToggleState());

    forgetHistory();
    WriteCounter counter (host (I::Lfo1SyncMode));
    // Clicking the middle toggle turns Lfo1SyncMode from 0 to 1 with one write. After flushing,
    // one undo restores 0 and leaves nothing more to undo.
    gui::click (*group.toggles[1]->button, { 5.0f, 5.0f });
    EXPECT_EQ (plain (I::Lfo1SyncMode), 1.0f);
    EXPECT_EQ (counter.writes, 1);
    flushState();
    undoManager().undo();
    EXPECT_FALSE (undoManager().canUndo()) << "one click, one undo step";
    EXPECT_EQ (plain (I::Lfo1SyncMode), 0.0f);

    group.setColour (juce::Colour (0xffff6759));
    group.setDimmed (true);
    for (auto& t : group.toggles)
    {
        EXPECT_EQ (t->lookAndFeel.accentColour, juce::Colour (0xffff6759));
        EXPECT_TRUE (t->lookAndFeel.dimmed);
    }
}

//==============================================================================
using BitFlagsTest = TestProcessorTest;

TEST_F (BitFlagsTest, OneToggleForEachWholeBitOfTheMaximum)
{
    struct Row
    {
        const char* name;
        float maximum;
        int bits;
    };
    // One toggle per whole bit: 6 gives 2, because 3 (two bits set) fits under 6 but 7 does not.
    // 0, negatives and NaN give none, and 1e9 stops at 24, the bits a float counts exactly.
    for (auto row : { Row { "255", 255.0f, 8 }, Row { "15", 15.0f, 4 }, Row { "6", 6.0f, 2 }, Row { "1", 1.0f, 1 }, Row { "0", 0.0f, 0 },
                      Row { "negative", -3.0f, 0 }, Row { "not a number", std::nanf (""), 0 },
                      Row { "beyond what a float counts exactly", 1.0e9f, 24 } })
    {
        SCOPED_TRACE (row.name);
        EXPECT_EQ (BitFlagsGroupContainer::bitCountFor (row.maximum), row.bits);
    }

    // Toggle i's mask is 1 << i, so the eight labels run from the lowest bit up.
    BitFlagsGroupContainer flags (kernelParameter (T::Flags), "Flags", { "a", "b", "c", "d", "e", "f", "g", "h" });
    ASSERT_EQ (flags.toggles.size(), 8u);
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ (dynamic_cast<BitFlagsContainer&> (*flags.toggles[(size_t) i]).mask, 1 << i);
    // Before attach the bits show the default 5.
    EXPECT_TRUE (flags.toggles[0]->button->getToggleState());
    EXPECT_FALSE (flags.toggles[1]->button->getToggleState());
    EXPECT_TRUE (flags.toggles[2]->button->getToggleState());

    BitFlagsGroupContainer none (nullptr, "None", {});
    EXPECT_TRUE (none.toggles.empty()) << "no parameter, no bits";
}

TEST_F (BitFlagsTest, BitsShowTheValueAndClicksSetOrClearOneBitAsOneUndoStep)
{
    BitFlagsGroupContainer flags (kernelParameter (T::SmallFlags), "Bits", { "1", "2", "4", "8" });
    placed (flags).attach (parameterState());
    ASSERT_EQ (flags.toggles.size(), 4u);
    EXPECT_EQ (flags.hostParameter, &host (T::SmallFlags));

    // Rebuilds the shown value from the toggle states, with toggle i giving bit i. For example, 6
    // shows toggles 1 and 2 on.
    const auto shown = [&flags] {
        int bits = 0;
        for (size_t i = 0; i < flags.toggles.size(); ++i)
            bits |= flags.toggles[i]->button->getToggleState() ? 1 << i : 0;
        return bits;
    };
    // 5.4 is rounded to 5 (bits 0 and 2) before it is split into bits.
    for (float value : { 6.0f, 9.0f, 15.0f, 0.0f, 5.4f })
    {
        SCOPED_TRACE (value);
        setPlain (T::SmallFlags, value);
        flags.refresh();
        EXPECT_EQ (shown(), (int) std::lround (value));
    }

    struct Row
    {
        const char* name;
        float before;
        int toggle;
        float after;
    };
    // Toggle k flips mask 1 << k. 3 with toggle 2 (mask 4) gives 7, and 7 gives 3 back. 0 with
    // toggle 3 gives 8, and 15 with toggle 0 gives 14.
    for (auto row : { Row { "3, bit 4 set", 3.0f, 2, 7.0f }, Row { "7, bit 4 cleared", 7.0f, 2, 3.0f }, Row { "0, bit 8 set", 0.0f, 3, 8.0f },
                      Row { "15, bit 1 cleared", 15.0f, 0, 14.0f } })
    {
        SCOPED_TRACE (row.name);
        setPlain (T::SmallFlags, row.before);
        flags.refresh();
        forgetHistory();
        WriteCounter counter (host (T::SmallFlags));
        gui::click (*flags.toggles[(size_t) row.toggle]->button, { 4.0f, 4.0f });
        EXPECT_EQ (plain (T::SmallFlags), row.after);
        EXPECT_EQ (counter.writes, 1);
        EXPECT_EQ (undoSteps(), 1);
        flags.refresh();
        EXPECT_EQ (shown(), (int) row.after);
    }
}

TEST_F (BitFlagsTest, ExtraCellSetsAllOrClearsAllAndJoinsThePreviousUndoStep)
{
    BitFlagsGroupContainer flags (kernelParameter (T::SmallFlags), "Bits", { "1", "2", "4", "8" });
    // The extra cell has no parameter of its own. Its clicks go to the group, which is set as its
    // button delegate.
    flags.extraCell = std::make_unique<SimpleButtonContainer> (nullptr, "ALL");
    flags.extraCell->buttonDelegate = &flags;
    flags.addAndMakeVisible (*flags.extraCell);
    placed (flags, 200, 160).attach (parameterState());
    // With five cells the rows hold 2, 2 and 1, so the extra cell is the last and widest cell,
    // below the four toggles.
    EXPECT_EQ (flags.cells().back(), flags.extraCell.get());
    EXPECT_GT (flags.extraCell->getWidth(), flags.toggles[0]->getWidth()) << "five cells: the extra one is the wide last";
    EXPECT_GT (flags.extraCell->getY(), flags.toggles[3]->getY());

    struct Row
    {
        float before, after;
    };
    // When all bits are set, the extra cell clears them to 0. Any other value, 5 or 0, sets all
    // four bits, giving 15.
    for (auto row : { Row { 15.0f, 0.0f }, Row { 5.0f, 15.0f }, Row { 0.0f, 15.0f } })
    {
        SCOPED_TRACE (row.before);
        setPlain (T::SmallFlags, row.before);
        gui::click (*flags.extraCell->button, { 4.0f, 4.0f });
        EXPECT_EQ (plain (T::SmallFlags), row.after);
    }

    // One bit's click, then the extra cell: one undo step takes both back.
    setPlain (T::SmallFlags, 1.0f);
    flags.refresh();
    forgetHistory();
    // Toggle 1 (mask 2) turns 1 into 3, and the flush ends that write before the extra cell sets
    // 15. One undo still returns to 1, so the extra cell's write joins the step before it.
    gui::click (*flags.toggles[1]->button, { 4.0f, 4.0f });
    flushState();
    gui::click (*flags.extraCell->button, { 4.0f, 4.0f });
    EXPECT_EQ (plain (T::SmallFlags), 15.0f);
    EXPECT_EQ (undoSteps(), 1);
    undoManager().undo();
    EXPECT_EQ (plain (T::SmallFlags), 1.0f);
}
} // namespace containers
