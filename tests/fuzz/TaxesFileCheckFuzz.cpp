// Arbitrary bytes as a rate table handed to the whole check before it is taken into use: the check
// never crashes, keeps a bounded list, and a table it passes never makes the rate lookup fail or
// give a negative rate, for any entry the table holds.
#include "model/TaxesFileCheck.h"
#include "model/TaxesStore.h"
#include "platform/text/IniFile.h"
#include "platform/text/TextCodec.h"
#include "platform/values/Error.h"

#include <QByteArray>
#include <QString>

#include <cstddef>
#include <cstdint>

using namespace stumpex;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QByteArray bytes =
        QByteArray::fromRawData(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    const TTaxesFileCheck check(bytes);
    if (static_cast<qsizetype>(check.Problems().size()) > TTaxesFileCheck::MaxKept ||
        static_cast<qsizetype>(check.Problems().size()) > check.ProblemCount())
        __builtin_trap();
    (void)check.ProblemLines(20);
    (void)check.Summary();
    if (!check.Ok())
        return 0;

    // Passed: every entry of every species section is read by the lookup without a fault.
    const TTaxesStore store(bytes, QStringLiteral("fuzz.txt"));
    IniDocument document;
    document.Parse(DecodeText(bytes).text);
    int lookups = 0;
    for (const IniDocument::Section& section : document.Sections()) {
        bool number = false;
        const int spices = section.name.toInt(&number);
        if (!number)
            __builtin_trap(); // a section that is no species code is a fault the check reports
        for (const QString& line : section.lines) {
            const int rank = IniLineName(line).toInt(&number);
            if (!number)
                __builtin_trap();
            TTaxes taxes;
            try {
                store.GetTaxes(spices, rank, taxes);
            } catch (const Error&) {
                __builtin_trap();
            }
            if (taxes.HasValue() && (taxes.Big() < Money::Zero() || taxes.Med() < Money::Zero() ||
                                     taxes.Sml() < Money::Zero() || taxes.FireWood() < Money::Zero()))
                __builtin_trap();
            if (++lookups >= 64)
                return 0;
        }
    }
    return 0;
}
