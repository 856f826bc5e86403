#include "platform/table/BlockMemory.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <fstream>
#include <string>
#include <vector>

namespace stumpex {
namespace {

// The process's mapped size in pages, as the system counts it.
long MappedPages()
{
    std::ifstream statm("/proc/self/statm");
    long pages = -1;
    statm >> pages;
    return pages;
}

// Sizes on both sides of the ways a block is made: from the C library, mapped, mapped in large pages
// (the largest ones are what a table's row and text blocks take, a few bytes over a power of two).
const std::vector<std::size_t>& Sizes()
{
    static const std::vector<std::size_t> sizes{2,           4096,          (1U << 20) - 1, 1U << 20,
                                                (2U << 20) - 1, 2U << 20,   (2U << 20) + 1, (4U << 20) + 24,
                                                (8U << 20) + 4095, 8U << 20};
    return sizes;
}

TEST(BlockMemory, EveryBlockComesZeroedAndTakesWritesToItsLastByte)
{
    for (const std::size_t size : Sizes()) {
        SCOPED_TRACE(size);
        MemoryBlock block(size);
        auto* bytes = block.As<unsigned char>();
        ASSERT_NE(bytes, nullptr);
        std::size_t nonZero = 0;
        for (std::size_t i = 0; i < size; ++i)
            nonZero += bytes[i] != 0 ? 1 : 0;
        EXPECT_EQ(nonZero, 0U);
        bytes[0] = 0x5A;
        bytes[size - 1] = 0xA5;
        EXPECT_EQ(bytes[0], 0x5A);
        EXPECT_EQ(bytes[size - 1], 0xA5);
        EXPECT_EQ(block.Bytes(), size);
    }
}

TEST(BlockMemory, FreedBlocksLeaveNothingMappedBehind)
{
    // The blocks mapped on their own, taken and freed many times: a block that left a piece of its
    // mapping behind would grow the process by it every round. (Smaller blocks come from the C
    // library, which keeps freed memory for later as it sees fit.)
    std::vector<std::size_t> mapped;
    for (const std::size_t size : Sizes()) {
        if (size >= std::size_t{1} << 20)
            mapped.push_back(size);
    }
    std::vector<MemoryBlock> blocks;
    blocks.reserve(mapped.size());
    const long before = MappedPages();
    ASSERT_GT(before, 0);
    for (int round = 0; round < 100; ++round) {
        for (const std::size_t size : mapped)
            blocks.emplace_back(size);
        blocks.clear();
    }
    const long after = MappedPages();
    // Every round maps about 31 MiB; a leak of a single page a block would show as 700 pages.
    EXPECT_LT(after - before, 64) << "before " << before << " pages, after " << after;
}

} // namespace
} // namespace stumpex
