// Charge documents come from other machines and older versions: whatever the bytes, reading them
// either succeeds or ends with an Error, leaves the lines linked to the cuts, and a document read
// without an error writes and reads back to the very same bytes.
#include "data/CutItems.h"
#include "data/DataStore.h"
#include "platform/values/DayDate.h"
#include "platform/values/Error.h"

#include <QBuffer>
#include <QLocale>

#include <cstddef>
#include <cstdint>
#include <cstdlib>

using namespace stumpex;

namespace {

// Reads the bytes into a fresh document; false when the read ended with an error.
bool Read(TDMCuts& document, QByteArrayView bytes)
{
    document.NewFile();
    DataTable& lines = document.DMCutsSpices().Spices();
    TStreamCutFile reader(document.CutsTable(), lines);
    bool read = true;
    try {
        reader.LoadFromBytes(bytes, QStringLiteral("fuzz.stx"));
    } catch (const Error&) {
        read = false;
    }
    if (lines.Master() != &document.CutsTable().Cursor() || lines.ControlsDisabled() ||
        document.CutsTable().ControlsDisabled())
        std::abort();
    return read;
}

QByteArray Written(TDMCuts& document)
{
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    TStreamCutFile(document.CutsTable(), document.DMCutsSpices().Spices())
        .SaveToDevice(buffer, QStringLiteral("fuzz.stx"));
    return buffer.data();
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    QLocale::setDefault(QLocale(QLocale::Russian, QLocale::Russia));
    SetTodayProviderForTesting([] { return QDate(2024, 3, 15); });
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QByteArrayView bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    TDMCuts document;
    if (!Read(document, bytes))
        return 0;

    const QByteArray first = Written(document);
    TDMCuts again;
    if (!Read(again, first))
        std::abort();
    if (Written(again) != first)
        std::abort();
    return 0;
}
