/*
 * Checks OnOffGroupContainer: where its toggles sit in a two-column grid for various toggle and
 * visible counts, and that toggles follow their parameters, write once per click with one undo
 * step, and take the group's colour and dimming.
 */
#include "ContainerTestSupport.h"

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
        // The group needs parameters with two states; these three are used.
        return { kernelParameter (I::SequencerSnap), kernelParameter (I::Lfo1SyncMode), kernelParameter (I::Lfo2SyncMode) };
    }
};

TEST_F (OnOffGroupTest, GridRowsOfTwoWithAWideLastCell)
{
    struct Row
    {
        const char* name;
        int toggles;
        // 0 means every toggle is visible; the column formula below treats it that way.
        std::uint64_t visibleCount;
        int rows;
        // Per cell: column, row, span in columns, visible.
        std::vector<std::array<int, 4>> cells;
    };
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
        // The same parameter repeated: the layout depends only on how many toggles there are.
        std::vector<Parameter*> parameters ((size_t) row.toggles, kernelParameter (I::SequencerSnap));
        OnOffGroupContainer group (parameters, "Group", {});
        group.visibleCount = row.visibleCount;
        group.setBounds (0, 0, 200, 120);
        ASSERT_EQ (group.toggles.size(), (size_t) row.toggles);

        // Visible toggles are the visible count capped at the toggle count (all of them when the
        // count is 0), and there are at most two columns. Five toggles with 2 visible give 2
        // columns, three toggles with 9 visible give 2, and one toggle gives 1.
        const auto columns = (float) std::min<std::uint64_t> (2, row.visibleCount != 0 ? std::min<std::uint64_t> (row.visibleCount, (std::uint64_t) row.toggles) : (std::uint64_t) row.toggles);
        const auto cellWidth = (200.0f - 2.0f * u) / columns;
        // The row height is what is left after 4u of margins and the title, split evenly between
        // the rows.
        const auto rowHeight = (120.0f - 4.0f * u - group.titleHeight) / (float) row.rows;
        for (size_t k = 0; k < row.cells.size(); ++k)
        {
            SCOPED_TRACE (k);
            const auto [c, r, span, visible] = row.cells[k];
            const auto& toggle = *group.toggles[k];
            // Each cell is inset by u/2 on every side, and the grid is offset by u across and by
            // 2u plus the title down. A single toggle starts at x = 1.5u and is 200 - 3u wide.
            EXPECT_EQ (toggle.getBounds(), juce::Rectangle<int> ((int) ((float) c * cellWidth + u / 2 + u),
                                                                 (int) ((float) r * rowHeight + 2 * u + group.titleHeight + u / 2),
                                                                 (int) ((float) span * cellWidth - u), (int) (rowHeight - u)));
            EXPECT_EQ (toggle.isVisible(), visible == 1);
            EXPECT_FALSE (toggle.hasTitle);
            EXPECT_EQ (toggle.button->getBounds(), toggle.getLocalBounds()) << "no margins inside a cell";
        }
    }

    // A group with no parameters must still lay out without a fatal failure, and has no toggles
    // and no parameter.
    OnOffGroupContainer empty ({}, "Empty", {});
    EXPECT_NO_FATAL_FAILURE (empty.setBounds (0, 0, 100, 50));
    EXPECT_TRUE (empty.toggles.empty());
    EXPECT_EQ (empty.parameter, nullptr);
}

TEST_F (OnOffGroupTest, TogglesShowTheirValuesWriteOneUndoStepAndShareTheGroupSettings)
{
    // Two texts for three toggles: each text labels both states of its toggle, and the third
    // toggle keeps the defaults.
    OnOffGroupContainer group (switches(), "Modes", { "SNAP", "SYNC" });
    ASSERT_EQ (group.toggles.size(), 3u);
    EXPECT_EQ (group.toggles[0]->lookAndFeel.onText, "SNAP");
    EXPECT_EQ (group.toggles[1]->lookAndFeel.offText, "SYNC") << "one text labels both states";
    EXPECT_EQ (group.toggles[2]->lookAndFeel.onText, "ON") << "a toggle past the texts keeps the default texts";
    EXPECT_EQ (group.parameter, kernelParameter (I::SequencerSnap));
    EXPECT_TRUE (group.polled);

    setPlain (I::SequencerSnap, 0.0f);
    setPlain (I::Lfo1SyncMode, 0.0f);
    setPlain (I::Lfo2SyncMode, 0.0f);
    // All three start at 0 with the history cleared, so the undo below can only undo the click.
    forgetHistory();
    group.setBounds (0, 0, 200, 100);
    group.attach (parameterState());
    group.refresh();

    setPlain (I::SequencerSnap, 1.0f);
    setPlain (I::Lfo2SyncMode, 1.0f);
    // Parameter changes reach the buttons only when refresh is called.
    EXPECT_FALSE (group.toggles[0]->button->getToggleState()) << "shown only at the next refresh";
    group.refresh();
    EXPECT_TRUE (group.toggles[0]->button->getToggleState());
    EXPECT_FALSE (group.toggles[1]->button->getToggleState());
    EXPECT_TRUE (group.toggles[2]->button->getToggleState());

    forgetHistory();
    // Counts the writes to this parameter while the counter exists, so 1 means the click wrote
    // exactly once.
    WriteCounter counter (host (I::Lfo1SyncMode));
    gui::click (*group.toggles[1]->button, { 5.0f, 5.0f });
    EXPECT_EQ (plain (I::Lfo1SyncMode), 1.0f);
    EXPECT_EQ (counter.writes, 1);
    flushState();
    undoManager().undo();
    EXPECT_FALSE (undoManager().canUndo()) << "one click, one undo step";
    EXPECT_EQ (plain (I::Lfo1SyncMode), 0.0f);

    // Colour and dimming set on the group must reach the look and feel of every toggle.
    group.setColour (juce::Colour (0xffff6759));
    group.setDimmed (true);
    for (auto& t : group.toggles)
    {
        EXPECT_EQ (t->lookAndFeel.accentColour, juce::Colour (0xffff6759));
        EXPECT_TRUE (t->lookAndFeel.dimmed);
    }
}
} // namespace containers
