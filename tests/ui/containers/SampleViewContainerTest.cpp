/*
 * Checks the sample view container: attaching shows every bound parameter in the sample view, its
 * waveform rows and cursors; parameter changes reach the view only at the next refresh, and only
 * as their last value; a cursor drag writes a percentage without opening an undo transaction; and
 * refresh carries out a pending zoom reset and a change of rows. Each test gets its container from
 * the fixture, built from the meter output and the parameters Reverse through SampleAmount, sized
 * 400 by 200 and attached.
 */
#include "tests/ui/containers/TestProcessorFixture.h"

#include "ui/containers/SampleViewContainer.h"

#include <cmath>

namespace containers
{
class SampleContainerTest : public TestProcessorTest
{
protected:
    // The linked list is every parameter index from Reverse through SampleAmount, in index order.
    std::unique_ptr<SampleViewContainer> make()
    {
        std::vector<Parameter*> linked;
        for (int i = T::Reverse; i <= T::SampleAmount; ++i)
            linked.push_back (kernelParameter (i));
        auto c = std::make_unique<SampleViewContainer> (output (T::Meter), linked, "Sample");
        c->setBounds (0, 0, 400, 200);
        c->attach (parameterState());
        return c;
    }

    // Reaches a cursor through the view, its window and the controls; index is one of
    // SampleControlView's cursor constants.
    static SampleCursor& cursor (SampleViewContainer& c, int index) { return *c.sampleView->window->controls->cursors[(size_t) index]; }
};

TEST_F (SampleContainerTest, AttachShowsEveryBoundValue)
{
    auto c = make();
    EXPECT_TRUE (c->polled);
    const auto left = c->getLeftMargin(), top = c->getTopMargin();
    // The sample view fills the container less its four margins.
    EXPECT_EQ (c->sampleView->getBounds(), juce::Rectangle<int> ((int) left, (int) top, (int) (400 - left - c->getRightMargin()),
                                                                 (int) (200 - top - c->getBottomMargin())));
    // The cursor parameters are percentages, so the positions show as 0.1, 0.5 and 0.9.
    EXPECT_FLOAT_EQ (cursor (*c, SampleControlView::startCursor).position, 0.1f);
    EXPECT_FLOAT_EQ (cursor (*c, SampleControlView::endCursor).position, 0.5f);
    EXPECT_FLOAT_EQ (cursor (*c, SampleControlView::loopCursor).position, 0.9f);
    // Every waveform row takes the start and end cursors as its selection.
    for (auto& row : c->sampleView->window->waveforms)
    {
        EXPECT_FLOAT_EQ (row->selectionStart, 0.1f);
        EXPECT_FLOAT_EQ (row->selectionEnd, 0.5f);
        EXPECT_FLOAT_EQ (row->verticalZoom, 1.0f);
        EXPECT_FALSE (row->reversed);
    }
    auto& controls = *c->sampleView->window->controls;
    EXPECT_TRUE (controls.showLoop);
    EXPECT_FLOAT_EQ (controls.loopFade, 0.5f);
    EXPECT_EQ (c->getFileChooser().getResult(), juce::File()) << "the chooser exists and has chosen nothing";

    // No file-drop delegate: a drop is refused, as the view's own rules say.
    EXPECT_FALSE (c->sampleView->isInterestedInFileDrag ({ "/tmp/x.wav" }));
}

TEST_F (SampleContainerTest, ChangesShowAtTheNextRefreshOnlyTheLast)
{
    auto c = make();
    auto& controls = *c->sampleView->window->controls;
    auto& row0 = *c->sampleView->window->waveforms[0];
    struct Row
    {
        const char* name;
        std::vector<std::pair<int, float>> changes;
        float gain, start;
        bool reversed, loopShown;
        float fade;
    };
    // Each row's expected values build on the rows before it, because the parameters are not reset
    // between rows. Mode 0 passes SampleAmount's 20 through as a fade of 0.2, mode 1 shows the
    // loop with a fade of 0, and mode 2 hides it.
    const Row rows[] = {
        { "-6 dB is the factor 0.501", { { T::DisplayGain, -6.0f } }, 0.501f, 0.1f, false, true, 0.5f },
        { "first cursor at 25 %", { { T::Cursor1, 25.0f } }, 0.501f, 0.25f, false, true, 0.5f },
        { "several changes: the last", { { T::Cursor1, 70.0f }, { T::DisplayGain, 6.0f }, { T::Cursor1, 40.0f }, { T::DisplayGain, 0.0f } }, 1.0f, 0.4f, false, true, 0.5f },
        { "reversed", { { T::Reverse, 1.0f } }, 1.0f, 0.4f, true, true, 0.5f },
        { "mode 1: shown without amount", { { T::SampleMode, 1.0f } }, 1.0f, 0.4f, true, true, 0.0f },
        { "mode 2 hides it whatever the switch", { { T::SampleMode, 2.0f } }, 1.0f, 0.4f, true, false, 0.0f },
        { "mode 0 passes the amount", { { T::SampleMode, 0.0f }, { T::SampleAmount, 20.0f } }, 1.0f, 0.4f, true, true, 0.2f },
        { "switch off hides it", { { T::ThirdCursor, 0.0f } }, 1.0f, 0.4f, true, false, 0.2f },
    };
    for (const auto& row : rows)
    {
        SCOPED_TRACE (row.name);
        const auto startBefore = row0.selectionStart;
        for (auto [index, value] : row.changes)
            setPlain (index, value);
        c->parameterChanged ("Level", 0.9f);
        EXPECT_EQ (row0.selectionStart, startBefore) << "nothing shown before the refresh";
        c->refresh();
        // -6 dB gives the factor 10^(-6/20) ≈ 0.501, checked within 5e-4.
        EXPECT_NEAR (row0.verticalZoom, row.gain, 5e-4f);
        EXPECT_FLOAT_EQ (row0.selectionStart, row.start);
        EXPECT_FLOAT_EQ (cursor (*c, SampleControlView::startCursor).position, row.start);
        EXPECT_EQ (row0.reversed, row.reversed);
        EXPECT_EQ (controls.showLoop, row.loopShown);
        EXPECT_EQ (cursor (*c, SampleControlView::loopCursor).isVisible(), row.loopShown);
        EXPECT_FLOAT_EQ (controls.loopFade, row.fade);
    }
}

TEST_F (SampleContainerTest, DraggingACursorWritesItsPercentageWithoutAnUndoStepOfItsOwn)
{
    auto c = make();
    // A user action before the drag: one undo step, which the drag joins.
    undoManager().beginNewTransaction();
    // Level is written inside the open transaction, which makes the one undo step that the drag
    // may join but not add to.
    setPlain (T::Level, 0.9f);
    WriteCounter counter (host (T::Cursor1));
    auto& start = cursor (*c, SampleControlView::startCursor);
    const auto width = (float) c->sampleView->window->controls->getWidth();
    // Half the controls' width, given in the cursor's own coordinates by subtracting the cursor's
    // x.
    const juce::Point<float> middle (width * 0.5f - (float) start.getX(), 5.0f);
    gui::mouseDown (start, { 1.0f, 5.0f });
    gui::mouseDrag (start, middle);
    gui::mouseUp (start, middle);
    // Half the width is 50 %: one write for the whole drag, and no gesture start.
    EXPECT_FLOAT_EQ (plain (T::Cursor1), 50.0f);
    EXPECT_EQ (counter.writes, 1);
    EXPECT_EQ (counter.gestureStarts, 0);
    EXPECT_EQ (undoSteps(), 1) << "the drag opened no transaction";
    c->refresh();
    // The cursor catches up only at refresh, where 50 % shows as 0.5.
    EXPECT_FLOAT_EQ (start.position, 0.5f);
}

TEST_F (SampleContainerTest, RefreshServesZoomResetAndRowChanges)
{
    auto c = make();
    auto& view = *c->sampleView;
    auto& window = *view.window;
    // A zoom of 3 in x with an offset of -1 makes the window wider than the view.
    view.zoom = { 3.0f, 1.0f };
    view.offset = { -1.0f, 0.0f };
    view.updateZoom();
    ASSERT_GT (window.getWidth(), view.getWidth());
    // Queues a zoom reset and a one-row layout change for refresh to carry out.
    view.zoomResetPending = true;
    window.numVisibleRows = 1;
    window.layoutChanged = true;
    c->refresh();
    EXPECT_FALSE (view.zoomResetPending);
    EXPECT_EQ (view.zoom.x, 1.0f);
    EXPECT_EQ (view.offset.x, 0.0f);
    // After the reset the window is the view's size again.
    EXPECT_EQ (window.getBounds(), view.getLocalBounds());
    EXPECT_FALSE (window.layoutChanged);
    EXPECT_TRUE (window.waveforms[0]->isVisible());
    EXPECT_FALSE (window.waveforms[1]->isVisible());
    // The single visible row takes the window's full height.
    EXPECT_EQ (window.waveforms[0]->getHeight(), window.getHeight());
}
} // namespace containers
