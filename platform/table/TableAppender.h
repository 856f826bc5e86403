#pragma once

#include "platform/table/DataTable.h"
#include "platform/table/TableRows.h"
#include "platform/table/TableScan.h"

#include <QByteArrayView>
#include <QDate>
#include <QString>
#include <QStringView>

#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

namespace stumpex {

// Appends many rows to a table in one go, as a file being read does: room for the expected rows
// is taken once, and every value goes straight into the table's storage, with no detached row in
// between. A row becomes part of the table only at EndRow, so a row left unfinished (a failure
// while it was filled) is dropped. When the appender goes, the last row appended is current and
// the views hear of the new rows once. Like Append, it drops an edit in progress first.
//
// A setter of the wrong type for its field throws Error; an empty or invalid date is an empty
// field; a text is cut to its field's size.
//
// A text read from a file may be given as the bytes it is stored as, with the way to decode them:
// the appender remembers, per field, the short texts it met lately by their bytes, so that the
// names repeated row after row are decoded and stored once, not once a row. (The table is not
// emptied while an appender fills it, so what it remembers stays valid.)
class TableAppender
{
public:
    TableAppender(DataTable& table, std::size_t expectedRows);
    ~TableAppender();
    TableAppender(const TableAppender&) = delete;
    TableAppender& operator=(const TableAppender&) = delete;

    void BeginRow(); // every field empty
    void SetInteger(int field, std::int32_t value)
    {
        CheckType(field, FieldType::Integer);
        FRows.SetWord(field, static_cast<std::uint64_t>(static_cast<std::int64_t>(value)));
    }
    void SetDouble(int field, double value)
    {
        CheckType(field, FieldType::Double);
        FRows.SetWord(field, std::bit_cast<std::uint64_t>(value));
    }
    void SetMoney(int field, Money value)
    {
        CheckType(field, FieldType::Money);
        FRows.SetWord(field, static_cast<std::uint64_t>(value.Units()));
    }
    void SetDate(int field, const QDate& value)
    {
        CheckType(field, FieldType::Date);
        if (value.isValid())
            FRows.SetWord(field, TableRows::DateWord(value));
    }
    void SetBoolean(int field, bool value)
    {
        CheckType(field, FieldType::Boolean);
        FRows.SetWord(field, value ? 1 : 0);
    }
    void SetText(int field, QStringView value)
    {
        CheckType(field, FieldType::Text);
        FRows.SetText(field, value);
    }
    // Decodes stored bytes into the string given (whose room may be used again).
    using Decoder = void (*)(QByteArrayView stored, QString& into);
    void SetStoredText(int field, QByteArrayView stored, Decoder decode)
    {
        CheckType(field, FieldType::Text);
        if (SetKnownText(field, stored))
            return;
        decode(stored, FDecoded);
        SetNewText(field, stored, FDecoded);
    }
    void EndRow();
    // A whole row of a scan of a table with the same fields, value for value (an empty field stays
    // empty): begun, filled and ended.
    void CopyRow(const TableScan& row);

private:
    // Sets the text of bytes met lately in the field (or of no bytes at all); false when unknown.
    bool SetKnownText(int field, QByteArrayView stored);
    // Stores the text decoded from the bytes, sets it and remembers it by them.
    void SetNewText(int field, QByteArrayView stored, QStringView decoded);

    // One look at the fields of the type, as every value of every row of a file passes here.
    void CheckType(int field, FieldType type) const
    {
        if (!FOpen || static_cast<unsigned>(field) >= 64 ||
            (FFieldsOf[static_cast<std::size_t>(type)] >> field & 1U) == 0)
            Refuse(field);
    }
    [[noreturn]] void Refuse(int field) const;

    DataTable& FTable;
    TableRows& FRows;
    std::array<std::uint64_t, 8> FFieldsOf{}; // per field type, a bit for each field of that type
    bool FOpen = false;       // a row is being filled
    bool FAppended = false;   // at least one row was appended
    std::uint32_t FLast = 0;  // slot of the last row appended

    // A short text met lately, by the bytes it was stored as.
    struct KnownText
    {
        static constexpr std::size_t MostBytes = 64;
        std::uint32_t hash = 0;
        std::uint32_t reference = 0;
        std::size_t size = 0; // 0: no text here yet
        std::array<char, MostBytes> bytes{};
    };
    static constexpr std::size_t KnownCount = 64; // the top six bits of a hash choose the place
    using KnownTexts = std::array<KnownText, KnownCount>;
    // Per field, made with the field's first stored text.
    std::vector<std::unique_ptr<KnownTexts>> FKnown;
    KnownText* FNewPlace = nullptr; // where SetNewText remembers the text SetKnownText missed
    std::uint32_t FNewHash = 0;     // and the hash of its bytes
    QString FDecoded;
};

} // namespace stumpex
