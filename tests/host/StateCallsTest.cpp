#include "HostFixture.h"
#include "ControllerEdits.h"
#include "Vst3EditController.h"

#include <mutex>
#include <thread>
#include <vector>

// A host may hold a lock of its own across a state call that its component handler takes again
// (Ardour does, around setComponentState): a plug-in that calls the host back before the call
// returned freezes it for good. The host must still hear of what the state changed.

namespace
{
// A host's component handler whose session lock the host holds across its state calls, as
// Ardour does. A call back on the thread inside the state call is counted (Ardour would
// freeze there); one from elsewhere waits for the lock, then is recorded with the latency
// it reads.
class LockingHost : public Steinberg::Vst::IComponentHandler
{
public:
    Steinberg::Vst::IAudioProcessor* processor = nullptr;

    // Runs a state call with the session lock held.
    template <typename Call>
    void inStateCall (Call&& call)
    {
        const std::lock_guard<std::mutex> lock (session);
        holder = std::this_thread::get_id();
        call();
        holder = std::thread::id();
    }

    int callsInside() const { return inside.load(); }

    // Waits until a restart after the first `after` ones has had all of flags and read this
    // latency; false when none has within 20 seconds (a fault, not a slow machine).
    bool waitFor (Steinberg::int32 flags, int latency, size_t after)
    {
        for (;;)
        {
            {
                const std::lock_guard<std::mutex> lock (heardLock);
                Steinberg::int32 seen = 0;
                for (auto i = after; i < heard.size(); ++i)
                    if (heard[i].second == latency)
                        seen |= heard[i].first;
                if ((seen & flags) == flags)
                    return true;
            }
            if (! restarted.wait (20000))
                return false;
        }
    }

    size_t count()
    {
        const std::lock_guard<std::mutex> lock (heardLock);
        return heard.size();
    }

    Steinberg::tresult PLUGIN_API restartComponent (Steinberg::int32 flags) override
    {
        if (calledInside())
            return Steinberg::kResultOk;
        const std::lock_guard<std::mutex> lock (session);
        {
            const std::lock_guard<std::mutex> heardGuard (heardLock);
            heard.emplace_back (flags, processor != nullptr ? (int) processor->getLatencySamples() : -1);
        }
        restarted.signal();
        return Steinberg::kResultOk;
    }

    Steinberg::tresult PLUGIN_API beginEdit (Steinberg::Vst::ParamID) override {
        calledInside();
        return Steinberg::kResultOk;
    }
    Steinberg::tresult PLUGIN_API performEdit (Steinberg::Vst::ParamID, Steinberg::Vst::ParamValue) override {
        calledInside();
        return Steinberg::kResultOk;
    }
    Steinberg::tresult PLUGIN_API endEdit (Steinberg::Vst::ParamID) override {
        calledInside();
        return Steinberg::kResultOk;
    }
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
    bool calledInside()
    {
        if (holder.load() != std::this_thread::get_id())
            return false;
        ++inside;
        return true;
    }

    std::mutex session, heardLock;
    std::atomic<std::thread::id> holder {};
    std::atomic<int> inside { 0 };
    std::vector<std::pair<Steinberg::int32, int>> heard;
    juce::WaitableEvent restarted;
};
} // namespace

// Through the module's own interfaces, set up and active at 48 kHz: the host restores a state
// (IComponent::setState, then IEditController::setComponentState) holding its lock. The plug-in
// calls nothing of the host's inside, and afterwards tells it that the values changed, and that
// the latency did, reading the restored one.
TEST (StateCalls, TheHostHearsOfARestoredStateOnlyOnceTheCallReturned)
{
    LockingHost host; // outlives the plug-in, which holds on to it
    hosttest::HandledPlugin hosted (host);
    ASSERT_NO_FATAL_FAILURE (hosted.activateStereo (512));
    auto& plugin = hosted.module();
    auto& processor = hosted.processor();
    auto& set = hosted.edits();
    set ("Algorithm", "0");
    set ("Intensity", "2");
    const auto atExtreme = plugin.componentState();
    set ("Intensity", "1");
    const auto atMedium = plugin.componentState();
    ASSERT_EQ (processor.getLatencySamples(), 479u);

    struct Row
    {
        const char* name;
        const juce::MemoryBlock& state;
        int latency;
        Steinberg::int32 told;
    };
    constexpr auto valuesAndLatency = Steinberg::Vst::kParamValuesChanged | Steinberg::Vst::kLatencyChanged;
    const Row rows[] = {
        { "a state that moves the latency", atExtreme, 2400, valuesAndLatency },
        { "the same state again", atExtreme, 2400, Steinberg::Vst::kParamValuesChanged },
        { "back to the first", atMedium, 479, valuesAndLatency },
    };
    for (const auto& row : rows)
    {
        SCOPED_TRACE (row.name);
        const auto before = host.count();
        host.inStateCall ([&] {
            EXPECT_TRUE (plugin.setComponentState (row.state));
            plugin.handControllerComponentState (row.state);
        });
        EXPECT_EQ (host.callsInside(), 0) << "the plug-in called the host inside a state call";
        EXPECT_EQ ((int) processor.getLatencySamples(), row.latency);
        EXPECT_TRUE (host.waitFor (row.told, row.latency, before)) << "the host never heard what the state changed";
    }
}
