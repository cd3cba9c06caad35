#pragma once

#include <cstddef>
#include <new>
#include <vector>

// Storage for what the audio thread writes block after block, ready for it after a fork.
// A fork anywhere in the host process (the framework asking the desktop for a setting, a host
// scanning plug-ins, a browser opened from a link) marks every private page of the process
// copy-on-write, so the next write to each page takes a page fault, in a virtual machine a
// costly one: the first block after a fork wrote a few hundred such pages and ran tens of
// milliseconds. Pages from here are mapped shared, which a fork leaves as they are in this
// process, so the audio thread takes no fault on them after a fork. The child gets a private
// copy of each before its fork returns (the forking thread waits for that copy), so a child that
// goes on using an instance (a batch host that forks its workers) has it whole and apart, as
// with any memory. The pages are written once here, on the allocating thread, so that the audio
// thread never touches a page first either. Elsewhere than on Linux: ordinary heap memory.
//
// Everything here allocates and frees on any thread but the audio thread.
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

// A small object or array (a parameter's ramp, a vector of filter states): from a pool of such
// pages shared by every instance in the process, which packs them densely, so that a block
// writes few pages. 16-byte aligned; never null (bytes 0 takes 16). What is freed waits in the
// pool for the next allocation of its size class; above smallLimit, pages of its own.
// Throws std::bad_alloc when out of memory.
void* allocateSmall (std::size_t bytes);
// Frees what allocateSmall returned for that size (null: nothing).
void releaseSmall (void* memory, std::size_t bytes) noexcept;
constexpr std::size_t smallLimit = 16 * 1024;

// Bytes the pool has mapped so far, in the whole process.
std::size_t pooledBytes() noexcept;

// The allocator of a container the audio thread writes: its elements come from allocateSmall.
template <typename T>
struct Allocator
{
    using value_type = T;

    Allocator() noexcept = default;
    template <typename U>
    Allocator (const Allocator<U>&) noexcept
    {
    }

    T* allocate (std::size_t count)
    {
        if (count > (std::size_t) -1 / sizeof (T) / 2)
            throw std::bad_array_new_length();
        return static_cast<T*> (allocateSmall (count * sizeof (T)));
    }
    void deallocate (T* p, std::size_t count) noexcept { releaseSmall (p, count * sizeof (T)); }

    template <typename U>
    bool operator== (const Allocator<U>&) const noexcept
    {
        return true;
    }
    template <typename U>
    bool operator!= (const Allocator<U>&) const noexcept
    {
        return false;
    }
};

// A vector the audio thread writes.
template <typename T>
using Vector = std::vector<T, Allocator<T>>;

// A base for a class whose objects the audio thread writes: new puts them in the pool. A class
// deleted through a base pointer needs a virtual destructor, so that the pool gets its size back.
struct Object
{
    static void* operator new (std::size_t bytes) { return allocateSmall (bytes); }
    static void operator delete (void* memory, std::size_t bytes) noexcept { releaseSmall (memory, bytes); }
};
} // namespace AudioMemory
