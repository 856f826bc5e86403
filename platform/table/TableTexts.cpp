#include "platform/table/TableTexts.h"

#include "platform/values/Error.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <new>

namespace stumpex {

namespace {

// A cheap hash of a short text: its length and every character.
std::uint32_t HashOf(QStringView text)
{
    std::uint32_t hash = 2166136261U ^ static_cast<std::uint32_t>(text.size());
    for (const QChar c : text)
        hash = (hash ^ c.unicode()) * 16777619U;
    return hash;
}

} // namespace

void TableTexts::Free::operator()(char16_t* block) const
{
    std::free(block);
}

TableTexts::TableTexts(std::size_t fieldCount) : FRecent(fieldCount) {}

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
        const std::size_t next = FBlocks.empty() ? SmallestBlock : std::min(FBlockSize * 2, LargestBlock);
        const std::size_t blockSize = std::max(next, units);
        auto* block = static_cast<char16_t*>(std::malloc(blockSize * sizeof(char16_t)));
        if (block == nullptr)
            throw std::bad_alloc();
        FBlocks.emplace_back(block);
        FBlockSize = blockSize;
        // Reference 0 is the empty text, so nothing starts at the very first character.
        FBlockUsed = FBlocks.size() == 1 ? 1 : 0;
        FBytes += blockSize * sizeof(char16_t);
    }
    char16_t* at = FBlocks.back().get() + FBlockUsed;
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
    FBlocks.clear();
    FBlocks.shrink_to_fit();
    FBlockSize = FBlockUsed = FBytes = 0;
    for (auto& recent : FRecent)
        recent.reset();
}

} // namespace stumpex
