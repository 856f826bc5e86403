// The document reader every command and the window use reads a file piece by piece. Here it reads
// through a device that hands out the bytes in short pieces of random length — and, for some
// inputs, ends early or fails as a disk would. Read in full, it must give exactly what reading the
// same bytes from memory gives: the same rows (also those kept before a damage), the same version
// and the same error. Ended early or failed, it ends with an Error, never a crash or a hang.
//
// The first two bytes steer the device (the lengths of its pieces and how it ends); the rest are
// the document.
#include "FuzzCheck.h"
#include "data/CutItems.h"
#include "data/DataStore.h"
#include "platform/values/DayDate.h"
#include "platform/values/Error.h"

#include <QBuffer>
#include <QIODevice>
#include <QLocale>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <optional>

using namespace stumpex;

namespace {

// Hands out the bytes in pieces of 1 to maxPiece bytes, chosen by a small generator of its own;
// from `endAt` on it gives nothing more (a file cut short), or fails (a disk error).
class ShortReadDevice : public QIODevice
{
public:
    ShortReadDevice(QByteArrayView bytes, std::uint8_t steering, qsizetype endAt, bool fail)
        : FBytes(bytes), FState(steering | 1u), FMaxPiece(1 + (steering & 0x3F)), FEndAt(endAt), FFail(fail)
    {
        open(QIODevice::ReadOnly | QIODevice::Unbuffered);
    }

    bool isSequential() const override { return true; }

protected:
    qint64 readData(char* data, qint64 maxSize) override
    {
        if (FPos >= FEndAt)
            return FFail ? -1 : 0;
        FState = FState * 1103515245u + 12345u;
        const qint64 piece = 1 + static_cast<qint64>((FState >> 16) % FMaxPiece);
        const qint64 count = std::min({maxSize, piece, static_cast<qint64>(FEndAt - FPos)});
        std::copy_n(FBytes.data() + FPos, count, data);
        FPos += count;
        return count;
    }
    qint64 writeData(const char*, qint64) override { return -1; }

private:
    QByteArrayView FBytes;
    std::uint32_t FState;
    std::uint32_t FMaxPiece;
    qsizetype FEndAt;
    bool FFail;
    qsizetype FPos = 0;
};

struct Outcome
{
    std::optional<QString> error;
    bool isDocument = false;
    std::int32_t version = 0;
    QByteArray rows; // the tables written out again
};

QByteArray Written(TDMCuts& document)
{
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    TStreamCutFile(document.CutsTable(), document.DMCutsSpices().Spices())
        .SaveToDevice(buffer, QStringLiteral("fuzz.stx"));
    return buffer.data();
}

// The two documents the reads go into, made once: a document emptied by NewFile is what a new one is.
std::unique_ptr<TDMCuts> Streamed;
std::unique_ptr<TDMCuts> Whole;

template <typename Read> Outcome ReadWith(TDMCuts& document, Read read)
{
    document.NewFile();
    DataTable& lines = document.DMCutsSpices().Spices();
    TStreamCutFile reader(document.CutsTable(), lines);
    Outcome outcome;
    try {
        read(reader);
    } catch (const Error& error) {
        Check(!error.Message().isEmpty());
        outcome.error = error.Message();
    }
    // However the read ended, the lines follow their cuts again and the views are back.
    Check(lines.Master() == &document.CutsTable().Cursor());
    Check(!lines.ControlsDisabled() && !document.CutsTable().ControlsDisabled());
    outcome.isDocument = reader.IsDocument();
    outcome.version = reader.Version();
    outcome.rows = Written(document);
    return outcome;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    QLocale::setDefault(QLocale(QLocale::Russian, QLocale::Russia));
    SetTodayProviderForTesting([] { return QDate(2024, 3, 15); });
    Streamed = std::make_unique<TDMCuts>();
    Whole = std::make_unique<TDMCuts>();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size < 2)
        return 0;
    const std::uint8_t steering = data[0];
    const std::uint8_t ending = data[1];
    const QByteArrayView bytes(reinterpret_cast<const char*>(data + 2), static_cast<qsizetype>(size - 2));

    // Mostly the whole file; now and then a file that ends early or a disk that fails part-way.
    const int mode = ending % 8;
    const qsizetype endAt = mode < 6 ? bytes.size() : bytes.size() * (ending >> 3) / 32;
    const bool fail = mode == 7;

    const Outcome streamed = ReadWith(*Streamed, [&](TStreamCutFile& reader) {
        ShortReadDevice device(bytes, steering, endAt, fail);
        reader.LoadFromDevice(device, bytes.size(), QStringLiteral("fuzz.stx"));
    });
    if (endAt < bytes.size()) {
        // What the device never gave can't be a complete document... unless the document ended
        // before the device did; either way the reader must have stopped cleanly (checked above).
        return 0;
    }
    const Outcome whole =
        ReadWith(*Whole, [&](TStreamCutFile& reader) { reader.LoadFromBytes(bytes, QStringLiteral("fuzz.stx")); });
    Check(streamed.error == whole.error);
    Check(streamed.isDocument == whole.isDocument);
    Check(streamed.version == whole.version);
    Check(streamed.rows == whole.rows);
    return 0;
}
