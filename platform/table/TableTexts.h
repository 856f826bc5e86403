#pragma once

#include "platform/table/BlockMemory.h"

#include <QStringView>

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

namespace stumpex {

// The texts of one table: their characters in large blocks that never move, each text named by a
// 32-bit reference (0 is the empty text). A table's rows hold references, so a text costs its
// characters and a short length, not a string object of its own.
//
// Equal short texts of one field are stored once: each text field remembers the texts it stored
// lately by a small hash of their characters, so that species names, place names and the other
// texts that repeat row after row cost one lookup in a small array rather than a copy each. A text
// that is not found there is simply stored again; references are never compared for equality of
// texts, only texts are.
class TableTexts
{
public:
    explicit TableTexts(std::size_t fieldCount);
    ~TableTexts();
    TableTexts(const TableTexts&) = delete;
    TableTexts& operator=(const TableTexts&) = delete;

    // The reference of a text of that field, stored when needed. Throws Error when the table has
    // no room left for texts (some thousand million characters).
    std::uint32_t Store(int field, QStringView text);
    QStringView Text(std::uint32_t reference) const
    {
        if (reference == 0)
            return {};
        return TextIn(FBlocks[reference >> OffsetBits].As<char16_t>(), reference);
    }
    void Clear();
    std::size_t MemoryBytes() const { return FBytes; }

    // Where each block's characters begin, for a reader that keeps the texts stored so far while
    // more are stored (a reader on another thread holds Share() as long as it reads): texts
    // never move, and a text once stored is never written again.
    std::vector<const char16_t*> BlockStarts() const;
    std::shared_ptr<const void> Share() const { return FShelter.Share(); }
    // A text by its reference in blocks that start where BlockStarts said.
    static QStringView Text(const std::vector<const char16_t*>& starts, std::uint32_t reference)
    {
        if (reference == 0)
            return {};
        return TextIn(starts[reference >> OffsetBits], reference);
    }

private:
    static QStringView TextIn(const char16_t* block, std::uint32_t reference)
    {
        const char16_t* at = block + (reference & OffsetMask);
        std::size_t size = at[0];
        if ((size & LongMark) == 0)
            return QStringView(at + 1, static_cast<qsizetype>(size));
        size = (size & ~std::size_t{LongMark}) << 16 | at[1];
        return QStringView(at + 2, static_cast<qsizetype>(size));
    }

    static constexpr unsigned OffsetBits = 22;
    static constexpr std::uint32_t OffsetMask = (std::uint32_t{1} << OffsetBits) - 1;
    static constexpr std::size_t MaxBlocks = std::size_t{1} << (32 - OffsetBits);
    static constexpr std::size_t LargestBlock = std::size_t{1} << OffsetBits; // in characters
    static constexpr std::size_t SmallestBlock = 256;
    static constexpr std::size_t LongMark = 0x8000;
    static constexpr qsizetype MostShared = 64; // longer texts are not looked for
    static constexpr std::size_t RecentCount = 256;

    struct Recent
    {
        std::uint32_t hash = 0;
        std::uint32_t reference = 0;
    };
    std::uint32_t Append(QStringView text);

    std::vector<MemoryBlock> FBlocks;
    BlockShelter FShelter;
    std::size_t FBlockSize = 0; // of the last block, in characters
    std::size_t FBlockUsed = 0;
    std::size_t FBytes = 0;
    // Per field, made with the field's first text.
    std::vector<std::unique_ptr<std::array<Recent, RecentCount>>> FRecent;
};

} // namespace stumpex
