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
