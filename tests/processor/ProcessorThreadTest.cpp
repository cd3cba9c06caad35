#include "ProcessorTestSupport.h"
#include "processor/HostParameters.h"
#include "support/MessageLoop.h"

#include <gtest/gtest.h>

#include <thread>

// A host's automation and an editor change parameters on other threads
// while the audio thread renders; nothing may tear or race.
TEST (ProcessorThreads, ParameterChangesFromAnotherThreadWhileBlocksAreProcessed)
{
    const std::vector<std::pair<std::string, std::function<std::unique_ptr<PluginProcessor>()>>> rows {
        { "recording kernel", [] { return std::make_unique<RecordingProcessor>(); } },
        { "product", [] { return std::make_unique<CobaltDriftProcessor>(); } },
    };

    for (const auto& [name, create] : rows)
    {
        SCOPED_TRACE (name);
        auto processor = create();
        processor->setRateAndBufferSizeDetails (48000.0, 256);
        processor->prepareToPlay (48000.0, 256);
        const auto& parameters = processor->getParameters();

        std::atomic<bool> audioDone { false };
        std::atomic<int> blocks { 0 };
        std::thread audio ([&] {
            auto buffer = makeNoise (2, 256);
            juce::MidiBuffer midi;
            for (int i = 0; i < 300; ++i)
            {
                processor->processBlock (buffer, midi);
                ++blocks;
            }
            audioDone = true;
        });

        std::mt19937 rng { 1234 };
        std::uniform_real_distribution<float> unit { 0.0f, 1.0f };
        std::uniform_int_distribution<int> pick { 0, parameters.size() - 1 };
        int changes = 0;
        while (! audioDone.load() || changes < 500)
        {
            parameters[pick (rng)]->setValueNotifyingHost (unit (rng));
            ++changes;
        }
        audio.join();
        EXPECT_EQ (blocks.load(), 300);

        // Afterwards the kernel holds exactly what the host parameters hold.
        auto* amount = processor->parameterState.getParameter ("Amount");
        HostParameters::setPlainValueNotifyingHost (*amount, 42.0f);
        auto buffer = makeNoise (2, 256);
        juce::MidiBuffer midi;
        processor->processBlock (buffer, midi);
        EXPECT_NEAR (processor->kernel->getParameterValue (2), HostParameters::getPlainValue (*amount), 1.0e-4f);
        for (int channel = 0; channel < 2; ++channel)
            for (int i = 0; i < buffer.getNumSamples(); ++i)
                ASSERT_TRUE (std::isfinite (buffer.getSample (channel, i)));
    }
}

// Linux hosts restore a project on their own thread, which is not the one the processor's
// timers run on (the framework's message thread) while no editor is open. The parameter tree
// and its undo records, which the message thread's timers write, stay the message thread's:
// nothing races, whatever the message thread is doing meanwhile.
TEST (ProcessorThreads, StateRestoredOnAHostThreadWhileTheMessageThreadRunsItsTimers)
{
    CobaltDriftProcessor processor;
    auto& amount = *processor.parameterState.getParameter ("Amount");
    HostParameters::setPlainValueNotifyingHost (amount, 30.0f);
    juce::MemoryBlock saved;
    processor.getStateInformation (saved);

    std::atomic<bool> restored { false };
    std::thread host ([&] {
        for (int i = 0; i < 2000; ++i)
            processor.setStateInformation (saved.getData(), (int) saved.getSize());
        restored = true;
    });

    // Meanwhile parameters move on the message thread: the tree records each change at the
    // flush of its timer, and the processor's timer closes the undo steps.
    std::mt19937 rng { 1234 };
    std::uniform_real_distribution<float> unit { 0.0f, 1.0f };
    while (! restored.load())
    {
        for (auto* parameter : processor.getParameters())
            if (parameter != &amount)
                parameter->setValueNotifyingHost (unit (rng));
        testsupport::dispatchPendingMessages();
    }
    host.join();

    EXPECT_NEAR (HostParameters::getPlainValue (amount), 30.0f, 1.0e-4f);
    juce::MemoryBlock again;
    processor.getStateInformation (again);
    const auto xml = juce::AudioProcessor::getXmlFromBinary (again.getData(), (int) again.getSize());
    ASSERT_NE (xml, nullptr);
    EXPECT_EQ (xml->getNumChildElements(), processor.getParameters().size());
}

// A host that restores on a thread of its own while it holds the message thread (the framework's
// own hosting holds it across every restore; with the editor open that thread is the plug-in's
// message thread too): each restore returns without waiting for it. The values count at once,
// and a state saved before the message thread runs again already names the restored preset;
// once it runs, the preset library says the same.
TEST (ProcessorThreads, AStateRestoredOffTheMessageThreadNeverWaitsForIt)
{
    CobaltDriftProcessor processor;
    auto& amount = *processor.parameterState.getParameter ("Amount");
    const auto savedAmount = HostParameters::getPlainValue (amount);
    const auto presetName = processor.presetManager->getLoadedPresetName();
    ASSERT_TRUE (presetName.isNotEmpty());
    ASSERT_FALSE (processor.presetManager->isModified());
    juce::MemoryBlock saved;
    processor.getStateInformation (saved);
    HostParameters::setPlainValueNotifyingHost (amount, savedAmount < 50.0f ? 80.0f : 20.0f);
    ASSERT_TRUE (processor.presetManager->isModified());

    // This thread, the message thread, is held until the restores have returned.
    juce::WaitableEvent returned { true };
    std::thread host ([&] {
        for (int i = 0; i < 5; ++i)
            processor.setStateInformation (saved.getData(), (int) saved.getSize());
        returned.signal();
    });
    const auto returnedWhileHeld = returned.wait (20000);
    while (! returned.wait (0))
        testsupport::dispatchPendingMessages(); // lets a restore that waits for this thread go
    host.join();
    ASSERT_TRUE (returnedWhileHeld) << "a restore waited for the message thread";

    EXPECT_NEAR (HostParameters::getPlainValue (amount), savedAmount, 1.0e-4f);
    juce::MemoryBlock meanwhile;
    processor.getStateInformation (meanwhile);
    const auto xml = juce::AudioProcessor::getXmlFromBinary (meanwhile.getData(), (int) meanwhile.getSize());
    ASSERT_NE (xml, nullptr);
    EXPECT_EQ (xml->getStringAttribute ("PresetName"), presetName);
    EXPECT_FALSE (xml->getBoolAttribute ("HasPresetBeenModified"));

    testsupport::dispatchPendingMessages();
    EXPECT_EQ (processor.presetManager->getLoadedPresetName(), presetName);
    EXPECT_FALSE (processor.presetManager->isModified());

    // A host that moves a parameter after such a restore, before the message thread took its
    // preset part, changed the preset: the state it saves says so, and so does the library after.
    std::thread ([&] { processor.setStateInformation (saved.getData(), (int) saved.getSize()); }).join();
    HostParameters::setPlainValueNotifyingHost (amount, savedAmount < 50.0f ? 80.0f : 20.0f);
    juce::MemoryBlock moved;
    processor.getStateInformation (moved);
    const auto movedXml = juce::AudioProcessor::getXmlFromBinary (moved.getData(), (int) moved.getSize());
    ASSERT_NE (movedXml, nullptr);
    EXPECT_TRUE (movedXml->getBoolAttribute ("HasPresetBeenModified"));
    testsupport::dispatchPendingMessages();
    EXPECT_TRUE (processor.presetManager->isModified());
}
