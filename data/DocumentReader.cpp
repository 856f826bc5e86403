#include "DocumentReader.h"

#include "data/DataStore.h"
#include "data/DocumentFormat.h"
#include "data/CutItems.h"
#include "data/DocumentRows.h"
#include "data/SpicesItems.h"
#include "platform/table/DataTable.h"
#include "platform/table/TableAppender.h"
#include "platform/values/DayDate.h"
#include "platform/values/Error.h"
#include "platform/text/WorkProgress.h"

#include <QIODevice>
#include <QtEndian>

#include <algorithm>
#include <array>
#include <optional>
#include <bit>
#include <cmath>
#include <cstring>

namespace stumpex {

namespace {

using namespace DocumentFormat;

// What went wrong inside a record; the record loop adds where, and turns it into the Error.
struct Damage
{
    QString What;
};

QString TruncatedText()
{
    return QStringLiteral("файл обрывается");
}

// Little-endian values from the bytes of a document; every read checks what is left first. The
// bytes are either all there (a view) or pulled from an open file piece by piece, so that a large
// document is never held twice in memory; in both cases what is left counts to the end of the
// document, as far as its size was known when it was opened.
class ByteReader
{
public:
    explicit ByteReader(QByteArrayView bytes)
        : FPos(reinterpret_cast<const unsigned char*>(bytes.data())), FEnd(FPos + bytes.size())
    {
    }
    ByteReader(QIODevice& device, qint64 size) : FDevice(&device), FUnread(size) {}

    qsizetype Left() const { return (FEnd - FPos) + static_cast<qsizetype>(FUnread); }

    void Skip(qsizetype count)
    {
        Need(count);
        FPos += count;
    }
    bool Matches(const char (&bytes)[4])
    {
        Need(4);
        const bool same = std::memcmp(FPos, bytes, 4) == 0;
        FPos += 4;
        return same;
    }
    std::uint8_t UInt8()
    {
        Need(1);
        return *FPos++;
    }
    bool Bool() { return UInt8() != 0; }
    std::uint16_t UInt16() { return Raw<std::uint16_t>(); }
    std::int32_t Int32() { return static_cast<std::int32_t>(Raw<std::uint32_t>()); }
    double Double() { return std::bit_cast<double>(Raw<std::uint64_t>()); }
    Money Currency() { return Money::FromUnits(static_cast<std::int64_t>(Raw<std::uint64_t>())); }

    // A count of bytes, then the bytes, as they are stored; valid until the next read. The count
    // is checked against what is left before a single byte is taken, so a damaged count never
    // asks for more than the file holds.
    QByteArrayView Text()
    {
        const std::int32_t size = Int32();
        if (size < 0)
            throw Damage{QStringLiteral("отрицательная длина строки (%1)").arg(size)};
        if (size > Left())
            throw Damage{QStringLiteral("длина строки (%1 байт) больше, чем осталось в файле (%2 байт)")
                             .arg(size)
                             .arg(Left())};
        Need(size);
        const QByteArrayView stored(reinterpret_cast<const char*>(FPos), size);
        FPos += size;
        return stored;
    }

private:
    void Need(qsizetype count)
    {
        if (FEnd - FPos >= count)
            return;
        if (Left() < count)
            throw Damage{TruncatedText()};
        Pull(count);
    }

    // Brings at least count bytes into the buffer: what is left of it moves to its start and the
    // file fills the rest, a piece at a time.
    void Pull(qsizetype count)
    {
        const qsizetype kept = FEnd - FPos;
        const qsizetype wanted = std::max<qsizetype>(count, std::min<qsizetype>(Piece, Left()));
        // The bytes kept lie in the buffer; they move before it grows, which keeps its start.
        if (kept > 0)
            std::memmove(FBuffer.data(), FPos, static_cast<std::size_t>(kept));
        if (FBuffer.size() < wanted)
            FBuffer.resize(wanted);
        char* start = FBuffer.data();
        qsizetype have = kept;
        while (have < wanted) {
            const qint64 got = FDevice->read(start + have, wanted - have);
            if (got <= 0) {
                // The file became shorter while it was read, or the disk failed: nothing more comes.
                FUnread = 0;
                FPos = reinterpret_cast<const unsigned char*>(start);
                FEnd = FPos + have;
                throw Damage{got < 0 ? QStringLiteral("ошибка чтения с диска") : TruncatedText()};
            }
            have += static_cast<qsizetype>(got);
            FUnread -= got;
        }
        FPos = reinterpret_cast<const unsigned char*>(start);
        FEnd = FPos + have;
        FPulled += wanted - kept;
        ReportProgress(FPulled, FPulled + FUnread);
    }

    template <typename T> T Raw()
    {
        Need(sizeof(T));
        const T value = qFromLittleEndian<T>(FPos);
        FPos += sizeof(T);
        return value;
    }

    static constexpr qsizetype Piece = qsizetype(1) << 20;
    const unsigned char* FPos = nullptr;
    const unsigned char* FEnd = nullptr;
    QIODevice* FDevice = nullptr;
    qint64 FUnread = 0; // bytes of the file not pulled into the buffer yet
    qint64 FPulled = 0; // and those pulled
    QByteArray FBuffer;
};

class DocumentReader
{
public:
    DocumentReader(QByteArrayView bytes, const QString& displayName)
        : FIn(bytes), FName(displayName), FToday(DaysFromDate(Today()))
    {
    }
    DocumentReader(QIODevice& device, qint64 size, const QString& displayName)
        : FIn(device, size), FName(displayName), FToday(DaysFromDate(Today()))
    {
    }

    // Without a lines table the lines are read through, checked but not kept.
    std::optional<std::int32_t> Read(DataTable& cuts, DataTable* lines)
    {
        if (!ReadHeader())
            return std::nullopt;
        ReadCuts(cuts);
        ReadLines(lines);
        // Whatever follows the last record is not looked at.
        return FVersion;
    }

private:
    Error Damaged(const QString& what) const
    {
        return Error(QStringLiteral("Файл «%1» повреждён: %2.").arg(FName, what));
    }

    // Runs one read step; a damage found in it is reported with the place it was found, which is
    // only put into words then.
    template <typename Place, typename Step> void At(Place place, Step step)
    {
        try {
            step();
        } catch (const Damage& damage) {
            throw Damaged(damage.What + QLatin1Char(' ') + place());
        }
    }

    // False when the bytes are not a document at all.
    bool ReadHeader()
    {
        bool document = false;
        At([] { return QStringLiteral("в заголовке"); },
           [&] {
               document = FIn.Matches(Magic);
               if (!document)
                   return;
               FIn.Int32(); // reserved
               FVersion = FIn.Int32();
               FIn.Skip(HeaderReserved);
           });
        if (!document)
            return false;
        if (FVersion > TStreamCutFile::WrittenVersion)
            throw Error(QStringLiteral("Не удается прочитать файл «%1»: неизвестная версия документа (%2). "
                                       "Возможно, он записан более новой программой.")
                            .arg(FName)
                            .arg(FVersion));
        // Versions below 1 are never written; such a file is read as the oldest layout there is,
        // with that layout's defaults.
        FLayout = FVersion >= 2 ? 2 : 1;
        return true;
    }

    std::int32_t ReadCount(const QString& section, const char (&marker)[4])
    {
        std::int32_t count = 0;
        At([&] { return QStringLiteral("перед разделом %1").arg(section); },
           [&] {
               FIn.Matches(marker); // the marker is not examined
               count = FIn.Int32();
           });
        if (count < 0)
            throw Damaged(QStringLiteral("отрицательное число записей %1 (%2)").arg(section).arg(count));
        return count;
    }

    // A count larger than the records present ends the read after the complete records.
    void CheckMore(qsizetype index, qsizetype count, const QString& section) const
    {
        if (FIn.Left() == 0)
            throw Damaged(QStringLiteral("записей %1 меньше, чем указано: %2 из %3")
                              .arg(section)
                              .arg(index)
                              .arg(count));
    }

    // Room for the rows the header announces, but never more than the bytes left could hold, so
    // that a damaged count takes no memory out of proportion to the file.
    std::size_t Expected(std::int32_t count, std::size_t smallestRecord) const
    {
        const auto possible = static_cast<std::size_t>(FIn.Left()) / smallestRecord;
        return std::min(static_cast<std::size_t>(count), possible);
    }

    void ReadCuts(DataTable& cuts)
    {
        const QString section = QStringLiteral("лесосек");
        const std::int32_t count = ReadCount(section, CutsMarker);
        cuts.RemoveAll();
        TableAppender rows(cuts, Expected(count, SmallestCut[FLayout - 1]));
        for (std::int32_t i = 0; i < count; ++i) {
            CheckMore(i, count, section);
            // A record cut short leaves its row unfinished, and the appender drops it.
            At([&] { return QStringLiteral("в записи лесосеки %1 из %2").arg(i + 1).arg(count); },
               [&] { ReadCut(rows); });
            rows.EndRow();
        }
    }

    void ReadLines(DataTable* lines)
    {
        const QString section = QStringLiteral("пород");
        const std::int32_t count = ReadCount(section, SpicesMarker);
        if (count == 0)
            return;
        std::optional<TableAppender> rows;
        if (lines) {
            lines->RemoveAll();
            rows.emplace(*lines, Expected(count, SmallestLine[FLayout - 1]));
        }
        TableAppender* kept = rows ? &*rows : nullptr;
        for (std::int32_t i = 0; i < count; ++i) {
            CheckMore(i, count, section);
            At([&] { return QStringLiteral("в записи породы %1 из %2").arg(i + 1).arg(count); },
               [&] { ReadLine(kept); });
            if (kept)
                kept->EndRow();
        }
    }

    // Each value goes into its field as it is read; a text straight from the bytes read, which
    // the next read may move, so it is set before anything more is read.
    void Text(TableAppender& rows, int field) { rows.SetStoredText(field, FIn.Text(), &DecodeStoredText); }
    void Date(TableAppender& rows, int field, double days) { rows.SetDate(field, DateFromDays(days)); }

    void ReadCut(TableAppender& rows)
    {
        namespace C = CutsColumn;
        rows.BeginRow();
        rows.SetInteger(C::ID, FIn.Int32());
        rows.SetInteger(C::GPLHOID, FIn.Int32());
        rows.SetInteger(C::ForestryID, FIn.Int32());
        rows.SetInteger(C::SubForestryID, FIn.Int32());
        Text(rows, C::Compartment);
        Text(rows, C::Stand);
        Text(rows, C::Cut);
        Text(rows, C::TicketNumber);
        Date(rows, C::TicketDate, FIn.Double());
        rows.SetInteger(C::Year, FIn.Int32());
        const double calcDate = FIn.Double();
        Date(rows, C::CalcDate, calcDate);
        Text(rows, C::Customer);
        rows.SetDouble(C::Allowed, FIn.Double());
        rows.SetDouble(C::Actual, FIn.Double());
        rows.SetDouble(C::Over, FIn.Double());
        rows.SetMoney(C::Cost, FIn.Currency());
        rows.SetMoney(C::AverageCost, FIn.Currency());
        rows.SetMoney(C::ToPay, FIn.Currency());
        Text(rows, C::GPLHO);
        Text(rows, C::Forestry);
        Text(rows, C::SubForestry);
        Text(rows, C::Position);
        Text(rows, C::Person);
        Text(rows, C::Note);

        if (FLayout == 1) {
            // An old cut has no characteristics recorded: those of a cut inspected when it was
            // calculated, as far as anyone can tell now, else today.
            TInfoBuffer info;
            info.Init();
            if (FToday > std::trunc(calcDate))
                info.InspectionDate = calcDate;
            SetInfo(rows, info);
            return;
        }
        TInfoBuffer info;
        info.CutKind = FIn.UInt8();
        info.ForestCategory = FIn.UInt8();
        info.ForestType = FIn.UInt8();
        info.Age = FIn.UInt16();
        info.TaxesRank = FIn.UInt8();
        info.HardAccessed = FIn.Bool();
        info.Polluted = FIn.Bool();
        info.InspectionDate = FIn.Double();
        info.Building = FIn.Bool();
        info.Discount = FIn.Double();
        info.UserCoefficient = FIn.Double();
        info.MainSpices = FIn.Int32();
        FIn.Bool(); // whether the discount is found by itself: the table has no field for it
        FIn.Skip(RecordReserved);
        SetInfo(rows, info);
    }

    static void SetInfo(TableAppender& rows, const TInfoBuffer& info)
    {
        namespace C = CutsColumn;
        rows.SetInteger(C::CutKind, std::int32_t{info.CutKind});
        rows.SetInteger(C::ForestCategory, std::int32_t{info.ForestCategory});
        rows.SetInteger(C::ForestType, std::int32_t{info.ForestType});
        rows.SetInteger(C::Age, std::int32_t{info.Age});
        rows.SetInteger(C::TaxesRank, std::int32_t{info.TaxesRank});
        rows.SetBoolean(C::HardAccessed, info.HardAccessed);
        rows.SetBoolean(C::Polluted, info.Polluted);
        rows.SetDate(C::InspectionDate, DateFromDays(info.InspectionDate));
        rows.SetBoolean(C::Building, info.Building);
        rows.SetDouble(C::Discount, info.Discount);
        rows.SetDouble(C::UserCoefficient, info.UserCoefficient);
        rows.SetInteger(C::MainSpices, info.MainSpices);
    }

    // Without rows the line is only read through: every read and check is the same.
    void ReadLine(TableAppender* rows)
    {
        namespace C = SpicesColumn;
        if (rows)
            rows->BeginRow();
        const std::int32_t id = FIn.Int32();
        if (rows)
            rows->SetInteger(C::ID, id);
        std::int32_t code = 0;
        if (FLayout == 1) {
            // The first version filed hornbeam under a code the species catalog later gave up,
            // which follows the name.
            const QByteArray name = FIn.Text().toByteArray();
            if (rows)
                rows->SetStoredText(C::Spices, name, &DecodeStoredText);
            code = FIn.Int32();
            if (code == OldHornbeamCode && StoredText(name) == u"Граб")
                code = HornbeamCode;
        } else {
            if (rows)
                Text(*rows, C::Spices);
            else
                FIn.Text();
            code = FIn.Int32();
        }
        // The numbers are all read before any goes into its field, which keeps the place read
        // from at hand rather than looked up again after every field written.
        std::array<double, 3> volumes{};
        std::array<Money, 3> costs{};
        for (double& volume : volumes)
            volume = FIn.Double();
        for (Money& cost : costs)
            cost = FIn.Currency();
        // Only a 1 is followed by the valuation; any other flag byte has none, nor has the first
        // version: every volume and rate is 0 then.
        const bool valued = FLayout != 1 && FIn.UInt8() == 1;
        std::array<double, 5> parts{};
        std::array<Money, 5> taxes{};
        if (valued) {
            for (double& part : parts)
                part = FIn.Double();
            for (Money& rate : taxes)
                rate = FIn.Currency();
        }
        if (FLayout != 1)
            FIn.Skip(RecordReserved);
        if (rows)
            SetLine(*rows, code, volumes, costs, valued, parts, taxes);
    }

    static void SetLine(TableAppender& rows, std::int32_t code, const std::array<double, 3>& volumes,
                        const std::array<Money, 3>& costs, bool valued, const std::array<double, 5>& parts,
                        const std::array<Money, 5>& taxes)
    {
        namespace C = SpicesColumn;
        rows.SetInteger(C::SpicesID, code);
        rows.SetDouble(C::VolumeAllowed, volumes[0]);
        rows.SetDouble(C::VolumeActual, volumes[1]);
        rows.SetDouble(C::VolumeOver, volumes[2]);
        rows.SetMoney(C::Cost, costs[0]);
        rows.SetMoney(C::CostAverage, costs[1]);
        rows.SetMoney(C::CostToPay, costs[2]);
        rows.SetDouble(C::VolumeBig, parts[0]);
        rows.SetDouble(C::VolumeMed, parts[1]);
        rows.SetDouble(C::VolumeSml, parts[2]);
        rows.SetDouble(C::VolumeFireWood, parts[3]);
        rows.SetDouble(C::VolumeCrown, parts[4]);
        rows.SetMoney(C::TaxesBig, taxes[0]);
        rows.SetMoney(C::TaxesMed, taxes[1]);
        rows.SetMoney(C::TaxesSml, taxes[2]);
        rows.SetMoney(C::TaxesFireWood, taxes[3]);
        rows.SetMoney(C::TaxesCrown, taxes[4]);
        rows.SetBoolean(C::HasValue, valued);
    }

    ByteReader FIn;
    QString FName;
    double FToday;
    std::int32_t FVersion = 0;
    int FLayout = 2;
};

} // namespace

std::optional<std::int32_t> ReadDocument(QByteArrayView bytes, const QString& displayName, DataTable& cuts,
                                         DataTable& lines)
{
    DocumentReader reader(bytes, displayName);
    return reader.Read(cuts, &lines);
}

std::optional<std::int32_t> ReadDocument(QIODevice& device, qint64 size, const QString& displayName,
                                         DataTable& cuts, DataTable& lines)
{
    DocumentReader reader(device, size, displayName);
    return reader.Read(cuts, &lines);
}

std::optional<std::int32_t> ReadDocumentCuts(QByteArrayView bytes, const QString& displayName, DataTable& cuts)
{
    DocumentReader reader(bytes, displayName);
    return reader.Read(cuts, nullptr);
}

std::optional<std::int32_t> ReadDocumentCuts(QIODevice& device, qint64 size, const QString& displayName,
                                             DataTable& cuts)
{
    DocumentReader reader(device, size, displayName);
    return reader.Read(cuts, nullptr);
}

} // namespace stumpex
