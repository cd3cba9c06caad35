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
