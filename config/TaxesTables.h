#pragma once

#include <QString>

#include <vector>

namespace stumpex {

class TPathFinder;
class TStxOptions;

// One rate table that can be chosen in the options.
struct TaxesTable
{
    QString DisplayName; // the name the choice is stored under
    QString FileName;    // relative to a rate table folder
    QString Path;        // the file that is read (the user's copy first); empty when no folder holds it
    bool Named = false;  // listed in section "Taxes" of the settings file
    bool UserCopy = false;
    bool OfficeCopy = false; // read from an office folder
};

// The rate tables one can choose: first those the settings file lists, in its order and under its
// display names, whether or not a folder holds their files; then every "*.txt" file of the user's
// and the program's rate table folders that no line of the list names, under its file name (a
// table's file name is unique in the folders, stays put when the file's text is corrected, and is
// what the user sees beside the file in the file manager), sorted by name. A file in both folders
// is one table: the user's copy is read. Without a path finder only the settings' list is known,
// and nothing is found missing.
std::vector<TaxesTable> ListTaxesTables(const TStxOptions& AOptions, const TPathFinder* APaths);
// Which of the listed tables a choice names, as the rate lookup reads it: the first listed under that
// name; else, for a choice that is a file name (one written before the file was named, or by hand),
// the first kept in a file of that name. -1 when the choice names none.
int ChosenTaxesTable(const std::vector<TaxesTable>& ATables, const QString& AChoice);

// Which rate table file is chosen: the one answer for the timber cost dialog, the options dialog,
// `stumpex-cli files` and every other caller. The file of the first table of the settings' list
// whose display name equals the choice (letter case ignored), read through the path finder (the
// user's copy first); else, when the choice is the file name of a table in one of the folders,
// that file; else the program's rate table folder itself, which reads as no table.
QString ChosenTaxesFile(const TStxOptions& AOptions, const TPathFinder& APaths);
// Whether ChosenTaxesFile names a table that can be read (a file, not the folder).
bool ChosenTaxesFound(const TStxOptions& AOptions, const TPathFinder& APaths);

// The display name under which a table file of that name is listed: the settings' first display
// name for it, or the file name itself.
QString TaxesDisplayName(const TStxOptions& AOptions, const QString& AFileName);

// The display name offered for a table being added: "Таксы 2026" when its file name holds a year
// (19xx or 20xx standing apart from other digits), else the file name without its ending.
QString SuggestTaxesName(const QString& AFileName);
// Why a display name can't be stored for the table file AFileName, in a sentence for the user;
// empty when it can. It must be one line of the settings file that reads back the same: not
// blank, no blank at either end, no "=", no "[" or ";" first, no control character, only
// characters Windows-1251 holds; and no other table may be listed under it already.
QString TaxesNameProblem(const TStxOptions& AOptions, const TPathFinder* APaths, const QString& AName,
                         const QString& AFileName);

// Taking a checked rate table into the user's rate table folder, or (Office) into the first
// office rate table folder, for every user of the computer.
struct TaxesAddition
{
    QString FileName; // in the folder: the source's name, ".txt" added when it has another ending
    QString Target;   // the full path written
    bool Office = false;
    bool ReplacesUserCopy = false;     // the folder written holds a file of that name already
    bool HidesProgramTable = false;    // a folder read after it has one: the added table is read instead
    bool HidesOfficeTable = false;     // and that folder is an office folder, not the program's
};
TaxesAddition PlanTaxesAddition(const QString& ASourceFile, const TPathFinder& APaths, bool AOffice = false);
// Whose table an addition hides, as a sentence starts: "С программой поставляется" or "В папке
// организации есть".
QString HiddenTableOwner(const TaxesAddition& APlan);
// Writes the bytes (those that were checked, so that a file changed meanwhile can't slip in) to
// the planned place through the checked write, making the folder when missing. Throws Error.
void WriteTaxesAddition(const TaxesAddition& APlan, const QByteArray& ABytes, const TPathFinder& APaths);

} // namespace stumpex
