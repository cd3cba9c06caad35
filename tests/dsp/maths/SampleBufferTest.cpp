#include "dsp/maths/SampleBuffer.h"

#include "tests/support/PageFaults.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{
#if defined(__linux__)
// Writes a sample on every page, as a block does, and counts the page faults that took.
long faultsWritingEveryPage (float* samples, int length)
{
    const auto before = PageFaults::ofThisThread();
    for (int i = 0; i < length; i += 256)
        static_cast<volatile float*> (samples)[i] = 1.0f;
    return PageFaults::ofThisThread() - before;
}
#endif
} // namespace

// After a fork elsewhere in the process, the audio thread writes its buffers without a page
// fault (each would cost it up to a quarter of a millisecond in a virtual machine), where the
// same writes to ordinary heap memory take one per page.
TEST (SampleBuffer, WritesAfterAForkTakeNoPageFault)
{
#if defined(__linux__)
    constexpr int length = 64 * 1024; // 64 pages
    SampleBuffer buffer (length, 0.5f);
    std::vector<float> heap ((size_t) length, 0.5f);
    EXPECT_EQ (faultsWritingEveryPage (buffer.data(), length), 0) << "touched first at construction";

    ASSERT_TRUE (PageFaults::startChildProcess());
    EXPECT_GE (faultsWritingEveryPage (heap.data(), length), length / 1024) << "the fork made ordinary pages copy-on-write";
    EXPECT_EQ (faultsWritingEveryPage (buffer.data(), length), 0);
    EXPECT_EQ (buffer[1], 0.5f);
    EXPECT_EQ (buffer[length - 1], 0.5f);
#else
    GTEST_SKIP() << "a fork is Linux's";
#endif
}

// A batch host may fork workers that go on with the instances it made: each child has its own
// copy of the buffers, and what it writes stays its own.
TEST (SampleBuffer, AChildProcessGoesOnWithItsOwnCopy)
{
#if defined(__linux__)
    constexpr int length = 16 * 1024;
    SampleBuffer buffer (length, 0.5f);
    const auto child = fork();
    if (child == 0)
    {
        const bool copied = buffer[1] == 0.5f && buffer[length - 1] == 0.5f;
        for (int i = 0; i < length; ++i)
            buffer[i] = 2.0f;
        _exit (copied && buffer[length - 1] == 2.0f ? 0 : 1);
    }
    ASSERT_GT (child, 0);
    int status = -1;
    ASSERT_EQ (waitpid (child, &status, 0), child);
    EXPECT_TRUE (WIFEXITED (status)) << "the child ended by signal " << (WIFSIGNALED (status) ? WTERMSIG (status) : 0);
    EXPECT_EQ (WIFEXITED (status) ? WEXITSTATUS (status) : -1, 0);
    EXPECT_EQ (buffer[1], 0.5f);
    EXPECT_EQ (buffer[length - 1], 0.5f);
#else
    GTEST_SKIP() << "a fork is Linux's";
#endif
}
