/*
 * Writes a zip archive to a device one entry at a time, deflating each entry's bytes as they come.
 * StartEntry closes any open entry, records its offset and writes a local header whose checksum
 * and sizes are zero. Write adds to the entry's CRC-32 and size and deflates into FOut, which goes
 * to the device each time it reaches PieceSize. FinishEntry ends the stream and writes the real
 * values in a data descriptor, and Finish writes the central directory and end record. Every size
 * and offset must fit in 32 bits, else Error is thrown.
 */
#include "platform/sheet/ZipWriter.h"

#include "platform/sheet/SheetExport.h"
#include "platform/values/Error.h"

#include <QIODevice>
#include <QtEndian>

#include <zlib.h>

#include <limits>
#include <new>

namespace stumpex {

namespace {

constexpr std::uint32_t LocalHeader = 0x04034B50;
constexpr std::uint32_t DataDescriptor = 0x08074B50;
constexpr std::uint32_t CentralHeader = 0x02014B50;
constexpr std::uint32_t EndOfDirectory = 0x06054B50;
constexpr std::uint16_t Version = 20;       // 2.0: deflate
// General-purpose flag bit 3, which lets the local header go out before the sizes are known.
constexpr std::uint16_t SizesAfter = 0x0008; // sizes and checksum follow the data
constexpr std::uint16_t Deflated = 8;
// 1 January 1980, the earliest time a zip entry can carry: the same bytes for the same contents.
constexpr std::uint16_t EntryTime = 0;
constexpr std::uint16_t EntryDate = (1 << 5) | 1;
constexpr std::uint64_t Largest = std::numeric_limits<std::uint32_t>::max();
// Compressed output is gathered in FOut and sent to the device in pieces of 256 KiB.
constexpr qsizetype PieceSize = qsizetype(1) << 18;

class Bytes
{
public:
    explicit Bytes(QByteArray& out) : FOut(out) {}
    void U16(std::uint16_t value)
    {
        char bytes[2];
        qToLittleEndian(value, bytes);
        FOut.append(bytes, 2);
    }
    // Keeps only the low 32 bits, so callers check a value against Largest before it gets here.
    void U32(std::uint64_t value)
    {
        char bytes[4];
        qToLittleEndian(static_cast<std::uint32_t>(value), bytes);
        FOut.append(bytes, 4);
    }
    void Append(const QByteArray& bytes) { FOut.append(bytes); }

private:
    QByteArray& FOut;
};

Error TooLarge()
{
    return Error(QStringLiteral("Книга Excel получается больше 4 ГБ: такой файл не записать."));
}

} // namespace

// Open records whether deflateEnd is still owed, so an exception in the middle of an entry still
// frees zlib's state when the writer is destroyed.
struct ZipWriter::Deflater
{
    z_stream Stream{};
    bool Open = false;

    ~Deflater()
    {
        if (Open)
            deflateEnd(&Stream);
    }
};

ZipWriter::ZipWriter(QIODevice& device) : FDevice(device), FDeflater(std::make_unique<Deflater>())
{
    // Deflate grows FOut by one piece beyond a remainder under PieceSize, so two pieces hold it
    // without reallocation.
    FOut.reserve(PieceSize * 2);
}

ZipWriter::~ZipWriter() = default;

void ZipWriter::StartEntry(const QByteArray& name)
{
    FinishEntry();
    Entry entry;
    entry.Name = name;
    // The entry's offset is what has been sent plus what waits in FOut.
    entry.Offset = FOffset + static_cast<std::uint64_t>(FOut.size());
    entry.Crc = static_cast<std::uint32_t>(crc32(0, nullptr, 0));
    FEntries.push_back(entry);

    Bytes out(FOut);
    out.U32(LocalHeader);
    out.U16(Version);
    out.U16(SizesAfter);
    out.U16(Deflated);
    out.U16(EntryTime);
    out.U16(EntryDate);
    out.U32(0); // checksum and sizes: in the descriptor after the data
    out.U32(0);
    out.U32(0);
    out.U16(static_cast<std::uint16_t>(name.size()));
    out.U16(0);
    out.Append(name);

    // Raw deflate (no zlib header) at the fastest level: a workbook of a million cells is mostly
    // repeated markup, which even the fastest level makes several times smaller.
    z_stream& stream = FDeflater->Stream;
    stream = z_stream{};
    // A negative window size asks zlib for raw deflate, which is how zip entries carry the data.
    // An init failure is taken as lack of memory.
    if (deflateInit2(&stream, Z_BEST_SPEED, Z_DEFLATED, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY) != Z_OK)
        throw std::bad_alloc();
    FDeflater->Open = true;
    FOpen = true;
}

void ZipWriter::Write(QByteArrayView bytes)
{
    if (bytes.isEmpty())
        return;
    Entry& entry = FEntries.back();
    entry.Crc = static_cast<std::uint32_t>(
        crc32(entry.Crc, reinterpret_cast<const Bytef*>(bytes.data()), static_cast<uInt>(bytes.size())));
    entry.Size += static_cast<std::uint64_t>(bytes.size());
    // Checked before deflating, so nothing of an entry that is too large gets compressed.
    if (entry.Size > Largest)
        throw TooLarge();
    Deflate(bytes, false);
}

void ZipWriter::Deflate(QByteArrayView bytes, bool last)
{
    z_stream& stream = FDeflater->Stream;
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(bytes.data()));
    stream.avail_in = static_cast<uInt>(bytes.size());
    // Each pass gives deflate one fresh piece of output room and shrinks FOut back to what it
    // produced. A full piece means more output may be pending; when finishing, the loop also runs
    // until the input is used up.
    do {
        const qsizetype at = FOut.size();
        FOut.resize(at + PieceSize);
        stream.next_out = reinterpret_cast<Bytef*>(FOut.data() + at);
        stream.avail_out = static_cast<uInt>(PieceSize);
        const int result = deflate(&stream, last ? Z_FINISH : Z_NO_FLUSH);
        if (result == Z_STREAM_ERROR)
            throw std::bad_alloc();
        FOut.resize(at + PieceSize - stream.avail_out);
        if (FOut.size() >= PieceSize)
            Send();
    } while (stream.avail_out == 0 || (last && stream.avail_in > 0));
}

void ZipWriter::Send()
{
    WriteExportDevice(FDevice, FOut);
    FOffset += static_cast<std::uint64_t>(FOut.size());
    FOut.resize(0);
}

void ZipWriter::FinishEntry()
{
    if (!FOpen)
        return;
    FOpen = false;
    Entry& entry = FEntries.back();
    Deflate({}, true);
    z_stream& stream = FDeflater->Stream;
    // The stream was set up anew in StartEntry, so total_out counts this entry's compressed bytes
    // only.
    entry.Compressed = stream.total_out;
    deflateEnd(&stream);
    FDeflater->Open = false;
    if (entry.Compressed > Largest)
        throw TooLarge();

    Bytes out(FOut);
    out.U32(DataDescriptor);
    out.U32(entry.Crc);
    out.U32(entry.Compressed);
    out.U32(entry.Size);
}

void ZipWriter::Finish()
{
    FinishEntry();
    // The directory starts where the last descriptor ends: everything sent plus what is buffered.
    const std::uint64_t directory = FOffset + static_cast<std::uint64_t>(FOut.size());
    Bytes out(FOut);
    for (const Entry& entry : FEntries) {
        if (entry.Offset > Largest)
            throw TooLarge();
        out.U32(CentralHeader);
        out.U16(Version); // made by
        out.U16(Version);
        out.U16(SizesAfter);
        out.U16(Deflated);
        out.U16(EntryTime);
        out.U16(EntryDate);
        out.U32(entry.Crc);
        out.U32(entry.Compressed);
        out.U32(entry.Size);
        out.U16(static_cast<std::uint16_t>(entry.Name.size()));
        out.U16(0); // extra field
        out.U16(0); // comment
        out.U16(0); // disk
        out.U16(0); // internal attributes
        out.U32(0); // external attributes
        out.U32(entry.Offset);
        out.Append(entry.Name);
    }
    const std::uint64_t end = FOffset + static_cast<std::uint64_t>(FOut.size());
    if (directory > Largest || end - directory > Largest)
        throw TooLarge();
    out.U32(EndOfDirectory);
    out.U16(0);
    out.U16(0);
    // The same count is written twice, for the entries on this disk and for the entries in total.
    out.U16(static_cast<std::uint16_t>(FEntries.size()));
    out.U16(static_cast<std::uint16_t>(FEntries.size()));
    out.U32(end - directory);
    out.U32(directory);
    out.U16(0);
    // Everything left, the directory included, goes to the device in one last send.
    Send();
}

} // namespace stumpex
