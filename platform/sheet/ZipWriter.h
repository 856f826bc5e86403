#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include <cstdint>
#include <memory>
#include <vector>

class QIODevice;

namespace stumpex {

// A zip archive written front to back onto a device as its entries are made, each entry deflated
// at the fastest level as its bytes come (sizes and checksum follow each entry). Entries are kept
// below 4 GiB, as a zip without its 64-bit extension requires; a larger one throws Error. What a
// device refuses throws Error too.
class ZipWriter
{
public:
    explicit ZipWriter(QIODevice& device);
    ~ZipWriter();
    ZipWriter(const ZipWriter&) = delete;
    ZipWriter& operator=(const ZipWriter&) = delete;

    // Starts an entry by its name (ASCII); the entry before it is finished first.
    void StartEntry(const QByteArray& name);
    void Write(QByteArrayView bytes);
    // Finishes the last entry and writes the directory of the archive.
    void Finish();

private:
    struct Entry
    {
        QByteArray Name;
        std::uint32_t Crc = 0;
        std::uint64_t Compressed = 0;
        std::uint64_t Size = 0;
        std::uint64_t Offset = 0;
    };
    struct Deflater;

    void FinishEntry();
    void Deflate(QByteArrayView bytes, bool last);
    // Hands what was collected to the device.
    void Send();

    QIODevice& FDevice;
    std::unique_ptr<Deflater> FDeflater;
    std::vector<Entry> FEntries;
    bool FOpen = false;
    std::uint64_t FOffset = 0;
    QByteArray FOut;
};

} // namespace stumpex
