/*
 * Tests MutableContainer, whose rows of controls take labels, ranges and value texts from a mode
 * table. make() builds a 120 by 200 container over three parameters and attaches it. Each test
 * then sets the table and rows it needs and calls resized() for the layout. The tests check that
 * parameter changes appear only at the next refresh, that a right click sends the row's ranged
 * entry, and that a control's click is one write and one undo step.
 */
#include "tests/ui/containers/ContainerTestSupport.h"

#include "ui/containers/MutableContainer.h"

namespace containers
{
namespace
{
// Squares the normalised value over the range: start + (end - start) v^2.
void squared (float start, float end, float* values, std::uint64_t n)
{
    // Reads each value as normalised. With start 0 and end 100, a value of 0.5 becomes 0 + 100 *
    // 0.25 = 25.
    for (std::uint64_t i = 0; i < n; ++i)
        values[i] = start + (end - start) * values[i] * values[i];
}

// Does nothing. The right-click test checks only that the entry carries its address.
void unused (float, float, float*, std::uint64_t) {}

class MutableTest : public ContainerTest
{
protected:
    std::unique_ptr<MutableContainer> make()
    {
        auto c = std::make_unique<MutableContainer> (
            std::vector<Parameter*> { kernelParameter (I::Amount), kernelParameter (I::SequencerSnap), kernelParameter (I::EffectDryWet) }, "Mode");
        c->setBounds (0, 0, 120, 200);
        c->attach (parameterState());
        return c;
    }

    // Mode Volume has three row settings, with ranges 20..20000, 0..1 and 0..100. The last field
    // of Switch, 2, names the row it dims while its parameter is 0.
    MutableContainer::ModeTable table {
        { "Volume",
          { { "Level", { 0.0f, 20.0f, 20000.0f, "", nullptr, nullptr }, -1 },
            { "Switch", { 1.0f, 0.0f, 1.0f, "", nullptr, nullptr }, 2 },
            { "Depth", { 0.0f, 0.0f, 100.0f, " %", squared, unused }, -1 } } },
    };
};
} // namespace

TEST_F (MutableTest, FreshContainerShowsNothing)
{
    auto c = make();
    EXPECT_FALSE (c->hasTitle);
    EXPECT_TRUE (c->rows.empty());
    EXPECT_EQ (c->children.size(), 7u);
    for (auto* child : c->children)
    {
        EXPECT_EQ (child->getParentComponent(), c.get());
        EXPECT_FALSE (child->isVisible());
    }
    EXPECT_EQ (c->fader3->getParentComponent(), nullptr) << "the third fader is never shown";
    EXPECT_TRUE (c->scaleSelector->normalised);
    // The scale selector reports normalised values, so index 1 reads as 0.5.
    EXPECT_FLOAT_EQ (c->scaleSelector->valueOf (1), 0.5f);

    // Without a table, changes and right clicks do nothing.
    EditorRequests delegate;
    c->delegate = &delegate;
    c->parameterChanged ("Amount", 0.5f);
    c->refresh();
    gui::click (*c, { 10.0f, 10.0f }, gui::Button::right);
    EXPECT_TRUE (delegate.requests.empty());
}

TEST_F (MutableTest, RowsTakeTheirWeightsShareOfTheHeight)
{
    auto c = make();
    // Weights 1, 2 and 1 sum to 4, so 200 px gives 50 per weight: the rows sit at 0..50, 50..150
    // and 150..200, each the full 120 wide.
    c->rows = { { c->fader1.get(), 1.0f }, { c->onOffToggle.get(), 2.0f }, { c->knob3.get(), 1.0f } };
    c->resized();
    EXPECT_EQ (c->fader1->getBounds(), juce::Rectangle<int> (0, 0, 120, 50));
    EXPECT_EQ (c->onOffToggle->getBounds(), juce::Rectangle<int> (0, 50, 120, 100));
    EXPECT_EQ (c->knob3->getBounds(), juce::Rectangle<int> (0, 150, 120, 50));
}

TEST_F (MutableTest, ChangesBecomeValueTextsAtTheNextRefresh)
{
    auto c = make();
    c->modeTable = &table;
    c->rows = { { c->fader1.get(), 1.0f }, { c->onOffToggle.get(), 1.0f } };
    c->resized();

    c->parameterChanged ("Amount", 0.2f);
    c->parameterChanged ("Amount", 0.5f);
    // "Ratio" is not among the names the container was built with, and it leaves fader1's text as
    // Amount's last value.
    c->parameterChanged ("Ratio", 0.7f);
    EXPECT_TRUE (c->fader1->lookAndFeel.valueTextOverride.isEmpty()) << "nothing shown before the refresh";
    c->refresh();
    // 0.5 over the Level row's 20..20000 gives 20 + 19980 * 0.5 = 10010.
    EXPECT_EQ (c->fader1->lookAndFeel.valueTextOverride, "10010.0") << "the last change, linear over 20..20000";

    // A change for the third parameter has no row yet: it is dropped, not kept for later.
    c->parameterChanged ("EffectDryWet", 0.5f);
    c->refresh();
    c->rows.push_back ({ c->knob3.get(), 1.0f });
    c->refresh();
    EXPECT_TRUE (c->knob3->lookAndFeel.valueTextOverride.isEmpty());
    // Sent again once the row exists, the change goes through squared (0.25 * 100 = 25) and then
    // gets " %".
    c->parameterChanged ("EffectDryWet", 0.5f);
    c->refresh();
    EXPECT_EQ (c->knob3->lookAndFeel.valueTextOverride, "25.0 %") << "the row's conversion, then its suffix";

    // Row 1 dims row 2 while its parameter is 0.
    setPlain (I::SequencerSnap, 0.0f);
    // Both the host value and the change are set. The Switch setting, shown by onOffToggle in row
    // 1, dims row 2, which is knob3.
    c->parameterChanged ("SequencerSnap", 0.0f);
    c->refresh();
    EXPECT_TRUE (c->knob3->dimmed);
    setPlain (I::SequencerSnap, 1.0f);
    c->parameterChanged ("SequencerSnap", 1.0f);
    c->refresh();
    EXPECT_FALSE (c->knob3->dimmed);

    // A mode with fewer row settings than rows is not read past its end.
    MutableContainer::ModeTable shortTable { { "Volume", { table.at ("Volume")[0] } } };
    // With only the Level setting, knob3's row has no setting, so refresh leaves its last text in
    // place.
    c->modeTable = &shortTable;
    c->parameterChanged ("EffectDryWet", 1.0f);
    EXPECT_NO_FATAL_FAILURE (c->refresh());
    EXPECT_EQ (c->knob3->lookAndFeel.valueTextOverride, "25.0 %");
}

TEST_F (MutableTest, RightClickSendsTheRowsRangedEntry)
{
    auto c = make();
    c->modeTable = &table;
    c->rows = { { c->fader1.get(), 1.0f }, { c->onOffToggle.get(), 2.0f }, { c->knob3.get(), 1.0f } };
    c->resized();
    EditorRequests delegate;
    c->delegate = &delegate;
    // y = 160 lies in the third row (150..200), so the entry is the Depth setting, bound to the
    // third parameter.
    gui::click (*c, { 10.0f, 160.0f }, gui::Button::right);
    ASSERT_EQ (delegate.requests.size(), 1u);
    const auto& entry = delegate.requests[0].at (0);
    EXPECT_EQ (entry.label, "Depth");
    EXPECT_EQ (entry.parameter, kernelParameter (I::EffectDryWet));
    EXPECT_TRUE (entry.customRange);
    EXPECT_EQ (entry.unitText, " %");
    EXPECT_EQ (entry.maximum, 100.0f);
    EXPECT_EQ (entry.fromNormalised, &squared);
    EXPECT_EQ (entry.toNormalised, &unused);
}

TEST_F (MutableTest, ARowsControlWritesOneUndoStep)
{
    auto c = make();
    c->rows = { { c->onOffToggle.get(), 1.0f } };
    c->onOffToggle->setVisible (true);
    c->resized();
    WriteCounter counter (host (I::SequencerSnap));
    gui::click (*c->onOffToggle->button, { 5.0f, 5.0f });
    EXPECT_EQ (plain (I::SequencerSnap), 1.0f);
    EXPECT_EQ (counter.writes, 1);
    // The state is flushed before undoing. One undo then leaves nothing to undo, so the click made
    // exactly one step.
    flushState();
    ASSERT_TRUE (undoManager().canUndo());
    undoManager().undo();
    EXPECT_FALSE (undoManager().canUndo());
}
} // namespace containers
