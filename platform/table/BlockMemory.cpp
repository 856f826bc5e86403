#include "platform/table/BlockMemory.h"

#include <cstdint>
#include <cstdlib>
#include <new>

#if defined(__linux__)
#include <sys/mman.h>
#endif

namespace stumpex {

namespace {

constexpr std::size_t MappedBlock = std::size_t{1} << 20;

#if defined(__linux__)
constexpr std::size_t HugePage = std::size_t{2} << 20;
constexpr std::size_t SmallPage = 4096;

// A block of two megabytes and more is placed on a 2 MiB boundary and asked for in large pages:
// the system then zeroes and maps it 2 MiB at a time instead of 4 KiB, which halves the system
// time of opening a large document. Where large pages are off or none is free, the same memory
// comes in small pages; nothing else differs. The mapping is exactly the block's pages, so that
// FreeBlock unmaps all of it.
void* AllocateHugeBlock(std::size_t bytes)
{
    const std::size_t length = (bytes + SmallPage - 1) & ~(SmallPage - 1);
    void* room = mmap(nullptr, length + HugePage, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (room == MAP_FAILED)
        throw std::bad_alloc();
    const auto start = reinterpret_cast<std::uintptr_t>(room);
    const std::uintptr_t end = start + length + HugePage;
    const std::uintptr_t aligned = (start + HugePage - 1) & ~std::uintptr_t{HugePage - 1};
    if (aligned > start)
        munmap(room, aligned - start);
    if (end > aligned + length)
        munmap(reinterpret_cast<void*>(aligned + length), end - (aligned + length));
    void* block = reinterpret_cast<void*>(aligned);
    madvise(block, length, MADV_HUGEPAGE);
#if defined(MADV_POPULATE_WRITE)
    // Taken at once, as the smaller mapped blocks are; an older system takes them as they are written.
    madvise(block, length, MADV_POPULATE_WRITE);
#endif
    return block;
}
#endif

} // namespace

void* AllocateBlock(std::size_t bytes)
{
#if defined(__linux__)
    if (bytes >= HugePage)
        return AllocateHugeBlock(bytes);
    if (bytes >= MappedBlock) {
        // Mapped memory comes zeroed and goes back to the system the moment it is unmapped. A block
        // is filled from its start to its end (rows and texts are appended), so its pages are all
        // taken at once: one call instead of a fault every 4 KiB, about a tenth of a large open.
        void* block = mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_POPULATE, -1, 0);
        if (block == MAP_FAILED)
            throw std::bad_alloc();
        return block;
    }
#endif
    void* block = std::calloc(bytes, 1);
    if (block == nullptr)
        throw std::bad_alloc();
    return block;
}

void FreeBlock(void* block, std::size_t bytes)
{
    if (block == nullptr)
        return;
#if defined(__linux__)
    if (bytes >= MappedBlock) {
        munmap(block, bytes);
        return;
    }
#endif
    std::free(block);
}

void BlockShelter::Release(std::vector<MemoryBlock>& blocks)
{
    // Only this thread hands out shares, so a count of one means nobody else can be reading; a
    // reader that lets go right after the look leaves its blocks to be freed with this share.
    if (FKept.use_count() > 1) {
        for (MemoryBlock& block : blocks)
            FKept->blocks.push_back(std::move(block));
        FKept = std::make_shared<Kept>();
    }
    std::vector<MemoryBlock>().swap(blocks);
}

} // namespace stumpex
