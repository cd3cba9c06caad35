#pragma once

// Counts heap allocations made by the calling thread while a counter is alive.
// The test binary replaces the global operator new for this; use it to prove
// that an audio-thread call allocates nothing:
//
//     AllocationCounter allocations;
//     kernel.process (...);
//     EXPECT_EQ (allocations.count(), 0);
class AllocationCounter
{
public:
    AllocationCounter() noexcept;
    ~AllocationCounter() noexcept;

    AllocationCounter (const AllocationCounter&) = delete;
    AllocationCounter& operator= (const AllocationCounter&) = delete;

    // Allocations seen on this thread since construction.
    long count() const noexcept;

private:
    long start = 0;
};

// While alive, every heap allocation through operator new of at least minimumBytes, on any
// thread, fails with std::bad_alloc, as it does when memory runs out. Counts the refusals.
// One at a time.
class AllocationFailure
{
public:
    explicit AllocationFailure (unsigned long minimumBytes) noexcept;
    ~AllocationFailure() noexcept;

    AllocationFailure (const AllocationFailure&) = delete;
    AllocationFailure& operator= (const AllocationFailure&) = delete;

    // Allocations refused so far.
    long refused() const noexcept;
};
