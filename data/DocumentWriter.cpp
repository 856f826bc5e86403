#include "DocumentWriter.h"

#include "data/CutItems.h"
#include "data/DataStore.h"
#include "data/DocumentFormat.h"
#include "data/SpicesItems.h"
#include "platform/table/DataTable.h"
#include "platform/table/TableScan.h"
#include "platform/text/TextCodec.h"
#include "platform/text/WorkProgress.h"
#include "platform/values/DayDate.h"
#include "platform/values/Error.h"

#include <QIODevice>
#include <QtEndian>

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>
#include <limits>
#include <memory>
#include <vector>

namespace stumpex {

namespace {

using namespace DocumentFormat;

// Collects little-endian values in a buffer of its own and hands it to the device in large
// pieces; a million records must not cost a million small allocations.
class ByteWriter
{
public:
    ByteWriter(QIODevice& device, const QString& displayName)
        : FDevice(device), FName(displayName), FBuffer(std::make_unique_for_overwrite<char[]>(ChunkSize))
    {
    }

    void Bytes(QByteArrayView bytes)
    {
        if (bytes.size() > Room())
            Flush();
        if (bytes.size() > Room()) {
            Send(bytes);
            return;
        }
        std::memcpy(FBuffer.get() + FUsed, bytes.data(), static_cast<std::size_t>(bytes.size()));
        FUsed += bytes.size();
    }
    void Zeros(qsizetype count)
    {
        static constexpr char zeros[32] = {};
        for (; count > 0; count -= qsizetype(sizeof zeros))
            Bytes(QByteArrayView(zeros, std::min(count, qsizetype(sizeof zeros))));
    }
    void UInt8(std::uint8_t value) { Raw(value); }
    void Bool(bool value) { UInt8(value ? 1 : 0); }
    void UInt16(std::uint16_t value) { Raw(value); }
    void Int32(std::int32_t value) { Raw(static_cast<std::uint32_t>(value)); }
    void Double(double value) { Raw(std::bit_cast<std::uint64_t>(value)); }
    void Currency(Money value) { Raw(static_cast<std::uint64_t>(value.Units())); }

    // Windows-1251 without a mark. Latin and Cyrillic letters, nearly every text there is, are
    // encoded right into the buffer; any other text goes through the full code page table.
    void Text(QStringView text)
    {
        const qsizetype size = text.size();
        if (size <= ChunkSize - 4 && EncodeCommon(text))
            return;
        QByteArray bytes = EncodeWindows1251(text);
        // Bytes that start like a byte-order mark would be read back in another encoding; such
        // a text alone goes as UTF-8 with its mark, which every reader of the format
        // understands, so it comes back as it was.
        if (LooksLikeMark(QByteArrayView(bytes)))
            bytes = EncodeText(text, TextEncoding::Utf8);
        if (bytes.size() > std::numeric_limits<std::int32_t>::max())
            throw Error(QStringLiteral("Не удается сохранить файл «%1»: слишком длинный текст.").arg(FName));
        Int32(static_cast<std::int32_t>(bytes.size()));
        Bytes(bytes);
    }

    void Flush()
    {
        Send(QByteArrayView(FBuffer.get(), FUsed));
        FUsed = 0;
    }

private:
    static constexpr qsizetype ChunkSize = 1 << 20;

    qsizetype Room() const { return ChunkSize - FUsed; }

    static bool LooksLikeMark(QByteArrayView bytes)
    {
        // Nearly every text starts with another byte; only those that could are looked at closer.
        if (bytes.isEmpty() || (bytes.front() != '\xEF' && bytes.front() != '\xFF' && bytes.front() != '\xFE'))
            return false;
        return bytes.startsWith("\xEF\xBB\xBF") || bytes.startsWith("\xFF\xFE") ||
               bytes.startsWith("\xFE\xFF");
    }

    // Writes the text when every character lies below U+2200, where a table made once from the
    // code page gives its byte (or "?"), exactly as the full conversion would; false, writing
    // nothing, for any other text.
    bool EncodeCommon(QStringView text)
    {
        static const CommonCodePage codePage;
        const qsizetype size = text.size();
        if (4 + size > Room())
            Flush();
        char* out = FBuffer.get() + FUsed + 4;
        const char16_t* in = text.utf16();
        for (qsizetype i = 0; i < size; ++i) {
            if (in[i] >= CommonCodePage::Size)
                return false;
            out[i] = codePage.Bytes[in[i]];
        }
        if (LooksLikeMark(QByteArrayView(out, size)))
            return false;
        qToLittleEndian(static_cast<std::uint32_t>(size), FBuffer.get() + FUsed);
        FUsed += 4 + size;
        return true;
    }

    // Windows-1251 bytes of the characters U+0000 … U+21FF: Latin, Cyrillic and the usual
    // punctuation (quotes, dashes, "№").
    struct CommonCodePage
    {
        static constexpr char16_t Size = 0x2200;
        std::array<char, Size> Bytes{};

        CommonCodePage()
        {
            QString all(Size, Qt::Uninitialized);
            for (char16_t unit = 0; unit < Size; ++unit)
                all[unit] = QChar(unit);
            const QByteArray encoded = EncodeWindows1251(all);
            std::copy(encoded.begin(), encoded.end(), Bytes.begin());
        }
    };

    void Send(QByteArrayView bytes)
    {
        if (!bytes.isEmpty() && FDevice.write(bytes.data(), bytes.size()) != bytes.size())
            throw Error(QStringLiteral("Не удается сохранить файл «%1»: не удалось записать данные "
                                       "(возможно, на диске нет места).")
                            .arg(FName));
    }

    template <typename T> void Raw(T value)
    {
        if (qsizetype(sizeof(T)) > Room())
            Flush();
        qToLittleEndian(value, FBuffer.get() + FUsed);
        FUsed += sizeof(T);
    }

    QIODevice& FDevice;
    QString FName;
    // Not cleared first: only what is written is ever sent, so a small document touches only the
    // first pages of the buffer rather than clearing a megabyte at every save.
    std::unique_ptr<char[]> FBuffer;
    qsizetype FUsed = 0;
};

// A date as the file keeps it: a whole day number as a real, day 0 for an empty date.
double FileDay(const TableScan& row, int field)
{
    return static_cast<double>(static_cast<DayNumber>(row.Day(field)));
}

// A cut record straight from its row, the values in the order of the file. The file keeps the
// characteristics in one or two bytes; the program's values always fit, anything else keeps its
// lowest bits. The automatic discount has no field and is always written as set.
void WriteCut(ByteWriter& out, const TableScan& row)
{
    namespace C = CutsColumn;
    out.Int32(row.Integer(C::ID));
    out.Int32(row.Integer(C::GPLHOID));
    out.Int32(row.Integer(C::ForestryID));
    out.Int32(row.Integer(C::SubForestryID));
    out.Text(row.Text(C::Compartment));
    out.Text(row.Text(C::Stand));
    out.Text(row.Text(C::Cut));
    out.Text(row.Text(C::TicketNumber));
    out.Double(FileDay(row, C::TicketDate));
    out.Int32(row.Integer(C::Year));
    out.Double(FileDay(row, C::CalcDate));
    out.Text(row.Text(C::Customer));
    out.Double(row.Real(C::Allowed));
    out.Double(row.Real(C::Actual));
    out.Double(row.Real(C::Over));
    out.Currency(row.MoneyValue(C::Cost));
    out.Currency(row.MoneyValue(C::AverageCost));
    out.Currency(row.MoneyValue(C::ToPay));
    out.Text(row.Text(C::GPLHO));
    out.Text(row.Text(C::Forestry));
    out.Text(row.Text(C::SubForestry));
    out.Text(row.Text(C::Position));
    out.Text(row.Text(C::Person));
    out.Text(row.Text(C::Note));
    out.UInt8(static_cast<std::uint8_t>(row.Integer(C::CutKind)));
    out.UInt8(static_cast<std::uint8_t>(row.Integer(C::ForestCategory)));
    out.UInt8(static_cast<std::uint8_t>(row.Integer(C::ForestType)));
    out.UInt16(static_cast<std::uint16_t>(row.Integer(C::Age)));
    out.UInt8(static_cast<std::uint8_t>(row.Integer(C::TaxesRank)));
    out.Bool(row.Boolean(C::HardAccessed));
    out.Bool(row.Boolean(C::Polluted));
    out.Double(FileDay(row, C::InspectionDate));
    out.Bool(row.Boolean(C::Building));
    out.Double(row.Real(C::Discount));
    out.Double(row.Real(C::UserCoefficient));
    out.Int32(row.Integer(C::MainSpices));
    out.Bool(true);
    out.Zeros(RecordReserved);
}

// A species line record straight from its row; the valuation follows only its flag.
void WriteLine(ByteWriter& out, const TableScan& row)
{
    namespace C = SpicesColumn;
    out.Int32(row.Integer(C::ID));
    out.Text(row.Text(C::Spices));
    out.Int32(row.Integer(C::SpicesID));
    out.Double(row.Real(C::VolumeAllowed));
    out.Double(row.Real(C::VolumeActual));
    out.Double(row.Real(C::VolumeOver));
    out.Currency(row.MoneyValue(C::Cost));
    out.Currency(row.MoneyValue(C::CostAverage));
    out.Currency(row.MoneyValue(C::CostToPay));
    const bool valued = row.Boolean(C::HasValue);
    out.Bool(valued);
    if (valued) {
        out.Double(row.Real(C::VolumeBig));
        out.Double(row.Real(C::VolumeMed));
        out.Double(row.Real(C::VolumeSml));
        out.Double(row.Real(C::VolumeFireWood));
        out.Double(row.Real(C::VolumeCrown));
        out.Currency(row.MoneyValue(C::TaxesBig));
        out.Currency(row.MoneyValue(C::TaxesMed));
        out.Currency(row.MoneyValue(C::TaxesSml));
        out.Currency(row.MoneyValue(C::TaxesFireWood));
        out.Currency(row.MoneyValue(C::TaxesCrown));
    }
    out.Zeros(RecordReserved);
}

// Records written between two reports of progress.
constexpr qint64 ProgressStep = 8192;

} // namespace

namespace {

void WriteScans(QIODevice& device, const QString& displayName, TableScan& cutScan, TableScan& lineScan,
                bool reportProgress)
{
    ByteWriter out(device, displayName);
    out.Bytes(QByteArrayView(Magic, 4));
    out.Int32(0);
    out.Int32(TStreamCutFile::WrittenVersion);
    out.Zeros(HeaderReserved);

    const qint64 total = qint64(cutScan.Count()) + lineScan.Count();
    qint64 done = 0;
    const auto step = [&] {
        if (++done % ProgressStep == 0 && reportProgress)
            ReportProgress(done, total);
    };
    out.Bytes(QByteArrayView(CutsMarker, 4));
    out.Int32(cutScan.Count());
    while (cutScan.Next()) {
        WriteCut(out, cutScan);
        step();
    }
    out.Bytes(QByteArrayView(SpicesMarker, 4));
    out.Int32(lineScan.Count());
    while (lineScan.Next()) {
        WriteLine(out, lineScan);
        step();
    }
    out.Flush();
}

} // namespace

void WriteDocument(QIODevice& device, const QString& displayName, DataTable& cuts, DataTable& lines)
{
    // The rows are read where they are stored; the cursors the views follow never move.
    TableCursor cutRows(cuts);
    TableCursor lineRows(lines);
    TableScan cutScan(cutRows);
    TableScan lineScan(lineRows);
    WriteScans(device, displayName, cutScan, lineScan, true);
}

void WriteDocument(QIODevice& device, const QString& displayName, const DocumentSnapshot& snapshot)
{
    // Progress is told to the window, which this thread need not be.
    TableScan cutScan(snapshot.Cuts);
    TableScan lineScan(snapshot.Lines);
    WriteScans(device, displayName, cutScan, lineScan, false);
}

} // namespace stumpex
