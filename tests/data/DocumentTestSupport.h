/*
 * Builds the byte image of a stored document for reader tests, and sets up in-memory cuts, species
 * lines and a fixed current day for model tests. StxBytes appends each value in little-endian
 * order, in the order it is called. CutRecord and LineRecord write their fields through it in
 * layout order and stop before the version-2 fields when an older version is asked for. Document
 * joins the header, both table markers, the counts and the records. AllRows and Presented read
 * tables back through a TableCursor, and FixedToday replaces the global day provider for as long
 * as it lives.
 */
#pragma once

#include "data/CutItems.h"
#include "data/SpicesItems.h"
#include "model/Cut.h"
#include "platform/table/DataTable.h"
#include "platform/values/DayDate.h"
#include "platform/text/TextCodec.h"

#include <QByteArray>
#include <QDate>
#include <QString>
#include <QtEndian>

#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

namespace stumpex::test {

// Document bytes put together value by value, the way the file layout lists them.
class StxBytes
{
public:
    // Every writer returns the builder itself, so values chain in the order the layout lists them;
    // nothing is padded or aligned between them.
    StxBytes& Raw(QByteArrayView bytes)
    {
        FBytes.append(bytes);
        return *this;
    }
    StxBytes& UInt8(std::uint8_t value) { return Raw(QByteArray(1, static_cast<char>(value))); }
    StxBytes& UInt16(std::uint16_t value) { return Little(value); }
    // Negative values keep their two's complement bits: -1 is written as FF FF FF FF.
    StxBytes& Int32(std::int32_t value) { return Little(static_cast<std::uint32_t>(value)); }
    // The double's IEEE bit pattern is written unchanged as eight little-endian bytes, so 1.0
    // becomes 00 00 00 00 00 00 F0 3F.
    StxBytes& Double(double value) { return Little(std::bit_cast<std::uint64_t>(value)); }
    // Money goes out as its whole count of units in eight little-endian bytes, never as a double.
    StxBytes& Units(std::int64_t units) { return Little(static_cast<std::uint64_t>(units)); }
    StxBytes& Zeros(int count) { return Raw(QByteArray(count, '\0')); }
    // A string as stored: its byte count, then the bytes.
    StxBytes& TextBytes(QByteArrayView bytes)
    {
        // The prefix counts encoded bytes, not characters; in the single-byte Windows-1251 page
        // the two agree, so "Сосна" gets a prefix of 5.
        Int32(static_cast<std::int32_t>(bytes.size()));
        return Raw(bytes);
    }
    StxBytes& Text(const QString& text) { return TextBytes(EncodeWindows1251(text)); }
    // The header is 32 bytes: the four marker bytes, a zero int32, the version int32 and 20 zero
    // bytes.
    StxBytes& Header(std::int32_t version) { return Raw("STX1").Int32(0).Int32(version).Zeros(20); }

    QByteArray Bytes() const { return FBytes; }
    qsizetype Size() const { return FBytes.size(); }

private:
    template <typename T> StxBytes& Little(T value)
    {
        // qToLittleEndian fills this stack buffer with exactly sizeof(T) bytes, whatever the
        // host's byte order.
        char bytes[sizeof(T)];
        qToLittleEndian(value, bytes);
        return Raw(QByteArrayView(bytes, sizeof(T)));
    }

    // Holds the bytes written so far; Bytes() returns the array by value, so later appends leave
    // an array already taken unchanged.
    QByteArray FBytes;
};

// The day numbers documents keep their dates in.
inline double Days(const QDate& date)
{
    // Test records keep dates as these day numbers in doubles, so expected values can be written
    // from a QDate.
    return static_cast<double>(DayNumberFromDate(date));
}

// One cut record with every value of the layout; the defaults are plain, distinct values.
struct CutRecord
{
    std::int32_t ID = 1;
    std::int32_t GPLHOID = 4;
    std::int32_t ForestryID = 3;
    std::int32_t SubForestryID = 1;
    QString Compartment = QStringLiteral("12");
    QString Stand = QStringLiteral("7");
    QString Cut = QStringLiteral("3");
    QString TicketNumber = QStringLiteral("45");
    double TicketDate = 45301.0; // 2024-01-10
    std::int32_t Year = 2023;
    double CalcDate = 45302.0;
    QString Customer = QStringLiteral("ООО «Лес»");
    double Allowed = 100.0;
    double Actual = 120.0;
    double Over = 20.0;
    std::int64_t Cost = 0;
    std::int64_t AverageCost = 0;
    std::int64_t ToPay = 10000000; // 1000.0000
    QString GPLHO = QStringLiteral("Гомельское");
    QString Forestry = QStringLiteral("Речицкий");
    QString SubForestry = QStringLiteral("Бабчинское");
    QString Position = QStringLiteral("Инженер");
    QString Person = QStringLiteral("Петров");
    QString Note = QStringLiteral("Примечание");
    std::uint8_t CutKind = 5;
    std::uint8_t ForestCategory = 2;
    std::uint8_t ForestType = 9;
    std::uint16_t Age = 95;
    std::uint8_t TaxesRank = 3;
    bool HardAccessed = true;
    bool Polluted = false;
    double InspectionDate = 45303.0;
    bool Building = true;
    double Discount = 12.5;
    double UserCoefficient = 1.25;
    std::int32_t MainSpices = 101400;
    std::uint8_t AutoDiscount = 1;
    QByteArray Reserved = QByteArray(32, '\0');

    // Writes codes, location texts, ticket, volumes, money and names in layout order; a version
    // below 2 ends the record after the note.
    void AppendTo(StxBytes& out, int version) const
    {
        out.Int32(ID).Int32(GPLHOID).Int32(ForestryID).Int32(SubForestryID);
        out.Text(Compartment).Text(Stand).Text(Cut).Text(TicketNumber);
        out.Double(TicketDate).Int32(Year).Double(CalcDate).Text(Customer);
        out.Double(Allowed).Double(Actual).Double(Over).Units(Cost).Units(AverageCost).Units(ToPay);
        out.Text(GPLHO).Text(Forestry).Text(SubForestry).Text(Position).Text(Person).Text(Note);
        if (version < 2)
            return;
        // From version 2 on, the record carries the classification block; Age is the only two-byte
        // integer in it.
        out.UInt8(CutKind).UInt8(ForestCategory).UInt8(ForestType).UInt16(Age).UInt8(TaxesRank);
        // Each flag takes one byte, 1 for true and 0 for false.
        out.UInt8(HardAccessed).UInt8(Polluted).Double(InspectionDate).UInt8(Building);
        out.Double(Discount).Double(UserCoefficient).Int32(MainSpices).UInt8(AutoDiscount);
        // The reserved tail is appended at whatever length it has, so changing its 32 bytes shifts
        // every record after this one.
        out.Raw(Reserved);
    }
};

// One species line record; the valuation follows the flag only when it is 1.
struct LineRecord
{
    std::int32_t ID = 1;
    QString Spices = QStringLiteral("Сосна");
    std::int32_t SpicesID = 100100;
    double Allowed = 100.0;
    double Actual = 120.0;
    double Over = 20.0;
    std::int64_t Cost = 50000000;
    std::int64_t CostAverage = 500000;
    std::int64_t CostToPay = 10000000;
    std::uint8_t HasValue = 0;
    double Volumes[5] = {10.0, 20.0, 30.0, 40.0, 5.5};
    std::int64_t Taxes[5] = {150000, 120000, 90000, 20000, 10000};
    QByteArray Reserved = QByteArray(32, '\0');

    void AppendTo(StxBytes& out, int version) const
    {
        // Code, name and code come first, then the three volumes and three money values; a version
        // below 2 stops there.
        out.Int32(ID).Text(Spices).Int32(SpicesID);
        out.Double(Allowed).Double(Actual).Double(Over).Units(Cost).Units(CostAverage).Units(CostToPay);
        if (version < 2)
            return;
        // From version 2 on, the flag byte is always written; when it is 1, five volumes and five
        // rates follow, 80 bytes in all.
        out.UInt8(HasValue);
        if (HasValue == 1) {
            for (double volume : Volumes)
                out.Double(volume);
            for (std::int64_t rate : Taxes)
                out.Units(rate);
        }
        out.Raw(Reserved);
    }
};

// A whole document from its records.
inline QByteArray Document(int version, const std::vector<CutRecord>& cuts,
                           const std::vector<LineRecord>& lines)
{
    StxBytes out;
    // Cut records follow their marker and count directly, and all line records come after the
    // second marker rather than inside their cuts.
    out.Header(version).Raw("TBL1").Int32(static_cast<std::int32_t>(cuts.size()));
    for (const CutRecord& cut : cuts)
        cut.AppendTo(out, version);
    out.Raw("TBL2").Int32(static_cast<std::int32_t>(lines.size()));
    for (const LineRecord& line : lines)
        line.AppendTo(out, version);
    return out.Bytes();
}

// Every row a table holds, whatever its link, in the order the table keeps them.
inline std::vector<RowValues> AllRows(DataTable& table)
{
    // The suspension lives until the function returns, so the whole walk, and the copy of every
    // row, runs without the link.
    MasterLinkSuspension all(table);
    std::vector<RowValues> rows;
    TableCursor cursor(table);
    for (cursor.First(); !cursor.Eof(); cursor.Next())
        rows.push_back(cursor.CurrentValues());
    return rows;
}

// The values of one field in the rows a cursor presents.
template <typename T> std::vector<T> Presented(DataTable& table, int field)
{
    // The master link stays in force here, unlike in AllRows, so only the rows it lets through
    // appear; T must be the type the field's values hold.
    std::vector<T> values;
    TableCursor cursor(table);
    for (cursor.First(); !cursor.Eof(); cursor.Next())
        values.push_back(std::get<T>(cursor.Value(field)));
    return values;
}

// Builds a species line from a name, code, volumes and price; the default code is the same as
// LineRecord's SpicesID.
inline std::unique_ptr<TSpicesItem> Line(const QString& name, double allowed, double actual, double price,
                                         std::int32_t code = 100100)
{
    auto line = std::make_unique<TSpicesItem>();
    line->SetSpices(name);
    line->SetSpicesID(code);
    line->SetAllowed(allowed);
    line->SetActual(actual);
    line->SetPrice(Money::FromReal(price));
    return line;
}

// A valuation by assortments on the line.
inline void Value(TSpicesItem& line, double big, double med, double sml, double fire, double crown)
{
    // Only the volumes come from the arguments; every valued line gets the same five rates, so
    // expected sums can be worked from them: 10 big units at 15.11 give 151.10.
    TCostItem& cost = line.Cost();
    cost.SetHasValue(true);
    cost.Volume().SetBig(big);
    cost.Volume().SetMed(med);
    cost.Volume().SetSml(sml);
    cost.Volume().SetFireWood(fire);
    cost.Volume().SetCrown(crown);
    cost.Taxes().SetBig(Money::FromReal(15.11));
    cost.Taxes().SetMed(Money::FromReal(12.22));
    cost.Taxes().SetSml(Money::FromReal(9.33));
    cost.Taxes().SetFireWood(Money::FromReal(2.44));
    cost.Taxes().SetCrown(Money::FromReal(1.55));
}

// A cut with a Cyrillic location and the given lines (std::unique_ptr<TSpicesItem>).
template <typename... Lines> TCut CutWith(Lines... lines)
{
    // The given lines are added after the fields, in argument order, and each std::unique_ptr is
    // moved into the cut, so callers pass temporaries or moved pointers.
    TCut cut;
    cut.Location().SetCompartment(QStringLiteral("12"));
    cut.Location().SetGPLHO(QStringLiteral("Гомельское"));
    cut.Location().SetForestry(QStringLiteral("Речицкий"));
    cut.Location().SetSubForestry(QStringLiteral("Бабчинское"));
    cut.Ticket().SetCustomer(QStringLiteral("ООО «Лес»"));
    cut.SetPersonName(QStringLiteral("Петров"));
    cut.SetPersonPosition(QStringLiteral("Инженер"));
    (cut.AddItem(std::move(lines)), ...);
    return cut;
}

// Pins "today" for the length of a test.
class FixedToday
{
public:
    explicit FixedToday(const QDate& day)
    {
        // The lambda keeps its own copy of the day, so the provider stays valid after the caller's
        // QDate is gone.
        SetTodayProviderForTesting([day] { return day; });
    }
    // An empty provider goes in on destruction; copying is deleted so that this happens once per
    // pin.
    ~FixedToday() { SetTodayProviderForTesting({}); }
    FixedToday(const FixedToday&) = delete;
    FixedToday& operator=(const FixedToday&) = delete;
};

} // namespace stumpex::test
