/*
 * Runs a plug-in for a fixed time under the load a live host puts on it, and reports how long each
 * audio block took. An audio thread paces 256-sample blocks to the monotonic clock, feeds in a
 * looped demo phrase and moves random parameters. For every block it records wall time, thread CPU
 * time, kernel time, page faults, involuntary switches, allocations and locks into a log allocated
 * in advance. Alongside it, a watchdog thread samples the audio thread's stack through SIGUSR2
 * when a block runs long, a state thread saves and restores state, and the calling thread drives
 * the editor, each noting timestamped events. After all threads join, the log is written as CSV
 * and summarised with quantiles and the ten blocks with the most CPU time.
 */
#include "Soak.h"

#include "AudioThreadCalls.h"
#include "DemoPhrase.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <cstdio>
#include <iostream>
#include <mutex>
#include <thread>
#include <vector>

#include <csignal>
#include <execinfo.h>
#include <pthread.h>
#include <sched.h>
#include <sys/resource.h>
#include <time.h>
#include <unistd.h>

namespace cdhost
{
namespace
{
// Every block is this many samples. At 48 kHz that is 256 / 48000 = 5.33 ms of audio, which is the
// budget each block's times are compared against.
constexpr int blockLength = 256;
// A block still running this long (wall time) has the audio thread's stack sampled, and again
// every as long after, a few times at most.
constexpr double sampleAfterMs = 10.0;
// The watchdog takes at most this many stacks per block. With sampleAfterMs at 10, a block still
// running is sampled at 10, 20, 30 and 40 ms and then left alone.
constexpr int mostSamplesPerBlock = 4;
// The preset navigator's next arrow, in fractions of the editor.
constexpr float nextArrowX = 0.613f, nextArrowY = 0.056f;

// Milliseconds on the monotonic clock, which wall-clock adjustments do not move. Every time in the
// soak is a difference of two of these readings.
double monotonicMs()
{
    timespec t {};
    clock_gettime (CLOCK_MONOTONIC, &t);
    return (double) t.tv_sec * 1.0e3 + (double) t.tv_nsec * 1.0e-6;
}

// Milliseconds of CPU time on the given clock: the calling thread's own clock in the audio thread,
// or the audio thread's clock from pthread_getcpuclockid in the watchdog.
double cpuMs (clockid_t clock)
{
    timespec t {};
    clock_gettime (clock, &t);
    return (double) t.tv_sec * 1.0e3 + (double) t.tv_nsec * 1.0e-6;
}

// One audio block's figures, each the difference of a counter read just before and just after
// processBlock. The log holds one per block and is sized before the audio thread starts, so
// filling an entry there needs no allocation.
struct Block
{
    double startMs = 0.0; // since the soak began
    float wallMs = 0.0f, cpuMs = 0.0f, systemMs = 0.0f;
    int minorFaults = 0, majorFaults = 0, involuntarySwitches = 0, allocations = 0, locks = 0;
};

// eventKinds is not an event but the number of kinds, and it sizes eventCounts.
enum Event
{
    click,
    restore,
    save,
    reopen,
    child,
    eventKinds
};
constexpr const char* eventNames[] { "click", "restore", "save", "reopen", "child" };

// The audio thread's stack, taken in its own signal handler (backtrace is safe there once it
// has run once outside, which loads what it needs).
std::array<void*, 64> sampledFrames {};
// The number of frames the handler stored, or -1 while a requested sample has not arrived. The
// watchdog resets it to -1 before each signal and then polls it.
std::atomic<int> sampledCount { -1 };

// This handler runs on the audio thread because the watchdog sends SIGUSR2 to that thread alone
// with pthread_kill. The frames are therefore that thread's stack at that moment.
void sampleStack (int)
{
    sampledCount.store (backtrace (sampledFrames.data(), (int) sampledFrames.size()));
}

// Per-thread counters that are cumulative since the thread began. A block's figures are the
// difference of two readings.
struct Usage
{
    long minor = 0, major = 0, involuntary = 0;
    double systemMs = 0.0; // in the kernel (page faults, system calls)
};

// RUSAGE_THREAD reports on the calling thread only, so this must run on the audio thread for the
// figures to be that thread's. ru_nivcsw counts only the switches where the scheduler took the CPU
// away.
Usage threadUsage()
{
    rusage usage {};
    getrusage (RUSAGE_THREAD, &usage);
    return { usage.ru_minflt, usage.ru_majflt, usage.ru_nivcsw,
             (double) usage.ru_stime.tv_sec * 1.0e3 + (double) usage.ru_stime.tv_usec * 1.0e-3 };
}
} // namespace

bool runSoak (HostedPlugin& plugin, EditorSession& session, const SoakOptions& options, juce::String& error)
{
    auto& instance = *plugin.instance;
    // The instance's rate when it has been prepared, otherwise 48 kHz for the pacing.
    const double rate = instance.getSampleRate() > 0.0 ? instance.getSampleRate() : 48000.0;
    const double blockMs = 1000.0 * blockLength / rate;
    // At least one block, so the quantiles always have a value. For example, 60 s at 48 kHz gives
    // 60000 / 5.333 = 11250 blocks.
    const auto blocks = (size_t) std::max (1.0, options.seconds * 1000.0 / blockMs);
    std::vector<Block> log (blocks);

    // The instance holds a raw pointer to this transport until setPlayHead (nullptr) at the end.
    // The audio thread advances its samplePosition after each block.
    auto transport = std::make_shared<PlayingTransport>();
    transport->sampleRate = rate;
    instance.setPlayHead (transport.get());

    // The demo phrase, looped.
    std::vector<float> phrase ((size_t) (rate * demoPhraseNoteSeconds * demoPhraseLength));
    // Rendered once here, before the audio thread starts, and only read there.
    renderDemoPhrase (phrase.data(), (int) phrase.size(), rate);

    // The state and message threads write events and eventCounts through note, under this lock.
    // They are read only after every thread has joined.
    std::mutex eventsLock;
    std::vector<std::pair<double, Event>> events;
    std::array<long, eventKinds> eventCounts {};
    const auto start = monotonicMs();
    // Stamps each event in ms since start, the same base as the block log's startMs, so the two
    // can be compared.
    const auto note = [&] (Event kind) {
        const std::lock_guard<std::mutex> lock (eventsLock);
        events.emplace_back (monotonicMs() - start, kind);
        ++eventCounts[(size_t) kind];
    };

    // Set by the audio thread after its last block; it ends the watchdog, state and editor loops.
    std::atomic<bool> done { false };
    // Together with blockIndex, this lets the watchdog tell one long block from the next one.
    std::atomic<double> blockStarted { 0.0 }; // 0: between blocks
    std::atomic<long> blockIndex { -1 };
    // realtime and late are written only by the audio thread and read after it joins.
    bool realtime = false;
    long late = 0;
    pthread_t audioHandle {};
    // The watchdog needs audioHandle, which the audio thread writes, so the caller waits for this
    // flag before starting the watchdog.
    std::atomic<bool> audioReady { false };

    void* warm[4];
    // One call outside the handler before it is installed, which is the condition the comment on
    // sampledFrames relies on.
    backtrace (warm, 4);
    struct sigaction action {};
    action.sa_handler = sampleStack;
    sigemptyset (&action.sa_mask);
    // With SA_RESTART, system calls that the signal interrupts on the audio thread resume instead
    // of failing with EINTR.
    action.sa_flags = SA_RESTART;
    struct sigaction previous {};
    // The previous action is kept and put back once the threads have joined.
    sigaction (SIGUSR2, &action, &previous);

    std::thread audio ([&] {
        audioHandle = pthread_self();
        pthread_setname_np (audioHandle, "soak audio");
        sched_param priority {};
        // Ten below the highest FIFO priority. When the system refuses it, the thread stays at
        // normal priority and the summary says so.
        priority.sched_priority = sched_get_priority_max (SCHED_FIFO) - 10;
        realtime = pthread_setschedparam (pthread_self(), SCHED_FIFO, &priority) == 0;
        audioReady = true;

        // At least two channels, so a plug-in that reports fewer outputs still gets a stereo
        // buffer. The same phrase sample goes to every channel.
        juce::AudioBuffer<float> buffer (std::max (2, instance.getTotalNumOutputChannels()), blockLength);
        juce::MidiBuffer midi;
        juce::Random random (20261216);
        auto parameters = instance.getParameters();
        auto* bypass = instance.getBypassParameter();
        // A move every 2 ms of audio. At 48 kHz that is round(96.0) = 96 samples, so moves fall at
        // 0, 96 and 192 in block 0 and at 576 and 672 in block 2: two or three per block.
        const auto moveEvery = (juce::int64) std::lround (rate * 0.002);
        juce::int64 position = 0, nextMove = 0;
        size_t phrasePosition = 0;
        const auto cpuClock = CLOCK_THREAD_CPUTIME_ID;

        for (size_t b = 0; b < blocks; ++b)
        {
            // Each block is due at a fixed offset from start, not from the end of the previous
            // block, so a late block does not shift the blocks after it. A block that is already
            // overdue starts at once.
            const auto due = start + (double) b * blockMs;
            const auto wait = due - monotonicMs();
            if (wait > 0.0)
            {
                timespec until {};
                const auto dueNs = (long long) (due * 1.0e6);
                until.tv_sec = (time_t) (dueNs / 1000000000LL);
                until.tv_nsec = (long) (dueNs % 1000000000LL);
                clock_nanosleep (CLOCK_MONOTONIC, TIMER_ABSTIME, &until, nullptr);
            }

            for (int i = 0; i < blockLength; ++i)
            {
                for (int c = 0; c < buffer.getNumChannels(); ++c)
                    buffer.setSample (c, i, phrase[phrasePosition]);
                phrasePosition = (phrasePosition + 1) % phrase.size();
            }
            // The moves are made on the audio thread just before processBlock. A pick that lands
            // on the bypass parameter is skipped, not redrawn, so bypass is never moved.
            for (; nextMove < position + blockLength; nextMove += moveEvery)
                if (auto* p = parameters[random.nextInt (parameters.size())]; p != bypass)
                    p->setValueNotifyingHost (random.nextFloat());

            const auto usageBefore = threadUsage();
            const auto allocationsBefore = allocationsOnThisThread();
            const auto locksBefore = locksOnThisThread();
            const auto wallBefore = monotonicMs();
            const auto cpuBefore = cpuMs (cpuClock);
            // blockIndex is stored before blockStarted, and the watchdog reads blockStarted first.
            // When the watchdog sees a new start time, it therefore reads that block's index with
            // it.
            blockIndex = (long) b;
            blockStarted = wallBefore;
            // Counting covers processBlock only, so the parameter moves above do not show in a
            // block's allocations or locks.
            countOnThisThread (true);
            instance.processBlock (buffer, midi);
            countOnThisThread (false);
            // Zeroed at once so the watchdog stops sampling a block that has finished.
            blockStarted = 0.0;
            const auto cpuAfter = cpuMs (cpuClock);
            const auto wallAfter = monotonicMs();
            const auto usageAfter = threadUsage();
            midi.clear();
            position += blockLength;
            // The play head reports the position at which the next block starts.
            transport->samplePosition = position;

            auto& entry = log[b];
            entry.startMs = wallBefore - start;
            entry.wallMs = (float) (wallAfter - wallBefore);
            entry.cpuMs = (float) (cpuAfter - cpuBefore);
            entry.systemMs = (float) (usageAfter.systemMs - usageBefore.systemMs);
            entry.minorFaults = (int) (usageAfter.minor - usageBefore.minor);
            entry.majorFaults = (int) (usageAfter.major - usageBefore.major);
            entry.involuntarySwitches = (int) (usageAfter.involuntary - usageBefore.involuntary);
            entry.allocations = (int) (allocationsOnThisThread() - allocationsBefore);
            entry.locks = (int) (locksOnThisThread() - locksBefore);
            // A block is late when it finishes more than one block length after it was due, which
            // at 48 kHz means more than 5.33 ms past its due time.
            late += wallAfter > due + blockMs ? 1 : 0;
        }
        done = true;
    });
    while (! audioReady.load())
        std::this_thread::yield();

    // The watchdog: the stack of a block that runs long, with the CPU time it took so far.
    std::thread watchdog ([&] {
        clockid_t audioClock {};
        // The audio thread's CPU clock, so its CPU time can be read from this thread.
        pthread_getcpuclockid (audioHandle, &audioClock);
        long sampledBlock = -1;
        int samples = 0;
        double blockCpu = 0.0;
        while (! done.load())
        {
            std::this_thread::sleep_for (std::chrono::milliseconds (1));
            const auto began = blockStarted.load();
            const auto index = blockIndex.load();
            if (began == 0.0)
                continue;
            // A block seen for the first time only records the audio thread's CPU time; sampling
            // starts on a later pass. Passes come about every millisecond, so the printed CPU
            // figure runs from roughly the block's start.
            if (index != sampledBlock)
            {
                sampledBlock = index;
                samples = 0;
                blockCpu = cpuMs (audioClock);
                continue;
            }
            const auto into = monotonicMs() - began;
            // Sample number n + 1 is taken once the block has run (n + 1) × sampleAfterMs.
            if (samples >= mostSamplesPerBlock || into < sampleAfterMs * (samples + 1))
                continue;
            ++samples;
            sampledCount = -1;
            pthread_kill (audioHandle, SIGUSR2);
            // Waits at most about 100 ms for the handler to store the frames.
            for (int i = 0; i < 100 && sampledCount.load() < 0; ++i)
                std::this_thread::sleep_for (std::chrono::milliseconds (1));
            if (blockIndex.load() != index || blockStarted.load() == 0.0)
                continue; // the block ended meanwhile: the stack is of another moment
            std::fprintf (stderr, "slow block %ld at %.1f s: %.1f ms in, thread CPU %.1f ms since about its start\n", index,
                          (began - start) * 1.0e-3, into, cpuMs (audioClock) - blockCpu);
            // A count of 0, or of -1 when the handler did not answer in time, prints the header
            // line without frames.
            if (const auto count = sampledCount.load(); count > 0)
                backtrace_symbols_fd (sampledFrames.data(), count, STDERR_FILENO);
        }
    });

    // The host's other thread: saves the state and restores one saved a few saves before.
    std::thread stateThread ([&] {
        // A ring of the last eight saved states, from which a restore takes the oldest one still
        // held.
        std::array<juce::MemoryBlock, 8> saved;
        size_t saves = 0;
        // Both schedules advance from their previous due time, not from now, so a delayed pass
        // catches up instead of drifting.
        double nextSave = options.saveEvery * 1000.0, nextRestore = options.restoreEvery * 1000.0;
        while (! done.load())
        {
            const auto now = monotonicMs() - start;
            // A save takes precedence over a restore, and a pass makes at most one of them.
            if (now >= nextSave)
            {
                instance.getStateInformation (saved[saves++ % saved.size()]);
                note (save);
                nextSave += options.saveEvery * 1000.0;
            }
            else if (now >= nextRestore && saves > 0)
            {
                // Until the ring fills, the oldest save is in slot 0. After that it is in the slot
                // the next save will overwrite: after 10 saves, slot 10 % 8 = 2 holds save 3, the
                // earliest of saves 3 to 10.
                const auto& oldest = saved[saves < saved.size() ? 0 : saves % saved.size()];
                instance.setStateInformation (oldest.getData(), (int) oldest.getSize());
                note (restore);
                nextRestore += options.restoreEvery * 1000.0;
            }
            else
                std::this_thread::sleep_for (std::chrono::milliseconds (1));
        }
    });

    // The message thread: the editor runs, a user clicks the next preset and reopens the window.
    bool failed = false;
    // A childEvery of 0 or less puts the first child event beyond any run's length, which turns it
    // off.
    double nextClick = options.clickEvery * 1000.0, nextReopen = options.reopenEvery * 1000.0,
           nextChild = options.childEvery > 0.0 ? options.childEvery * 1000.0 : 1.0e300;
    // The loop also ends on failure, but the audio, watchdog and state threads still run to the
    // full length; only the editor events stop.
    while (! done.load() && ! failed)
    {
        session.pump (5);
        const auto now = monotonicMs() - start;
        // A pass makes at most one event, in the order reopen, child process, click. An event
        // lower in that order that is also due waits for a later pass.
        if (now >= nextReopen)
        {
            session.close();
            failed = ! session.open (error, false);
            note (reopen);
            nextReopen += options.reopenEvery * 1000.0;
        }
        else if (now >= nextChild)
        {
            // What the framework does to ask the desktop for a setting: a child process.
            juce::ChildProcess process;
            if (process.start ("/bin/true"))
                process.waitForProcessToFinish (1000);
            note (child);
            nextChild += options.childEvery * 1000.0;
        }
        else if (now >= nextClick)
        {
            // A failed click is still noted as an event, and it then ends the editor loop.
            if (! session.click (nextArrowX, nextArrowY, false, 1, false))
            {
                error = "cannot click (no XTest extension?)";
                failed = true;
            }
            note (click);
            nextClick += options.clickEvery * 1000.0;
        }
    }
    if (failed)
        std::fprintf (stderr, "error: %s; the soak runs on to its end without the editor\n", error.toRawUTF8());
    // The audio thread ends by its block count, and the other two threads end once it sets done.
    audio.join();
    watchdog.join();
    stateThread.join();
    // The handler is put back only after the audio and watchdog threads have joined, so no SIGUSR2
    // can arrive without it.
    sigaction (SIGUSR2, &previous, nullptr);
    instance.setPlayHead (nullptr);

    // Per block: the time since the last event of each kind before it began.
    std::sort (events.begin(), events.end());
    const auto since = [&] (double at, Event kind) {
        double last = -1.0;
        for (const auto& [time, k] : events)
        {
            if (time > at)
                break;
            if (k == kind)
                last = time;
        }
        // -1 when no event of that kind came before the block.
        return last < 0.0 ? -1.0 : at - last;
    };

    if (options.blockLog != juce::File())
    {
        juce::FileOutputStream out (options.blockLog);
        if (out.openedOk())
        {
            // Rewinding and truncating makes an existing file hold only this run, because a
            // FileOutputStream opened on an existing file starts at its end.
            out.setPosition (0);
            out.truncate();
            out << "block,start_ms,wall_ms,cpu_ms,system_ms,minor_faults,major_faults,involuntary_switches,allocations,locks\n";
            for (size_t b = 0; b < log.size(); ++b)
            {
                const auto& e = log[b];
                out << (int) b << "," << juce::String (e.startMs, 3) << "," << juce::String (e.wallMs, 4) << ","
                    << juce::String (e.cpuMs, 4) << "," << juce::String (e.systemMs, 3) << "," << e.minorFaults << "," << e.majorFaults << ","
                    << e.involuntarySwitches << "," << e.allocations << "," << e.locks << "\n";
            }
        }
    }

    std::vector<float> cpu, wall;
    long faults = 0, faultyBlocks = 0, mostFaults = 0, overCpu = 0, overWall = 0, allocations = 0, allocatingBlocks = 0;
    for (const auto& e : log)
    {
        cpu.push_back (e.cpuMs);
        wall.push_back (e.wallMs);
        faults += e.minorFaults;
        faultyBlocks += e.minorFaults > 0 ? 1 : 0;
        mostFaults = std::max (mostFaults, (long) e.minorFaults);
        overCpu += e.cpuMs > blockMs ? 1 : 0;
        overWall += e.wallMs > blockMs ? 1 : 0;
        allocations += e.allocations;
        allocatingBlocks += e.allocations > 0 ? 1 : 0;
    }
    // Sorts a copy and takes index q × n, clamped to the last element. With 11250 blocks, p99.9 is
    // element 11238 of the sorted values, and q = 1.0 gives the largest value.
    const auto quantile = [] (std::vector<float> values, double q) {
        std::sort (values.begin(), values.end());
        return values[std::min (values.size() - 1, (size_t) (q * (double) values.size()))];
    };
    std::printf ("soak: %.0f s, %zu blocks of %d at %.0f Hz, audio thread %s\n", options.seconds, log.size(), blockLength, rate,
                 realtime ? "SCHED_FIFO" : "normal (SCHED_FIFO refused)");
    std::printf ("events: clicks %ld restores %ld saves %ld reopens %ld child processes %ld\n", eventCounts[click],
                 eventCounts[restore], eventCounts[save], eventCounts[reopen], eventCounts[child]);
    std::printf ("cpu ms: median %.3f p99 %.3f p99.9 %.3f worst %.3f; wall ms: median %.3f p99.9 %.3f worst %.3f\n",
                 quantile (cpu, 0.5), quantile (cpu, 0.99), quantile (cpu, 0.999), quantile (cpu, 1.0), quantile (wall, 0.5),
                 quantile (wall, 0.999), quantile (wall, 1.0));
    std::printf ("over the %.2f ms budget: cpu %ld wall %ld; late blocks %ld; minor faults %ld in %ld blocks (most %ld); "
                 "allocations %ld in %ld blocks\n",
                 blockMs, overCpu, overWall, late, faults, faultyBlocks, mostFaults, allocations, allocatingBlocks);

    // Block indices ordered by CPU time, most first. The ten heaviest are printed with the
    // milliseconds since each kind of event, or -1 where none came before.
    std::vector<size_t> order (log.size());
    for (size_t b = 0; b < order.size(); ++b)
        order[b] = b;
    std::sort (order.begin(), order.end(), [&] (size_t a, size_t b) { return log[a].cpuMs > log[b].cpuMs; });
    std::printf ("slowest blocks by cpu (ms since the last click, restore, save, reopen, child process):\n");
    for (size_t k = 0; k < std::min<size_t> (10, order.size()); ++k)
    {
        const auto& e = log[order[k]];
        std::printf ("  block %zu at %.1f s: cpu %.3f (system %.3f) wall %.3f faults %d/%d switches %d allocations %d locks %d | %.0f %.0f %.0f %.0f %.0f\n",
                     order[k], e.startMs * 1.0e-3, e.cpuMs, e.systemMs, e.wallMs, e.minorFaults, e.majorFaults, e.involuntarySwitches,
                     e.allocations, e.locks, since (e.startMs, click), since (e.startMs, restore), since (e.startMs, save),
                     since (e.startMs, reopen), since (e.startMs, child));
    }
    std::fflush (stdout);
    return ! failed;
}
} // namespace cdhost
