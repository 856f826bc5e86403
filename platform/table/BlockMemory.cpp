#include "platform/table/BlockMemory.h"

#include <cstdint>
#include <cstdlib>
#include <new>

#if defined(__linux__)
#include <sys/mman.h>
#include <unistd.h>
#endif

namespace stumpex {

namespace {

constexpr std::size_t MappedBlock = std::size_t{1} << 20;
// Blocks of a huge page and more start on a huge page's boundary and ask the system for huge pages:
// a large document then fills its rows with one fault per 2 MiB instead of one per 4 KiB page.
constexpr std::size_t HugePage = std::size_t{2} << 20;

#if defined(__linux__)
void* MapBlock(std::size_t bytes)
{
    if (bytes < HugePage) {
        void* block = mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        return block == MAP_FAILED ? nullptr : block;
    }
    // A huge page more than asked for, and the parts before the boundary and after the block given back.
    const std::size_t mapped = bytes + HugePage;
    void* area = mmap(nullptr, mapped, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (area == MAP_FAILED)
        return nullptr;
    const auto start = reinterpret_cast<std::uintptr_t>(area);
    const std::uintptr_t aligned = (start + HugePage - 1) & ~(std::uintptr_t{HugePage} - 1);
    const std::size_t page = static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
    // The block's end rounded up to a page, as munmap of the block will round it.
    const std::uintptr_t end = (aligned + bytes + page - 1) & ~(std::uintptr_t{page} - 1);
    if (aligned > start)
        munmap(area, aligned - start);
    if (start + mapped > end)
        munmap(reinterpret_cast<void*>(end), start + mapped - end);
    void* block = reinterpret_cast<void*>(aligned);
    // Only advice: without huge pages the block works the same.
    madvise(block, bytes, MADV_HUGEPAGE);
    return block;
}
#endif

} // namespace

void* AllocateBlock(std::size_t bytes)
{
#if defined(__linux__)
    if (bytes >= MappedBlock) {
        // Mapped memory comes zeroed and goes back to the system the moment it is unmapped.
        void* block = MapBlock(bytes);
        if (block == nullptr)
            throw std::bad_alloc();
        return block;
    }
#endif
    void* block = std::calloc(bytes, 1);
    if (block == nullptr)
        throw std::bad_alloc();
    return block;
}

void AdviseHugePages(const void* start, std::size_t bytes)
{
#if defined(__linux__)
    if (start == nullptr || bytes < 2 * HugePage)
        return;
    const auto first = reinterpret_cast<std::uintptr_t>(start);
    const std::uintptr_t begin = (first + HugePage - 1) & ~(std::uintptr_t{HugePage} - 1);
    const std::uintptr_t end = (first + bytes) & ~(std::uintptr_t{HugePage} - 1);
    if (end > begin)
        madvise(reinterpret_cast<void*>(begin), end - begin, MADV_HUGEPAGE);
#else
    (void)start;
    (void)bytes;
#endif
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
