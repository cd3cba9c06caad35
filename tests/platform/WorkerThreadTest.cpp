#include "platform/WorkerThread.h"

#include <gtest/gtest.h>
#include <juce_core/juce_core.h>

#include <atomic>

namespace
{
// Longer than any test may run: a pause that nothing cuts short hangs the test.
constexpr int forever = 24 * 60 * 60 * 1000;

// A work that says when it pauses and when it has returned, and how its pause ended.
struct PausingWork
{
    juce::WaitableEvent pausing { true };
    juce::WaitableEvent resumed { true };
    std::atomic<bool> returned { false };
    std::atomic<bool> pauseGoesOn { true };
    std::atomic<bool> stopSeen { false };

    std::function<void()> body()
    {
        return [this]
        {
            pausing.signal();
            pauseGoesOn = WorkerThread::pause (forever);
            stopSeen = WorkerThread::stopRequested();
            resumed.signal();
            returned = true;
        };
    }
};
} // namespace

TEST (WorkerThread, StopEndsEveryWorkStartedAndWaitsForIt)
{
    PausingWork first, second;
    WorkerThread worker ("Test worker");
    ASSERT_TRUE (worker.start (first.body()));
    ASSERT_TRUE (worker.start (second.body())); // the first is still running
    ASSERT_TRUE (first.pausing.wait (forever));
    ASSERT_TRUE (second.pausing.wait (forever));

    worker.stop();

    for (auto* work : { &first, &second })
    {
        EXPECT_TRUE (work->returned);
        EXPECT_FALSE (work->pauseGoesOn);
        EXPECT_TRUE (work->stopSeen);
    }

    // A work started after a stop runs, unstopped, until the destructor stops it.
    PausingWork third;
    {
        WorkerThread again ("Test worker");
        ASSERT_TRUE (again.start (third.body()));
        ASSERT_TRUE (third.pausing.wait (forever));
        EXPECT_FALSE (third.returned);
    }
    EXPECT_TRUE (third.returned);
    EXPECT_TRUE (third.stopSeen);
    EXPECT_FALSE (WorkerThread::stopRequested()); // asked on a thread that is no worker
}

TEST (WorkerThread, WakeCutsAPauseShortWithoutStopping)
{
    PausingWork work;
    WorkerThread worker ("Test worker");
    ASSERT_TRUE (worker.start (work.body()));
    ASSERT_TRUE (work.pausing.wait (forever));

    worker.wake();

    ASSERT_TRUE (work.resumed.wait (forever));
    EXPECT_TRUE (work.pauseGoesOn);
    EXPECT_FALSE (work.stopSeen);
}
