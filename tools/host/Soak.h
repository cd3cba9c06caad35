#pragma once

#include "EditorSession.h"

// A soak of the plug-in as a session on stage runs it, for finding rare slow blocks: audio
// rendered in 256-sample blocks paced in real time on a thread of the host's (SCHED_FIFO where
// the system permits it) through the framework's hosting, a parameter moved every 2 ms of audio
// on that thread, the state saved and restored from another thread of the host's, the next
// preset clicked in the editor's header and the editor reopened on the message thread. Every
// block's wall and thread CPU time and minor page faults are measured; a block still running
// 20 ms after it began has the audio thread's stack printed (backtrace through a signal). Not a
// test: a tool for a long run by hand (see README "The test host").
namespace cdhost
{
struct SoakOptions
{
    double seconds = 60.0;
    // Event intervals in seconds.
    double clickEvery = 3.0, restoreEvery = 2.0, saveEvery = 0.5, reopenEvery = 300.0;
    // Above 0: the message thread starts a child process this often (seconds), as the framework
    // does to ask the desktop for a setting and hosts do to scan plug-ins.
    double childEvery = 0.0;
    // Where every block's figures go (CSV), none when empty.
    juce::File blockLog;
};

// Runs the soak on the message thread (which runs the editor meanwhile) and prints its summary;
// false with a message when the editor cannot be reopened or a click cannot be made.
bool runSoak (HostedPlugin& plugin, EditorSession& session, const SoakOptions& options, juce::String& error);
} // namespace cdhost
