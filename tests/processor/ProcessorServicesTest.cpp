/*
 * Tests the processor's services beyond audio: parameter lookup by kernel index, randomisation and
 * its undo, undo history under host automation and editor gestures, preset list sorting, program
 * and plug-in identity, and favourites kept in a user settings file. The undo tests follow one
 * order: set a host value, bring the tree up to date with parameterState.copyState(), then call
 * timerCallback() as the message thread's tick would. Undo steps are checked only after that. The
 * favourites test deletes its settings file under the home directory first, so it always starts
 * with no marks.
 */
#include "ProcessorTestSupport.h"
#include "processor/HostParameters.h"
#include "ui/containers/UIContainer.h"

#include <gtest/gtest.h>

#include <cmath>

TEST (ProcessorServices, ParameterValuesAndIdsByKernelIndex)
{
    RecordingProcessor processor;
    HostParameters::setPlainValueNotifyingHost (*processor.parameterState.getParameter ("Amount"), 30.0f);
    // Amount is kernel index 2 and Ratio index 3; getParameterValue returns the plain values, 30
    // and 9, not normalised ones.
    EXPECT_NEAR (processor.getParameterValue (2), 30.0f, 1.0e-4f);
    HostParameters::setPlainValueNotifyingHost (*processor.parameterState.getParameter ("Ratio"), 9.0f);
    EXPECT_EQ (processor.getParameterValue (3), 9.0f);

    // Output-only records and indices outside the list have no host value.
    EXPECT_EQ (processor.getParameterValue (19), 0.0f);
    // 85 and -1 fall outside the list and give 0, like the output-only record at 19.
    EXPECT_EQ (processor.getParameterValue (85), 0.0f);
    EXPECT_EQ (processor.getParameterValue (-1), 0.0f);

    // isParameterId matches the id exactly, case included, and only at its own index; the meter
    // record Lfo1Meter at 19 has an id even though it has no host value.
    EXPECT_TRUE (processor.isParameterId ("Cutoff", 11));
    EXPECT_FALSE (processor.isParameterId ("cutoff", 11));
    EXPECT_FALSE (processor.isParameterId ("Cutoff", 12));
    EXPECT_TRUE (processor.isParameterId ("Lfo1Meter", 19));
    EXPECT_FALSE (processor.isParameterId ("Cutoff", 500));
}

TEST (ProcessorServices, RandomisationStaysInRangeAndUndoesInOneStep)
{
    RecordingProcessor processor;
    // Flushes the tree before anything changes, so the undo step recorded later starts from these
    // values.
    processor.parameterState.copyState();
    std::map<juce::String, float> before;
    // before is keyed by paramID and covers every ranged host parameter; before.at below throws if
    // a kernel id is missing from it.
    for (auto* parameter : processor.parameterState.processor.getParameters())
        if (auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (parameter))
            before[ranged->paramID] = HostParameters::getPlainValue (*ranged);

    processor.randomizeParameters();

    int changed = 0;
    for (const auto* source : processor.kernel->parameters->inOrder)
    {
        SCOPED_TRACE (source->id);
        const auto value = HostParameters::getPlainValue (*processor.parameterState.getParameter (juce::String (source->id)));
        // The lower bound is minValue truncated toward zero, not minValue itself.
        EXPECT_GE (value, std::trunc (source->minValue));
        EXPECT_LE (value, source->maxValue);
        // Integer and on/off parameters must land on whole numbers.
        if (source->kind == ParameterKind::integer || source->kind == ParameterKind::onOff)
        {
            EXPECT_EQ (value, std::round (value));
        }
        changed += value != before.at (juce::String (source->id)) ? 1 : 0;
    }
    // More than 40 parameters must differ, so a randomisation that leaves most values alone fails.
    EXPECT_GT (changed, 40);

    // The tree takes the new values (as the state's own timer would), then one undo restores all.
    processor.parameterState.copyState();
    ASSERT_TRUE (processor.undoManager.canUndo());
    processor.undoManager.undo();
    for (const auto& [id, value] : before)
    {
        SCOPED_TRACE (id);
        // The tolerance scales with size: 1e-3 up to magnitude 1, and 0.03 for a value of 30.
        EXPECT_NEAR (HostParameters::getPlainValue (*processor.parameterState.getParameter (id)), value, 1.0e-3f * std::max (1.0f, std::abs (value)));
    }
}

// A host automating several parameters for a long time (each change flushed
// into the tree and the timer ticking, as on the message thread) keeps the
// undo history within a fixed size, and an editor write after it is still one
// undo step that restores exactly the value before it.
TEST (ProcessorServices, HostAutomationKeepsTheUndoHistoryBounded)
{
    RecordingProcessor processor;
    processor.parameterState.copyState();
    auto& amount = *processor.parameterState.getParameter ("Amount");
    auto& ratio = *processor.parameterState.getParameter ("Ratio");
    auto& cutoff = *processor.parameterState.getParameter ("Cutoff");

    // Each round moves three parameters through a 97-step cycle and flushes the tree, ticking the
    // timer every third round, with one last tick after the loop.
    auto automate = [&] (int rounds) {
        for (int i = 0; i < rounds; ++i)
        {
            const auto phase = (float) (i % 97) / 97.0f;
            amount.setValueNotifyingHost (phase);
            ratio.setValueNotifyingHost (1.0f - phase);
            cutoff.setValueNotifyingHost (0.5f * phase + 0.25f);
            processor.parameterState.copyState();
            if (i % 3 == 0)
                processor.timerCallback();
        }
        processor.timerCallback();
    };

    automate (2000);
    // settled is the history size after 2000 rounds; 20000 more rounds may add at most 2048 units,
    // and the total must stay below 65536.
    const auto settled = processor.undoManager.getNumberOfUnitsTakenUpByStoredCommands();
    automate (20000);
    const auto later = processor.undoManager.getNumberOfUnitsTakenUpByStoredCommands();
    EXPECT_LT (later, 64 * 1024) << "the history grows with host automation";
    EXPECT_LE (later, settled + 2048);

    const auto before = HostParameters::getPlainValue (amount);
    // The editor writes 12 to Amount through UIContainer::writeHostValue; the tree is then flushed
    // and the timer ticks, as after an edit.
    ASSERT_TRUE (UIContainer::writeHostValue (&processor.parameterState, &amount, 12.0f, true));
    processor.parameterState.copyState();
    processor.timerCallback();
    EXPECT_NEAR (HostParameters::getPlainValue (amount), 12.0f, 1.0e-4f);
    // Ratio's current value is what the undo must leave untouched.
    const auto ratioBefore = HostParameters::getPlainValue (ratio);

    ASSERT_TRUE (processor.undoManager.canUndo());
    processor.undoManager.undo();
    processor.parameterState.copyState();
    EXPECT_NEAR (HostParameters::getPlainValue (amount), before, 1.0e-4f);
    EXPECT_EQ (HostParameters::getPlainValue (ratio), ratioBefore) << "the undo step reached into host automation";
}

// A drag in the editor spans many timer ticks and stays one undo step.
TEST (ProcessorServices, AGestureAcrossTimerTicksIsOneUndoStep)
{
    RecordingProcessor processor;
    processor.parameterState.copyState();
    auto& amount = *processor.parameterState.getParameter ("Amount");
    const auto before = HostParameters::getPlainValue (amount);

    // The gesture opens inside a new transaction; ten values from 5 to 50 follow, each flushed and
    // ticked.
    processor.undoManager.beginNewTransaction();
    amount.beginChangeGesture();
    for (int i = 1; i <= 10; ++i)
    {
        HostParameters::setPlainValueNotifyingHost (amount, 5.0f * (float) i);
        processor.parameterState.copyState();
        processor.timerCallback();
    }
    amount.endChangeGesture();
    processor.timerCallback();

    processor.undoManager.undo();
    processor.parameterState.copyState();
    EXPECT_NEAR (HostParameters::getPlainValue (amount), before, 1.0e-4f);
    // Nothing is left to undo: the ten writes and the earlier flush made one step in all.
    EXPECT_FALSE (processor.undoManager.canUndo());
}

TEST (ProcessorServices, FirstTimerTickSortsThePresetListOnce)
{
    RecordingProcessor processor;
    auto& manager = *processor.presetManager;
    // A newly built manager has a sort pending before any tick.
    EXPECT_TRUE (manager.isSortPending());

    manager.tick();
    EXPECT_FALSE (manager.isSortPending());
    // takeListChanged clears what it reports, so after the second tick, with no sort left, it
    // gives false.
    EXPECT_TRUE (manager.takeListChanged());

    manager.tick();
    EXPECT_FALSE (manager.takeListChanged());
}

TEST (ProcessorServices, OneNamedProgram)
{
    CobaltDriftProcessor processor;
    // One program at index 0 with the name below, and no MIDI in or out.
    EXPECT_EQ (processor.getNumPrograms(), 1);
    EXPECT_EQ (processor.getCurrentProgram(), 0);
    EXPECT_EQ (processor.getProgramName (0), "SUBTLE LOWER VOICE");
    EXPECT_EQ (processor.getName(), "TORVIN Cobalt Drift");
    EXPECT_TRUE (processor.hasEditor());
    EXPECT_FALSE (processor.acceptsMidi());
    EXPECT_FALSE (processor.producesMidi());
    EXPECT_FALSE (processor.supportsMPE());
    EXPECT_FALSE (processor.routesMidiToTarget());
}

TEST (ProcessorServices, FavouritesLiveInTheUserSettingsAcrossInstances)
{
    // Deleting the settings file first makes the run independent of marks left by earlier runs.
    const auto settings = juce::File::getSpecialLocation (juce::File::userHomeDirectory).getChildFile (".config/TORVIN/TORVIN Cobalt Drift.settings");
    settings.deleteFile();

    // Ticks the manager, then walks the presets with a visitor that records each favourite as
    // directory/name and returns false for every preset.
    const auto favouriteNames = [] (PluginProcessor& processor) {
        juce::StringArray names;
        processor.presetManager->tick();
        processor.presetManager->findPreset ([&names] (const Preset& preset)
        {
            if (preset.favourite)
                names.add (preset.directory->name + "/" + preset.name);
            return false;
        });
        return names;
    };

    juce::String marked;
    {
        CobaltDriftProcessor first;
        ASSERT_TRUE (favouriteNames (first).isEmpty());
        // The fourth preset is marked and clicked, then the favourites are read back; the one mark
        // must survive the read.
        first.presetManager->setFavouriteMark (first.presetManager->getPresets()[3], true);
        // A star clicked and not written yet stays on screen when the favourites are read again.
        first.presetManager->favouriteClicked (first.presetManager->getPresets()[3]);
        first.presetManager->restoreFavourites();
        ASSERT_EQ (favouriteNames (first).size(), 1);
        marked = favouriteNames (first)[0];

        // Writing the marks must create the settings file.
        first.presetManager->saveFavourites();
        EXPECT_TRUE (settings.existsAsFile());
    }

    {
        // A short-lived instance that changes nothing leaves the stored marks alone.
        CobaltDriftProcessor queryOnly;
    }

    CobaltDriftProcessor second;
    // A new instance reads the same single mark back from the file.
    EXPECT_EQ (favouriteNames (second), juce::StringArray (marked));
}
