#include "platform/table/BlockMemory.h"

#include <cstdlib>
#include <new>

#if defined(__linux__)
#include <sys/mman.h>
#endif

namespace stumpex {

namespace {

constexpr std::size_t MappedBlock = std::size_t{1} << 20;

} // namespace

void* AllocateBlock(std::size_t bytes)
{
#if defined(__linux__)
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
