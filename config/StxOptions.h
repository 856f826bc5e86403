#pragma once

#include <QString>
#include <QStringList>

namespace stumpex {

// The program's one option: which rate table the timber cost dialog reads. The settings file
// lists the tables that can be chosen in section "Taxes" as "display name=file name" (the file
// relative to the rate table folder) and remembers the display name of the choice under
// "Options"/"Taxes".
class TStxOptions
{
public:
    TStxOptions() = default;

    // Reads the list and the choice; a missing file reads as empty, and a missing choice
    // is "Taxes.txt".
    void LoadFromFile(const QString& AFileName);
    // Writes the choice into the file, keeping every other section and key. Throws Error when
    // the file can't be written.
    void SaveToFile(const QString& AFileName) const;

    // The file name of the chosen rate table: the value of the first line whose display name
    // equals the choice, letter case ignored; empty when there is none.
    QString TaxesFileName() const;

    // The lines of section "Taxes", each whole ("display name=file name"), in file order.
    const QStringList& TaxesList() const { return FTaxesList; }
    const QString& TaxesSelected() const { return FTaxesSelected; }
    void SetTaxesSelected(const QString& value) { FTaxesSelected = value; }

    // Lists the table file AFileName under ADisplayName: the line "ADisplayName=AFileName" is
    // appended to section "Taxes" of the settings file (read afresh, every other section and key
    // kept) and to TaxesList, as the tables shipped with the program are listed. Throws Error when
    // the file can't be written; the list in memory is then as it was.
    void NameTaxesTable(const QString& AIniFile, const QString& ADisplayName, const QString& AFileName);
    void SetTaxesList(const QStringList& value) { FTaxesList = value; }

    // The display name of a line of TaxesList: the text before its first '=', or nothing for a
    // line without one.
    static QString DisplayName(const QString& line);

private:
    QStringList FTaxesList;
    QString FTaxesSelected;
};

// The one options object of the run: created and loaded by the main window, read by the timber
// cost dialog and the options command.
extern TStxOptions* StxOptions;

} // namespace stumpex
