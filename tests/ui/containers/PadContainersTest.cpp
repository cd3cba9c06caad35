/*
 * Checks the pad and filter containers against the fixture's processor: how parameter values
 * become view proportions, what a press or release writes to the host parameters and the undo
 * history, and what a right click asks of the editor delegate. Each test builds a container,
 * places it and attaches it to the parameter state. setPlain then stands for host changes, refresh
 * for the message thread's update, and the gui helpers for the mouse. Ranges the checks rely on:
 * Level and Depth 0..1, Spread -1..1, cutoffs 20..20000 Hz on a 119.589-note scale, and resonance
 * -24..24 dB.
 */
#include "tests/ui/containers/TestProcessorFixture.h"

#include "dsp/maths/NoteScale.h"
#include "ui/containers/DoubleSliderContainer.h"
#include "ui/containers/FilterContainer.h"
#include "ui/containers/FreezeXYControlContainer.h"
#include "ui/containers/XYControlContainer.h"
#include "ui/containers/XYMidiContainer.h"

#include <cmath>

namespace containers
{
using PadContainerTest = TestProcessorTest;

//==============================================================================
TEST_F (PadContainerTest, DoubleSliderShowsBothFrequenciesOnTheNoteScale)
{
    DoubleSliderContainer band (kernelParameter (T::LowCut), kernelParameter (T::HighCut), "Band", {});
    placed (band).attach (parameterState());
    // Counts the view's repaints, so the test can tell a listener that only stores from one that
    // redraws.
    auto& repaints = RepaintCounter::install (*band.view);

    // One case per row: the two frequencies in Hz and the proportions expected for them on the
    // note scale.
    struct Row
    {
        const char* name;
        float lower, upper;
        float lowerProportion, upperProportion;
    };
    // 20..20000 Hz spans 119.6 notes; 632.5 Hz is its geometric middle.
    const Row rows[] = {
        { "range ends", 20.0f, 20000.0f, 0.0f, 1.0f },
        { "geometric middle and an octave below the top", 632.456f, 10000.0f, 0.5f, 1.0f - 12.0f / 119.589f },
        { "both at one frequency", 1000.0f, 1000.0f, 0.5663f, 0.5663f },
    };
    for (const auto& row : rows)
    {
        SCOPED_TRACE (row.name);
        // Reset for each row, so that each row counts only its own repaints.
        repaints.repaints = 0;
        setPlain (T::LowCut, row.lower);
        setPlain (T::HighCut, row.upper);
        EXPECT_EQ (repaints.repaints, 0) << "the listener stores only";
        // The first refresh after a change reads the stored values into the proportions and
        // repaints once.
        band.refresh();
        EXPECT_EQ (repaints.repaints, 1);
        band.refresh();
        EXPECT_EQ (repaints.repaints, 1) << "nothing new, no repaint";
        // Third row: 1000 Hz is 12·log2(1000/20) ≈ 67.73 notes above 20 Hz, and 67.73 / 119.589 ≈
        // 0.5663.
        EXPECT_NEAR (band.view->lowerProportion.load(), row.lowerProportion, 2e-3f);
        // Second row: 10000 Hz is one octave, 12 notes, below the top, so 1 - 12 / 119.589 ≈
        // 0.8997.
        EXPECT_NEAR (band.view->upperProportion.load(), row.upperProportion, 2e-3f);
    }
}

TEST_F (PadContainerTest, DoubleSliderClickIsOneWriteAndOneUndoStepAndRightClickListsBoth)
{
    DoubleSliderContainer band (kernelParameter (T::LowCut), kernelParameter (T::HighCut), "Band", {});
    placed (band, 400, 80).attach (parameterState());
    band.refresh();
    // The view is inset by one layout unit on each side of the 400 px container.
    ASSERT_EQ (band.view->getWidth(), 400 - 2 * (int) UIContainer::layoutUnit());

    WriteCounter lowerWrites (host (T::LowCut)), upperWrites (host (T::HighCut));
    // The click lands at 10 % of the view's width, 10 px down.
    const auto x = 0.1f * (float) band.view->getWidth();
    gui::click (*band.view, { x, 10.0f });
    EXPECT_EQ (lowerWrites.writes, 1);
    EXPECT_EQ (upperWrites.writes, 0);
    // 10 % of the 119.589-note span is about 11.96 notes above 20 Hz, close to 40 Hz.
    EXPECT_NEAR (frequencyToNote (plain (T::LowCut)), frequencyToNote (20.0f) + 0.1f * 119.589f, 0.2f);
    EXPECT_EQ (undoSteps(), 1);

    const auto writesBefore = lowerWrites.writes;
    // Records each request the container makes of its delegate, as one list of rows per request.
    EditorRequests editor;
    band.delegate = &editor;
    // The right click goes to the container itself, not to its view.
    gui::click (band, { x, 10.0f }, gui::Button::right);
    ASSERT_EQ (editor.requests.size(), 1u);
    ASSERT_EQ (editor.requests[0].size(), 2u);
    EXPECT_EQ (editor.requests[0][0].parameter, kernelParameter (T::LowCut));
    EXPECT_EQ (editor.requests[0][0].label, "LOW CUT");
    EXPECT_EQ (editor.requests[0][1].parameter, kernelParameter (T::HighCut));
    EXPECT_EQ (lowerWrites.writes, writesBefore) << "a right click writes nothing";
}

//==============================================================================
TEST_F (PadContainerTest, XYPadShowsValuesWritesOnDragAndSpringsBack)
{
    XYControlContainer<XYControlView> pad (kernelParameter (T::Level), kernelParameter (T::Spread), "Pad");
    placed (pad).attach (parameterState());
    auto& view = *pad.view;
    // The view reads the same live-value slots the parameters store into.
    EXPECT_EQ (view.xLiveValue, slot (T::Level));
    EXPECT_EQ (view.yLiveValue, slot (T::Spread));
    EXPECT_FLOAT_EQ (view.xProportion.load(), 0.5f) << "attach reads the current values";
    EXPECT_FLOAT_EQ (view.yProportion.load(), 0.5f);

    struct Row
    {
        const char* name;
        float x, y, xProportion, yProportion;
    };
    // Level maps unchanged, while Spread's -1..1 maps -1 to 0 and 0.5 to 0.75.
    for (auto row : { Row { "corner", 1.0f, -1.0f, 1.0f, 0.0f }, Row { "inside", 0.25f, 0.5f, 0.25f, 0.75f } })
    {
        SCOPED_TRACE (row.name);
        setPlain (T::Level, row.x);
        setPlain (T::Spread, row.y);
        // Checked with no refresh: for this pad the listener sets the proportions directly.
        EXPECT_NEAR (view.xProportion.load(), row.xProportion, 1e-6f);
        EXPECT_NEAR (view.yProportion.load(), row.yProportion, 1e-6f);
    }

    // Clears the undo history so that the press and release below are counted on their own.
    forgetHistory();
    WriteCounter xWrites (host (T::Level)), yWrites (host (T::Spread));
    const auto w = (float) view.getWidth(), h = (float) view.getHeight();
    // With Y measured upward, a press 25 % down is the 0.75 point: X writes 0.75 and Spread writes
    // -1 + 0.75 × 2 = 0.5.
    gui::mouseDown (view, { 0.75f * w, 0.25f * h });
    EXPECT_NEAR (plain (T::Level), 0.75f, 0.01f);
    EXPECT_NEAR (plain (T::Spread), 0.5f, 0.02f);
    gui::mouseUp (view, { 0.75f * w, 0.25f * h });
    EXPECT_EQ (plain (T::Level), 0.0f) << "a plain pad returns to rest at its minimum";
    EXPECT_EQ (plain (T::Spread), -1.0f);
    // Two X writes, one for the press and one for the release back to rest.
    EXPECT_EQ (xWrites.writes, 2);
    EXPECT_EQ (undoSteps(), 1) << "press and release are one step";
}

TEST_F (PadContainerTest, PadsAskForTheControlEditorWithXThenY)
{
    XYControlContainer<XYControlView> pad (kernelParameter (T::Level), kernelParameter (T::Depth), "Pad");
    FreezeXYControlContainer freeze (kernelParameter (T::Level), kernelParameter (T::Depth), kernelParameter (T::Freeze), "Freeze");
    XYMidiContainer midi (kernelParameter (T::Level), kernelParameter (T::Depth), kernelParameter (T::Hold), "Midi");
    FilterContainer filter (kernelParameter (T::Filter1Cutoff), kernelParameter (T::Filter1Res), "Filter");
    // The builder hands a linked output-only record over as null.
    XYControlContainer<XYControlView> lopsided (kernelParameter (T::Level), nullptr, "Lopsided");

    struct Row
    {
        const char* name;
        UIContainer* container;
        std::vector<Parameter*> rows;
    };
    const Row rows[] = {
        { "pad", &pad, { kernelParameter (T::Level), kernelParameter (T::Depth) } },
        { "freeze", &freeze, { kernelParameter (T::Level), kernelParameter (T::Depth) } },
        { "midi", &midi, { kernelParameter (T::Level), kernelParameter (T::Depth) } },
        { "filter", &filter, { kernelParameter (T::Filter1Cutoff), kernelParameter (T::Filter1Res) } },
        { "one axis", &lopsided, { kernelParameter (T::Level) } },
    };
    for (const auto& row : rows)
    {
        SCOPED_TRACE (row.name);
        // Each container is placed and attached inside the loop, just before it is clicked.
        placed (*row.container).attach (parameterState());
        EditorRequests editor;
        // The first right click comes before any delegate is set; the request count after the
        // second click shows that it asked for nothing.
        gui::click (*row.container, { 30.0f, 60.0f }, gui::Button::right);
        row.container->delegate = &editor;
        gui::click (*row.container, { 30.0f, 60.0f }, gui::Button::right);
        ASSERT_EQ (editor.requests.size(), 1u) << "nothing without a delegate, one request with it";
        // The one-axis pad lists only its X parameter.
        ASSERT_EQ (editor.requests[0].size(), row.rows.size());
        for (size_t i = 0; i < row.rows.size(); ++i)
            EXPECT_EQ (editor.requests[0][i].parameter, row.rows[i]);
    }
    // Ten right clicks over the five rows leave both parameters at their starting values.
    EXPECT_EQ (plain (T::Level), 0.5f) << "right clicks write nothing";
    EXPECT_EQ (plain (T::Hold), 1.0f);
}

TEST_F (PadContainerTest, FreezeThirdParameterIsMomentaryAndMovesNoAxis)
{
    FreezeXYControlContainer freeze (kernelParameter (T::Level), kernelParameter (T::Depth), kernelParameter (T::Freeze), "Freeze");
    placed (freeze).attach (parameterState());
    auto& view = *freeze.view;
    // The view holds the Freeze host parameter as its stop parameter.
    EXPECT_EQ (view.stopParameter, &host (T::Freeze));
    freeze.refresh();

    // Turning Freeze on leaves the proportions at Level 0.5 and Depth 0.25.
    setPlain (T::Freeze, 1.0f);
    EXPECT_FLOAT_EQ (view.xProportion.load(), 0.5f);
    EXPECT_FLOAT_EQ (view.yProportion.load(), 0.25f);
    EXPECT_TRUE (view.needsRepaint.load()) << "a change of the third parameter only flags the view";
    // Freeze goes back off and the history is cleared, so that only the press and release count.
    setPlain (T::Freeze, 0.0f);
    forgetHistory();

    // A press anywhere in the pad sets Freeze to 1 and the release sets it back to 0, which makes
    // two writes in one undo step.
    gui::mouseDown (view, { 10.0f, 10.0f });
    EXPECT_EQ (plain (T::Freeze), 1.0f);
    gui::mouseUp (view, { 10.0f, 10.0f });
    EXPECT_EQ (plain (T::Freeze), 0.0f);
    EXPECT_EQ (undoSteps(), 1);
}

//==============================================================================
TEST_F (PadContainerTest, MidiPadHoldOffReturnsToTheMiddleAtTheNextRefresh)
{
    XYMidiContainer midi (kernelParameter (T::Level), kernelParameter (T::Spread), kernelParameter (T::Hold), "Midi");
    placed (midi).attach (parameterState());
    midi.refresh();
    // The checks below rely on the view being in its editing state once it has been refreshed.
    ASSERT_TRUE (midi.view->editing.load());
    auto& view = *midi.view;

    // Hold on: a release leaves the point where it is.
    gui::mouseDown (view, { 0.9f * (float) view.getWidth(), 0.0f });
    // A press on the top edge at 90 % across writes X 0.9 and Spread's maximum of 1, and with hold
    // on the release keeps them.
    gui::mouseUp (view, { 0.9f * (float) view.getWidth(), 0.0f });
    EXPECT_NEAR (plain (T::Level), 0.9f, 0.01f);
    EXPECT_EQ (plain (T::Spread), 1.0f);

    struct Row
    {
        const char* name;
        std::function<void()> holdOff;
    };
    // Hold is turned off once by a host write and once by the switch's click.
    const Row rows[] = {
        { "from the host", [this] { setPlain (T::Hold, 0.0f); } },
        { "from the switch", [&midi] { midi.holdButton->button->triggerClick(); } },
    };
    for (const auto& row : rows)
    {
        SCOPED_TRACE (row.name);
        // Each row starts from hold on, refreshed so that the container sees it, with the point
        // back at the corner.
        setPlain (T::Hold, 1.0f);
        midi.refresh();
        setPlain (T::Level, 0.9f);
        setPlain (T::Spread, 1.0f);
        forgetHistory();

        row.holdOff();
        // Runs pending messages, so that anything the switch queued has run before the checks.
        gui::pumpMessages (0);
        EXPECT_EQ (plain (T::Level), 0.9f) << "the listener writes nothing";
        // The return to the middle happens only in refresh: Level to 0.5, the middle of 0..1, and
        // Spread to 0, the middle of -1..1.
        midi.refresh();
        EXPECT_EQ (plain (T::Hold), 0.0f);
        EXPECT_FALSE (midi.holdButton->button->getToggleState());
        EXPECT_EQ (plain (T::Level), 0.5f);
        EXPECT_EQ (plain (T::Spread), 0.0f) << "the middle of -1..1";
    }
    // The switch's click and the return to the middle are one step.
    EXPECT_EQ (undoSteps(), 1);
    // forgetHistory in each row leaves only the switch row's step, so undo restores hold on and
    // the held point together.
    undoManager().undo();
    EXPECT_EQ (plain (T::Hold), 1.0f);
    EXPECT_EQ (plain (T::Level), 0.9f);

    // Hold off: every release springs back.
    setPlain (T::Hold, 0.0f);
    midi.refresh();
    // With hold off, a press at the top-left corner moves the point and the release brings it back
    // to the middle.
    gui::mouseDown (view, { 0.0f, 0.0f });
    gui::mouseUp (view, { 0.0f, 0.0f });
    EXPECT_EQ (plain (T::Level), 0.5f);
}

TEST_F (PadContainerTest, MidiPadAttachedWithHoldOffOrWithoutHold)
{
    // Hold is set off before the container exists, so attach finds it off.
    setPlain (T::Hold, 0.0f);
    XYMidiContainer midi (kernelParameter (T::Level), kernelParameter (T::Depth), kernelParameter (T::Hold), "Midi");
    placed (midi, 400, 200).attach (parameterState());
    EXPECT_EQ (plain (T::Depth), 0.25f) << "nothing written before the first refresh";
    midi.refresh();
    EXPECT_EQ (plain (T::Depth), 0.5f) << "opening the editor with hold off moves both to the middle";

    // The switch sits in the bottom-right corner of the body: a tenth of its width, 15 % of its height.
    const auto body = midi.getBodyBounds();
    const auto button = midi.holdButton->getBounds();
    EXPECT_NEAR (button.getRight(), body.getRight(), 1);
    EXPECT_NEAR (button.getBottom(), body.getBottom(), 1);
    EXPECT_NEAR (button.getWidth(), 0.1f * (float) body.getWidth(), 1.0f);
    EXPECT_NEAR (button.getHeight(), 0.15f * (float) body.getHeight(), 1.0f);

    // With a null hold parameter the container makes no switch.
    XYMidiContainer holdless (kernelParameter (T::Level), kernelParameter (T::Spread), nullptr, "Midi");
    placed (holdless).attach (parameterState());
    holdless.refresh();
    EXPECT_EQ (holdless.holdButton, nullptr);
    // Top-left corner: X 0 and Spread's top of 1, both kept after the release.
    gui::mouseDown (*holdless.view, { 0.0f, 0.0f });
    gui::mouseUp (*holdless.view, { 0.0f, 0.0f });
    EXPECT_EQ (plain (T::Level), 0.0f) << "without a switch the point never springs back";
    EXPECT_EQ (plain (T::Spread), 1.0f);
}

//==============================================================================
TEST_F (PadContainerTest, FilterShowsItsValuesAndDragsTheCutoffInNoteSpace)
{
    FilterContainer filter (kernelParameter (T::Filter1Cutoff), kernelParameter (T::Filter1Res), "Filter");
    placed (filter, 300, 160).attach (parameterState());
    auto& view = *filter.view;

    struct Row
    {
        float cutoff, resonance;
        const char* readout;
    };
    // The readout prints the cutoff in whole Hz and the resonance to two decimals in dB.
    for (auto row : { Row { 20000.0f, 6.0f, "F: 20000Hz / Q: 6.00dB" }, Row { 20.0f, -24.0f, "F: 20Hz / Q: -24.00dB" } })
    {
        SCOPED_TRACE (row.readout);
        setPlain (T::Filter1Cutoff, row.cutoff);
        setPlain (T::Filter1Res, row.resonance);
        filter.refresh();
        // The readout is read after a render as well as a refresh.
        gui::render (filter);
        EXPECT_EQ (view.readout->getText(), row.readout);
    }

    forgetHistory();
    WriteCounter writes (host (T::Filter1Cutoff));
    const auto w = (float) view.getWidth(), h = (float) view.getHeight();
    // Press and release at the centre: half the width is 632.5 Hz on the note scale, and half the
    // height is 0 dB on -24..24.
    gui::mouseDown (view, { 0.5f * w, 0.5f * h });
    gui::mouseUp (view, { 0.5f * w, 0.5f * h });
    EXPECT_NEAR (plain (T::Filter1Cutoff), 632.5f, 5.0f) << "the middle of the width is the geometric middle";
    EXPECT_NEAR (plain (T::Filter1Res), 0.0f, 0.5f);
    EXPECT_EQ (writes.writes, 1) << "a filter holds where it is released";
    EXPECT_EQ (undoSteps(), 1);
}
} // namespace containers
