#pragma once

#include "platform/table/DataTable.h"

#include <QString>

#include <cstdint>
#include <vector>

class QCollator;

namespace stumpex {

// One field of one row taken out for comparison, so that a detail table can compare its rows
// with the current row of its master.
struct KeyValue
{
    bool null = true;
    std::uint64_t word = 0;
    QString text;
};

// The rows of a table, kept by slot: the values other than texts packed in 64-bit words
// (doubles by their bits, integers, dates and money as signed numbers, booleans 0/1), the texts
// in a parallel array, one null mask and one serial number per slot. A slot is never handed out
// again until Clear, so a (slot, serial) pair names a row for as long as it exists.
class TableRows
{
public:
    explicit TableRows(const std::vector<FieldDef>& fields);

    // Throws Error when the values do not fit the fields (count or type), before anything is stored.
    void Check(const RowValues& values) const;
    // Stores a checked row in a new slot and returns the slot.
    std::uint32_t Add(const RowValues& values);
    void Overwrite(std::uint32_t slot, const RowValues& values);
    // Room for this many more rows, so that a bulk load grows the arrays once.
    void Reserve(std::size_t rows);
    // A new slot whose fields are all empty, to be filled by the setters below.
    std::uint32_t AddEmpty();
    // One field of a row; the field's type is the caller's to match. A text is cut to the
    // field's size.
    void SetWord(std::uint32_t slot, int field, std::uint64_t word)
    {
        FWords[slot * FWordCount + static_cast<std::size_t>(FColumn[static_cast<std::size_t>(field)])] = word;
        FNulls[slot] &= ~(std::uint64_t{1} << field);
    }
    void SetText(std::uint32_t slot, int field, const QString& text);
    FieldType TypeOf(int field) const { return Type(field); }
    void Remove(std::uint32_t slot);
    void Clear();

    std::uint32_t SlotCount() const { return static_cast<std::uint32_t>(FSerials.size()); }
    std::uint64_t Serial(std::uint32_t slot) const { return FSerials[slot]; }
    bool IsLive(std::uint32_t slot, std::uint64_t serial) const
    {
        return serial != 0 && slot < FSerials.size() && FSerials[slot] == serial;
    }
    int LiveCount() const { return FLiveCount; }

    bool IsNull(std::uint32_t slot, int field) const { return (FNulls[slot] >> field & 1U) != 0; }
    // The stored number of a field that is not text: its bits for a double, the signed value else.
    std::uint64_t Word(std::uint32_t slot, int field) const
    {
        return FWords[slot * FWordCount + static_cast<std::size_t>(FColumn[static_cast<std::size_t>(field)])];
    }
    const QString& Text(std::uint32_t slot, int field) const
    {
        return FTexts[slot * FTextCount + static_cast<std::size_t>(FColumn[static_cast<std::size_t>(field)])];
    }
    FieldValue Value(std::uint32_t slot, int field) const;
    KeyValue Key(std::uint32_t slot, int field) const;

    // Orders two rows by one field: empty first, texts by the collator (then by their characters,
    // so that only equal texts compare equal), numbers by value.
    int Compare(std::uint32_t a, std::uint32_t b, int field, const QCollator& collator) const;
    int Compare(std::uint32_t slot, int field, const KeyValue& key, const QCollator& collator) const;
    static int CompareKeys(FieldType type, const KeyValue& a, const KeyValue& b, const QCollator& collator);
    // Sorts slots by the fields of the key, then by slot, as Compare orders them. The key values
    // are taken out of the rows once (texts as their rank among the distinct texts), so that a
    // large sort compares small numbers in one array instead of reaching into the rows each time.
    // Keys of more than four fields are not expected; they are sorted directly.
    void Sort(std::vector<std::uint32_t>& sorted, const std::vector<int>& key,
              const QCollator& collator) const;
    // Whether the slots are in the order Sort would give them. Rows read from a file usually are,
    // so this is asked first: each distinct text goes through the collator once, not once per
    // neighbouring pair, and the rows are compared by the texts' ranks.
    bool IsSorted(const std::vector<std::uint32_t>& chosen, const std::vector<int>& key,
                  const QCollator& collator) const;

    // Words and back; dates are day numbers from 1899-12-30.
    static std::uint64_t DateWord(const QDate& date);
    static QDate WordDate(std::uint64_t word);

private:
    void Store(std::uint32_t slot, const RowValues& values);
    FieldType Type(int field) const { return FFields[static_cast<std::size_t>(field)].Type; }

    std::vector<FieldDef> FFields;
    std::vector<int> FColumn; // per field: its place among the words or among the texts of a row
    std::size_t FWordCount = 0;
    std::size_t FTextCount = 0;

    std::vector<std::uint64_t> FWords;
    std::vector<QString> FTexts;
    std::vector<std::uint64_t> FNulls;
    std::vector<std::uint64_t> FSerials; // 0: the row of the slot was deleted
    std::uint64_t FNextSerial = 1;
    int FLiveCount = 0;
};

} // namespace stumpex
