#include "platform/table/TableRows.h"

#include "platform/values/Error.h"

#include <QCollator>
#include <QHash>

#include <algorithm>
#include <array>
#include <bit>
#include <compare>
#include <cmath>
#include <limits>
#include <optional>
#include <utility>
#include <type_traits>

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

QString CutToSize(const QString& text, int size)
{
    if (text.size() <= size)
        return text;
    qsizetype length = size;
    // Half of a character that takes two code units would be no character at all.
    if (length > 0 && text.at(length - 1).isHighSurrogate())
        --length;
    return text.first(length);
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

// Ranks of the texts of one field in the collator's order, equal texts alike. Texts are found by
// their storage first: the equal texts of a table mostly share one string, so most rows cost a
// lookup of a pointer, and only each distinct string is hashed by its characters once.
class TextRanks
{
public:
    TextRanks(const TableRows& rows, const std::vector<std::uint32_t>& chosen, int field,
              const QCollator& collator)
    {
        std::vector<QString> distinct;
        QHash<QString, std::size_t> byText;
        for (const std::uint32_t slot : chosen) {
            if (rows.IsNull(slot, field))
                continue;
            const QString& text = rows.Text(slot, field);
            if (Cached(text) || FByStorage.contains(StorageOf(text))) {
                Remember(text, 0);
                continue;
            }
            auto found = byText.constFind(text);
            if (found == byText.cend()) {
                found = byText.insert(text, distinct.size());
                distinct.push_back(text);
            }
            FByStorage.insert(StorageOf(text), static_cast<std::int64_t>(found.value()));
        }
        std::vector<std::size_t> byOrder(distinct.size());
        for (std::size_t i = 0; i < byOrder.size(); ++i)
            byOrder[i] = i;
        std::sort(byOrder.begin(), byOrder.end(), [&](std::size_t a, std::size_t b) {
            const int order = collator.compare(distinct[a], distinct[b]);
            return order != 0 ? order < 0 : distinct[a].compare(distinct[b]) < 0;
        });
        std::vector<std::int64_t> rank(distinct.size());
        for (std::size_t i = 0; i < byOrder.size(); ++i)
            rank[byOrder[i]] = static_cast<std::int64_t>(i);
        for (auto it = FByStorage.begin(); it != FByStorage.end(); ++it)
            it.value() = rank[static_cast<std::size_t>(it.value())];
        FRecent.fill(Recent{});
    }

    // The rank of a text that was among the chosen rows' texts.
    std::int64_t Of(const QString& text)
    {
        if (const Recent* recent = Cached(text))
            return recent->rank;
        const std::int64_t rank = FByStorage.value(StorageOf(text));
        Remember(text, rank);
        return rank;
    }

private:
    // A string's characters: two strings with the same pointer and length hold the same text.
    static QPair<const void*, qsizetype> StorageOf(const QString& text)
    {
        return {static_cast<const void*>(text.constData()), text.size()};
    }

    // The strings met lately, by their pointer: rows of one table repeat a few strings over and
    // over, and these are found here without hashing.
    struct Recent
    {
        const void* data = nullptr;
        qsizetype size = -1;
        std::int64_t rank = 0;
    };
    static std::size_t Place(const QString& text)
    {
        return (reinterpret_cast<std::uintptr_t>(text.constData()) >> 4) % RecentCount;
    }
    const Recent* Cached(const QString& text) const
    {
        const Recent& recent = FRecent[Place(text)];
        return recent.data == text.constData() && recent.size == text.size() ? &recent : nullptr;
    }
    void Remember(const QString& text, std::int64_t rank)
    {
        FRecent[Place(text)] = Recent{text.constData(), text.size(), rank};
    }

    static constexpr std::size_t RecentCount = 61;
    std::array<Recent, RecentCount> FRecent{};
    QHash<QPair<const void*, qsizetype>, std::int64_t> FByStorage;
};

struct SortEntry
{
    std::array<std::int64_t, MostSortFields> values{};
    std::array<bool, MostSortFields> present{};
    std::uint32_t slot = 0;
};

} // namespace

TableRows::TableRows(const std::vector<FieldDef>& fields) : FFields(fields)
{
    FColumn.reserve(fields.size());
    for (const FieldDef& field : fields) {
        if (field.Type == FieldType::Text)
            FColumn.push_back(static_cast<int>(FTextCount++));
        else
            FColumn.push_back(static_cast<int>(FWordCount++));
    }
}

void TableRows::Check(const RowValues& values) const
{
    if (values.Count() != static_cast<int>(FFields.size()))
        throw Error(QStringLiteral("Строка таблицы содержит %1 значений вместо %2.")
                        .arg(values.Count())
                        .arg(FFields.size()));
    for (std::size_t i = 0; i < FFields.size(); ++i) {
        // The alternatives of a value are numbered as the field types are; 0 is empty.
        const std::size_t kind = values.Value(static_cast<int>(i)).index();
        const auto type = static_cast<std::size_t>(FFields[i].Type);
        const bool fits =
            kind == 0 || kind == type || (FFields[i].Type == FieldType::Double && kind == IntegerKind);
        if (!fits)
            throw Error(QStringLiteral("Значение поля «%1» другого типа.").arg(FFields[i].Name));
    }
}

std::uint32_t TableRows::Add(const RowValues& values)
{
    const auto slot = static_cast<std::uint32_t>(FSerials.size());
    FWords.resize(FWords.size() + FWordCount);
    FTexts.resize(FTexts.size() + FTextCount);
    FNulls.push_back(0);
    FSerials.push_back(FNextSerial++);
    ++FLiveCount;
    Store(slot, values);
    return slot;
}

void TableRows::Reserve(std::size_t rows)
{
    const std::size_t total = FSerials.size() + rows;
    FWords.reserve(total * FWordCount);
    FTexts.reserve(total * FTextCount);
    FNulls.reserve(total);
    FSerials.reserve(total);
}

std::uint32_t TableRows::AddEmpty()
{
    const auto slot = static_cast<std::uint32_t>(FSerials.size());
    FWords.resize(FWords.size() + FWordCount);
    FTexts.resize(FTexts.size() + FTextCount);
    FNulls.push_back(FFields.size() == 64 ? ~std::uint64_t{0} : (std::uint64_t{1} << FFields.size()) - 1);
    FSerials.push_back(FNextSerial++);
    ++FLiveCount;
    return slot;
}

void TableRows::SetText(std::uint32_t slot, int field, const QString& text)
{
    const auto i = static_cast<std::size_t>(field);
    FTexts[slot * FTextCount + static_cast<std::size_t>(FColumn[i])] = CutToSize(text, FFields[i].Size);
    FNulls[slot] &= ~(std::uint64_t{1} << field);
}

void TableRows::Overwrite(std::uint32_t slot, const RowValues& values)
{
    Store(slot, values);
}

void TableRows::Remove(std::uint32_t slot)
{
    if (FSerials[slot] == 0)
        return;
    FSerials[slot] = 0;
    --FLiveCount;
    // The slot stays taken; its texts are let go now so that deleted rows hold no memory.
    for (std::size_t i = 0; i < FTextCount; ++i)
        FTexts[slot * FTextCount + i] = QString();
}

void TableRows::Clear()
{
    FWords.clear();
    FTexts.clear();
    FNulls.clear();
    FSerials.clear();
    FLiveCount = 0;
}

void TableRows::Store(std::uint32_t slot, const RowValues& values)
{
    std::uint64_t nulls = 0;
    std::uint64_t* words = FWords.data() + slot * FWordCount;
    QString* texts = FTexts.data() + slot * FTextCount;
    for (std::size_t i = 0; i < FFields.size(); ++i) {
        const FieldValue& value = values.Value(static_cast<int>(i));
        const auto column = static_cast<std::size_t>(FColumn[i]);
        const FieldType type = FFields[i].Type;
        bool null = value.index() == 0;
        std::uint64_t word = 0;
        if (!null) {
            switch (type) {
            case FieldType::Integer:
                word = static_cast<std::uint64_t>(static_cast<std::int64_t>(std::get<std::int32_t>(value)));
                break;
            case FieldType::Double:
                word = std::bit_cast<std::uint64_t>(
                    value.index() == IntegerKind ? static_cast<double>(*std::get_if<std::int32_t>(&value))
                                                 : *std::get_if<double>(&value));
                break;
            case FieldType::Money:
                word = static_cast<std::uint64_t>(std::get<Money>(value).Units());
                break;
            case FieldType::Date:
                null = !std::get<QDate>(value).isValid();
                word = null ? 0 : DateWord(std::get<QDate>(value));
                break;
            case FieldType::Boolean:
                word = std::get<bool>(value) ? 1 : 0;
                break;
            case FieldType::Text:
                break;
            }
        }
        if (type == FieldType::Text)
            texts[column] = null ? QString() : CutToSize(std::get<QString>(value), FFields[i].Size);
        else
            words[column] = word;
        if (null)
            nulls |= std::uint64_t{1} << i;
    }
    FNulls[slot] = nulls;
}

FieldValue TableRows::Value(std::uint32_t slot, int field) const
{
    if (IsNull(slot, field))
        return std::monostate{};
    switch (Type(field)) {
    case FieldType::Integer:
        return static_cast<std::int32_t>(Signed(Word(slot, field)));
    case FieldType::Double:
        return std::bit_cast<double>(Word(slot, field));
    case FieldType::Money:
        return Money::FromUnits(Signed(Word(slot, field)));
    case FieldType::Date:
        return WordDate(Word(slot, field));
    case FieldType::Boolean:
        return Word(slot, field) != 0;
    case FieldType::Text:
        return Text(slot, field);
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
    const bool nullA = IsNull(a, field);
    const bool nullB = IsNull(b, field);
    if (nullA || nullB)
        return static_cast<int>(nullB) - static_cast<int>(nullA);
    switch (Type(field)) {
    case FieldType::Text: {
        const QString& x = Text(a, field);
        const QString& y = Text(b, field);
        if (x == y)
            return 0;
        const int order = collator.compare(x, y);
        return order != 0 ? Sign(order) : Sign(x.compare(y));
    }
    case FieldType::Double:
        return CompareDoubles(std::bit_cast<double>(Word(a, field)), std::bit_cast<double>(Word(b, field)));
    default: {
        const std::int64_t x = Signed(Word(a, field));
        const std::int64_t y = Signed(Word(b, field));
        return x < y ? -1 : (y < x ? 1 : 0);
    }
    }
}

int TableRows::Compare(std::uint32_t slot, int field, const KeyValue& key, const QCollator& collator) const
{
    if (Type(field) == FieldType::Text) {
        if (IsNull(slot, field) || key.null)
            return static_cast<int>(key.null) - static_cast<int>(IsNull(slot, field));
        const QString& x = Text(slot, field);
        if (x == key.text)
            return 0;
        const int order = collator.compare(x, key.text);
        return order != 0 ? Sign(order) : Sign(x.compare(key.text));
    }
    KeyValue own;
    own.null = IsNull(slot, field);
    own.word = own.null ? 0 : Word(slot, field);
    return CompareKeys(Type(field), own, key, collator);
}

int TableRows::CompareKeys(FieldType type, const KeyValue& a, const KeyValue& b, const QCollator& collator)
{
    if (a.null || b.null)
        return static_cast<int>(b.null) - static_cast<int>(a.null);
    switch (type) {
    case FieldType::Text: {
        if (a.text == b.text)
            return 0;
        const int order = collator.compare(a.text, b.text);
        return order != 0 ? Sign(order) : Sign(a.text.compare(b.text));
    }
    case FieldType::Double:
        return CompareDoubles(std::bit_cast<double>(a.word), std::bit_cast<double>(b.word));
    default: {
        const std::int64_t x = Signed(a.word);
        const std::int64_t y = Signed(b.word);
        return x < y ? -1 : (y < x ? 1 : 0);
    }
    }
}

void TableRows::Sort(std::vector<std::uint32_t>& sorted, const std::vector<int>& key,
                     const QCollator& collator) const
{
    if (key.empty()) {
        std::sort(sorted.begin(), sorted.end());
        return;
    }
    if (key.size() > MostSortFields || sorted.size() < 64) {
        std::sort(sorted.begin(), sorted.end(), [&](std::uint32_t a, std::uint32_t b) {
            for (const int field : key) {
                const int byField = Compare(a, b, field, collator);
                if (byField != 0)
                    return byField < 0;
            }
            return a < b;
        });
        return;
    }

    std::vector<SortEntry> entries(sorted.size());
    for (std::size_t i = 0; i < sorted.size(); ++i)
        entries[i].slot = sorted[i];
    for (std::size_t k = 0; k < key.size(); ++k) {
        const int field = key[k];
        const FieldType type = Type(field);
        if (type != FieldType::Text) {
            for (SortEntry& entry : entries) {
                entry.present[k] = !IsNull(entry.slot, field);
                const std::uint64_t word = entry.present[k] ? Word(entry.slot, field) : 0;
                entry.values[k] = type == FieldType::Double ? OrderedDouble(word) : Signed(word);
            }
            continue;
        }
        // Texts: each distinct text once through the collator, then its rank stands for it.
        QHash<QString, std::int64_t> ranks;
        for (const SortEntry& entry : entries) {
            if (!IsNull(entry.slot, field))
                ranks.insert(Text(entry.slot, field), 0);
        }
        std::vector<QString> distinct;
        distinct.reserve(static_cast<std::size_t>(ranks.size()));
        for (auto it = ranks.cbegin(); it != ranks.cend(); ++it)
            distinct.push_back(it.key());
        std::sort(distinct.begin(), distinct.end(), [&](const QString& a, const QString& b) {
            const int order = collator.compare(a, b);
            return order != 0 ? order < 0 : a.compare(b) < 0;
        });
        for (std::size_t i = 0; i < distinct.size(); ++i)
            ranks[distinct[i]] = static_cast<std::int64_t>(i);
        for (SortEntry& entry : entries) {
            entry.present[k] = !IsNull(entry.slot, field);
            entry.values[k] = entry.present[k] ? ranks.value(Text(entry.slot, field)) : 0;
        }
    }
    const std::size_t count = key.size();
    std::sort(entries.begin(), entries.end(), [count](const SortEntry& a, const SortEntry& b) {
        for (std::size_t k = 0; k < count; ++k) {
            if (a.present[k] != b.present[k])
                return b.present[k]; // empty first
            if (a.values[k] != b.values[k])
                return a.values[k] < b.values[k];
        }
        return a.slot < b.slot;
    });
    for (std::size_t i = 0; i < sorted.size(); ++i)
        sorted[i] = entries[i].slot;
}

bool TableRows::IsSorted(const std::vector<std::uint32_t>& chosen, const std::vector<int>& key,
                         const QCollator& collator) const
{
    if (chosen.size() < 2)
        return true;
    std::vector<std::optional<TextRanks>> ranks(key.size());
    for (std::size_t k = 0; k < key.size(); ++k) {
        if (Type(key[k]) == FieldType::Text)
            ranks[k].emplace(*this, chosen, key[k], collator);
    }
    // The key of one row, field by field: empty first, then by value or rank.
    const auto keyOf = [&](std::uint32_t slot, std::size_t k) -> std::pair<bool, std::int64_t> {
        const int field = key[k];
        if (IsNull(slot, field))
            return {false, 0};
        if (ranks[k])
            return {true, ranks[k]->Of(Text(slot, field))};
        const std::uint64_t word = Word(slot, field);
        return {true, Type(field) == FieldType::Double ? OrderedDouble(word) : Signed(word)};
    };
    // Each row's key is made once and compared with the one before.
    std::vector<std::pair<bool, std::int64_t>> before(key.size());
    std::vector<std::pair<bool, std::int64_t>> current(key.size());
    for (std::size_t k = 0; k < key.size(); ++k)
        before[k] = keyOf(chosen[0], k);
    for (std::size_t i = 1; i < chosen.size(); ++i) {
        for (std::size_t k = 0; k < key.size(); ++k)
            current[k] = keyOf(chosen[i], k);
        const auto order = std::lexicographical_compare_three_way(before.begin(), before.end(), current.begin(),
                                                                  current.end());
        if (order > 0 || (order == 0 && chosen[i] < chosen[i - 1]))
            return false;
        before.swap(current);
    }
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
