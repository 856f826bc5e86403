// The rate-class register is a file anyone can edit: whatever it holds, a lookup either answers
// or throws Error, and never crashes, hangs or overflows.
#include "model/TaxesRankStore.h"
#include "platform/values/Error.h"
#include "platform/text/IniFile.h"
#include "platform/text/NumberFormat.h"
#include "platform/text/TextCodec.h"

#include <QRegularExpression>
#include <QStringList>

#include <cstddef>
#include <cstdint>
#include <cstdlib>

using namespace stumpex;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QByteArrayView bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    const TTaxesRankStore store(QStringLiteral("TaxesRanks.txt"), bytes);

    // Ask about every district the register names (the first few), for compartments at the
    // edges and for the numbers the register itself mentions.
    IniDocument ini;
    ini.Parse(DecodeText(bytes).text);
    int asked = 0;
    for (const IniDocument::Section& section : ini.Sections()) {
        if (++asked > 8)
            break;
        const QStringList keys = section.name.split(u'-');
        if (keys.size() != 3)
            continue;
        const auto key = [&keys](int i) { return ParseInt32(keys.at(i)).value_or(0); };
        QStringList compartments = {QStringLiteral("0"),          QStringLiteral("1"),
                                    QStringLiteral(" 25"),        QStringLiteral("12a"),
                                    QStringLiteral("2147483647"), QStringLiteral("-2147483648"),
                                    QStringLiteral("99999999999")};
        for (const QString& line : section.lines.mid(0, 4)) {
            const qsizetype eq = line.indexOf(u'=');
            for (const QString& part :
                 line.mid(eq + 1).split(QRegularExpression(QStringLiteral("[;-]"))).mid(0, 4))
                compartments.append(part);
        }
        for (const QString& compartment : compartments) {
            try {
                const std::uint8_t rank = store.GetRank(key(0), key(1), key(2), compartment);
                (void)rank;
            } catch (const Error& error) {
                if (error.Message().isEmpty())
                    std::abort();
            }
        }
    }
    return 0;
}
