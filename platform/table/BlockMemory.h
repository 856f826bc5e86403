#pragma once

#include <cstddef>
#include <memory>
#include <utility>
#include <vector>

namespace stumpex {

// Memory for the large blocks a table keeps its rows and texts in, zeroed. Blocks of a megabyte
// and more are mapped from the system on their own, so that freeing them gives the memory straight
// back rather than to the C library's free lists.
// Throws std::bad_alloc when there is no memory.
void* AllocateBlock(std::size_t bytes);
// Frees a block made by AllocateBlock with the same size.
void FreeBlock(void* block, std::size_t bytes);

// One such block, freed with its owner.
class MemoryBlock
{
public:
    explicit MemoryBlock(std::size_t bytes) : FData(AllocateBlock(bytes)), FBytes(bytes) {}
    ~MemoryBlock() { FreeBlock(FData, FBytes); }
    MemoryBlock(MemoryBlock&& other) noexcept
        : FData(std::exchange(other.FData, nullptr)), FBytes(std::exchange(other.FBytes, 0))
    {
    }
    MemoryBlock& operator=(MemoryBlock&& other) noexcept
    {
        std::swap(FData, other.FData);
        std::swap(FBytes, other.FBytes);
        return *this;
    }
    MemoryBlock(const MemoryBlock&) = delete;
    MemoryBlock& operator=(const MemoryBlock&) = delete;

    template <typename T> T* As() const { return static_cast<T*>(FData); }
    std::size_t Bytes() const { return FBytes; }

private:
    void* FData;
    std::size_t FBytes;
};

// Keeps an owner's blocks alive for readers on other threads (snapshots of a table being written
// to a file): a reader holds Share() while it reads; blocks the owner lets go in the meantime
// move here and are freed with the last reader. Blocks let go while nobody reads are freed at once.
// Share and Release are the owner's thread's; a reader only drops what Share gave it.
class BlockShelter
{
public:
    std::shared_ptr<const void> Share() const { return FKept; }
    // Empties `blocks`: freed now, or kept until the readers that share them are done.
    void Release(std::vector<MemoryBlock>& blocks);

private:
    struct Kept
    {
        std::vector<MemoryBlock> blocks;
    };
    std::shared_ptr<Kept> FKept = std::make_shared<Kept>();
};

} // namespace stumpex
