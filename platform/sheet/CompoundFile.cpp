#include "platform/sheet/CompoundFile.h"

#include "platform/values/Error.h"

#include <QtEndian>

#include <algorithm>
#include <stdexcept>

namespace stumpex {

namespace {

constexpr qint64 SectorSize = 512;
constexpr qint64 MiniStreamCutoff = 4096;
constexpr qint64 FatEntriesPerSector = SectorSize / 4;
constexpr qint64 HeaderDifatEntries = 109;
// The last entry of a DIFAT sector points to the next one.
constexpr qint64 DifatEntriesPerSector = FatEntriesPerSector - 1;
constexpr qint64 DirectoryEntrySize = 128;

constexpr quint32 DifSect = 0xFFFFFFFC;
constexpr quint32 FatSect = 0xFFFFFFFD;
constexpr quint32 EndOfChain = 0xFFFFFFFE;
constexpr quint32 FreeSect = 0xFFFFFFFF;
constexpr quint32 NoStream = 0xFFFFFFFF;

constexpr quint8 StreamObject = 2;
constexpr quint8 RootObject = 5;
constexpr quint8 Black = 1;

qint64 CeilDiv(qint64 value, qint64 by)
{
    return (value + by - 1) / by;
}

// Where each part of the file lies, in sectors: the stream first, then one directory sector,
// the allocation table and the DIFAT sectors that list the table's sectors beyond the header's 109.
struct Layout
{
    qint64 StreamSectors = 0;
    qint64 FatSectors = 0;
    qint64 DifatSectors = 0;

    qint64 DirectorySector() const { return StreamSectors; }
    qint64 FirstFatSector() const { return StreamSectors + 1; }
    qint64 FirstDifatSector() const { return FirstFatSector() + FatSectors; }
    qint64 TotalSectors() const { return FirstDifatSector() + DifatSectors; }
};

Layout PlanLayout(qint64 streamSize)
{
    Layout layout;
    layout.StreamSectors = CeilDiv(streamSize, SectorSize);
    layout.FatSectors = 1;
    // The table must also cover its own sectors and the DIFAT sectors, which depend on its size:
    // grow both until they cover everything (sizes only grow, so this settles in a few rounds).
    for (;;) {
        const qint64 fat = CeilDiv(layout.TotalSectors(), FatEntriesPerSector);
        const qint64 difat =
            fat > HeaderDifatEntries ? CeilDiv(fat - HeaderDifatEntries, DifatEntriesPerSector) : 0;
        if (fat == layout.FatSectors && difat == layout.DifatSectors)
            return layout;
        layout.FatSectors = std::max(fat, layout.FatSectors);
        layout.DifatSectors = std::max(difat, layout.DifatSectors);
    }
}

// Sectors of the file, sector -1 being the header, kept from `first` on (the header alone, or the
// sectors after the stream).
class SectorImage
{
public:
    SectorImage(qint64 first, qint64 count) : FFirst(first), FBytes(count * SectorSize, '\0') {}

    char* Sector(qint64 sector) { return FBytes.data() + (sector - FFirst) * SectorSize; }
    void U16(char* at, quint16 value) { qToLittleEndian(value, at); }
    void U32(char* at, quint32 value) { qToLittleEndian(value, at); }
    QByteArray Take() { return std::move(FBytes); }

private:
    qint64 FFirst;
    QByteArray FBytes;
};

void CheckStream(const QString& streamName, qint64 streamSize)
{
    if (streamName.isEmpty() || streamName.size() > 31)
        throw std::invalid_argument("compound file stream names have 1 to 31 characters");
    if (streamSize > MaxCompoundStreamSize)
        throw Error(QStringLiteral("Файл получается слишком большим: допускается не более %1 МБ.")
                        .arg(MaxCompoundStreamSize / (1024 * 1024)));
}

qint64 StoredSize(qint64 streamSize)
{
    return std::max<qint64>(streamSize, MiniStreamCutoff);
}

void WriteDirectoryEntry(SectorImage& image, char* entry, const QString& name, quint8 type, quint32 child,
                         quint32 start, quint32 size)
{
    for (qsizetype i = 0; i < name.size(); ++i)
        image.U16(entry + 2 * i, name[i].unicode());
    image.U16(entry + 0x40, static_cast<quint16>((name.size() + 1) * 2));
    entry[0x42] = static_cast<char>(type);
    entry[0x43] = static_cast<char>(Black);
    image.U32(entry + 0x44, NoStream);
    image.U32(entry + 0x48, NoStream);
    image.U32(entry + 0x4C, child);
    image.U32(entry + 0x74, start);
    image.U32(entry + 0x78, size);
}

void WriteUnusedDirectoryEntry(SectorImage& image, char* entry)
{
    image.U32(entry + 0x44, NoStream);
    image.U32(entry + 0x48, NoStream);
    image.U32(entry + 0x4C, NoStream);
}

} // namespace

QByteArray CompoundFileHead(const QString& streamName, qint64 streamSize)
{
    CheckStream(streamName, streamSize);
    const Layout layout = PlanLayout(StoredSize(streamSize));
    SectorImage image(-1, 1);

    char* header = image.Sector(-1);
    static constexpr unsigned char Signature[8] = {0xD0, 0xCF, 0x11, 0xE0, 0xA1, 0xB1, 0x1A, 0xE1};
    std::copy(std::begin(Signature), std::end(Signature), header);
    image.U16(header + 0x18, 0x003E); // minor version
    image.U16(header + 0x1A, 0x0003); // major version 3: 512-byte sectors
    image.U16(header + 0x1C, 0xFFFE); // little-endian
    image.U16(header + 0x1E, 9);      // sector size 2^9
    image.U16(header + 0x20, 6);      // mini sector size 2^6
    image.U32(header + 0x2C, static_cast<quint32>(layout.FatSectors));
    image.U32(header + 0x30, static_cast<quint32>(layout.DirectorySector()));
    image.U32(header + 0x38, static_cast<quint32>(MiniStreamCutoff));
    image.U32(header + 0x3C, EndOfChain); // no mini allocation table
    image.U32(header + 0x44,
              layout.DifatSectors > 0 ? static_cast<quint32>(layout.FirstDifatSector()) : EndOfChain);
    image.U32(header + 0x48, static_cast<quint32>(layout.DifatSectors));

    // The locations of the allocation table's sectors: 109 in the header, the rest in DIFAT sectors.
    for (qint64 i = 0; i < HeaderDifatEntries; ++i) {
        const quint32 value =
            i < layout.FatSectors ? static_cast<quint32>(layout.FirstFatSector() + i) : FreeSect;
        image.U32(header + 0x4C + 4 * i, value);
    }
    return image.Take();
}

QByteArray CompoundFileTail(const QString& streamName, qint64 streamSize)
{
    CheckStream(streamName, streamSize);
    const qint64 storedSize = StoredSize(streamSize);
    const Layout layout = PlanLayout(storedSize);
    // The stream's last sector filled up with zeros (and a short stream to the cutoff), then the
    // directory, the allocation table and its DIFAT sectors.
    QByteArray tail(layout.StreamSectors * SectorSize - streamSize, '\0');
    SectorImage image(layout.DirectorySector(), layout.TotalSectors() - layout.DirectorySector());

    for (qint64 d = 0; d < layout.DifatSectors; ++d) {
        char* sector = image.Sector(layout.FirstDifatSector() + d);
        for (qint64 i = 0; i < DifatEntriesPerSector; ++i) {
            const qint64 fatIndex = HeaderDifatEntries + d * DifatEntriesPerSector + i;
            const quint32 value = fatIndex < layout.FatSectors
                                      ? static_cast<quint32>(layout.FirstFatSector() + fatIndex)
                                      : FreeSect;
            image.U32(sector + 4 * i, value);
        }
        const bool last = d + 1 == layout.DifatSectors;
        image.U32(sector + 4 * DifatEntriesPerSector,
                  last ? EndOfChain : static_cast<quint32>(layout.FirstDifatSector() + d + 1));
    }

    // The allocation table: the stream as one chain, then the sectors of the container itself.
    for (qint64 entry = 0; entry < layout.FatSectors * FatEntriesPerSector; ++entry) {
        quint32 value = FreeSect;
        if (entry < layout.StreamSectors)
            value = entry + 1 < layout.StreamSectors ? static_cast<quint32>(entry + 1) : EndOfChain;
        else if (entry == layout.DirectorySector())
            value = EndOfChain;
        else if (entry < layout.FirstDifatSector())
            value = FatSect;
        else if (entry < layout.TotalSectors())
            value = DifSect;
        image.U32(image.Sector(layout.FirstFatSector() + entry / FatEntriesPerSector) +
                      4 * (entry % FatEntriesPerSector),
                  value);
    }

    char* directory = image.Sector(layout.DirectorySector());
    WriteDirectoryEntry(image, directory, QStringLiteral("Root Entry"), RootObject, 1, EndOfChain, 0);
    WriteDirectoryEntry(image, directory + DirectoryEntrySize, streamName, StreamObject, NoStream, 0,
                        static_cast<quint32>(storedSize));
    for (qint64 i = 2; i < SectorSize / DirectoryEntrySize; ++i)
        WriteUnusedDirectoryEntry(image, directory + i * DirectoryEntrySize);

    tail.append(image.Take());
    return tail;
}

QByteArray CompoundFileWithStream(const QString& streamName, const QByteArray& stream)
{
    QByteArray file = CompoundFileHead(streamName, stream.size());
    file.append(stream);
    file.append(CompoundFileTail(streamName, stream.size()));
    return file;
}

} // namespace stumpex
