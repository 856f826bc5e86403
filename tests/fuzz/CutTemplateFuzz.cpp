// The settings file is edited by hand now and then: whatever its template section holds, loading
// it gives a cut within every limit, and what is saved from that cut loads back to the same.
#include "model/Cut.h"
#include "platform/values/DayDate.h"
#include "platform/text/IniFile.h"
#include "platform/text/TextCodec.h"

#include <QLocale>

#include <cstddef>
#include <cstdint>
#include <cstdlib>

using namespace stumpex;

namespace {

QString SavedText(const TCut& cut)
{
    IniDocument ini;
    cut.SaveToIni(ini);
    return ini.ToText();
}

bool WithinLimits(const TCut& cut)
{
    const TInfo& info = cut.Info();
    return cut.Ticket().Year() >= 2010 && info.Age() >= 1 && info.Age() <= 1000 && info.CutKind() >= 1 &&
           info.CutKind() <= 38 && info.ForestCategory() <= 3 && info.ForestType() <= 31 &&
           info.TaxesRank() >= 1 && info.TaxesRank() <= 5 && info.Discount() >= 0 &&
           info.Discount() <= 49.9 && info.UserCoefficient() >= 0 && info.MainSpices() >= 100100 &&
           info.MainSpices() <= 999999 && cut.CalcDate().isValid() && info.InspectionDate().isValid() &&
           cut.Ticket().IssueDate().isValid();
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
    IniDocument ini;
    ini.Parse(DecodeText(bytes).text);

    TCut cut;
    cut.LoadFromIni(ini);
    if (!WithinLimits(cut))
        std::abort();

    const QString first = SavedText(cut);
    IniDocument again;
    again.Parse(first);
    TCut reloaded;
    reloaded.LoadFromIni(again);
    if (SavedText(reloaded) != first)
        std::abort();
    return 0;
}
