#include "HostFixture.h"
#include "ControllerEdits.h"
#include "Vst3EditController.h"
#include "Vst3ProcessCall.h"

#include <pluginterfaces/vst/ivstparameterchanges.h>
#include <pluginterfaces/vst/ivstprocesscontext.h>

#include <mutex>
#include <thread>
#include <vector>

// Hosts read a plug-in's latency whenever they like; some (Qtractor) read it when an export or
// playback starts and compensate the whole pass with it. A change made while no audio runs must
// be the latency they read at once, and the host must hear of it with no block in between.

namespace
{
// A host's component handler: keeps the latency it reads each time the plug-in says its latency
// changed (which the plug-in may say on a thread of its own).
class LatencyRestarts : public Steinberg::Vst::IComponentHandler
{
public:
    // The component whose latency a restart reads; set before the plug-in can restart.
    Steinberg::Vst::IAudioProcessor* processor = nullptr;

    size_t count()
    {
        const std::lock_guard<std::mutex> lock (mutex);
        return heard.size();
    }

    // Waits until a restart after the first `after` ones has brought this latency; false when
    // none has within 20 seconds (a fault, not a slow machine).
    bool waitFor (int latency, size_t after)
    {
        for (;;)
        {
            {
                const std::lock_guard<std::mutex> lock (mutex);
                for (auto i = after; i < heard.size(); ++i)
                    if (heard[i] == latency)
                        return true;
            }
            if (! restarted.wait (20000))
                return false;
        }
    }

    Steinberg::tresult PLUGIN_API restartComponent (Steinberg::int32 flags) override
    {
        if ((flags & Steinberg::Vst::kLatencyChanged) != 0 && processor != nullptr)
        {
            {
                const std::lock_guard<std::mutex> lock (mutex);
                heard.push_back ((int) processor->getLatencySamples());
            }
            restarted.signal();
        }
        return Steinberg::kResultOk;
    }

    Steinberg::tresult PLUGIN_API beginEdit (Steinberg::Vst::ParamID) override { return Steinberg::kResultOk; }
    Steinberg::tresult PLUGIN_API performEdit (Steinberg::Vst::ParamID, Steinberg::Vst::ParamValue) override { return Steinberg::kResultOk; }
    Steinberg::tresult PLUGIN_API endEdit (Steinberg::Vst::ParamID) override { return Steinberg::kResultOk; }
    Steinberg::tresult PLUGIN_API queryInterface (const Steinberg::TUID iid, void** obj) override
    {
        if (Steinberg::FUnknownPrivate::iidEqual (iid, Steinberg::Vst::IComponentHandler::iid)
            || Steinberg::FUnknownPrivate::iidEqual (iid, Steinberg::FUnknown::iid))
        {
            *obj = this;
            return Steinberg::kResultOk;
        }
        *obj = nullptr;
        return Steinberg::kNoInterface;
    }
    Steinberg::uint32 PLUGIN_API addRef() override { return 1; }
    Steinberg::uint32 PLUGIN_API release() override { return 1; }

private:
    std::mutex mutex;
    std::vector<int> heard;
    juce::WaitableEvent restarted;
};
} // namespace

// Through the module's own interfaces, set up and active at 48 kHz, with no process call at all:
// each change is the latency the component reports when the call that made it returns, and a
// restart with kLatencyChanged follows, reading the same.
TEST (LatencyReport, AChangeWithNoBlockIsReadAtOnceAndTheHostIsTold)
{
    LatencyRestarts host; // outlives the plug-in, which holds on to it
    hosttest::HandledPlugin hosted (host);
    ASSERT_NO_FATAL_FAILURE (hosted.activateStereo (512));
    auto& plugin = hosted.module();
    auto& processor = hosted.processor();
    auto& set = hosted.edits();
    set ("Algorithm", "0");
    set ("Intensity", "1");
    ASSERT_EQ (processor.getLatencySamples(), 479u);
    const auto atMedium = plugin.componentState();

    struct Row
    {
        const char* name;
        std::function<void()> change;
        int latency;
    };
    const Row rows[] = {
        { "Intensity 1 to 2", [&] { set ("Intensity", "2"); }, 2400 },
        { "Algorithm 0 to 1", [&] { set ("Algorithm", "1"); }, 0 },
        { "Algorithm 1 to 0", [&] { set ("Algorithm", "0"); }, 2400 },
        { "a saved state at Intensity 1",
          [&] {
              ASSERT_TRUE (plugin.setComponentState (atMedium));
              plugin.handControllerComponentState (atMedium);
          },
          479 },
    };
    for (const auto& row : rows)
    {
        SCOPED_TRACE (row.name);
        const auto restartsBefore = host.count();
        row.change();
        EXPECT_EQ ((int) processor.getLatencySamples(), row.latency);
        ASSERT_TRUE (host.waitFor (row.latency, restartsBefore)) << "no restart told the host";
    }
}

// A host that compensates an export with the latency it reads as the export starts, before its
// first block (as Qtractor does): after a change made while the transport stood, the first export
// is already aligned. In a host that calls the plug-in while stopped the change is a parameter
// set after the stop; in one that stops calling it (Qtractor), a state restored.
TEST (LatencyReport, TheFirstExportAfterAChangeIsAlignedWithTheLatencyReadAtItsStart)
{
    constexpr double rate = 48000.0;
    constexpr int at = 64;
    const auto input = hosttest::impulse ((int) (rate * 0.1), at);

    struct Change
    {
        const char* name;
        const char* from;
        const char* to;
        int latency;
    };
    const Change changes[] = {
        { "medium to extreme", "1", "2", 2400 },
        { "extreme to light", "2", "0", 48 },
        { "light to medium", "0", "1", 479 },
    };
    for (const bool callsWhileStopped : { true, false })
        for (const auto& change : changes)
        {
            SCOPED_TRACE (juce::String (change.name) + (callsWhileStopped ? ", parameter set after the stop" : ", state restored"));
            auto plugin = hosttest::load (rate, 512);
            ASSERT_NE (plugin, nullptr);
            hosttest::set (*plugin, "Algorithm", "0");
            hosttest::set (*plugin, "EffectDryWet", "0");
            hosttest::set (*plugin, "Intensity", change.to);
            const auto changed = cdhost::saveComponentState (*plugin);
            hosttest::set (*plugin, "Intensity", change.from);

            cdhost::RenderOptions options;
            options.callsWhileStopped = callsWhileStopped;
            const auto first = hosttest::renderWith (*plugin, input, rate, options);
            ASSERT_EQ (hosttest::loudestSample (first.output) - at, first.latencySamples) << "the export before the change";

            if (callsWhileStopped)
                hosttest::set (*plugin, "Intensity", change.to);
            else
                cdhost::restoreComponentState (*plugin, changed);
            const auto second = hosttest::renderWith (*plugin, input, rate, options);
            EXPECT_EQ (second.latencySamples, change.latency);
            EXPECT_EQ (hosttest::loudestSample (second.output) - at, change.latency);
        }
}

namespace
{
// The parameter changes of one block, a host's own object: while the plug-in reads them (inside
// its process call), held until released, so that the host's message thread acts meanwhile.
class HeldChanges : public Steinberg::Vst::IParameterChanges
{
public:
    juce::WaitableEvent reading, released;

    Steinberg::int32 PLUGIN_API getParameterCount() override
    {
        reading.signal();
        released.wait();
        return 0;
    }
    Steinberg::Vst::IParamValueQueue* PLUGIN_API getParameterData (Steinberg::int32) override { return nullptr; }
    Steinberg::Vst::IParamValueQueue* PLUGIN_API addParameterData (const Steinberg::Vst::ParamID&, Steinberg::int32&) override { return nullptr; }
    Steinberg::tresult PLUGIN_API queryInterface (const Steinberg::TUID, void** obj) override
    {
        *obj = nullptr;
        return Steinberg::kNoInterface;
    }
    Steinberg::uint32 PLUGIN_API addRef() override { return 1; }
    Steinberg::uint32 PLUGIN_API release() override { return 1; }
};

// One block of silence of a song playing at 48 kHz from its sample `start`, with these parameter
// changes.
Steinberg::tresult processPlaying (Steinberg::Vst::IAudioProcessor& processor, int blockSize, Steinberg::Vst::IParameterChanges* changes, juce::int64 start = 0)
{
    std::vector<float> channels[2] { std::vector<float> ((size_t) blockSize), std::vector<float> ((size_t) blockSize) };
    float* pointers[] { channels[0].data(), channels[1].data() };
    return cdhost::processPlayingStereo (processor, pointers, pointers, blockSize, start, 48000.0, changes);
}
} // namespace

// A host that plays, then stops calling process without a call that says the transport stopped
// (Qtractor, after playback or an export), sends each edit to the controller and reads the
// latency before its next process call (as an export starts): it reads the edit's latency. While
// a process call runs, an edit through the controller waits for the host's queue, which brings
// the values of a running host: the two never take turns on the processor.
TEST (LatencyReport, AnEditAfterTheHostStoppedCallingProcessIsReadAtOnce)
{
    LatencyRestarts host; // outlives the plug-in, which holds on to it
    hosttest::HandledPlugin hosted (host);
    constexpr int blockSize = 256;
    ASSERT_NO_FATAL_FAILURE (hosted.activateStereo (blockSize));
    auto& plugin = hosted.module();
    auto& processor = hosted.processor();
    auto& set = hosted.edits();
    ASSERT_EQ (processor.setProcessing (true), Steinberg::kResultOk);
    set ("Algorithm", "0");
    set ("Intensity", "1");
    ASSERT_EQ (processor.getLatencySamples(), 479u);

    // Inside a process call of the running host, an edit leaves the processor to the queue.
    HeldChanges held;
    std::thread audio ([&] { processPlaying (processor, blockSize, &held); });
    held.reading.wait();
    set ("Intensity", "2");
    const auto latencyDuringTheCall = (int) processor.getLatencySamples();
    held.released.signal();
    audio.join();
    EXPECT_EQ (latencyDuringTheCall, 479) << "an edit reached the processor in the middle of a process call";
    set ("Intensity", "1");

    for (int i = 0; i < 8; ++i)
        ASSERT_EQ (processPlaying (processor, blockSize, nullptr, (juce::int64) i * blockSize), Steinberg::kResultTrue);
    // The host stops: no call for far longer than its blocks last, however busy the machine.
    juce::Thread::sleep (500);

    struct Row
    {
        const char* name;
        const char* parameter;
        const char* text;
        int latency;
    };
    const Row rows[] = {
        { "Intensity 1 to 2", "Intensity", "2", 2400 },
        { "Intensity 2 to 0", "Intensity", "0", 48 },
        { "Algorithm 0 to 1", "Algorithm", "1", 0 },
    };
    for (const auto& row : rows)
    {
        SCOPED_TRACE (row.name);
        const auto restartsBefore = host.count();
        set (row.parameter, row.text);
        EXPECT_EQ ((int) processor.getLatencySamples(), row.latency);
        EXPECT_TRUE (host.waitFor (row.latency, restartsBefore)) << "no restart told the host";
    }
}
