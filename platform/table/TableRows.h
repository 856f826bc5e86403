#pragma once

#include "platform/table/BlockMemory.h"
#include "platform/table/DataTable.h"
#include "platform/table/TableTexts.h"

#include <QString>
#include <QStringView>

#include <array>
#include <bit>
#include <cstdint>
#include <cstring>
#include <memory>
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

// Where the values of a packed row lie: the fields of each width, and the masks' width.
struct RowLayout
{
    std::size_t fieldCount = 0;
    std::size_t maskBytes = 1;
    std::uint64_t allFields = 0;
    std::uint64_t wide4 = 0; // fields whose value takes 4 bytes
    std::uint64_t wide8 = 0; // and 8
    std::uint64_t textFields = 0;
};

// Some rows of a table as they stood when it was taken, in an order of their own, for reading on
// another thread while the table goes on changing (a copy of the document written to the disk
// while the user works on). It costs the place of each row and no copy of a value: rows and texts
// are never written again where they stand, and the blocks they stand in outlive the table's
// Clear and the table itself while a snapshot holds them.
class RowsSnapshot
{
public:
    RowsSnapshot() = default;
    std::size_t Count() const { return FPlaces.size(); }
    // The values of the i-th row, as TableRows::Unpack gives them; returns the mask of the empty fields.
    std::uint64_t Unpack(std::size_t i, std::uint64_t* words) const;
    QStringView TextOf(std::uint64_t reference) const
    {
        return TableTexts::Text(FTextStarts, static_cast<std::uint32_t>(reference));
    }
    // The array of places, for the next snapshot to fill again (the snapshot is empty afterwards).
    std::vector<std::uint64_t> TakePlaces() { return std::move(FPlaces); }

private:
    friend class TableRows;
    RowLayout FLayout;
    std::vector<std::uint64_t> FPlaces; // as TableRows keeps them: block << 32 | offset
    std::vector<const unsigned char*> FBlockStarts;
    std::vector<const char16_t*> FTextStarts;
    std::shared_ptr<const void> FKeepRows;
    std::shared_ptr<const void> FKeepTexts;
};

// The rows of a table, kept by slot, each packed into as many bytes as its values need: a mask of
// the fields that hold a value other than zero, a mask of the empty (null) fields, then those
// values alone, each in its type's width (an integer or a text in 4 bytes, a real, money or a day
// in 8; a flag in its bit of the mask). A value of zero, an empty text and a false flag take no
// bytes at all, so a row costs about what its record in a document file costs. Texts live in the
// table's text store (TableTexts), equal short texts once.
//
// Rows are written one after another into large blocks that never move; an overwritten row is
// written anew and its old bytes stay unused until Clear. A slot is never handed out again until
// Clear, so a (slot, serial) pair names a row for as long as it exists: the serial of every live
// row is the table's current generation, which Clear moves on.
class TableRows
{
public:
    explicit TableRows(const std::vector<FieldDef>& fields);
    ~TableRows();
    TableRows(const TableRows&) = delete;
    TableRows& operator=(const TableRows&) = delete;

    // Throws Error when the values do not fit the fields (count or type), before anything is stored.
    void Check(const RowValues& values) const;
    // Stores a checked row in a new slot and returns the slot.
    std::uint32_t Add(const RowValues& values);
    void Overwrite(std::uint32_t slot, const RowValues& values);
    // Room for this many more rows, so that a bulk load grows the slot arrays once.
    void Reserve(std::size_t rows);

    // A row made field by field, as a file being read makes it: StartRow empties every field,
    // the setters fill some, FinishRow stores the row in a new slot. The field's type is the
    // caller's to match; a text is cut to the field's size.
    void StartRow();
    void SetWord(int field, std::uint64_t word)
    {
        const std::uint64_t bit = std::uint64_t{1} << field;
        FStage[static_cast<std::size_t>(field)] = word;
        FStageNulls &= ~bit;
        FStagePresent = word != 0 ? FStagePresent | bit : FStagePresent & ~bit;
    }
    void SetText(int field, QStringView text) { SetWord(field, StoreText(field, text)); }
    // The reference of a text of the field, cut to the field's size and stored when needed.
    std::uint32_t StoreText(int field, QStringView text);
    std::uint32_t FinishRow();
    // The values of the row being made, as Word gives them (texts: their reference); the word of
    // a field that is empty in StagedNulls means nothing.
    const std::uint64_t* StagedWords() const { return FStage.data(); }
    std::uint64_t StagedNulls() const { return FStageNulls; }

    FieldType TypeOf(int field) const { return Type(field); }
    void Remove(std::uint32_t slot);
    void Clear();

    std::uint32_t SlotCount() const { return static_cast<std::uint32_t>(FPlaces.size()); }
    std::uint64_t Serial(std::uint32_t slot) const { return IsLiveSlot(slot) ? FGeneration : 0; }
    bool IsLive(std::uint32_t slot, std::uint64_t serial) const
    {
        return serial != 0 && serial == FGeneration && slot < FPlaces.size() && IsLiveSlot(slot);
    }
    int LiveCount() const { return FLiveCount; }

    bool IsNull(std::uint32_t slot, int field) const { return (Nulls(Row(slot)) >> field & 1U) != 0; }
    // The stored number of a field that is not text: its bits for a double, the signed value else
    // (0/1 for a flag); 0 for an empty field.
    std::uint64_t Word(std::uint32_t slot, int field) const { return FieldWord(Row(slot), field); }
    // Word and IsNull from one look at the row (for a text field the word is its reference).
    std::uint64_t WordOrNull(std::uint32_t slot, int field, bool& null) const
    {
        const unsigned char* row = Row(slot);
        null = (Nulls(row) >> field & 1U) != 0;
        return FieldWord(row, field);
    }
    // The text of a text field, valid until Clear; empty for an empty field.
    QStringView TextView(std::uint32_t slot, int field) const
    {
        return FTexts.Text(static_cast<std::uint32_t>(FieldWord(Row(slot), field)));
    }
    QString Text(std::uint32_t slot, int field) const { return TextView(slot, field).toString(); }
    FieldValue Value(std::uint32_t slot, int field) const;
    KeyValue Key(std::uint32_t slot, int field) const;

    // Every field of a row at once, as Word gives them (a text field: its reference for TextOf);
    // returns the mask of the empty fields. `words` has room for every field.
    std::uint64_t Unpack(std::uint32_t slot, std::uint64_t* words) const;
    QStringView TextOf(std::uint64_t reference) const { return FTexts.Text(static_cast<std::uint32_t>(reference)); }

    // Orders two rows by one field: empty first, texts by the collator (then by their characters,
    // so that only equal texts compare equal), numbers by value.
    int Compare(std::uint32_t a, std::uint32_t b, int field, const QCollator& collator) const;
    int Compare(std::uint32_t slot, int field, const KeyValue& key, const QCollator& collator) const;
    static int CompareKeys(FieldType type, const KeyValue& a, const KeyValue& b, const QCollator& collator);
    // Two values of a field that are not empty, by their words (a text's reference): texts in the
    // collator's order, remembered for the pairs met lately (the collator must stay the same).
    int CompareWords(int field, std::uint64_t a, std::uint64_t b, const QCollator& collator) const;
    // Sorts slots by the fields of the key, then by slot, as Compare orders them. The key values
    // are taken out of the rows once (texts as their rank among the distinct texts), so that a
    // large sort compares small numbers in one array instead of reaching into the rows each time.
    // Keys of more than four fields are not expected; they are sorted directly. Whether any slot
    // moved: rows already in the key's order are seen so and left as they stand.
    bool Sort(std::vector<std::uint32_t>& sorted, const std::vector<int>& key,
              const QCollator& collator) const;
    // The order of two rows' keys given as words (as Word gives them) and null masks (bit k: key
    // field k empty): empty first, equal words equal whatever the type, texts through the cache of
    // CompareWords.
    int CompareKeyWords(const std::vector<int>& key, const std::uint64_t* a, std::uint64_t aNulls,
                        const std::uint64_t* b, std::uint64_t bNulls, const QCollator& collator) const;
    // Whether the placed slots stand in the order Sort would give them.
    bool InOrder(const std::uint32_t* placed, std::size_t count, const std::vector<int>& key,
                 const QCollator& collator) const;
    // Bytes taken by the rows and their texts (what the blocks hold, not what malloc keeps aside),
    // and by the texts alone.
    std::size_t MemoryBytes() const;
    std::size_t TextBytes() const { return FTexts.MemoryBytes(); }

    // The rows in these slots, in this order, as they stand now (see RowsSnapshot). Made on the
    // table's thread; read anywhere. The places go into `room` (an earlier snapshot's, say), which
    // grows only when it is too small.
    RowsSnapshot Snapshot(const std::uint32_t* rows, std::size_t count, std::vector<std::uint64_t> room = {}) const;

    // Words and back; dates are day numbers from 1899-12-30.
    static std::uint64_t DateWord(const QDate& date);
    static QDate WordDate(std::uint64_t word);

private:
    FieldType Type(int field) const { return FFields[static_cast<std::size_t>(field)].Type; }
    bool IsLiveSlot(std::uint32_t slot) const { return (FLive[slot >> 6] >> (slot & 63) & 1U) != 0; }
    const unsigned char* Row(std::uint32_t slot) const
    {
        const std::uint64_t place = FPlaces[slot];
        return FBlocks[place >> 32].As<unsigned char>() + (place & 0xFFFFFFFFU);
    }
    static std::uint64_t Load64(const unsigned char* at)
    {
        std::uint64_t word = 0;
        std::memcpy(&word, at, sizeof word);
        return word;
    }
    static std::uint32_t Load32(const unsigned char* at)
    {
        std::uint32_t half = 0;
        std::memcpy(&half, at, sizeof half);
        return half;
    }
    // The processor may lack an instruction for this; the library's fallback is a call.
    static std::size_t Ones(std::uint64_t x)
    {
#if defined(__POPCNT__) || !defined(__x86_64__)
        return static_cast<std::size_t>(std::popcount(x));
#else
        x = x - ((x >> 1) & 0x5555555555555555ULL);
        x = (x & 0x3333333333333333ULL) + ((x >> 2) & 0x3333333333333333ULL);
        x = (x + (x >> 4)) & 0x0F0F0F0F0F0F0F0FULL;
        return static_cast<std::size_t>((x * 0x0101010101010101ULL) >> 56);
#endif
    }
    std::uint64_t Present(const unsigned char* row) const { return Load64(row) & FAllFields; }
    std::uint64_t Nulls(const unsigned char* row) const { return Load64(row + FMaskBytes) & FAllFields; }
    std::uint64_t FieldWord(const unsigned char* row, int field) const
    {
        const std::uint64_t present = Present(row);
        const std::uint64_t bit = std::uint64_t{1} << field;
        if ((present & bit) == 0)
            return 0;
        const std::uint64_t before = present & (bit - 1);
        const unsigned char* at = row + 2 * FMaskBytes + 4 * Ones(before & FWide4) + 8 * Ones(before & FWide8);
        if ((FWide8 & bit) != 0)
            return Load64(at);
        if ((FWide4 & bit) == 0)
            return 1; // a flag: set
        // Texts are references; integers are signed.
        const std::uint32_t half = Load32(at);
        if ((FTextFields & bit) != 0)
            return half;
        return static_cast<std::uint64_t>(static_cast<std::int64_t>(static_cast<std::int32_t>(half)));
    }
    // Packs the values (words and nulls as Word and IsNull give them; present: the fields whose
    // word is not 0 and that are not empty) into the blocks and returns where the row begins.
    std::uint64_t Pack(const std::uint64_t* words, std::uint64_t nulls, std::uint64_t present);
    inline unsigned char* Allocate(std::size_t bytes, std::uint64_t& place);
    void NewBlock();
    // The words and the null mask of a row of values (its texts stored).
    std::uint64_t Fill(const RowValues& values, std::uint64_t* words);
    std::uint64_t PresentOf(const std::uint64_t* words, std::uint64_t nulls) const;
    std::uint32_t NewSlot(std::uint64_t place);

    std::vector<FieldDef> FFields;
    std::size_t FMaskBytes = 1;
    std::uint64_t FAllFields = 0;
    std::uint64_t FWide4 = 0; // fields whose value takes 4 bytes
    std::uint64_t FWide8 = 0; // and 8
    std::uint64_t FTextFields = 0;

    RowLayout FLayout; // the same as the fields above, for snapshots
    std::vector<MemoryBlock> FBlocks;
    BlockShelter FShelter;
    std::size_t FBlockSize = 0; // of the last block
    std::size_t FBlockUsed = 0;
    std::size_t FBlockBytes = 0; // of every block

    std::vector<std::uint64_t> FPlaces; // per slot: block << 32 | offset of its row
    std::vector<std::uint64_t> FLive;   // per slot one bit: the row exists
    std::uint64_t FGeneration = 1;
    int FLiveCount = 0;

    TableTexts FTexts;
    // The order of pairs of texts compared lately, by their references.
    struct TextOrder
    {
        std::uint32_t first = 0;
        std::uint32_t second = 0;
        int order = 0;
    };
    mutable std::array<TextOrder, 256> FTextOrders{};
    std::array<std::uint64_t, 64> FStage{};
    std::uint64_t FStageNulls = 0;
    std::uint64_t FStagePresent = 0;
};

} // namespace stumpex
