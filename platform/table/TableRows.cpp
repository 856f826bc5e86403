#include "platform/table/TableRows.h"

#include "platform/values/Error.h"

#include <QCollator>

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstring>
#include <limits>
#include <type_traits>
#include <unordered_map>
#include <utility>

namespace stumpex {

namespace {

const QDate DayZero(1899, 12, 30);

std::int64_t Signed(std::uint64_t word)
{
    return static_cast<std::int64_t>(word);
}

int CompareDoubles(double a, double b)
{
    // NaN sorts after every number and equals itself, so that sorting stays well defined.
    const bool nanA = std::isnan(a);
    const bool nanB = std::isnan(b);
    if (nanA || nanB)
        return static_cast<int>(nanA) - static_cast<int>(nanB);
    return a < b ? -1 : (b < a ? 1 : 0);
}

int Sign(int value)
{
    return (value > 0) - (value < 0);
}

QStringView CutToSize(QStringView text, int size)
{
    if (text.size() <= size)
        return text;
    qsizetype length = size;
    // Half of a character that takes two code units would be no character at all.
    if (length > 0 && text.at(length - 1).isHighSurrogate())
        --length;
    return text.first(length);
}

// Two texts in the user's order; only equal texts compare equal.
int CompareTexts(QStringView x, QStringView y, const QCollator& collator)
{
    if (x == y)
        return 0;
    const int order = collator.compare(x, y);
    return order != 0 ? Sign(order) : Sign(x.compare(y));
}

// A double as a signed number in the same order: -0 and 0 alike, NaN after every number.
std::int64_t OrderedDouble(std::uint64_t word)
{
    const double value = std::bit_cast<double>(word);
    if (std::isnan(value))
        return std::numeric_limits<std::int64_t>::max();
    if (value == 0)
        return 0;
    const auto bits = static_cast<std::int64_t>(word);
    return bits < 0 ? static_cast<std::int64_t>(static_cast<std::uint64_t>(bits) ^ 0x7FFFFFFFFFFFFFFFULL)
                    : bits;
}

constexpr std::size_t MostSortFields = 4;
// Rows go into blocks of growing size, the largest this large; a row takes at most 528 bytes.
constexpr std::size_t SmallestBlock = 1024;
constexpr std::size_t LargestBlock = std::size_t{4} << 20;
// Every block ends in this many spare bytes, so that a row's masks can be read and written as
// whole words, and its last value written as one.
constexpr std::size_t BlockSlack = 16;

constexpr std::size_t IntegerKind = 1;
static_assert(
    std::is_same_v<std::variant_alternative_t<static_cast<std::size_t>(FieldType::Integer), FieldValue>,
                   std::int32_t>);
static_assert(std::is_same_v<
              std::variant_alternative_t<static_cast<std::size_t>(FieldType::Double), FieldValue>, double>);
static_assert(std::is_same_v<
              std::variant_alternative_t<static_cast<std::size_t>(FieldType::Money), FieldValue>, Money>);
static_assert(
    std::is_same_v<std::variant_alternative_t<static_cast<std::size_t>(FieldType::Date), FieldValue>, QDate>);
static_assert(std::is_same_v<
              std::variant_alternative_t<static_cast<std::size_t>(FieldType::Boolean), FieldValue>, bool>);
static_assert(std::is_same_v<
              std::variant_alternative_t<static_cast<std::size_t>(FieldType::Text), FieldValue>, QString>);

std::size_t WidthOf(FieldType type)
{
    switch (type) {
    case FieldType::Integer:
    case FieldType::Text:
        return 4;
    // A day number takes 8 bytes: a table keeps any date QDate holds, whatever a file can carry.
    case FieldType::Date:
    case FieldType::Double:
    case FieldType::Money:
        return 8;
    case FieldType::Boolean:
        return 0;
    }
    return 8;
}

// Ranks of the texts of one field in the collator's order, equal texts alike. Texts are found by
// their reference first: the equal texts of a table mostly share one, so most rows cost a look
// into a small array, and only each distinct reference is looked up in the hash.
class TextRanks
{
public:
    TextRanks(const TableRows& rows, const std::vector<std::uint32_t>& chosen, int field,
              const QCollator& collator)
    {
        std::vector<std::uint32_t> distinct;
        for (const std::uint32_t slot : chosen) {
            bool null = false;
            const auto reference = static_cast<std::uint32_t>(rows.WordOrNull(slot, field, null));
            if (null)
                continue;
            if (Cached(reference) != nullptr)
                continue;
            if (FByReference.emplace(reference, distinct.size()).second)
                distinct.push_back(reference);
            Remember(reference, 0);
        }
        // The distinct references in the collator's order; references of equal texts share a rank.
        std::vector<std::size_t> byOrder(distinct.size());
        for (std::size_t i = 0; i < byOrder.size(); ++i)
            byOrder[i] = i;
        const auto text = [&](std::size_t i) { return rows.TextOf(distinct[i]); };
        std::sort(byOrder.begin(), byOrder.end(), [&](std::size_t a, std::size_t b) {
            const int order = CompareTexts(text(a), text(b), collator);
            return order != 0 ? order < 0 : distinct[a] < distinct[b];
        });
        std::vector<std::int64_t> rank(distinct.size());
        std::int64_t next = -1;
        for (std::size_t i = 0; i < byOrder.size(); ++i) {
            if (i == 0 || text(byOrder[i]) != text(byOrder[i - 1]))
                ++next;
            rank[byOrder[i]] = next;
        }
        for (auto& [reference, index] : FByReference)
            index = static_cast<std::size_t>(rank[index]);
        FRecent.fill(Recent{});
    }

    // The rank of a text (by its reference) that was among the chosen rows' texts.
    std::int64_t Of(std::uint64_t word)
    {
        const auto reference = static_cast<std::uint32_t>(word);
        if (const Recent* recent = Cached(reference))
            return recent->rank;
        const auto found = FByReference.find(reference);
        const auto rank = found == FByReference.end() ? 0 : static_cast<std::int64_t>(found->second);
        Remember(reference, rank);
        return rank;
    }

private:
    // The references met lately: rows of one table repeat a few texts over and over.
    struct Recent
    {
        std::uint32_t reference = 0;
        bool known = false;
        std::int64_t rank = 0;
    };
    static std::size_t Place(std::uint32_t reference) { return (reference * 2654435761U >> 16) % RecentCount; }
    const Recent* Cached(std::uint32_t reference) const
    {
        const Recent& recent = FRecent[Place(reference)];
        return recent.known && recent.reference == reference ? &recent : nullptr;
    }
    void Remember(std::uint32_t reference, std::int64_t rank)
    {
        FRecent[Place(reference)] = Recent{reference, true, rank};
    }

    static constexpr std::size_t RecentCount = 61;
    std::array<Recent, RecentCount> FRecent{};
    std::unordered_map<std::uint32_t, std::size_t> FByReference;
};

struct SortEntry
{
    std::array<std::int64_t, MostSortFields> values{};
    std::array<bool, MostSortFields> present{};
    std::uint32_t slot = 0;
};

} // namespace

TableRows::TableRows(const std::vector<FieldDef>& fields) : FFields(fields), FTexts(fields.size())
{
    FMaskBytes = std::max<std::size_t>(1, (fields.size() + 7) / 8);
    FAllFields = fields.size() >= 64 ? ~std::uint64_t{0} : (std::uint64_t{1} << fields.size()) - 1;
    for (std::size_t i = 0; i < fields.size(); ++i) {
        const std::size_t width = WidthOf(fields[i].Type);
        if (width == 4)
            FWide4 |= std::uint64_t{1} << i;
        else if (width == 8)
            FWide8 |= std::uint64_t{1} << i;
        if (fields[i].Type == FieldType::Text)
            FTextFields |= std::uint64_t{1} << i;
    }
    FStageNulls = FAllFields;
    FLayout = RowLayout{fields.size(), FMaskBytes, FAllFields, FWide4, FWide8, FTextFields};
}

TableRows::~TableRows()
{
    FShelter.Release(FBlocks);
}

RowsSnapshot TableRows::Snapshot(const std::uint32_t* rows, std::size_t count, std::vector<std::uint64_t> room) const
{
    RowsSnapshot snapshot;
    snapshot.FLayout = FLayout;
    snapshot.FPlaces = std::move(room);
    snapshot.FPlaces.resize(count);
    std::uint64_t* places = snapshot.FPlaces.data();
    const std::uint64_t* from = FPlaces.data();
    for (std::size_t i = 0; i < count; ++i) {
        const std::uint32_t slot = rows[i];
        places[i] = from[slot];
    }
    snapshot.FBlockStarts.reserve(FBlocks.size());
    for (const MemoryBlock& block : FBlocks)
        snapshot.FBlockStarts.push_back(block.As<unsigned char>());
    snapshot.FTextStarts = FTexts.BlockStarts();
    snapshot.FKeepRows = FShelter.Share();
    snapshot.FKeepTexts = FTexts.Share();
    return snapshot;
}

std::uint64_t RowsSnapshot::Unpack(std::size_t i, std::uint64_t* words) const
{
    const std::uint64_t place = FPlaces[i];
    const unsigned char* row = FBlockStarts[place >> 32] + (place & 0xFFFFFFFFU);
    // Exactly the row's own bytes are read: the table may be writing the next row right after it.
    std::uint64_t present = 0;
    std::uint64_t nulls = 0;
    std::memcpy(&present, row, FLayout.maskBytes);
    std::memcpy(&nulls, row + FLayout.maskBytes, FLayout.maskBytes);
    present &= FLayout.allFields;
    std::fill(words, words + FLayout.fieldCount, 0);
    const unsigned char* at = row + 2 * FLayout.maskBytes;
    for (std::uint64_t rest = present; rest != 0; rest &= rest - 1) {
        const int field = std::countr_zero(rest);
        const std::uint64_t bit = std::uint64_t{1} << field;
        if ((FLayout.wide8 & bit) != 0) {
            std::memcpy(&words[field], at, 8);
            at += 8;
        } else if ((FLayout.wide4 & bit) != 0) {
            std::uint32_t half = 0;
            std::memcpy(&half, at, 4);
            at += 4;
            words[field] = (FLayout.textFields & bit) != 0
                               ? half
                               : static_cast<std::uint64_t>(static_cast<std::int64_t>(static_cast<std::int32_t>(half)));
        } else {
            words[field] = 1;
        }
    }
    return nulls & FLayout.allFields;
}

void TableRows::Check(const RowValues& values) const
{
    if (values.Count() != static_cast<int>(FFields.size()))
        throw Error(QStringLiteral("Строка таблицы содержит %1 значений вместо %2.")
                        .arg(values.Count())
                        .arg(FFields.size()));
    for (std::size_t i = 0; i < FFields.size(); ++i) {
        // The alternatives of a value are numbered as the field types are; 0 is empty.
        const FieldValue& value = values.Value(static_cast<int>(i));
        const std::size_t kind = value.index();
        const auto type = static_cast<std::size_t>(FFields[i].Type);
        const bool fits =
            kind == 0 || kind == type || (FFields[i].Type == FieldType::Double && kind == IntegerKind);
        if (!fits)
            throw Error(QStringLiteral("Значение поля «%1» другого типа.").arg(FFields[i].Name));
    }
}

std::uint64_t TableRows::Fill(const RowValues& values, std::uint64_t* words)
{
    // A row of values has its own words, so that a row being made field by field is not touched.
    std::fill(words, words + FFields.size(), 0);
    std::uint64_t nulls = 0;
    for (std::size_t i = 0; i < FFields.size(); ++i) {
        const int field = static_cast<int>(i);
        const FieldValue& value = values.Value(field);
        std::uint64_t& word = words[i];
        if (value.index() == 0) {
            nulls |= std::uint64_t{1} << i;
            continue;
        }
        switch (FFields[i].Type) {
        case FieldType::Integer:
            word = static_cast<std::uint64_t>(static_cast<std::int64_t>(std::get<std::int32_t>(value)));
            break;
        case FieldType::Double:
            word = std::bit_cast<std::uint64_t>(value.index() == IntegerKind
                                                    ? static_cast<double>(*std::get_if<std::int32_t>(&value))
                                                    : *std::get_if<double>(&value));
            break;
        case FieldType::Money:
            word = static_cast<std::uint64_t>(std::get<Money>(value).Units());
            break;
        case FieldType::Date:
            if (std::get<QDate>(value).isValid())
                word = DateWord(std::get<QDate>(value));
            else
                nulls |= std::uint64_t{1} << i;
            break;
        case FieldType::Boolean:
            word = std::get<bool>(value) ? 1 : 0;
            break;
        case FieldType::Text:
            word = FTexts.Store(field, CutToSize(std::get<QString>(value), FFields[i].Size));
            break;
        }
    }
    return nulls;
}

std::uint32_t TableRows::Add(const RowValues& values)
{
    std::array<std::uint64_t, 64> words{};
    const std::uint64_t nulls = Fill(values, words.data());
    return NewSlot(Pack(words.data(), nulls, PresentOf(words.data(), nulls)));
}

void TableRows::Overwrite(std::uint32_t slot, const RowValues& values)
{
    std::array<std::uint64_t, 64> words{};
    const std::uint64_t nulls = Fill(values, words.data());
    // The row is written anew; its old bytes are not used again.
    FPlaces[slot] = Pack(words.data(), nulls, PresentOf(words.data(), nulls));
}

void TableRows::Reserve(std::size_t rows)
{
    const std::size_t total = FPlaces.size() + rows;
    FPlaces.reserve(total);
    FLive.reserve((total + 63) / 64);
}

void TableRows::StartRow()
{
    // The words of fields left empty are never read: Pack takes the present fields only, and
    // whoever reads the staged words looks at the null mask first.
    FStageNulls = FAllFields;
    FStagePresent = 0;
}

std::uint32_t TableRows::StoreText(int field, QStringView text)
{
    return FTexts.Store(field, CutToSize(text, FFields[static_cast<std::size_t>(field)].Size));
}

std::uint32_t TableRows::FinishRow()
{
    return NewSlot(Pack(FStage.data(), FStageNulls, FStagePresent));
}

std::uint32_t TableRows::NewSlot(std::uint64_t place)
{
    const auto slot = static_cast<std::uint32_t>(FPlaces.size());
    FPlaces.push_back(place);
    if ((slot & 63) == 0)
        FLive.push_back(0);
    FLive[slot >> 6] |= std::uint64_t{1} << (slot & 63);
    ++FLiveCount;
    return slot;
}

void TableRows::NewBlock()
{
    const std::size_t size = FBlocks.empty() ? SmallestBlock : std::min(FBlockSize * 2, LargestBlock);
    // Zeroed: the spare bytes at the end are read (and masked off) with the last row's masks.
    FBlocks.emplace_back(size + BlockSlack);
    FBlockSize = size;
    FBlockUsed = 0;
    FBlockBytes += size + BlockSlack;
}

unsigned char* TableRows::Allocate(std::size_t bytes, std::uint64_t& place)
{
    // FBlockSize is 0 while there is no block.
    if (FBlockUsed + bytes > FBlockSize) [[unlikely]]
        NewBlock();
    place = static_cast<std::uint64_t>(FBlocks.size() - 1) << 32 | FBlockUsed;
    unsigned char* at = FBlocks.back().As<unsigned char>() + FBlockUsed;
    FBlockUsed += bytes;
    return at;
}

std::uint64_t TableRows::PresentOf(const std::uint64_t* words, std::uint64_t nulls) const
{
    std::uint64_t present = 0;
    for (std::size_t i = 0; i < FFields.size(); ++i) {
        if (words[i] != 0)
            present |= std::uint64_t{1} << i;
    }
    return present & ~nulls;
}

std::uint64_t TableRows::Pack(const std::uint64_t* words, std::uint64_t nulls, std::uint64_t present)
{
    const std::size_t bytes = 2 * FMaskBytes + 4 * Ones(present & FWide4) + 8 * Ones(present & FWide8);
    std::uint64_t place = 0;
    unsigned char* at = Allocate(bytes, place);
    // The masks too are written a word at a time, each over the unused high bytes of the one before.
    std::memcpy(at, &present, sizeof present);
    std::memcpy(at + FMaskBytes, &nulls, sizeof nulls);
    at += 2 * FMaskBytes;
    const std::uint64_t wide8 = FWide8;
    // Every value is written in 8 bytes and the next one starts after its own width, so that a
    // narrow value's spare half is overwritten by what follows: the little-endian low half is the
    // value. The last value may reach 4 bytes past the row, into the next row's room or the spare
    // bytes at the end of the block, which are never read as part of this row.
    for (std::uint64_t rest = present & (FWide4 | wide8); rest != 0; rest &= rest - 1) {
        const int field = std::countr_zero(rest);
        std::memcpy(at, &words[field], 8);
        at += 4 + 4 * (wide8 >> field & 1U);
    }
    return place;
}

std::uint64_t TableRows::Unpack(std::uint32_t slot, std::uint64_t* words) const
{
    const unsigned char* row = Row(slot);
    const std::uint64_t present = Present(row);
    std::fill(words, words + FFields.size(), 0);
    const unsigned char* at = row + 2 * FMaskBytes;
    for (std::uint64_t rest = present; rest != 0; rest &= rest - 1) {
        const int field = std::countr_zero(rest);
        const std::uint64_t bit = std::uint64_t{1} << field;
        if ((FWide8 & bit) != 0) {
            words[field] = Load64(at);
            at += 8;
        } else if ((FWide4 & bit) != 0) {
            const std::uint32_t half = Load32(at);
            at += 4;
            words[field] = (FTextFields & bit) != 0
                               ? half
                               : static_cast<std::uint64_t>(static_cast<std::int64_t>(static_cast<std::int32_t>(half)));
        } else {
            words[field] = 1;
        }
    }
    return Nulls(row);
}

void TableRows::Remove(std::uint32_t slot)
{
    if (!IsLiveSlot(slot))
        return;
    FLive[slot >> 6] &= ~(std::uint64_t{1} << (slot & 63));
    --FLiveCount;
}

void TableRows::Clear()
{
    // Everything goes back, down to the arrays' own room: a large document leaves nothing behind
    // (what a snapshot still reads goes back when it is done).
    FShelter.Release(FBlocks);
    std::vector<std::uint64_t>().swap(FPlaces);
    std::vector<std::uint64_t>().swap(FLive);
    FBlockSize = FBlockUsed = FBlockBytes = 0;
    FTexts.Clear();
    FTextOrders.fill(TextOrder{});
    FLiveCount = 0;
    ++FGeneration;
}

std::size_t TableRows::MemoryBytes() const
{
    return FBlockBytes + FTexts.MemoryBytes() + FPlaces.capacity() * sizeof(std::uint64_t) +
           FLive.capacity() * sizeof(std::uint64_t);
}

FieldValue TableRows::Value(std::uint32_t slot, int field) const
{
    const unsigned char* row = Row(slot);
    if ((Nulls(row) >> field & 1U) != 0)
        return std::monostate{};
    const std::uint64_t word = FieldWord(row, field);
    switch (Type(field)) {
    case FieldType::Integer:
        return static_cast<std::int32_t>(Signed(word));
    case FieldType::Double:
        return std::bit_cast<double>(word);
    case FieldType::Money:
        return Money::FromUnits(Signed(word));
    case FieldType::Date:
        return WordDate(word);
    case FieldType::Boolean:
        return word != 0;
    case FieldType::Text:
        return TextOf(word).toString();
    }
    return std::monostate{};
}

KeyValue TableRows::Key(std::uint32_t slot, int field) const
{
    KeyValue key;
    key.null = IsNull(slot, field);
    if (key.null)
        return key;
    if (Type(field) == FieldType::Text)
        key.text = Text(slot, field);
    else
        key.word = Word(slot, field);
    return key;
}

int TableRows::Compare(std::uint32_t a, std::uint32_t b, int field, const QCollator& collator) const
{
    const unsigned char* rowA = Row(a);
    const unsigned char* rowB = Row(b);
    const bool nullA = (Nulls(rowA) >> field & 1U) != 0;
    const bool nullB = (Nulls(rowB) >> field & 1U) != 0;
    if (nullA || nullB)
        return static_cast<int>(nullB) - static_cast<int>(nullA);
    const std::uint64_t x = FieldWord(rowA, field);
    const std::uint64_t y = FieldWord(rowB, field);
    switch (Type(field)) {
    case FieldType::Text:
        return x == y ? 0 : CompareTexts(TextOf(x), TextOf(y), collator);
    case FieldType::Double:
        return CompareDoubles(std::bit_cast<double>(x), std::bit_cast<double>(y));
    default:
        return Signed(x) < Signed(y) ? -1 : (Signed(y) < Signed(x) ? 1 : 0);
    }
}

int TableRows::Compare(std::uint32_t slot, int field, const KeyValue& key, const QCollator& collator) const
{
    const bool null = IsNull(slot, field);
    if (Type(field) == FieldType::Text) {
        if (null || key.null)
            return static_cast<int>(key.null) - static_cast<int>(null);
        return CompareTexts(TextView(slot, field), key.text, collator);
    }
    KeyValue own;
    own.null = null;
    own.word = own.null ? 0 : Word(slot, field);
    return CompareKeys(Type(field), own, key, collator);
}

int TableRows::CompareKeys(FieldType type, const KeyValue& a, const KeyValue& b, const QCollator& collator)
{
    if (a.null || b.null)
        return static_cast<int>(b.null) - static_cast<int>(a.null);
    switch (type) {
    case FieldType::Text:
        return CompareTexts(a.text, b.text, collator);
    case FieldType::Double:
        return CompareDoubles(std::bit_cast<double>(a.word), std::bit_cast<double>(b.word));
    default: {
        const std::int64_t x = Signed(a.word);
        const std::int64_t y = Signed(b.word);
        return x < y ? -1 : (y < x ? 1 : 0);
    }
    }
}

int TableRows::CompareWords(int field, std::uint64_t a, std::uint64_t b, const QCollator& collator) const
{
    switch (Type(field)) {
    case FieldType::Text: {
        if (a == b)
            return 0;
        const auto first = static_cast<std::uint32_t>(a);
        const auto second = static_cast<std::uint32_t>(b);
        TextOrder& known = FTextOrders[((first * 2654435761U) ^ (second * 2246822519U)) >> 24];
        if (known.first == first && known.second == second)
            return known.order;
        known = TextOrder{first, second, CompareTexts(TextOf(a), TextOf(b), collator)};
        return known.order;
    }
    case FieldType::Double:
        return CompareDoubles(std::bit_cast<double>(a), std::bit_cast<double>(b));
    default:
        return Signed(a) < Signed(b) ? -1 : (Signed(b) < Signed(a) ? 1 : 0);
    }
}

int TableRows::CompareKeyWords(const std::vector<int>& key, const std::uint64_t* a, std::uint64_t aNulls,
                               const std::uint64_t* b, std::uint64_t bNulls, const QCollator& collator) const
{
    for (std::size_t k = 0; k < key.size(); ++k) {
        const bool nullA = (aNulls >> k & 1U) != 0;
        const bool nullB = (bNulls >> k & 1U) != 0;
        // Equal words are equal values of any type (the lines of one cut share its number).
        if (!nullA && !nullB && a[k] == b[k])
            continue;
        const int byField = nullA || nullB ? static_cast<int>(nullB) - static_cast<int>(nullA)
                                           : CompareWords(key[k], a[k], b[k], collator);
        if (byField != 0)
            return byField;
    }
    return 0;
}

bool TableRows::InOrder(const std::uint32_t* placed, std::size_t count, const std::vector<int>& key,
                        const QCollator& collator) const
{
    // Each row's key read once and held against the row before it.
    const std::size_t fields = key.size();
    std::vector<std::uint64_t> words(2 * fields);
    std::uint64_t* before = words.data();
    std::uint64_t* now = before + fields;
    std::uint64_t nullsBefore = 0;
    for (std::size_t i = 0; i < count; ++i) {
        std::uint64_t nulls = 0;
        const unsigned char* row = Row(placed[i]);
        const std::uint64_t rowNulls = Nulls(row);
        for (std::size_t k = 0; k < fields; ++k) {
            const int field = key[k];
            if ((rowNulls >> field & 1U) != 0)
                nulls |= std::uint64_t{1} << k;
            else
                now[k] = FieldWord(row, field);
        }
        if (i > 0) {
            const int byKey = CompareKeyWords(key, before, nullsBefore, now, nulls, collator);
            if (byKey > 0 || (byKey == 0 && placed[i] < placed[i - 1]))
                return false;
        }
        std::swap(before, now);
        nullsBefore = nulls;
    }
    return true;
}

bool TableRows::Sort(std::vector<std::uint32_t>& sorted, const std::vector<int>& key,
                     const QCollator& collator) const
{
    if (key.empty()) {
        if (std::is_sorted(sorted.begin(), sorted.end()))
            return false;
        std::sort(sorted.begin(), sorted.end());
        return true;
    }
    if (key.size() > MostSortFields || sorted.size() < 64) {
        const auto before = [&](std::uint32_t a, std::uint32_t b) {
            for (const int field : key) {
                const int byField = Compare(a, b, field, collator);
                if (byField != 0)
                    return byField < 0;
            }
            return a < b;
        };
        if (std::is_sorted(sorted.begin(), sorted.end(), before))
            return false;
        std::sort(sorted.begin(), sorted.end(), before);
        return true;
    }

    std::vector<SortEntry> entries(sorted.size());
    for (std::size_t i = 0; i < sorted.size(); ++i)
        entries[i].slot = sorted[i];
    for (std::size_t k = 0; k < key.size(); ++k) {
        const int field = key[k];
        const FieldType type = Type(field);
        if (type == FieldType::Text) {
            // Texts: each distinct text once through the collator, then its rank stands for it.
            TextRanks ranks(*this, sorted, field, collator);
            for (SortEntry& entry : entries) {
                bool null = false;
                const std::uint64_t word = WordOrNull(entry.slot, field, null);
                entry.present[k] = !null;
                entry.values[k] = null ? 0 : ranks.Of(word);
            }
            continue;
        }
        for (SortEntry& entry : entries) {
            bool null = false;
            const std::uint64_t word = WordOrNull(entry.slot, field, null);
            entry.present[k] = !null;
            entry.values[k] = null ? 0 : type == FieldType::Double ? OrderedDouble(word) : Signed(word);
        }
    }
    const std::size_t count = key.size();
    const auto before = [count](const SortEntry& a, const SortEntry& b) {
        for (std::size_t k = 0; k < count; ++k) {
            if (a.present[k] != b.present[k])
                return b.present[k]; // empty first
            if (a.values[k] != b.values[k])
                return a.values[k] < b.values[k];
        }
        return a.slot < b.slot;
    };
    // Rows that already stand in the key's order (a document's cuts by their IDs, say) are seen so
    // in one pass; the order is total, so a sort would give the very same.
    if (std::is_sorted(entries.begin(), entries.end(), before))
        return false;
    std::sort(entries.begin(), entries.end(), before);
    for (std::size_t i = 0; i < sorted.size(); ++i)
        sorted[i] = entries[i].slot;
    return true;
}

std::uint64_t TableRows::DateWord(const QDate& date)
{
    return static_cast<std::uint64_t>(DayZero.daysTo(date));
}

QDate TableRows::WordDate(std::uint64_t word)
{
    return DayZero.addDays(Signed(word));
}

} // namespace stumpex
