#include "AudioMemory.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <mutex>
#include <new>
#include <vector>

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

constexpr std::size_t smallestSize = 16;
constexpr std::size_t chunkBytes = 256 * 1024;

// The size class of an allocation: class c holds 16 << c bytes.
std::size_t sizeClassOf (std::size_t bytes) noexcept
{
    std::size_t sizeClass = 0;
    while ((smallestSize << sizeClass) < bytes)
        ++sizeClass;
    return sizeClass;
}

constexpr std::size_t classCount = 11; // 16 bytes to smallLimit
static_assert ((smallestSize << (classCount - 1)) == smallLimit);

// Chunks of pages from allocateBytes, handed out from the front; what is freed goes onto the
// list of its size class, which the next allocation of that class takes first.
class Pool
{
public:
    Pool() = default;
    Pool (const Pool&) = delete;
    Pool& operator= (const Pool&) = delete;

    ~Pool()
    {
        for (auto* chunk : chunks)
            releaseBytes (chunk, chunkBytes);
    }

    void* take (std::size_t sizeClass)
    {
        const std::lock_guard<std::mutex> lock (mutex);
        if (auto* block = freeBlocks[sizeClass])
        {
            freeBlocks[sizeClass] = block->next;
            return block;
        }
        const auto size = smallestSize << sizeClass;
        if (size > (std::size_t) (chunkEnd - next))
        {
            chunks.reserve (chunks.size() + 1);
            auto* chunk = static_cast<char*> (allocateBytes (chunkBytes));
            chunks.push_back (chunk);
            keepRest();
            next = chunk;
            chunkEnd = chunk + chunkBytes;
        }
        auto* block = next;
        next += size;
        return block;
    }

    void give (void* memory, std::size_t sizeClass) noexcept
    {
        const std::lock_guard<std::mutex> lock (mutex);
        give (static_cast<FreeBlock*> (memory), sizeClass);
    }

    std::size_t mappedBytes() noexcept
    {
        const std::lock_guard<std::mutex> lock (mutex);
        return chunks.size() * chunkBytes;
    }

private:
    struct FreeBlock
    {
        FreeBlock* next;
    };

    void give (FreeBlock* block, std::size_t sizeClass) noexcept
    {
        block->next = freeBlocks[sizeClass];
        freeBlocks[sizeClass] = block;
    }

    // The rest of the chunk being left, as free blocks of the largest classes that fit.
    void keepRest() noexcept
    {
        for (auto sizeClass = classCount; sizeClass-- > 0;)
            while ((std::size_t) (chunkEnd - next) >= (smallestSize << sizeClass))
            {
                give (reinterpret_cast<FreeBlock*> (next), sizeClass);
                next += smallestSize << sizeClass;
            }
    }

    std::mutex mutex;
    std::vector<char*> chunks;
    char* next = nullptr;
    char* chunkEnd = nullptr;
    std::array<FreeBlock*, classCount> freeBlocks {};
};

Pool& pool()
{
    static Pool instance;
    return instance;
}
} // namespace

void* allocateSmall (std::size_t bytes)
{
    if (bytes > smallLimit)
        return allocateBytes (bytes);
    return pool().take (sizeClassOf (bytes));
}

void releaseSmall (void* memory, std::size_t bytes) noexcept
{
    if (memory == nullptr)
        return;
    if (bytes > smallLimit)
        releaseBytes (memory, bytes);
    else
        pool().give (memory, sizeClassOf (bytes));
}

std::size_t pooledBytes() noexcept
{
    return pool().mappedBytes();
}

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
