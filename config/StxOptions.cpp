/*
 * Keeps the rate table choice and the list of tables it is picked from: LoadFromFile fills both
 * from the settings file, TaxesFileName resolves the chosen display name through the list, and
 * SaveToFile and NameTaxesTable each reread the whole file before writing their one key.
 */
#include "StxOptions.h"

#include "platform/text/IniFile.h"

namespace stumpex {

TStxOptions* StxOptions = nullptr;

namespace {

const QString OptionsSection = QStringLiteral("Options");
const QString TaxesSection = QStringLiteral("Taxes");
const QString TaxesKey = QStringLiteral("Taxes");

} // namespace

void TStxOptions::LoadFromFile(const QString& AFileName)
{
    IniDocument document;
    document.LoadFromFile(AFileName);
    FTaxesList = document.SectionLines(TaxesSection);
    // The default applies only when Value yields nothing for the key.
    FTaxesSelected = document.Value(OptionsSection, TaxesKey).value_or(QStringLiteral("Taxes.txt"));
}

void TStxOptions::SaveToFile(const QString& AFileName) const
{
    // Read afresh: other parts of the program write their own sections in between.
    IniDocument document;
    document.LoadFromFile(AFileName);
    document.WriteString(OptionsSection, TaxesKey, FTaxesSelected);
    document.SaveToFile(AFileName);
}

void TStxOptions::NameTaxesTable(const QString& AIniFile, const QString& ADisplayName, const QString& AFileName)
{
    IniDocument document;
    document.LoadFromFile(AIniFile);
    document.WriteString(TaxesSection, ADisplayName, AFileName);
    document.SaveToFile(AIniFile);
    // Appended only after SaveToFile has returned, so a write that throws leaves the list as it
    // was.
    FTaxesList << ADisplayName + u'=' + AFileName;
}

QString TStxOptions::TaxesFileName() const
{
    for (const QString& line : FTaxesList) {
        if (QString::compare(DisplayName(line), FTaxesSelected, Qt::CaseInsensitive) != 0)
            continue;
        return IniLineValue(line);
    }
    return {};
}

QString TStxOptions::DisplayName(const QString& line)
{
    return IniLineName(line);
}

} // namespace stumpex
