#include "platform/table/TableTexts.h"

#include "platform/values/Error.h"

#include <algorithm>
#include <cstring>

namespace stumpex {

namespace {

// A cheap hash of a short text: its length, its first and its last four characters. Texts that
// differ only in between meet in the same place, and the later one is stored anew.
std::uint32_t HashOf(QStringView text)
{
    const char16_t* units = text.utf16();
    const auto size = static_cast<std::size_t>(text.size());
    std::uint64_t head = 0;
    std::uint64_t tail = 0;
    if (size >= 4) {
        std::memcpy(&head, units, sizeof head);
        std::memcpy(&tail, units + size - 4, sizeof tail);
    } else {
        for (std::size_t i = 0; i < size; ++i)
            head = head << 16 | units[i];
    }
    const std::uint64_t hash = head * 0x9E3779B97F4A7C15ULL ^ (tail + size) * 0xC2B2AE3D27D4EB4FULL;
    return static_cast<std::uint32_t>(hash >> 32) ^ static_cast<std::uint32_t>(hash);
}

} // namespace

TableTexts::TableTexts(std::size_t fieldCount) : FRecent(fieldCount) {}

TableTexts::~TableTexts()
{
    FShelter.Release(FBlocks);
}

std::vector<const char16_t*> TableTexts::BlockStarts() const
{
    std::vector<const char16_t*> starts;
    starts.reserve(FBlocks.size());
    for (const MemoryBlock& block : FBlocks)
        starts.push_back(block.As<char16_t>());
    return starts;
}

std::uint32_t TableTexts::Store(int field, QStringView text)
{
    if (text.isEmpty())
        return 0;
    if (text.size() > MostShared)
        return Append(text);
    auto& recent = FRecent[static_cast<std::size_t>(field)];
    if (!recent)
        recent = std::make_unique<std::array<Recent, RecentCount>>();
    const std::uint32_t hash = HashOf(text);
    Recent& entry = (*recent)[(hash >> 16) % RecentCount];
    if (entry.reference != 0 && entry.hash == hash && Text(entry.reference) == text)
        return entry.reference;
    entry = Recent{hash, Append(text)};
    return entry.reference;
}

std::uint32_t TableTexts::Append(QStringView text)
{
    const auto size = static_cast<std::size_t>(text.size());
    const std::size_t units = size + (size < LongMark ? 1 : 2);
    // A text starts where an offset can name it: within the first LargestBlock characters of its
    // block. A text larger than any block gets a block of its own.
    if (FBlocks.empty() || FBlockUsed + units > FBlockSize || FBlockUsed >= LargestBlock) {
        if (FBlocks.size() >= MaxBlocks)
            throw Error(QStringLiteral("В таблице не осталось места для текстов."));
        // Reference 0 is the empty text, so nothing starts at the very first character.
        const std::size_t start = FBlocks.empty() ? 1 : 0;
        const std::size_t next = FBlocks.empty() ? SmallestBlock : std::min(FBlockSize * 2, LargestBlock);
        const std::size_t blockSize = std::max(next, start + units);
        FBlocks.emplace_back(blockSize * sizeof(char16_t));
        FBlockSize = blockSize;
        FBlockUsed = start;
        FBytes += blockSize * sizeof(char16_t);
    }
    char16_t* at = FBlocks.back().As<char16_t>() + FBlockUsed;
    if (size < LongMark) {
        *at++ = static_cast<char16_t>(size);
    } else {
        *at++ = static_cast<char16_t>(LongMark | size >> 16);
        *at++ = static_cast<char16_t>(size & 0xFFFF);
    }
    std::memcpy(at, text.utf16(), size * sizeof(char16_t));
    const auto reference = static_cast<std::uint32_t>((FBlocks.size() - 1) << OffsetBits | FBlockUsed);
    FBlockUsed += units;
    return reference;
}

void TableTexts::Clear()
{
    FShelter.Release(FBlocks);
    FBlockSize = FBlockUsed = FBytes = 0;
    for (auto& recent : FRecent)
        recent.reset();
}

} // namespace stumpex
