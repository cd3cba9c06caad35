#include "AudioMemory.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <mutex>
#include <new>
#include <vector>

#if defined(__linux__)
#include <cerrno>
#include <fcntl.h>
#include <pthread.h>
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

// Every mapping made here. They are shared mappings, which a fork neither copies nor marks
// copy-on-write in this process, so the audio thread takes no fault on them after a fork. A
// child gets each as a private copy of its own before the fork returns there, so a child that
// goes on using an instance (a batch host that forks its workers) has it whole, as with any
// memory, and neither process sees what the other writes.
class Mappings
{
public:
    static Mappings& mappings();

    void add (void* pages, std::size_t bytes)
    {
        const std::lock_guard<std::mutex> lock (mutex);
        regions.push_back ({ pages, bytes });
    }

    void remove (void* pages) noexcept
    {
        const std::lock_guard<std::mutex> lock (mutex);
        const auto found = std::find_if (regions.begin(), regions.end(), [pages] (const Region& r) { return r.pages == pages; });
        if (found != regions.end())
        {
            *found = regions.back();
            regions.pop_back();
        }
    }

    // Held across the fork: no mapping comes or goes meanwhile, and the child finds the lock free.
    void beforeFork() noexcept
    {
        mutex.lock();
        if (pipe2 (childCopied, O_CLOEXEC) != 0)
            childCopied[0] = childCopied[1] = -1;
    }

    // The pool's lock (held with this one) guards what the child copies: the forking thread
    // waits until the child has its copy (a read that ends when the child writes or ends).
    void afterForkInParent() noexcept
    {
        if (childCopied[1] >= 0)
        {
            close (childCopied[1]);
            char done = 0;
            while (read (childCopied[0], &done, 1) < 0 && errno == EINTR)
            {
            }
            close (childCopied[0]);
        }
        mutex.unlock();
    }

    // Only calls that are safe in the child of a threaded process, before it may exec.
    void afterForkInChild() noexcept
    {
        for (const auto& region : regions)
        {
            void* copy = mmap (nullptr, region.bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
            if (copy == MAP_FAILED)
                continue; // Left shared: the child sees the parent's writes, as without this.
            std::memcpy (copy, region.pages, region.bytes);
            if (mremap (copy, region.bytes, region.bytes, MREMAP_MAYMOVE | MREMAP_FIXED, region.pages) == MAP_FAILED)
                munmap (copy, region.bytes);
        }
        if (childCopied[1] >= 0)
        {
            const char done = 1;
            [[maybe_unused]] const auto written = write (childCopied[1], &done, 1);
            close (childCopied[0]);
            close (childCopied[1]);
        }
        mutex.unlock();
    }

private:
    struct Region
    {
        void* pages;
        std::size_t bytes;
    };

    std::mutex mutex;
    std::vector<Region> regions;
    int childCopied[2] { -1, -1 };
};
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

    // Held across a fork, so that a child that makes or frees an instance finds the pool whole
    // and its lock free.
    void beforeFork() { mutex.lock(); }
    void afterFork() { mutex.unlock(); }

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

#if defined(__linux__)
Pool& pool();

Mappings& Mappings::mappings()
{
    static Mappings instance;
    // Once; the C library drops the handlers with this module when it is unloaded. The pool's
    // lock comes first, as when it maps a chunk.
    static const int registered = pthread_atfork (
        [] {
            pool().beforeFork();
            mappings().beforeFork();
        },
        [] {
            mappings().afterForkInParent();
            pool().afterFork();
        },
        [] {
            mappings().afterForkInChild();
            pool().afterFork();
        });
    (void) registered;
    return instance;
}
#endif

Pool& pool()
{
#if defined(__linux__)
    // Made first, so that it outlives the pool, which returns its chunks to it.
    Mappings::mappings();
#endif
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
    void* pages = mmap (nullptr, mapped, PROT_READ | PROT_WRITE, MAP_SHARED | MAP_ANONYMOUS, -1, 0);
    if (pages == MAP_FAILED)
        throw std::bad_alloc();
    try
    {
        Mappings::mappings().add (pages, mapped);
    }
    catch (...)
    {
        munmap (pages, mapped);
        throw std::bad_alloc();
    }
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
    Mappings::mappings().remove (memory);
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
