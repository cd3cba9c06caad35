#include "AudioMemory.h"

#include <algorithm>
#include <cstring>
#include <new>

#if defined(__linux__)
#include <sys/mman.h>
#include <unistd.h>
#endif

namespace AudioMemory
{
namespace
{
#if defined(__linux__)
std::size_t mappedBytes (std::size_t bytes) noexcept
{
    static const auto page = (std::size_t) sysconf (_SC_PAGESIZE);
    return (bytes + page - 1) / page * page;
}
#endif
} // namespace

void* allocateBytes (std::size_t bytes)
{
    if (bytes == 0)
        return nullptr;
#if defined(__linux__)
    if (bytes > (std::size_t) -1 / 2)
        throw std::bad_alloc();
    const auto mapped = mappedBytes (bytes);
    void* pages = mmap (nullptr, mapped, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (pages == MAP_FAILED)
        throw std::bad_alloc();
    // Refused only by a kernel without it (before 2.6.16): the pages are then ordinary ones.
    madvise (pages, mapped, MADV_DONTFORK);
#else
    void* pages = ::operator new (bytes, std::align_val_t { 4096 });
#endif
    // Written here, so the first write on the audio thread finds each page there.
    std::memset (pages, 0, bytes);
    return pages;
}

void releaseBytes (void* memory, std::size_t bytes) noexcept
{
    if (memory == nullptr)
        return;
#if defined(__linux__)
    munmap (memory, mappedBytes (bytes));
#else
    (void) bytes;
    ::operator delete (memory, std::align_val_t { 4096 });
#endif
}

float* allocate (std::size_t count, float value)
{
    if (count > (std::size_t) -1 / sizeof (float) / 2)
        throw std::bad_alloc();
    auto* samples = static_cast<float*> (allocateBytes (count * sizeof (float)));
    if (samples != nullptr && value != 0.0f)
        std::fill (samples, samples + count, value);
    return samples;
}

void release (float* samples, std::size_t count) noexcept
{
    releaseBytes (samples, count * sizeof (float));
}
} // namespace AudioMemory
