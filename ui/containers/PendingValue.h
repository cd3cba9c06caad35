#pragma once

#include <atomic>

// A value handed from any thread (a parameter listener, possibly the audio
// thread) to the message thread's next refresh. The writer stores the value
// before raising the flag and the reader lowers the flag before reading the
// value, so the last value written is always shown, at the latest one
// refresh later. Lock-free and allocation-free on both sides.
template <typename T>
class PendingValue
{
public:
    explicit PendingValue (T initial = {}) : value (initial) {}

    // Any thread.
    void post (T newValue) noexcept
    {
        value.store (newValue, std::memory_order_relaxed);
        pending.store (true, std::memory_order_release);
    }

    // Message thread: when a value is pending, clears the flag, stores the value in out and returns true.
    bool take (T& out) noexcept
    {
        if (! pending.exchange (false, std::memory_order_acquire))
            return false;
        out = value.load (std::memory_order_relaxed);
        return true;
    }

    bool isPending() const noexcept { return pending.load (std::memory_order_relaxed); }
    // The last value posted.
    T latest() const noexcept { return value.load (std::memory_order_relaxed); }

private:
    std::atomic<T> value;
    std::atomic<bool> pending { false };
};
