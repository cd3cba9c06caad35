/*
 * Counts the heap allocations and mutex locks that a hosted VST3 plug-in's process call makes, by
 * driving that call from a thread of its own. On Linux builds without a sanitizer it defines the
 * allocation functions and pthread_mutex_lock/trylock itself. Each of these adds one to a
 * thread-local counter while that thread's counting flag is on, then forwards to a sanitizer's
 * allocator if one is loaded, or else to the C library. countAudioThreadCalls fills preallocated
 * PointChanges with random parameter points and turns counting on only around each process call.
 * Meanwhile the calling thread runs whileRunning until the audio thread sets done.
 */
#include "AudioThreadCalls.h"
#include "Vst3ProcessCall.h"

#include <pluginterfaces/vst/ivstaudioprocessor.h>
#include <pluginterfaces/vst/ivstcomponent.h>
#include <pluginterfaces/vst/ivstparameterchanges.h>
#include <pluginterfaces/vst/ivstprocesscontext.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <random>
#include <thread>
#include <vector>

#if JUCE_LINUX && ! defined(__SANITIZE_ADDRESS__) && ! defined(__SANITIZE_THREAD__)
#define COBALT_COUNT_AUDIO_CALLS 1
#include <dlfcn.h>
#include <pthread.h>
#else
#define COBALT_COUNT_AUDIO_CALLS 0
#endif

namespace
{
// Static thread-local storage of the executable: reading it allocates nothing.
thread_local bool counting = false;
// The counters are never reset here, and a thread's copy starts at zero, so the totals read at the
// end cover only the fresh audio thread's counted blocks.
thread_local long allocationCount = 0;
thread_local long lockCount = 0;
} // namespace

#if COBALT_COUNT_AUDIO_CALLS
// The C library's own allocator and mutex behind the host's stand-ins; the dynamic linker binds
// every loaded module's calls to these definitions first (exported: see CMakeLists.txt).
namespace
{
using MutexFunction = int (*) (pthread_mutex_t*);
// Filled on first use; two threads that race both look up the same symbol and store the same
// pointer, so relaxed ordering suffices.
std::atomic<MutexFunction> libraryLock { nullptr }, libraryTryLock { nullptr };

// Counts the call and hands it to the C library's function of that name (the next definition),
// looked up once into next.
int countedLock (std::atomic<MutexFunction>& next, const char* name, pthread_mutex_t* mutex)
{
    auto* function = next.load (std::memory_order_relaxed);
    if (function == nullptr)
    {
        // RTLD_NEXT skips this definition and finds the next one in lookup order, so the call does
        // not come back here.
        function = (MutexFunction) dlsym (RTLD_NEXT, name);
        next.store (function, std::memory_order_relaxed);
    }
    // Counted before the call, so a lock that blocks is counted, and a trylock counts whether it
    // succeeds or not.
    lockCount += counting ? 1 : 0;
    return function (mutex);
}
} // namespace

extern "C"
{
void* __libc_malloc (size_t);
void* __libc_calloc (size_t, size_t);
void* __libc_realloc (void*, size_t);
void* __libc_memalign (size_t, size_t);

// A sanitizer's runtime preloaded under the host (a sanitizer build of the module) brings an
// allocator whose free() every module then calls: the stand-ins allocate from it too, or that
// free() would meet memory it never gave out.
void* __interceptor_malloc (size_t) __attribute__ ((weak));
void* __interceptor_calloc (size_t, size_t) __attribute__ ((weak));
void* __interceptor_realloc (void*, size_t) __attribute__ ((weak));
void* __interceptor_memalign (size_t, size_t) __attribute__ ((weak));

void* malloc (size_t size)
{
    allocationCount += counting ? 1 : 0;
    return __interceptor_malloc != nullptr ? __interceptor_malloc (size) : __libc_malloc (size);
}

void* calloc (size_t count, size_t size)
{
    allocationCount += counting ? 1 : 0;
    return __interceptor_calloc != nullptr ? __interceptor_calloc (count, size) : __libc_calloc (count, size);
}

void* realloc (void* pointer, size_t size)
{
    allocationCount += counting ? 1 : 0;
    return __interceptor_realloc != nullptr ? __interceptor_realloc (pointer, size) : __libc_realloc (pointer, size);
}

void* memalign (size_t alignment, size_t size)
{
    allocationCount += counting ? 1 : 0;
    return __interceptor_memalign != nullptr ? __interceptor_memalign (alignment, size) : __libc_memalign (alignment, size);
}

// Served by the same memalign path as memalign itself.
void* aligned_alloc (size_t alignment, size_t size)
{
    allocationCount += counting ? 1 : 0;
    return __interceptor_memalign != nullptr ? __interceptor_memalign (alignment, size) : __libc_memalign (alignment, size);
}

int posix_memalign (void** out, size_t alignment, size_t size)
{
    allocationCount += counting ? 1 : 0;
    // Rejects alignments below pointer size or not a power of two: for 24, 24 & 23 is 16, which is
    // not 0, so EINVAL. The call is counted even then, since counting comes first.
    if (alignment < sizeof (void*) || (alignment & (alignment - 1)) != 0)
        return EINVAL;
    void* pointer = __interceptor_memalign != nullptr ? __interceptor_memalign (alignment, size) : __libc_memalign (alignment, size);
    if (pointer == nullptr)
        return ENOMEM;
    *out = pointer;
    // out is written only on success.
    return 0;
}

// Only lock and trylock are replaced here; unlocking is not counted.
int pthread_mutex_lock (pthread_mutex_t* mutex)
{
    return countedLock (libraryLock, "pthread_mutex_lock", mutex);
}

int pthread_mutex_trylock (pthread_mutex_t* mutex)
{
    return countedLock (libraryTryLock, "pthread_mutex_trylock", mutex);
}
}
#endif

namespace cdhost
{
namespace
{
// At 48 kHz a block is about 5.3 ms, so with a point every 96 samples two or three points land in
// each block.
constexpr int blockLength = 256;
// Per-parameter capacity per block; addPoint refuses more, so no block needs to allocate.
constexpr int mostPoints = 8;

// The points of one parameter in one block, in storage that exists before the block.
class PointQueue : public Steinberg::Vst::IParamValueQueue
{
public:
    Steinberg::Vst::ParamID id = 0;
    int count = 0;
    std::array<std::pair<Steinberg::int32, double>, mostPoints> points {};

    Steinberg::Vst::ParamID PLUGIN_API getParameterId() override { return id; }
    Steinberg::int32 PLUGIN_API getPointCount() override { return count; }
    Steinberg::tresult PLUGIN_API getPoint (Steinberg::int32 index, Steinberg::int32& offset, Steinberg::Vst::ParamValue& value) override
    {
        if (index < 0 || index >= count)
            return Steinberg::kResultFalse;
        offset = points[(size_t) index].first;
        value = points[(size_t) index].second;
        return Steinberg::kResultTrue;
    }
    Steinberg::tresult PLUGIN_API addPoint (Steinberg::int32 offset, Steinberg::Vst::ParamValue value, Steinberg::int32& index) override
    {
        if (count >= mostPoints)
            return Steinberg::kResultFalse;
        index = count;
        points[(size_t) count++] = { offset, value };
        return Steinberg::kResultTrue;
    }
    Steinberg::tresult PLUGIN_API queryInterface (const Steinberg::TUID, void** obj) override
    {
        *obj = nullptr;
        return Steinberg::kNoInterface;
    }
    // Reference counting does nothing and frees nothing: the queues belong to the PointChanges
    // vector that holds them.
    Steinberg::uint32 PLUGIN_API addRef() override { return 1; }
    Steinberg::uint32 PLUGIN_API release() override { return 1; }
};

// The changes of one block: a queue per parameter that has points, in storage made before the
// blocks for as many parameters as there are.
class PointChanges : public Steinberg::Vst::IParameterChanges
{
public:
    // Every queue is made here, one slot per parameter, so addParameterData never grows the vector
    // during a block.
    explicit PointChanges (size_t parameters) : queues (parameters) {}

    Steinberg::int32 PLUGIN_API getParameterCount() override { return count; }
    Steinberg::Vst::IParamValueQueue* PLUGIN_API getParameterData (Steinberg::int32 index) override
    {
        return index >= 0 && index < count ? &queues[(size_t) index] : nullptr;
    }
    Steinberg::Vst::IParamValueQueue* PLUGIN_API addParameterData (const Steinberg::Vst::ParamID& id, Steinberg::int32& index) override
    {
        // Linear search, so a parameter that already has a queue this block gets the same queue
        // back, with index set to its slot.
        for (index = 0; index < count; ++index)
            if (queues[(size_t) index].id == id)
                return &queues[(size_t) index];
        // Returns null once every slot is in use, rather than growing the vector.
        if ((size_t) count >= queues.size())
            return nullptr;
        auto& queue = queues[(size_t) count];
        queue.id = id;
        // A reused slot still holds its old points in storage; resetting count drops them.
        queue.count = 0;
        index = count++;
        return &queue;
    }
    Steinberg::tresult PLUGIN_API queryInterface (const Steinberg::TUID, void** obj) override
    {
        *obj = nullptr;
        return Steinberg::kNoInterface;
    }
    Steinberg::uint32 PLUGIN_API addRef() override { return 1; }
    Steinberg::uint32 PLUGIN_API release() override { return 1; }

    // Forgets all queues without freeing them; their slots are reused by later addParameterData
    // calls.
    void clear() { count = 0; }

private:
    Steinberg::int32 count = 0;
    std::vector<PointQueue> queues;
};
} // namespace

bool canCountAudioThreadCalls()
{
    return COBALT_COUNT_AUDIO_CALLS != 0;
}

void countOnThisThread (bool on)
{
    counting = on;
}

long allocationsOnThisThread()
{
    return allocationCount;
}

long locksOnThisThread()
{
    return lockCount;
}

bool countAudioThreadCalls (HostedPlugin& plugin, int blocks, const std::function<void()>& whileRunning,
                            AudioThreadCalls& result, juce::String& error)
{
    // Cleared first, so a failed call leaves no counts from an earlier run.
    result = {};
    struct ComponentOf : juce::ExtensionsVisitor
    {
        void visitVST3Client (const VST3Client& client) override { component = static_cast<Steinberg::Vst::IComponent*> (client.getIComponentPtr()); }
        Steinberg::Vst::IComponent* component = nullptr;
    } visitor;
    plugin.instance->getExtensions (visitor);
    auto* component = visitor.component;
    Steinberg::Vst::IAudioProcessor* processor = nullptr;
    // A successful queryInterface hands over a reference to processor, which each later return
    // path releases.
    if (component == nullptr || component->queryInterface (Steinberg::Vst::IAudioProcessor::iid, (void**) &processor) != Steinberg::kResultOk
        || processor == nullptr)
    {
        error = "the plug-in has no VST3 audio processor to call";
        return false;
    }

    std::vector<Steinberg::Vst::ParamID> ids;
    // Only parameters that the framework hosts carry an ID here, and the bypass is skipped, so
    // random points never switch bypass.
    for (auto* parameter : plugin.instance->getParameters())
        if (auto* hosted = dynamic_cast<juce::HostedAudioProcessorParameter*> (parameter))
            if (parameter != plugin.instance->getBypassParameter())
                ids.push_back ((Steinberg::Vst::ParamID) hosted->getParameterID().getLargeIntValue());
    if (ids.empty())
    {
        processor->release();
        error = "the plug-in has no parameters to automate";
        return false;
    }

    // Falls back to 48000 Hz when the plug-in reports no positive sample rate.
    const double sampleRate = plugin.instance->getSampleRate() > 0.0 ? plugin.instance->getSampleRate() : 48000.0;
    std::atomic<bool> done { false };
    bool failed = false;

    std::thread audio ([&] {
        std::array<std::vector<float>, 2> in, out;
        for (auto* side : { &in, &out })
            for (auto& channel : *side)
                channel.assign ((size_t) blockLength, 0.0f);
        float* inputs[] { in[0].data(), in[1].data() };
        float* outputs[] { out[0].data(), out[1].data() };
        PointChanges changes (ids.size());
        std::mt19937 rng { 1234 };
        // ids is non-empty at this point, so the range 0 to size minus 1 is valid.
        std::uniform_int_distribution<size_t> whichParameter (0, ids.size() - 1);
        std::uniform_real_distribution<double> whichValue (0.0, 1.0);
        // At 48000 Hz this is 96 samples between points.
        const auto pointEvery = (juce::int64) std::lround (sampleRate * 0.002);
        juce::int64 position = 0, nextPoint = 0;
        double phase = 0.0;

        // Block -1, not counted, sets every parameter to the middle of its range: each run
        // starts from the same values, so the same points make the same changes.
        for (int block = -1; block < blocks && ! failed; ++block)
        {
            // A 110 Hz sawtooth at ±0.3 on both channels; phase carries over, so the wave runs on
            // unbroken across blocks.
            for (int i = 0; i < blockLength; ++i)
            {
                phase += 110.0 / sampleRate;
                phase -= std::floor (phase);
                in[0][(size_t) i] = in[1][(size_t) i] = (float) (0.3 * (2.0 * phase - 1.0));
            }

            changes.clear();
            for (const auto id : ids)
            {
                Steinberg::int32 index = 0;
                // Only block -1 gives each parameter a queue with one point at 0.5 at offset 0.
                if (auto* queue = block < 0 ? changes.addParameterData (id, index) : nullptr)
                    queue->addPoint (0, 0.5, index);
            }
            // Points fall every pointEvery samples along the timeline. For example, with position
            // 256 and nextPoint 288, the offsets are 32, 128 and 224; then 576 reaches 512 and the
            // loop stops.
            for (; block >= 0 && nextPoint < position + blockLength; nextPoint += pointEvery)
            {
                Steinberg::int32 index = 0;
                if (auto* queue = changes.addParameterData (ids[whichParameter (rng)], index))
                    if (queue->addPoint ((Steinberg::int32) (nextPoint - position), whichValue (rng), index) == Steinberg::kResultTrue)
                        ++result.points;
            }

            // Counting covers only the process call, so the setup work in this lambda never
            // counts.
            counting = block >= 0;
            const auto processed = processPlayingStereo (*processor, inputs, outputs, blockLength, position, sampleRate, &changes);
            counting = false;
            failed = processed != Steinberg::kResultOk;
            position += blockLength;
            // After block -1 no points were placed, so nextPoint moves from 0 up to 256 and block
            // 0 gets its first point at offset 0.
            nextPoint = std::max (nextPoint, position);
            result.blocks += block >= 0 ? 1 : 0;
            // Paced, so the plug-in's timers run between the blocks as they do beside a real host.
            std::this_thread::sleep_for (std::chrono::milliseconds (1));
        }

        // Read on the audio thread itself, because the counters are thread-local.
        result.allocations = allocationCount;
        result.locks = lockCount;
        // Set after result is written, so the main thread's loop ends only once the counts are in
        // place.
        done = true;
    });

    // whileRunning is called back to back with no wait, so it sets the pace of this loop.
    while (! done.load())
        whileRunning();
    audio.join();
    // Released only after join, since the audio thread uses processor until it ends.
    processor->release();

    if (failed)
        error = "the plug-in's process call failed";
    return ! failed;
}
} // namespace cdhost
