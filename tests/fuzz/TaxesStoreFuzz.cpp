// Arbitrary bytes as a rate table file: every section and entry whose names are numbers is
// looked up, as the timber cost dialog would. A lookup may fail with Error, never otherwise,
// and rates it reports are never negative, with crown wood at the firewood rate.
#include "model/TaxesStore.h"
#include "platform/values/Error.h"
#include "platform/text/IniFile.h"
#include "platform/text/TextCodec.h"

#include <QByteArray>
#include <QString>

#include <cstddef>
#include <cstdint>

namespace {

using stumpex::Money;
using stumpex::TTaxes;
using stumpex::TTaxesStore;

// Enough lookups to reach every entry of a seed, few enough to keep one run quick.
constexpr int MaxLookups = 64;

void Lookup(const TTaxesStore& store, int spices, int rank)
{
    TTaxes taxes;
    try {
        store.GetTaxes(spices, rank, taxes);
    } catch (const stumpex::Error&) {
        if (taxes.HasValue())
            __builtin_trap();
        return;
    }
    if (!taxes.HasValue())
        return;
    for (const Money rate : {taxes.Big(), taxes.Med(), taxes.Sml(), taxes.FireWood(), taxes.Crown()})
        if (rate < Money::Zero())
            __builtin_trap();
    if (taxes.Crown() != taxes.FireWood())
        __builtin_trap();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QByteArray bytes =
        QByteArray::fromRawData(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    const TTaxesStore store(bytes, QStringLiteral("fuzz.txt"));

    stumpex::IniDocument document;
    const QString text = stumpex::DecodeText(bytes).text;
    document.Parse(text);
    int lookups = 0;
    for (const auto& section : document.Sections()) {
        bool isNumber = false;
        const int spices = section.name.toInt(&isNumber);
        if (!isNumber)
            continue;
        for (const QString& line : section.lines) {
            const qsizetype equals = line.indexOf(u'=');
            if (equals < 0)
                continue;
            const int rank = stumpex::TrimControls(QStringView(line).left(equals)).toInt(&isNumber);
            if (!isNumber)
                continue;
            Lookup(store, spices, rank);
            if (++lookups >= MaxLookups)
                return 0;
        }
    }
    Lookup(store, 100100, 1);

    // The pieces of an entry on their own, over the whole text.
    for (const QString& field : TTaxesStore::SplitFields(text, 16))
        (void)TTaxesStore::ParseRate(field);
    (void)TTaxesStore::ParseRate(text);
    return 0;
}
