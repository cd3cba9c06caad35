#include "platform/WorkerThread.h"

#include <juce_core/juce_core.h>

#include <atomic>
#include <thread>

struct WorkerThread::Run
{
    std::atomic<bool> stopping { false };
    std::atomic<bool> ended { false }; // the work has returned: a wait for the thread is short
    juce::WaitableEvent wakeUp;
    std::mutex joining;                // one wait for the thread at a time
    std::thread thread;

    void requestStop()
    {
        stopping = true;
        wakeUp.signal();
    }

    void join();
};

namespace
{
// The work of the thread that runs it; none on other threads.
thread_local WorkerThread::Run* currentRun = nullptr;

// Set when the module's static objects begin to go: no worker starts after that.
std::atomic<bool> workersClosed { false };

// Asks every run to stop first, so that they end together, then waits for each.
void stopAndWait (const std::vector<std::shared_ptr<WorkerThread::Run>>& runs)
{
    for (const auto& run : runs)
        run->requestStop();

    for (const auto& run : runs)
        run->join();
}

// Every run of the module not waited for yet, so that the module's end waits for them.
class WorkerRegistry
{
public:
    WorkerRegistry()
    {
        // Static objects made before this one are destroyed after it: the pool that the works'
        // strings, identifiers and XML names come from outlives the wait for the works.
        juce::StringPool::getGlobalPool();
    }

    ~WorkerRegistry()
    {
        workersClosed = true;
        stopRunning();
    }

    void stopRunning()
    {
        std::vector<std::shared_ptr<WorkerThread::Run>> running;

        {
            const std::lock_guard<std::mutex> guard (mutex);
            running.swap (runs);
        }

        stopAndWait (running);
    }

    void add (std::shared_ptr<WorkerThread::Run> run)
    {
        const std::lock_guard<std::mutex> guard (mutex);
        runs.push_back (std::move (run));
    }

    void remove (const WorkerThread::Run* run)
    {
        const std::lock_guard<std::mutex> guard (mutex);

        for (auto it = runs.begin(); it != runs.end(); ++it)
        {
            if (it->get() == run)
            {
                runs.erase (it);
                return;
            }
        }
    }

private:
    std::mutex mutex;
    std::vector<std::shared_ptr<WorkerThread::Run>> runs;
};

// Made by the first start, after the framework objects that its work uses (see the constructor).
WorkerRegistry& workerRegistry()
{
    static WorkerRegistry registry;
    return registry;
}

void forgetRun (const WorkerThread::Run* run)
{
    if (! workersClosed)
        workerRegistry().remove (run);
}
} // namespace

void WorkerThread::Run::join()
{
    // A work that stops its own thread ends when it returns.
    jassert (currentRun != this);

    const std::lock_guard<std::mutex> guard (joining);

    if (thread.joinable() && currentRun != this)
        thread.join();
}

WorkerThread::WorkerThread (std::string threadName) : name (std::move (threadName)) {}

WorkerThread::~WorkerThread()
{
    stop();
}

bool WorkerThread::start (std::function<void()> work)
{
    if (workersClosed)
        return false;

    const std::lock_guard<std::mutex> guard (mutex);

    // Works that have returned are at their threads' very end: waiting for them is short.
    for (auto it = runs.begin(); it != runs.end();)
    {
        if ((*it)->ended)
        {
            (*it)->join();
            forgetRun (it->get());
            it = runs.erase (it);
        }
        else
        {
            ++it;
        }
    }

    std::shared_ptr<Run> run;

    try
    {
        run = std::make_shared<Run>();
        runs.reserve (runs.size() + 1);
        workerRegistry().add (run);

        const std::lock_guard<std::mutex> joining (run->joining);
        run->thread = std::thread ([run = run.get(), threadName = name, work = std::move (work)]
        {
            juce::Thread::setCurrentThreadName (threadName);
            currentRun = run;

            try
            {
                work();
            }
            catch (...)
            {
            }

            run->ended = true;
        });
    }
    catch (...)
    {
        if (run != nullptr)
            forgetRun (run.get());

        return false;
    }

    runs.push_back (std::move (run));
    return true;
}

void WorkerThread::stop()
{
    std::vector<std::shared_ptr<Run>> stopping;

    {
        const std::lock_guard<std::mutex> guard (mutex);
        stopping.swap (runs);
    }

    stopAndWait (stopping);

    for (const auto& run : stopping)
        forgetRun (run.get());
}

void WorkerThread::wake()
{
    const std::lock_guard<std::mutex> guard (mutex);

    if (! runs.empty())
        runs.back()->wakeUp.signal();
}

bool WorkerThread::stopRequested() noexcept
{
    return currentRun != nullptr && currentRun->stopping;
}

void WorkerThread::stopAll()
{
    if (! workersClosed)
        workerRegistry().stopRunning();
}

bool WorkerThread::pause (int milliseconds)
{
    if (currentRun == nullptr)
    {
        juce::Thread::sleep (milliseconds);
        return true;
    }

    if (! currentRun->stopping)
        currentRun->wakeUp.wait (milliseconds);

    return ! currentRun->stopping;
}
