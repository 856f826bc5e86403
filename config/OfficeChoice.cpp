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

void ApplyOfficeChoice(const QString& AOfficeIni, const QString& AProgramDefaultIni, const QString& AUserIni,
                       const std::function<bool(const QString&)>& AIsTableFile)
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
        // A choice the office settings name no table for (a line lost in editing them by hand)
        // would leave the user with no table to work with: the user's own choice stays.
        if (!office.Value(TaxesSection, choice) && !user.Value(TaxesSection, choice) && !AIsTableFile(choice))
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
