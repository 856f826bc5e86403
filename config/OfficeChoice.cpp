#include "OfficeChoice.h"

#include "platform/text/IniFile.h"
#include "platform/values/Error.h"

#include <QFileInfo>

namespace stumpex {

namespace {

const QString OptionsSection = QStringLiteral("Options");
const QString TaxesSection = QStringLiteral("Taxes");
const QString OfficeSection = QStringLiteral("Office");
const QString TaxesKey = QStringLiteral("Taxes");

QString ChoiceIn(const IniDocument& document)
{
    return document.Value(OptionsSection, TaxesKey).value_or(QString());
}

} // namespace

QString OfficeTaxesChoice(const QString& AOfficeIni)
{
    try {
        IniDocument office;
        office.LoadFromFile(AOfficeIni);
        return ChoiceIn(office);
    } catch (const Error&) {
        return {};
    }
}

void ApplyOfficeChoice(const QString& AOfficeIni, const QString& AProgramDefaultIni, const QString& AUserIni)
{
    try {
        IniDocument office;
        office.LoadFromFile(AOfficeIni);
        const QString choice = ChoiceIn(office);
        if (choice.isEmpty() || !QFileInfo(AUserIni).isFile())
            return;
        IniDocument user;
        user.LoadFromFile(AUserIni);
        std::optional<QString> seen = user.Value(OfficeSection, TaxesKey);
        if (!seen) {
            IniDocument defaults;
            defaults.LoadFromFile(AProgramDefaultIni);
            seen = ChoiceIn(defaults);
        }
        if (QString::compare(*seen, choice, Qt::CaseInsensitive) == 0)
            return;
        // The table the office chooses must be one the user can choose: its line comes along.
        for (const QString& line : office.SectionLines(TaxesSection)) {
            const QString name = IniLineName(line);
            if (!name.isEmpty() && !user.Value(TaxesSection, name))
                user.WriteString(TaxesSection, name, IniLineValue(line));
        }
        user.WriteString(OptionsSection, TaxesKey, choice);
        user.WriteString(OfficeSection, TaxesKey, choice);
        user.SaveToFile(AUserIni);
    } catch (const Error&) {
        // Left as it was; the next start tries again.
    }
}

} // namespace stumpex
