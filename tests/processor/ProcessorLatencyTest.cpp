#include "ProcessorTestSupport.h"
#include "processor/HostParameters.h"
#include "processor/StateTree.h"
#include "support/AllocationCounter.h"

#include <gtest/gtest.h>

#include <functional>

// Hosts read the latency whenever they like: an export reads it before its first block, with
// no block in between that could bring a change to the processor's notice.

namespace
{
constexpr double rate = 48000.0;

// Counts the reports a host hears of, and keeps the latency each one gave.
struct LatencyReports : juce::AudioProcessorListener
{
    void audioProcessorParameterChanged (juce::AudioProcessor*, int, float) override {}
    void audioProcessorChanged (juce::AudioProcessor* processor, const ChangeDetails& details) override
    {
        if (! details.latencyChanged)
            return;
        ++count;
        last = processor->getLatencySamples();
    }

    int count = 0;
    int last = -1;
};

class ProcessorLatency : public ::testing::Test
{
protected:
    void SetUp() override
    {
        processor.setRateAndBufferSizeDetails (rate, 256);
        processor.prepareToPlay (rate, 256);
        setPlain ("Algorithm", 0.0f);
        setPlain ("Intensity", 1.0f);
        ASSERT_EQ (processor.getLatencySamples(), 479);
        processor.addListener (&reports);
    }

    void TearDown() override { processor.removeListener (&reports); }

    juce::RangedAudioParameter& parameter (const juce::String& id) { return *processor.parameterState.getParameter (id); }
    void setPlain (const juce::String& id, float plain) { HostParameters::setPlainValueNotifyingHost (parameter (id), plain); }

    CobaltDriftProcessor processor;
    LatencyReports reports;
};
} // namespace

// A change from a control, the host's parameter, a preset or a saved state: the latency is the
// new one, and the host was told, before the call that made the change returns. No block runs.
TEST_F (ProcessorLatency, ChangesAreReportedBeforeTheChangingCallReturns)
{
    juce::MemoryBlock savedAtMedium;
    processor.getStateInformation (savedAtMedium);
    const auto presetWithIntensity = [this] (float plain) {
        auto state = processor.copyState();
        state.getChildWithProperty (StateTree::idAttribute, "Intensity").setProperty (StateTree::valueAttribute, plain, nullptr);
        return state;
    };

    struct Row
    {
        const char* name;
        std::function<void()> change;
        int latency;
    };
    const Row rows[] = {
        { "Intensity 1 to 2", [this] { setPlain ("Intensity", 2.0f); }, 2400 },
        { "Algorithm 0 to 1", [this] { setPlain ("Algorithm", 1.0f); }, 0 },
        { "Algorithm 1 to 0", [this] { setPlain ("Algorithm", 0.0f); }, 2400 },
        { "a preset at Intensity 0", [&] { processor.applyPresetState (presetWithIntensity (0.0f)); }, 48 },
        { "a saved state at Intensity 1", [&] { processor.setStateInformation (savedAtMedium.getData(), (int) savedAtMedium.getSize()); }, 479 },
    };
    for (const auto& row : rows)
    {
        SCOPED_TRACE (row.name);
        const auto before = reports.count;
        row.change();
        EXPECT_EQ (processor.getLatencySamples(), row.latency);
        EXPECT_EQ (reports.count, before + 1);
        EXPECT_EQ (reports.last, row.latency);
    }
}

// Host automation changes the latency inside a process call, on the audio thread, where the
// framework's report would take a lock and post a message: nothing is reported there, and the
// next tick of the timer on the message thread reports it, once.
TEST_F (ProcessorLatency, AChangeInsideAProcessCallIsReportedByTheNextTimerTick)
{
    auto& intensity = parameter ("Intensity");
    auto buffer = makeNoise (2, 256);
    juce::MidiBuffer midi;
    {
        // As the VST3 wrapper hands over a block's point: first the point, then the parameter's new value.
        processor.beginAutomationPoints (256);
        processor.receiveAutomationPoint (intensity.getParameterIndex(), 100, intensity.convertTo0to1 (2.0f));
        intensity.setValueNotifyingHost (intensity.convertTo0to1 (2.0f));
        AllocationCounter allocations;
        processor.processBlock (buffer, midi);
        EXPECT_EQ (allocations.count(), 0);
    }
    EXPECT_EQ (reports.count, 0);
    EXPECT_EQ (processor.getLatencySamples(), 479);

    processor.timerCallback();
    processor.timerCallback();
    EXPECT_EQ (reports.count, 1);
    EXPECT_EQ (processor.getLatencySamples(), 2400);
}
