/*
 * Tests the product editor that the fixture builds on the processor from ContainerTest. The tests
 * cover the containers it makes from its design's controls: their keys, classes, parent sections,
 * colours and titles. They also cover the rules by which parameter values dim or hide containers,
 * and how parameter callbacks only store values that the next timerCallback applies (accent
 * colours, sequencer settings, playing-step flashes). Other tests check that the reset button is
 * one undo step, that a right click presses no button, that idle ticks cost no repaint, that
 * callbacks allocate nothing, that the editor opens and closes under concurrent automation, and
 * rendered snapshots. Tests change parameters with setPlain and call tick() before looking,
 * because a tick is where the editor applies stored changes.
 */
#include "tests/ui/containers/ContainerTestSupport.h"

#include "tests/editor/EditorTestSupport.h"

#include "editor/product/CobaltDriftDesign.h"
#include "editor/product/CobaltDriftEditor.h"
#include "editor/shell/Section.h"
#include "ui/containers/CurveSequencerContainer.h"
#include "ui/containers/DropdownListContainer.h"
#include "ui/containers/KnobContainer.h"
#include "ui/containers/OnOffContainer.h"
#include "ui/containers/PeakMeterContainer.h"
#include "ui/containers/RadioContainer.h"
#include "ui/containers/SimpleButtonContainer.h"
#include "ui/containers/SliderContainer.h"
#include "support/AllocationCounter.h"

#include <functional>
#include <limits>

#include <random>
#include <set>
#include <thread>
#include <typeinfo>

namespace containers
{
// Each test gets a fresh editor, built only after the parameters it reads have been set to known
// values.
class CobaltDriftEditorTest : public ContainerTest
{
protected:
    void SetUp() override
    {
        ContainerTest::SetUp();
        // Start from the table's defaults, not the loaded preset's values.
        for (int k = 0; k < 16; ++k)
            setPlain (I::stepValue (k), 0.5f);
        // Choice parameters start at 0 so that later rows (algorithm, LFO sync modes, Intensity)
        // change from a known state.
        setPlain (I::Algorithm, 0.0f);
        setPlain (I::Lfo1SyncMode, 0.0f);
        setPlain (I::Lfo2SyncMode, 0.0f);
        setPlain (I::Intensity, 0.0f);
        // Clears the undo history so none of these setup writes can be undone by a test.
        forgetHistory();
        // Built after the writes above, so its constructor reads these values rather than the
        // preset's.
        editor = std::make_unique<CobaltDriftEditor> (processor());
        // The first tick applies what the constructor read.
        editor->timerCallback();
    }

    void TearDown() override
    {
        // The editor goes before the base fixture's teardown, so it never outlives the processor
        // it was built on.
        editor.reset();
        ContainerTest::TearDown();
    }

    // May give nullptr for an index with no container; tests assert on the pointer before using it
    // where that matters.
    UIContainer* container (int index) { return editor->containerAt (index); }
    // Stands in for the editor's timer; calling it by hand fixes the point at which stored changes
    // are applied.
    void tick() { editor->timerCallback(); }

    std::unique_ptr<CobaltDriftEditor> editor;
};

// The keys must be exactly 0..43, 45 and 76..84, which is 44 + 1 + 9 = 54 containers, no more and
// no fewer.
TEST_F (CobaltDriftEditorTest, ContainersByTypeCodeInTheirPagesAndSections)
{
    std::set<std::int32_t> keys;
    for (const auto& [index, owned] : editor->containers)
        keys.insert (index);
    std::set<std::int32_t> expected;
    for (std::int32_t i = 0; i <= 43; ++i)
        expected.insert (i);
    expected.insert (45);
    for (std::int32_t i = 76; i <= 84; ++i)
        expected.insert (i);
    EXPECT_EQ (keys, expected);

    // Maps a design type code to the class its container must have; a code missing from this map
    // makes at() throw and fails the test.
    const std::map<std::int32_t, const std::type_info*> classes {
        { 0, &typeid (SliderContainer) },       { 2, &typeid (KnobContainer) },      { 3, &typeid (WaveformKnobContainer) },
        { 4, &typeid (OnOffContainer) },        { 7, &typeid (SimpleButtonContainer) }, { 13, &typeid (RadioContainer) },
        { 14, &typeid (PeakMeterContainer) },   { 16, &typeid (DropdownListContainer) }, { 20, &typeid (CurveSequencerContainer) },
    };
    auto& design = static_cast<CobaltDriftDesign&> (*editor->design);
    for (const auto& [index, descriptor] : design.controls)
    {
        SCOPED_TRACE (index);
        // Controls with a negative type code get no container and are not checked.
        if (descriptor.typeCode < 0)
            continue;
        auto* c = container (index);
        ASSERT_NE (c, nullptr);
        // typeid on the dereferenced pointer gives the dynamic type, so a subclass fails too;
        // WaveformKnobContainer and KnobContainer are told apart.
        EXPECT_EQ (typeid (*c), *classes.at (descriptor.typeCode));
    }

    // Each container is a child of the section that lists it, on its page, in its section's colour.
    for (auto* page : design.pages)
        for (const auto& entry : page->entries)
            for (auto index : entry.section->getControlIndices())
            {
                SCOPED_TRACE (index);
                // The parent must be the section itself, not some component nested inside it.
                EXPECT_EQ (container (index)->getParentComponent(), entry.section);
                EXPECT_EQ (design.controls.at (index).colour, entry.section->colour);
            }

    // The curve sequencer drives the step values 1..16 and then the curves 1..16.
    auto* sequencer = dynamic_cast<CurveSequencerContainer*> (container (I::Step01Value));
    // The one sequencer is reached through the Step01Value index, yet it is bound to all 16 step
    // values and 16 curves.
    ASSERT_NE (sequencer, nullptr);
    for (int k = 0; k < 16; ++k)
    {
        EXPECT_EQ (sequencer->step (k).valueSource, kernelParameter (I::stepValue (k))) << k;
        EXPECT_EQ (sequencer->step (k).curveSource, kernelParameter (I::stepCurve (k))) << k;
    }

    // Titles the product takes away; the others keep theirs.
    const std::set<std::int32_t> untitled { 45, 79, 19, 18, 14, 29, 34, 28, 24 };
    // The reset button is skipped, so its title is neither required nor forbidden.
    for (const auto& [index, owned] : editor->containers)
    {
        if (index == I::SequencerReset)
            continue;
        // An index missing from the untitled set must have a title; one in the set must have none.
        EXPECT_EQ (owned->hasTitle, untitled.count (index) == 0) << index;
    }
}

TEST_F (CobaltDriftEditorTest, EnableAndVisibilityRules)
{
    // One rule to check: set index to value, tick, then each listed container index must be
    // dimmed, undimmed, visible or hidden.
    struct Row
    {
        const char* name;
        int index;
        float value;
        std::vector<int> dimmed, undimmed, shown, hidden;
    };
    // Rows run in order and build on each other: "undims" only means something after the row
    // before it dimmed the same knobs.
    const Row rows[] = {
        { "algorithm 2 dims its knobs", I::Algorithm, 2.0f, { 3, 4, 8, 5, 6 }, { 2, 7, 9 }, {}, {} },
        { "algorithm 1 undims them", I::Algorithm, 1.0f, {}, { 3, 4, 8, 5, 6 }, {}, {} },
        { "LFO 1 beat", I::Lfo1SyncMode, 1.0f, {}, { 16 }, { 15 }, { 17 } },
        { "LFO 1 free", I::Lfo1SyncMode, 0.0f, { 16 }, {}, { 17 }, { 15 } },
        { "LFO 2 beat", I::Lfo2SyncMode, 1.0f, {}, { 26 }, { 25 }, { 27 } },
        { "LFO 2 free", I::Lfo2SyncMode, 0.0f, { 26 }, {}, { 27 }, { 25 } },
    };
    // The LFO page must be showing for visibility to mean anything.
    editor->pageSelected (1);
    for (const auto& row : rows)
    {
        SCOPED_TRACE (row.name);
        setPlain (row.index, row.value);
        // Without this tick none of the stored changes would be visible yet.
        tick();
        for (auto i : row.dimmed)
            EXPECT_TRUE (container (i)->dimmed) << i;
        for (auto i : row.undimmed)
            EXPECT_FALSE (container (i)->dimmed) << i;
        for (auto i : row.shown)
            EXPECT_TRUE (container (i)->isVisible()) << i;
        for (auto i : row.hidden)
            EXPECT_FALSE (container (i)->isVisible()) << i;
    }

    // A value between choices is truncated: 1.7 counts as Beat.
    editor->parameterChanged ("Lfo1SyncMode", 1.7f);
    tick();
    EXPECT_FALSE (container (I::Lfo1SyncOffset)->dimmed);
    EXPECT_TRUE (container (I::Lfo1SyncRate)->isVisible());
}

TEST_F (CobaltDriftEditorTest, IntensityRecoloursAmountAtTheNextTick)
{
    // The accent colour that goes with Intensity 0, as set in SetUp.
    EXPECT_EQ (container (I::Amount)->accentColour, juce::Colour (0xff54bd61));
    // Counts repaints, including any made off the message thread, for the check below.
    auto& amount = RepaintCounter::install (*container (I::Amount));

    // A write from another thread, as host automation does it; the callback must only store the
    // value, so the colour stays put until a tick.
    std::thread automation ([this] { setPlain (I::Intensity, 2.0f); });
    automation.join();
    EXPECT_EQ (container (I::Amount)->accentColour, juce::Colour (0xff54bd61)) << "not in the callback";
    EXPECT_EQ (amount.offMessageThread.load(), 0);

    tick();
    EXPECT_EQ (container (I::Amount)->accentColour, juce::Colour (0xffff6759));
    // The tick that applied the colour also cleared the flag, so later ticks do not apply it
    // again.
    EXPECT_FALSE (editor->intensityChanged.load());

    // Each Intensity button keeps its own colour.
    auto* intensity = dynamic_cast<RadioContainer*> (container (I::Intensity));
    ASSERT_NE (intensity, nullptr);
    ASSERT_EQ (intensity->buttons.size(), 3u);
    // Button i must keep the colour at position i of intensityColours, whatever the current
    // Intensity is.
    for (size_t i = 0; i < 3; ++i)
    {
        auto* look = dynamic_cast<ButtonLookAndFeel*> (&intensity->buttons[i]->getLookAndFeel());
        ASSERT_NE (look, nullptr);
        EXPECT_EQ (look->accentColour, juce::Colour (CobaltDriftEditor::intensityColours[i]));
    }
}

TEST_F (CobaltDriftEditorTest, SequencerSettingsApplyOnceAtTheNextTick)
{
    auto* sequencer = editor->sequencer;
    ASSERT_NE (sequencer, nullptr);
    // The feed's relayout count before the writes, so exactly one added relayout can be checked.
    const auto layouts = editor->sequencerFeed->relayouts;

    // Three length writes before one tick: only the last, 9, must take effect, and with a single
    // relayout.
    setPlain (I::SequencerLength, 5.0f);
    setPlain (I::SequencerLength, 7.0f);
    setPlain (I::SequencerLength, 9.0f);
    setPlain (I::SequencerRandomness, 40.0f);
    setPlain (I::SequencerSnap, 1.0f);
    setPlain (I::SequencerStepsPerBeat, 10.0f);
    EXPECT_EQ (editor->sequencerFeed->relayouts, layouts);
    // Snap stays off until the tick, although the write has already happened.
    EXPECT_FALSE (sequencer->grid->snapToGrid.load()) << "not in the callback";

    tick();
    EXPECT_EQ (editor->sequencerFeed->relayouts, layouts + 1);
    EXPECT_EQ (sequencer->length, 9);
    EXPECT_EQ (sequencer->grid->visibleStepCount, 9);
    EXPECT_FLOAT_EQ (sequencer->randomness, 0.4f);
    // Randomness 40 becomes 0.4 on every step, including step 15, which lies beyond the length of
    // 9.
    EXPECT_FLOAT_EQ (sequencer->step (15).randomness, 0.4f);
    EXPECT_TRUE (sequencer->grid->snapToGrid.load());
    // Choice 10 maps to 16 steps per beat.
    EXPECT_EQ (sequencer->stepsPerBeat, 16.0f) << "the last choice plays 16 steps per beat";

    tick();
    // A tick with nothing new must not relayout again.
    EXPECT_EQ (editor->sequencerFeed->relayouts, layouts + 1) << "nothing changed since";
}

TEST_F (CobaltDriftEditorTest, PlayingStepHighlight)
{
    // choice is the SequencerStepsPerBeat value; ticks is the flash length expected for it. 192 =
    // 16 × 12, since one step per 16 beats lasts 16 times one step per beat.
    struct Row
    {
        const char* name;
        float choice;
        float ticks;
    };
    const Row rows[] = { { "16 per beat", 10.0f, 1.0f }, { "1 per beat", 4.0f, 12.0f }, { "1 per 16 beats", 0.0f, 192.0f } };
    auto& kernel = processor().productKernel;
    // Each row plays a new step number, because a repeated step would not restart its flash
    // (checked below).
    int step = 0;
    for (const auto& row : rows)
    {
        SCOPED_TRACE (row.name);
        setPlain (I::SequencerStepsPerBeat, row.choice);
        // This first tick applies the new rate before the step changes, so the flash is timed at
        // that rate.
        tick();
        kernel.playingStep = ++step;
        tick();
        EXPECT_TRUE (editor->sequencer->step (step).flashActive);
        EXPECT_EQ (editor->sequencer->step (step).flashLength, row.ticks);
    }

    // The same step does not restart; after -1 it does.
    auto& s = editor->sequencer->step (step);
    // Cleared by hand so that an unwanted restart for the same step would show.
    s.flashActive = false;
    tick();
    EXPECT_FALSE (s.flashActive);
    // Playing step -1 in between makes the same step count as new again.
    kernel.playingStep = -1;
    tick();
    kernel.playingStep = step;
    tick();
    EXPECT_TRUE (s.flashActive);
}

TEST_F (CobaltDriftEditorTest, ResetWritesEveryStepAsOneUndoStep)
{
    // Length 4 while all 16 steps get values: reset must still restore every one of the 16, not
    // only the steps in use.
    setPlain (I::SequencerLength, 4.0f);
    for (int k = 0; k < 16; ++k)
        setPlain (I::stepValue (k), k % 2 == 0 ? 0.1f : 0.9f);
    // The undo stack now holds nothing, so the reset must be its only step.
    forgetHistory();
    tick();

    auto* reset = dynamic_cast<SimpleButtonContainer*> (container (I::SequencerReset));
    ASSERT_NE (reset, nullptr);
    // The editor is the button's delegate, so the click reaches the editor's reset handling.
    EXPECT_EQ (reset->buttonDelegate, editor.get());
    // Calls the click handler directly, with no pointer involved.
    reset->buttonClicked (reset->button.get());
    // Lets the pending parameter writes land before they are read.
    flushState();
    for (int k = 0; k < 16; ++k)
        EXPECT_FLOAT_EQ (plain (I::stepValue (k)), 0.5f) << k;

    ASSERT_TRUE (undoManager().canUndo());
    undoManager().undo();
    for (int k = 0; k < 16; ++k)
        EXPECT_FLOAT_EQ (plain (I::stepValue (k)), k % 2 == 0 ? 0.1f : 0.9f) << k;
    // One undo brought back all 16 values and left nothing else to undo, so the reset was a single
    // transaction.
    EXPECT_FALSE (undoManager().canUndo());
}

// A right-click on a button of the editor, sent through a window to the component under the
// pointer, presses nothing: the right button belongs to the control editor.
TEST_F (CobaltDriftEditorTest, ARightClickPressesNoButton)
{
    for (int k = 0; k < 16; ++k)
        setPlain (I::stepValue (k), k % 2 == 0 ? 0.1f : 0.9f);
    setPlain (I::SequencerSnap, 0.0f);
    setPlain (I::Intensity, 0.0f);
    forgetHistory();
    tick();
    // Sends each click to whatever component lies under the pointer, as a real window would.
    gui::PointerWindow window (*editor);

    // All 16 values joined into one string, so a change to any step shows as a different string.
    const auto stepsText = [this]
    {
        juce::StringArray texts;
        for (int k = 0; k < 16; ++k)
            texts.add (juce::String (plain (I::stepValue (k))));
        return texts.joinIntoString (" ");
    };
    // The clickable button inside a container. For the radio it takes the last button, which of
    // three is not the current Intensity choice 0, so pressing it would change the value.
    const auto buttonOf = [this] (int index) -> juce::Button*
    {
        if (auto* simple = dynamic_cast<SimpleButtonContainer*> (container (index)))
            return simple->button.get();
        if (auto* toggle = dynamic_cast<OnOffContainer*> (container (index)))
            return toggle->button.get();
        if (auto* radio = dynamic_cast<RadioContainer*> (container (index)))
            return radio->buttons.back().get();
        return nullptr;
    };
    // The page that shows a container, so that it can be under the pointer.
    const auto showPageOf = [this] (juce::Component& c)
    {
        // Selects the page containing the component; the header and page tabs lie on no page, so
        // for them the selection stays as it is.
        for (size_t page = 0; page < editor->design->pages.size(); ++page)
            if (editor->design->pages[page]->isParentOf (&c))
                editor->pageSelected ((int) page);
    };

    struct Row
    {
        const char* name;
        std::function<juce::Button*()> button;
        std::function<juce::String()> state; // what a press of the button changes
    };
    const Row rows[] = {
        { "sequencer reset", [&] { return buttonOf (I::SequencerReset); }, stepsText },
        { "grid snap switch", [&] { return buttonOf (I::SequencerSnap); }, [this] { return juce::String (plain (I::SequencerSnap)); } },
        { "intensity choice", [&] { return buttonOf (I::Intensity); }, [this] { return juce::String (plain (I::Intensity)); } },
        { "header's next preset", [this] { return &editor->header->nextButton; }, [this] { return editor->header->presetNameButton.getButtonText(); } },
        { "page tab", [this] {
             // Page 0 is selected first, so pressing the last tab would change editorPageIndex.
             editor->pageSelected (0);
             return editor->pageSelector->buttons.back().get();
         },
          [this] { return juce::String (processor().editorPageIndex); } },
    };
    for (const auto& row : rows)
    {
        SCOPED_TRACE (row.name);
        auto* button = row.button();
        ASSERT_NE (button, nullptr);
        showPageOf (*button);
        // The button's centre in editor coordinates, where the window takes its clicks.
        const auto centre = editor->getLocalArea (button, button->getLocalBounds()).getCentre().toFloat();
        // Nothing may cover the button, or the test would prove nothing about the button itself.
        ASSERT_EQ (window.componentAt (centre), button) << "the button is what lies under the pointer";

        const auto before = row.state();
        window.click (centre, gui::Button::right);
        // Tick and flush so that any deferred effect of the press would have landed by now.
        tick();
        flushState();
        EXPECT_EQ (row.state(), before);
        // The right press must not leave the button held down either.
        EXPECT_FALSE (button->isDown());
        // A container's control editor may have opened over the pages.
        editor->controlEditorOverlay->setVisible (false);
    }

    // The same path with the left button presses it.
    auto* reset = buttonOf (I::SequencerReset);
    // The same window path with the default button must reset every step to 0.5, so the right
    // clicks above failed only because of the button used.
    showPageOf (*reset);
    window.click (editor->getLocalArea (reset, reset->getLocalBounds()).getCentre().toFloat());
    flushState();
    for (int k = 0; k < 16; ++k)
        EXPECT_FLOAT_EQ (plain (I::stepValue (k)), 0.5f) << k;
}

TEST_F (CobaltDriftEditorTest, ListsMetersAndPictures)
{
    // Index 0 is only checked for its item-colour flags; the others must also hide the previous
    // button and draw every menu item in the accent colour.
    for (auto index : { 0, 20, 22, 30, 32, 38, 40, 81, 83 })
    {
        SCOPED_TRACE (index);
        auto* list = dynamic_cast<DropdownListContainer*> (container (index));
        ASSERT_NE (list, nullptr);
        EXPECT_FALSE (list->useItemColours);
        EXPECT_TRUE (list->noItemColours);
        if (index == 0)
            continue;
        EXPECT_FALSE (list->previousButton->isVisible());
        juce::PopupMenu::MenuItemIterator items (*list->comboBox->getRootMenu());
        int count = 0;
        while (items.next())
        {
            ++count;
            EXPECT_EQ (items.getItem().colour, list->accentColour);
        }
        // The menu has exactly one item per item text, with no extras.
        EXPECT_EQ (count, list->itemTexts.size());
    }
    auto* algorithm = dynamic_cast<DropdownListContainer*> (container (I::Algorithm));
    // The Algorithm list carries three pictures.
    EXPECT_EQ (algorithm->itemImages.size(), 3u);

    for (auto index : { 19, 29, 34, 79 })
    {
        SCOPED_TRACE (index);
        auto& view = *dynamic_cast<PeakMeterContainer*> (container (index))->view;
        EXPECT_FALSE (view.stereo);
        EXPECT_FALSE (view.decibels);
        EXPECT_TRUE (view.inverted);
        // Among these four meters, only 19 and 29 are bipolar.
        EXPECT_EQ (view.bipolar, index == 19 || index == 29);
    }
    for (auto index : { 18, 28 })
        EXPECT_TRUE (dynamic_cast<RadioContainer*> (container (index))->lookAndFeel.iconMode);
    EXPECT_TRUE (dynamic_cast<RadioContainer*> (container (I::SourceChannel))->horizontal);
}

// An idle editor costs a tick and nothing else: no repaint while nothing moves.
TEST_F (CobaltDriftEditorTest, IdleTicksRepaintNothing)
{
    // On each page two ticks let the page change settle first; only after that must five ticks
    // cause no repaint at all.
    for (int page = 0; page < 3; ++page)
    {
        SCOPED_TRACE (page);
        editor->pageSelected (page);
        tick();
        tick();
        auto& counter = RepaintCounter::install (*editor);
        for (int i = 0; i < 5; ++i)
            tick();
        EXPECT_EQ (counter.repaints, 0);
        // Clears the editor's cached component image before the next page installs a new counter.
        editor->setCachedComponentImage (nullptr);
    }
}

// The listener runs on the audio thread too: it stores and returns.
TEST_F (CobaltDriftEditorTest, ParameterCallbacksAllocateNothing)
{
    // An unknown id and values below, above and outside any range, NaN included, all go through
    // the same callback.
    const juce::String ids[] = { "Intensity", "SequencerLength", "SequencerStepsPerBeat", "SequencerRandomness",
                                 "SequencerSnap", "Algorithm", "Lfo1SyncMode", "Amount", "NotAParameter" };
    const float values[] = { 0.0f, 1.0f, 2.7f, 100.0f, -5.0f, std::numeric_limits<float>::quiet_NaN() };
    // Only the callbacks run between here and the check, so any allocation comes from them.
    AllocationCounter allocations;
    for (const auto& id : ids)
        for (auto value : values)
            editor->parameterChanged (id, value);
    EXPECT_EQ (allocations.count(), 0);

    // Out-of-range values were clamped into the tables.
    EXPECT_EQ (editor->intensityIndex.load(), 0);
    // Each id's last value was NaN, so these show what NaN becomes: the lowest entry for each,
    // e.g. 0.0625 = 1/16 steps per beat for the steps-per-beat choice.
    EXPECT_EQ (editor->sequencerLength.load(), 1);
    EXPECT_EQ (editor->stepsPerBeat.load(), 0.0625f);
    EXPECT_EQ (editor->randomness.load(), 0.0f);
    EXPECT_TRUE (editor->snapToGrid.load()) << "NaN counts as on";
    tick();
    // After NaN, Amount shows the colour for Intensity index 0.
    EXPECT_EQ (container (I::Amount)->accentColour, juce::Colour (0xff54bd61));
}

// Hosts open and close the window while automation runs: every opening builds and ticks,
// every closing stops listening before anything goes.
TEST_F (CobaltDriftEditorTest, OpensAndClosesWhileAnotherThreadChangesParameters)
{
    // Drops the fixture's editor, so only the editors made below are listening.
    editor.reset();
    std::atomic<bool> running { true };
    auto& intensity = host (I::Intensity);
    auto& length = host (I::SequencerLength);
    auto& snap = host (I::SequencerSnap);
    auto& mode = host (I::Lfo1SyncMode);
    std::thread automation ([&]
                            {
                                // A fixed seed makes the sequence of automated values the same on
                                // every run.
                                std::mt19937 rng { 1234 };
                                while (running.load())
                                {
                                    for (auto* p : { &intensity, &length, &snap, &mode })
                                        p->setValueNotifyingHost (std::uniform_real_distribution<float> (0.0f, 1.0f) (rng));
                                    std::this_thread::yield();
                                }
                            });
    // Twelve openings, cycling through pages 0, 1 and 2 four times.
    for (int i = 0; i < 12; ++i)
    {
        // Each editor is destroyed at the end of its iteration while automation keeps running.
        std::unique_ptr<juce::AudioProcessorEditor> window (processor().createEditor());
        auto* opened = dynamic_cast<CobaltDriftEditor*> (window.get());
        ASSERT_NE (opened, nullptr);
        opened->timerCallback();
        opened->pageSelected (i % 3);
        opened->timerCallback();
    }
    // Stops the writer and waits for it, so nothing writes once the test ends.
    running = false;
    automation.join();
}

TEST_F (CobaltDriftEditorTest, PagesAtTheDefaultAndLargestSize)
{
    // A sequence worth looking at: twelve steps of every curve kind, some randomness, step 3 playing.
    setPlain (I::SequencerLength, 12.0f);
    // Randomness 30, so the rendered steps show some randomness.
    setPlain (I::SequencerRandomness, 30.0f);
    for (int k = 0; k < 12; ++k)
    {
        // 5 and 12 share no factor, so (k*5) % 12 visits 0..11 once each, spreading the values
        // over 0.15..0.85 in shuffled order; e.g. k = 1 gives 5 and a value of 0.15 + 0.7 × 5/11 ≈
        // 0.468.
        setPlain (I::stepValue (k), 0.15f + 0.7f * (float) ((k * 5) % 12) / 11.0f);
        // k % 5 cycles the curve values 0..4 across the twelve steps.
        setPlain (I::stepCurve (k), (float) (k % 5));
    }
    tick();
    // The playing step is set after the settings tick, and the next tick draws its highlight.
    processor().productKernel.playingStep = 3;
    tick();

    const char* pageNames[] = { "effect", "lfo-env", "sequencer" };
    // Only entries 1 and 2 of gui::editorSizes are rendered.
    for (const auto& size : { gui::editorSizes[1], gui::editorSizes[2] })
    {
        editor->setSize (size.width, size.height);
        for (int page = 0; page < 3; ++page)
        {
            SCOPED_TRACE (pageNames[page]);
            // As a click on the page's tab.
            ASSERT_NE (editor->pageSelector, nullptr);
            // Goes through the tab click, so it also checks that the processor's page index
            // follows.
            editortest::click (*editor->pageSelector->buttons[(size_t) page]);
            EXPECT_EQ (processor().editorPageIndex, page);
            tick();
            // Rendered over a fixed background and saved once per page and size.
            const auto image = gui::render (*editor, juce::Colour (0xff1d1d1d));
            gui::writeSnapshot (image, juce::String ("editor/product-") + pageNames[page] + "-" + size.name);
            EXPECT_EQ (image.getWidth(), size.width);
        }
    }
}

// A right-click on a step's footer opens the control editor on the step's curve, shown and
// typed by the name of its shape.
TEST_F (CobaltDriftEditorTest, TheStepCurvesControlEditorShowsTheCurvesName)
{
    // Curve value 1 is what the editor must show as "LINE".
    setPlain (I::stepCurve (0), 1.0f);
    tick();
    auto* sequencer = dynamic_cast<CurveSequencerContainer*> (container (I::Step01Value));
    ASSERT_NE (sequencer, nullptr);
    for (size_t page = 0; page < editor->design->pages.size(); ++page)
        if (editor->design->pages[page]->isParentOf (sequencer))
            editor->pageSelected ((int) page);
    gui::PointerWindow window (*editor);

    // The first step's footer, in the band below the curves.
    const auto grid = editor->getLocalArea (sequencer->grid.get(), sequencer->grid->getLocalBounds()).toFloat();
    // Width/32 is the centre of the first of 16 columns; the point 4% of the height above the
    // bottom falls in the footer band.
    window.click ({ grid.getX() + grid.getWidth() / 32.0f, grid.getBottom() - 0.04f * grid.getHeight() }, gui::Button::right);

    auto& overlay = *editor->controlEditorOverlay;
    ASSERT_TRUE (overlay.isVisible());
    // The overlay's first row holds the step's curve.
    auto& row = *overlay.rows[0];
    EXPECT_EQ (row.valueEditor.getText(), "LINE");
    // A value shown by name has no unit.
    EXPECT_EQ (row.unitLabel.getText(), "");

    // Lower-case "rise" is accepted; Return applies it as curve value 2 and closes the overlay.
    row.valueEditor.setText ("rise", true);
    row.valueEditor.onReturnKey();
    flushState();
    EXPECT_FLOAT_EQ (plain (I::stepCurve (0)), 2.0f);
    EXPECT_FALSE (overlay.isVisible());
}

} // namespace containers

namespace containers
{
// A click beside the control editor closes it and ends there: a second press at the spot that
// stays put (the rest of a double-click) reaches nothing, but a press there that moves is a drag
// of the knob beneath, and turns it, however soon it follows.
TEST_F (CobaltDriftEditorTest, ADragRightAfterAClosingClickTurnsTheKnobBeneath)
{
    editor->pageSelected (0);
    // A known starting value, so that a turn can be measured against it.
    setPlain (I::Cutoff, 1000.0f);
    tick();
    const auto start = plain (I::Cutoff);
    gui::PointerWindow window (*editor);
    auto* attack = dynamic_cast<SliderContainer*> (container (I::Attack));
    auto* cutoff = dynamic_cast<SliderContainer*> (container (I::Cutoff));
    ASSERT_NE (attack, nullptr);
    ASSERT_NE (cutoff, nullptr);
    const auto centreOf = [this] (juce::Component& c) { return editor->getLocalArea (&c, c.getLocalBounds()).getCentre().toFloat(); };
    const auto knob = centreOf (*cutoff->slider);
    // The knob's centre must be the slider itself, not something lying over it.
    ASSERT_EQ (window.componentAt (knob), cutoff->slider.get());

    // A right click on Attack opens the control editor, which the next click has to close.
    window.click (centreOf (*attack->slider), gui::Button::right);
    auto& overlay = *editor->controlEditorOverlay;
    ASSERT_TRUE (overlay.isVisible());
    // The knob must lie outside the overlay's content, so that a click on it counts as a click
    // beside the editor.
    ASSERT_FALSE (overlay.contentBounds.contains (overlay.getLocalPoint (editor.get(), knob).toInt())) << "the knob lies beside the editor";

    window.click (knob);
    EXPECT_FALSE (overlay.isVisible()) << "the click beside closed it";
    // A second click at the same unmoved spot must reach nothing, so Cutoff stays where it
    // started.
    window.click (knob);
    flushState();
    EXPECT_FLOAT_EQ (plain (I::Cutoff), start) << "the rest of a double-click reached the knob";

    // Press, six moves of 10 pixels upward (60 in all) and release is a drag; it must raise Cutoff
    // by more than 5%.
    window.press (knob);
    for (int step = 1; step <= 6; ++step)
        window.move (knob + juce::Point<float> (0.0f, -10.0f * (float) step));
    window.release (knob + juce::Point<float> (0.0f, -60.0f));
    flushState();
    EXPECT_GT (plain (I::Cutoff), start * 1.05f) << "the drag was swallowed";
    // After the release the slider must not still think the button is down.
    EXPECT_FALSE (cutoff->slider->isMouseButtonDown());
}
} // namespace containers
