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
// timers run on (the framework's message thread) while no editor is open. The restore
// replaces the parameter tree and clears its undo records, which the message thread's timers
// write: the two take turns, whatever the message thread is doing meanwhile.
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
