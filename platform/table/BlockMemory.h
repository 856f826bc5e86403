#pragma once

#include <cstddef>
#include <utility>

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

} // namespace stumpex
