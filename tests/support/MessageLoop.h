#pragma once

namespace juce
{
// JUCE's own dispatcher of one message from the system queue (Linux and Windows message loops).
bool dispatchNextMessageOnSystemQueue (bool returnIfNoPendingMessages);
} // namespace juce

namespace testsupport
{
// Dispatches every message waiting on this, the message thread (timers, async calls), and returns.
inline void dispatchPendingMessages()
{
    while (juce::dispatchNextMessageOnSystemQueue (true))
    {
    }
}
} // namespace testsupport
