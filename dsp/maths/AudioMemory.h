#pragma once

#include <cstddef>

// Storage for what the audio thread writes block after block, kept out of any child process.
// A fork anywhere in the host process (the framework asking the desktop for a setting, a host
// scanning plug-ins, a browser opened from a link) marks every private page of the process
// copy-on-write, so the next write to each page takes a page fault, in a virtual machine a
// costly one: the first block after a fork wrote a few hundred such pages and ran tens of
// milliseconds. Pages from here are never shared with a child (MADV_DONTFORK): they stay
// writable, so the audio thread takes no fault on them after a fork. They are written once here,
// on the allocating thread, so that the audio thread never touches a page first either.
// A child process sees none of this memory; one that touches it (a fork that does not exec)
// crashes, which no child of a plug-in host does. Elsewhere than on Linux: ordinary heap memory.
namespace AudioMemory
{
// count floats, each set to value; null for count 0. Throws std::bad_alloc when out of memory.
float* allocate (std::size_t count, float value);
// Frees what allocate returned for that count (null: nothing).
void release (float* samples, std::size_t count) noexcept;

// bytes of zeros, aligned to a page (for an object the audio thread writes); as allocate.
void* allocateBytes (std::size_t bytes);
// Frees what allocateBytes returned for that size (null: nothing).
void releaseBytes (void* memory, std::size_t bytes) noexcept;
} // namespace AudioMemory
