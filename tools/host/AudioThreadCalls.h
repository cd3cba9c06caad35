#pragma once

#include "PluginHost.h"

#include <functional>

// What the plug-in's own process call does on the audio thread that a real-time thread must
// not: heap allocations and mutex locks. The host counts them itself (it stands in for the C
// library's allocation and pthread_mutex_lock functions, for every module it loads), on the
// thread inside process only, so whatever the host and the plug-in's other threads do meanwhile
// counts nothing. Linux; not in a sanitizer build, whose runtime owns those functions.
namespace cdhost
{
struct AudioThreadCalls
{
    long blocks = 0;
    long points = 0;      // automation points handed over
    long allocations = 0; // malloc, calloc, realloc and the aligned ones
    long locks = 0;       // pthread_mutex_lock and pthread_mutex_trylock
};

// Whether this build of the host can count (see above).
bool canCountAudioThreadCalls();

// The calling thread counts its allocations and locks (see above) while on; what it counted so far.
void countOnThisThread (bool on);
long allocationsOnThisThread();
long locksOnThisThread();

// Calls the plug-in's process (IAudioProcessor::process, past the framework's hosting layer)
// blocks times, with 256 samples each, a playing transport and a point of a parameter (drawn
// with a fixed seed, the bypass left alone) every 2 ms of audio, after one block not counted that
// sets every parameter to the middle of its range (so runs make the same changes), from a thread of the host's,
// paced a little so the plug-in's other threads run beside it; meanwhile the calling thread
// runs whileRunning (the host's message loop) until the blocks are done. Counts what the
// process calls did (see above). False with a message when the plug-in cannot process that way.
bool countAudioThreadCalls (HostedPlugin& plugin, int blocks, const std::function<void()>& whileRunning,
                            AudioThreadCalls& result, juce::String& error);
} // namespace cdhost
