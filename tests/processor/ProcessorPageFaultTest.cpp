#include "ProcessorTestSupport.h"
#include "dsp/maths/AudioMemory.h"
#include "support/PageFaults.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <thread>

#if defined(__linux__)
#include <pthread.h>
#endif

namespace
{
#if defined(__linux__)
// One host block as a host with the editor open sends it: every host parameter moved (a value
// each, set on the audio thread and handed on to the processor as the parameter state's
// listeners hand it), a few automation points inside, and the block rendered. step changes the
// values from block to block. The framework's own listener objects between the host parameter
// and the processor are left out: their memory is the framework's.
void runMovingBlock (CobaltDriftProcessor& processor, juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi, int step)
{
    const auto& parameters = processor.getParameters();
    const auto& kernelParameters = processor.kernel->parameters->inOrder;
    const auto numSamples = buffer.getNumSamples();
    processor.beginAutomationPoints (numSamples);
    for (int index = 0; index < (int) kernelParameters.size(); ++index)
    {
        auto* parameter = static_cast<juce::RangedAudioParameter*> (parameters[index]);
        const auto value = 0.5f + 0.4f * std::sin (0.7f * (float) (step + index));
        if (index % 4 == 0)
        {
            processor.receiveAutomationPoint (index, 0, value);
            processor.receiveAutomationPoint (index, numSamples / 2, 1.0f - value);
        }
        static_cast<juce::AudioProcessorParameter*> (parameter)->setValue (value);
        processor.parameterChanged (kernelParameters[(size_t) index]->index, parameter->convertFrom0to1 (value));
    }
    processor.processBlock (buffer, midi);
}

// Runs body on a thread whose stack (and thread-local storage) no child shares, so that what
// it counts is the plug-in's memory, not the stack a host gives its audio thread.
void runOnUnsharedStack (std::function<void()> body)
{
    constexpr std::size_t stackBytes = 1 << 20;
    auto* stack = AudioMemory::allocateBytes (stackBytes);
    pthread_attr_t attributes;
    pthread_attr_init (&attributes);
    pthread_attr_setstack (&attributes, stack, stackBytes);
    pthread_t thread;
    const auto run = [] (void* argument) -> void*
    {
        (*static_cast<std::function<void()>*> (argument))();
        return nullptr;
    };
    ASSERT_EQ (pthread_create (&thread, &attributes, run, &body), 0);
    pthread_join (thread, nullptr);
    pthread_attr_destroy (&attributes);
    AudioMemory::releaseBytes (stack, stackBytes);
}
#endif
} // namespace

// A fork anywhere in the host makes every private page copy-on-write; the audio thread's next
// write to each of its pages would take a page fault (up to a quarter of a millisecond in a
// virtual machine). The whole road of a block (parameter changes, automation points, the
// kernel, its ramps, routings and meters) writes only memory no child shares.
TEST (ProcessorPageFaults, BlocksAfterAForkTakeNoPageFaultInThePluginsMemory)
{
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "the address sanitizer writes shadow memory of its own on every call";
#elif defined(__linux__)
    // As a host makes it: on the heap.
    auto processor = std::make_unique<CobaltDriftProcessor>();
    constexpr int blockSize = 256;
    processor->setRateAndBufferSizeDetails (48000.0, blockSize);
    processor->prepareToPlay (48000.0, blockSize);
    processor->kernel->editorOpen = true;

    // The host's audio, in memory no child shares either.
    std::unique_ptr<float[], void (*) (float*)> samples (AudioMemory::allocate (2 * blockSize, 0.1f),
                                                        [] (float* p) { AudioMemory::release (p, 2 * blockSize); });
    long faults = -1;
    runOnUnsharedStack ([&processor, &faults, audio = samples.get()]
    {
        float* channels[] { audio, audio + blockSize };
        juce::AudioBuffer<float> buffer (channels, 2, blockSize);
        juce::MidiBuffer midi;
        int step = 0;
        for (; step < 50; ++step)
            runMovingBlock (*processor, buffer, midi, step);

        // Another thread of the host's forks, as the framework's message thread does.
        bool started = false;
        std::thread forking ([&started] { started = PageFaults::startChildProcess(); });
        forking.join();
        ASSERT_TRUE (started);
        const auto before = PageFaults::ofThisThread();
        for (const auto last = step + 4; step < last; ++step)
            runMovingBlock (*processor, buffer, midi, step);
        faults = PageFaults::ofThisThread() - before;
    });
    EXPECT_EQ (faults, 0);
#else
    GTEST_SKIP() << "a fork is Linux's";
#endif
}
