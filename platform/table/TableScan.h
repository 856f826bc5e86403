#pragma once

#include "platform/table/DataTable.h"

#include <QDate>
#include <QStringView>

#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>

namespace stumpex {

class TableRows;

// Reads the rows a cursor presents, one after another, straight from the table's storage: what a
// file writer or an export does with every row, without moving a cursor or making a value of every
// field. The cursor does not move; the table must not change while a scan runs.
//
// The getters read the current row (after a Next that returned true) and do not check the field's
// type, which is the caller's to match: an integer field by Integer, a real by Real, and so on. An
// empty field reads as 0, 0.0, money 0, day 0 (Date: an invalid date), false or "".
class TableScan
{
public:
    explicit TableScan(const TableCursor& cursor);

    // Number of rows the scan goes through.
    int Count() const { return static_cast<int>(FEnd - FBegin); }
    // Moves to the next row (the first one at the first call); false past the last.
    bool Next();

    bool IsNull(int field) const { return (FNulls >> field & 1U) != 0; }
    std::int32_t Integer(int field) const { return static_cast<std::int32_t>(Word(field)); }
    double Real(int field) const { return std::bit_cast<double>(Word(field)); }
    Money MoneyValue(int field) const { return Money::FromUnits(static_cast<std::int64_t>(Word(field))); }
    // Days since 1899-12-30.
    std::int64_t Day(int field) const { return static_cast<std::int64_t>(Word(field)); }
    QDate Date(int field) const;
    bool Boolean(int field) const { return Word(field) != 0; }
    QStringView Text(int field) const;

private:
    explicit TableScan(const DataTable::Storage& storage);
    static const DataTable::Storage& Synced(const TableCursor& cursor);
    std::uint64_t Word(int field) const { return FWords[static_cast<std::size_t>(field)]; }

    const TableRows& FRows;
    const std::uint32_t* FOrder;
    std::size_t FBegin;
    std::size_t FEnd;
    std::size_t FNext;
    std::array<std::uint64_t, 64> FWords{};
    std::uint64_t FNulls = 0;
};

} // namespace stumpex
