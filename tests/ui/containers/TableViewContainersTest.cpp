/*
 * Tests two curve-view containers that share a TableCurveViewContainer base, a table waveshaper
 * and a wavetable. It covers child layout, the mode button that switches the window between 2D and
 * 3D, live slot values, window drags that write two parameters at once, right-click rows, dimming
 * and colour. Both containers take Amount as the main parameter, which the window treats as
 * vertical, and Lfo1Amount1 as the linked parameter, which it treats as horizontal. The waveshaper
 * also takes SequencerSnap for its symmetry switch. Each test builds its own containers, so
 * bounds, attach and the delegate are set inside the test.
 */
#include "tests/ui/containers/ContainerTestSupport.h"

#include "ui/containers/TableViewContainers.h"

namespace containers
{
// Main: Amount (0..100), first linked: Lfo1Amount1 (-100..100), both with a
// live slot; second linked (symmetry): SequencerSnap.
class TableViewTest : public ContainerTest
{
protected:
    // The third parameter feeds the symmetry switch, which the right-click test shows gets no row
    // of its own.
    std::unique_ptr<TableWaveshaperViewContainer> makeWaveshaper()
    {
        return std::make_unique<TableWaveshaperViewContainer> (kernelParameter (I::Amount), kernelParameter (I::Lfo1Amount1),
                                                               kernelParameter (I::SequencerSnap), "Shaper");
    }
    std::unique_ptr<WavetableViewContainer> makeWavetable()
    {
        return std::make_unique<WavetableViewContainer> (kernelParameter (I::Amount), kernelParameter (I::Lfo1Amount1), "Table");
    }
};

TEST_F (TableViewTest, LayoutOfWindowFadersButtonAndSwitch)
{
    auto shaper = makeWaveshaper();
    auto table = makeWavetable();
    struct Row
    {
        const char* name;
        TableCurveViewContainer* container;
        juce::Rectangle<int> window, vertical, horizontal, mode;
    };
    // With the margins off the content is the whole 300 x 200.
    const Row rows[] = {
        { "table waveshaper: strips 0.06 W and 0.05 W", shaper.get(), { 0, 0, 282, 185 }, { 282, 0, 18, 185 }, { 0, 185, 282, 15 }, { 282, 185, 18, 15 } },
        { "wavetable: strips 0.11 W and 0.09 W", table.get(), { 0, 0, 267, 173 }, { 267, 0, 33, 173 }, { 0, 173, 267, 27 }, { 267, 173, 33, 27 } },
    };
    for (const auto& row : rows)
    {
        SCOPED_TRACE (row.name);
        auto& c = *row.container;
        EXPECT_FALSE (c.hasTitle);
        EXPECT_EQ (c.titleHeight, 0.0f);
        EXPECT_TRUE (c.polled);
        c.marginFlags = { false, false, false, false };
        c.setBounds (0, 0, 300, 200);
        c.resized();
        EXPECT_EQ (c.window->getBounds(), row.window);
        EXPECT_EQ (c.verticalSlider->getBounds(), row.vertical);
        EXPECT_EQ (c.horizontalSlider->getBounds(), row.horizontal);
        EXPECT_EQ (c.modeButton->getBounds(), row.mode);
        EXPECT_EQ (c.horizontalSlider->slider->getSliderStyle(), juce::Slider::LinearHorizontal);
        EXPECT_FALSE (c.verticalSlider->hasTitle);
    }
    EXPECT_EQ (shaper->symmetryButton->getBounds(), juce::Rectangle<int> (8, 10, 24, 24)) << "offsets follow the height";
    EXPECT_FALSE (shaper->modeButton->getToggleState()) << "the waveshaper starts flat";
    EXPECT_TRUE (table->modeButton->getToggleState()) << "the wavetable starts stacked";

    // Too small to hold the strips: nothing gets a negative size.
    shaper->setBounds (0, 0, 400, 12);
    for (auto* child : shaper->getChildren())
        EXPECT_GE (child->getHeight(), 0);
}

TEST_F (TableViewTest, ModeButtonSwitchesTheWindowAndWritesNoParameter)
{
    auto shaper = makeWaveshaper();
    shaper->setBounds (0, 0, 300, 200);
    shaper->attach (parameterState());
    forgetHistory();
    bool tablesChanged = false, external = false;
    // Raw pointers to the test's locals, which the window and container set when the mode changes.
    // The locals outlive every use in this test.
    shaper->window->tablesChanged = &tablesChanged;
    shaper->externalModeFlag = &external;

    WriteCounter mainWrites (host (I::Amount)), linkedWrites (host (I::Lfo1Amount1)), symmetryWrites (host (I::SequencerSnap));
    gui::click (*shaper->modeButton, { 5.0f, 5.0f });
    EXPECT_TRUE (shaper->modeButton->getToggleState());
    EXPECT_TRUE (shaper->window->threeD) << "2D becomes 3D";
    EXPECT_TRUE (external);
    EXPECT_TRUE (tablesChanged) << "the next refresh takes the tables again";
    // The mode lives only in the view, so no parameter is written and no undo step appears.
    EXPECT_EQ (mainWrites.writes + linkedWrites.writes + symmetryWrites.writes, 0);
    flushState();
    EXPECT_FALSE (undoManager().canUndo());

    // The refresh consumes the tablesChanged flag and re-reads the tables. With no table-count
    // source the window holds one layer.
    shaper->refresh();
    EXPECT_FALSE (tablesChanged);
    EXPECT_EQ (shaper->window->numTables, 1u) << "no table count: one layer";

    // A table count of 0 is one layer; 9 tables draw at most 5.
    std::int32_t count = 0;
    shaper->window->tableCount = &count;
    // Each tuple is (table count, layers, curves drawn). A count of 0 is read as one layer, and 9
    // tables keep 9 layers but draw 5 curves.
    for (auto [tables, layers, drawn] : { std::tuple { 0, 1u, 1u }, std::tuple { 9, 9u, 5u } })
    {
        SCOPED_TRACE (tables);
        count = tables;
        // The flag is raised again each time, because refresh only takes a new count when it is
        // set.
        tablesChanged = true;
        shaper->refresh();
        EXPECT_EQ (shaper->window->numTables, layers);
        EXPECT_EQ (shaper->window->numCurves, drawn);
    }
}

TEST_F (TableViewTest, LiveValuesRepaintTheWindowAndDragsWriteOneUndoStep)
{
    auto table = makeWavetable();
    table->setBounds (0, 0, 300, 200);
    table->attach (parameterState());
    ASSERT_NE (table->window->livePosition, nullptr);
    ASSERT_NE (table->window->liveSecond, nullptr);
    EXPECT_EQ (table->window->verticalParameter, &host (I::Amount));
    EXPECT_EQ (table->window->horizontalParameter, &host (I::Lfo1Amount1));
    // One refresh before the counter is installed, so that picking up the attached values is not
    // counted.
    table->refresh();
    auto& windowRepaints = RepaintCounter::install (*table->window);

    struct Row
    {
        const char* name;
        int slotIndex;
        float value;
        int repaints;
    };
    // A repaint comes only when a slot's value differs from the last one taken. The repeated 0.4
    // therefore repaints nothing.
    for (auto row : { Row { "position moves", I::Amount, 0.4f, 1 }, Row { "same position again", I::Amount, 0.4f, 0 },
                      Row { "second value moves", I::Lfo1Amount1, -0.5f, 1 } })
    {
        SCOPED_TRACE (row.name);
        windowRepaints.repaints = 0;
        // The slot is looked up by record index, and storing into it stands in for the kernel's
        // live output.
        slot (row.slotIndex)->store (row.value);
        table->refresh();
        EXPECT_EQ (windowRepaints.repaints, row.repaints);
    }
    EXPECT_EQ (table->window->position, 0.4f);
    EXPECT_EQ (table->window->secondValue, -0.5f);

    // Sliders show the parameters on the editor's tick.
    setPlain (I::Amount, 30.0f);
    table->refresh();
    EXPECT_NEAR (table->verticalSlider->slider->getValue(), 30.0, 1e-3);

    // A press and drag in the window: main = (1 - y / h) x 100, linked = x x 200 / w - 100.
    forgetHistory();
    auto& w = *table->window;
    gui::mouseDown (w, { 0.25f * w.getWidth(), 0.5f * w.getHeight() });
    gui::mouseDrag (w, { 0.75f * w.getWidth(), 0.2f * w.getHeight() });
    gui::mouseUp (w, { 0.75f * w.getWidth(), 0.2f * w.getHeight() });
    // Traced with the formula above: the release at 0.2 h gives (1 - 0.2) × 100 = 80, and 0.75 w
    // gives 0.75 × 200 - 100 = 50. The press point's values are overwritten by the drag.
    EXPECT_NEAR (plain (I::Amount), 80.0f, 0.6f);
    EXPECT_NEAR (plain (I::Lfo1Amount1), 50.0f, 0.6f);
    flushState();
    undoManager().undo();
    EXPECT_FALSE (undoManager().canUndo()) << "one press, one undo step";
    EXPECT_NEAR (plain (I::Amount), 30.0f, 1e-3f);
}

TEST_F (TableViewTest, RightClickGivesTwoRowsAndDimmingReachesTheWavetableOnly)
{
    auto shaper = makeWaveshaper();
    auto table = makeWavetable();
    EditorRequests delegate;
    for (TableCurveViewContainer* c : { (TableCurveViewContainer*) shaper.get(), (TableCurveViewContainer*) table.get() })
    {
        c->setBounds (0, 0, 300, 200);
        c->attach (parameterState());
        c->delegate = &delegate;
        // A right press and then a left press on each container. Only the right press reaches the
        // delegate, so two containers give two requests.
        gui::mouseDown (*c, { 150.0f, 100.0f }, gui::Button::right);
        gui::mouseDown (*c, { 150.0f, 100.0f });
    }
    ASSERT_EQ (delegate.requests.size(), 2u) << "left presses ask for nothing";
    for (auto& rows : delegate.requests)
    {
        ASSERT_EQ (rows.size(), 2u) << "the symmetry switch gets no row";
        EXPECT_EQ (rows[0].label, "AMOUNT");
        EXPECT_EQ (rows[0].parameter, kernelParameter (I::Amount));
        EXPECT_EQ (rows[1].label, "LFO1 AMOUNT1");
        EXPECT_EQ (rows[1].parameter, kernelParameter (I::Lfo1Amount1));
    }

    // Dimming reaches the wavetable's window, sliders and mode look-and-feel, but nothing in the
    // waveshaper.
    shaper->setDimmed (true);
    table->setDimmed (true);
    EXPECT_FALSE (shaper->window->dimmed);
    EXPECT_FALSE (shaper->verticalSlider->dimmed);
    EXPECT_TRUE (table->window->dimmed);
    EXPECT_TRUE (table->verticalSlider->dimmed);
    EXPECT_TRUE (table->horizontalSlider->dimmed);
    EXPECT_TRUE (table->modeLookAndFeel.dimmed);

    // One colour goes to the window's curve, the mode look-and-feel and the symmetry button's
    // look-and-feel.
    shaper->setColour (juce::Colour (0xff54bd61));
    EXPECT_EQ (shaper->window->curveColour, juce::Colour (0xff54bd61));
    EXPECT_EQ (shaper->modeLookAndFeel.accentColour, juce::Colour (0xff54bd61));
    EXPECT_EQ (shaper->symmetryButton->lookAndFeel.accentColour, juce::Colour (0xff54bd61));
    EXPECT_EQ (&shaper->modeButton->getLookAndFeel(), &shaper->modeLookAndFeel);
}
} // namespace containers
