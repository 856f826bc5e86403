#include "DocumentWriter.h"

#include "data/DataStore.h"
#include "data/DocumentFormat.h"
#include "data/DocumentRows.h"
#include "platform/text/WorkProgress.h"
#include "platform/table/DataTable.h"
#include "platform/values/Error.h"
#include "platform/text/TextCodec.h"

#include <QIODevice>
#include <QtEndian>

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>
#include <limits>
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
        : FDevice(device), FName(displayName), FBuffer(ChunkSize)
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
        std::memcpy(FBuffer.data() + FUsed, bytes.data(), static_cast<std::size_t>(bytes.size()));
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
    void Text(const QString& text)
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
        Send(QByteArrayView(FBuffer.data(), FUsed));
        FUsed = 0;
    }

private:
    static constexpr qsizetype ChunkSize = 1 << 20;

    qsizetype Room() const { return ChunkSize - FUsed; }

    static bool LooksLikeMark(QByteArrayView bytes)
    {
        return bytes.startsWith("\xEF\xBB\xBF") || bytes.startsWith("\xFF\xFE") ||
               bytes.startsWith("\xFE\xFF");
    }

    // Writes the text when every character lies below U+2200, where a table made once from the
    // code page gives its byte (or "?"), exactly as the full conversion would; false, writing
    // nothing, for any other text.
    bool EncodeCommon(const QString& text)
    {
        static const CommonCodePage codePage;
        const qsizetype size = text.size();
        if (4 + size > Room())
            Flush();
        char* out = FBuffer.data() + FUsed + 4;
        const char16_t* in = reinterpret_cast<const char16_t*>(text.constData());
        for (qsizetype i = 0; i < size; ++i) {
            if (in[i] >= CommonCodePage::Size)
                return false;
            out[i] = codePage.Bytes[in[i]];
        }
        if (LooksLikeMark(QByteArrayView(out, size)))
            return false;
        qToLittleEndian(static_cast<std::uint32_t>(size), FBuffer.data() + FUsed);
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
        qToLittleEndian(value, FBuffer.data() + FUsed);
        FUsed += sizeof(T);
    }

    QIODevice& FDevice;
    QString FName;
    std::vector<char> FBuffer;
    qsizetype FUsed = 0;
};

void WriteCut(ByteWriter& out, const TCutBuffer& cut)
{
    const TLocationBuffer& location = cut.Location;
    const TTicketBuffer& ticket = cut.Ticket;
    const TInfoBuffer& info = cut.Info;
    out.Int32(cut.ID);
    out.Int32(location.GPLHOID);
    out.Int32(location.ForestryID);
    out.Int32(location.SubForestryID);
    out.Text(location.Compartment);
    out.Text(location.Stand);
    out.Text(location.Cut);
    out.Text(ticket.Number);
    out.Double(ticket.IssueDate);
    out.Int32(ticket.Year);
    out.Double(cut.CalcDate);
    out.Text(ticket.Customer);
    out.Double(cut.Allowed);
    out.Double(cut.Actual);
    out.Double(cut.Over);
    out.Currency(cut.Price);
    out.Currency(cut.PriceAverage);
    out.Currency(cut.ToPay);
    out.Text(location.GPLHO);
    out.Text(location.Forestry);
    out.Text(location.SubForestry);
    out.Text(cut.PersonPosition);
    out.Text(cut.PersonName);
    out.Text(cut.Note);
    out.UInt8(info.CutKind);
    out.UInt8(info.ForestCategory);
    out.UInt8(info.ForestType);
    out.UInt16(info.Age);
    out.UInt8(info.TaxesRank);
    out.Bool(info.HardAccessed);
    out.Bool(info.Polluted);
    out.Double(info.InspectionDate);
    out.Bool(info.Building);
    out.Double(info.Discount);
    out.Double(info.UserCoefficient);
    out.Int32(info.MainSpices);
    out.Bool(info.AutoDiscount);
    out.Zeros(RecordReserved);
}

void WriteLine(ByteWriter& out, const TSpicesBuffer& line)
{
    out.Int32(line.ID);
    out.Text(line.Spices);
    out.Int32(line.SpicesID);
    out.Double(line.Allowed);
    out.Double(line.Actual);
    out.Double(line.Over);
    out.Currency(line.Price);
    out.Currency(line.PriceAverage);
    out.Currency(line.ToPay);
    const TCostBuffer& cost = line.Cost;
    out.Bool(cost.HasValue);
    if (cost.HasValue) {
        out.Double(cost.Volume.Big);
        out.Double(cost.Volume.Med);
        out.Double(cost.Volume.Sml);
        out.Double(cost.Volume.FireWood);
        out.Double(cost.Volume.Crown);
        out.Currency(cost.Taxes.Big);
        out.Currency(cost.Taxes.Med);
        out.Currency(cost.Taxes.Sml);
        out.Currency(cost.Taxes.FireWood);
        out.Currency(cost.Taxes.Crown);
    }
    out.Zeros(RecordReserved);
}

// Records written between two reports of progress.
constexpr qint64 ProgressStep = 8192;

} // namespace

void WriteDocument(QIODevice& device, const QString& displayName, DataTable& cuts, DataTable& lines)
{
    ByteWriter out(device, displayName);
    out.Bytes(QByteArrayView(Magic, 4));
    out.Int32(0);
    out.Int32(TStreamCutFile::WrittenVersion);
    out.Zeros(HeaderReserved);

    // Cursors of our own walk the rows, so the cursors the views follow never move.
    TableCursor cutRows(cuts);
    TableCursor lineRows(lines);
    const qint64 total = qint64(cutRows.RecordCount()) + lineRows.RecordCount();
    qint64 done = 0;
    const auto step = [&] {
        if (++done % ProgressStep == 0)
            ReportProgress(done, total);
    };
    {
        out.Bytes(QByteArrayView(CutsMarker, 4));
        out.Int32(cutRows.RecordCount());
        TCutBuffer buffer;
        for (cutRows.First(); !cutRows.Eof(); cutRows.Next()) {
            CutBufferFromRow(cutRows, buffer);
            WriteCut(out, buffer);
            step();
        }
    }
    {
        out.Bytes(QByteArrayView(SpicesMarker, 4));
        out.Int32(lineRows.RecordCount());
        TSpicesBuffer buffer;
        for (lineRows.First(); !lineRows.Eof(); lineRows.Next()) {
            SpicesBufferFromRow(lineRows, buffer);
            WriteLine(out, buffer);
            step();
        }
    }
    out.Flush();
}

} // namespace stumpex
