#pragma once

#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

// A background thread of this module's own that never outlives the module. Its owner stops it,
// and so does its destructor. One still running when the host leaves the module (stopAll), or
// when the module's static objects are destroyed (a host that exits without releasing the
// instance that started it), is stopped and waited for then, before the framework's static
// objects go, its string pool among them.
//
// The work looks at stopRequested() between its steps and pauses only through pause(), which a
// stop cuts short, so a stop waits for one step at most.
//
// Threads: start, stop and wake from any thread but a worker's own; never while holding a lock
// the work takes, since stop waits for the work to end.
class WorkerThread
{
public:
    // name: the thread's name as debuggers and the system show it (at most 15 characters).
    explicit WorkerThread (std::string name);
    // Stops the work and waits for its end.
    ~WorkerThread();

    // Runs work on a new thread; a work started before and still ending is waited for later.
    // False, with nothing started, when no thread can be had or the module is being unloaded.
    bool start (std::function<void()> work);
    // Asks every work started here to stop, cuts its pause short and waits until its thread has ended.
    void stop();
    // Cuts the current (or next) pause of the work started last short, without stopping it.
    void wake();

    // For the work: whether its thread was asked to stop (false on any other thread).
    static bool stopRequested() noexcept;
    // For the work: waits up to milliseconds, less when woken or stopped; false when stopped.
    // On any other thread, a plain sleep.
    static bool pause (int milliseconds);

    // Stops every running work of the module and waits for each: the host leaves the module
    // and may unload it next (where waiting, as on Windows, could no longer be done safely).
    // Works may start again afterwards. Any thread but a worker's.
    static void stopAll();

    struct Run;

private:
    const std::string name;
    std::mutex mutex;                       // guards runs
    std::vector<std::shared_ptr<Run>> runs; // started and not waited for yet, the last one last

    WorkerThread (const WorkerThread&) = delete;
    WorkerThread& operator= (const WorkerThread&) = delete;
};
