#include "dsp/maths/AudioMemory.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <vector>

// Small allocations of every size class and beyond it: each usable in full without touching
// another, aligned for any scalar, and what is freed is taken again, so that instances made and
// deleted in turn map nothing more.
TEST (AudioMemory, SmallAllocationsStayApartAndAreReused)
{
    const std::vector<std::size_t> sizes { 0, 1, 15, 16, 17, 100, 1000, 4096, 5000, AudioMemory::smallLimit,
                                           AudioMemory::smallLimit + 1, 100000 };
    const auto allocateAll = [&] {
        std::vector<unsigned char*> blocks;
        for (std::size_t k = 0; k < sizes.size(); ++k)
        {
            auto* block = static_cast<unsigned char*> (AudioMemory::allocateSmall (sizes[k]));
            EXPECT_NE (block, nullptr) << sizes[k];
            EXPECT_EQ (reinterpret_cast<std::uintptr_t> (block) % 16, 0u) << sizes[k];
            std::memset (block, (int) k + 1, sizes[k]);
            blocks.push_back (block);
        }
        for (std::size_t k = 0; k < sizes.size(); ++k)
            for (std::size_t i = 0; i < sizes[k]; ++i)
                if (blocks[k][i] != (unsigned char) (k + 1))
                    ADD_FAILURE() << "a block of " << sizes[k] << " bytes was overwritten at " << i;
        for (std::size_t k = 0; k < sizes.size(); ++k)
            AudioMemory::releaseSmall (blocks[k], sizes[k]);
    };

    allocateAll();
    const auto mapped = AudioMemory::pooledBytes();
    for (int round = 0; round < 100; ++round)
        allocateAll();
    EXPECT_EQ (AudioMemory::pooledBytes(), mapped);
}
