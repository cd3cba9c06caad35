#pragma once

namespace cdhost
{
// From now on a crash of this process (SIGSEGV, SIGBUS, SIGILL, SIGFPE, SIGABRT) prints the
// backtrace of every thread to stderr before the process dies of the signal as it would have:
// gdb (found on PATH now) attaches and prints them; without gdb, the crashing thread's own
// backtrace is printed. Nothing runs until a crash; a signal that something else handles
// already (a sanitizer's runtime) is left to it. Call once, early in main. Linux.
void printBacktracesOnCrash();
} // namespace cdhost
