#pragma once

#include <QString>

namespace stumpex {

// The one place that knows where the program's files live. The folders are computed once, when
// the finder is made, and the configuration folder is created then if it is missing.
//  - configuration folder: <common application-data folder>/Stumpex/Config/ for the settings file;
//    on Linux the per-user configuration folder (~/.config, or $XDG_CONFIG_HOME);
//  - program folder: the folder of the running executable, for everything that ships with the
//    program. Once installed it is not the user's to write (/usr/lib/stumpex, like "Program Files");
//  - user data folder: <per-user data folder>/Stumpex/ (~/.local/share/Stumpex, or
//    $XDG_DATA_HOME/Stumpex) for what the program or the user adds to what ships: catalogs the
//    program saved, rate tables the user added, a rate-class register of their own. It is made
//    only when something is written there.
// A catalog, the rate-class register and a rate table are read from the user data folder when a
// copy is there, else from the program folder; the program writes them only to the user data
// folder. With no copies there, the same files are read as before there was such a folder.
// Folder paths end with '/'. On a first start, when there is no settings file yet, the default
// settings shipped in the program folder ("Stumpex.default.ini") are copied into its place.
class TPathFinder
{
public:
    // Uses the system's folders. Throws Error "Каталог для хранения настроек программы не найден."
    // when there is no configuration folder to be had.
    TPathFinder();
    // Uses the given folders instead (tests; also the seam the system constructor goes through).
    // An empty userDataDir takes the system's user data folder.
    TPathFinder(const QString& commonAppDataDir, const QString& programDir, const QString& userDataDir = QString());

    const QString& IniFile() const { return FIniFile; }
    const QString& HelpFile() const { return FHelpFile; }
    // The catalogs and the rate-class register: the user's copy when there is one, else the
    // program's file (whether or not that exists).
    QString GPLHOTableFile() const { return Resolve(GPLHOTableName()); }
    QString ForestryTableFile() const { return Resolve(ForestryTableName()); }
    QString SubForestryTableFile() const { return Resolve(SubForestryTableName()); }
    QString SpicesTableFile() const { return Resolve(SpicesTableName()); }
    QString CutNamesTableFile() const { return Resolve(CutNamesTableName()); }
    QString ForestTypeTableFile() const { return Resolve(ForestTypeTableName()); }
    QString ForestCategoryTableFile() const { return Resolve(ForestCategoryTableName()); }
    QString TaxesRanksFile() const { return Resolve(TaxesRanksName()); }
    // The rate table folder of the program folder.
    const QString& TaxesDir() const { return FTaxesDir; }

    const QString& ProgramDir() const { return FProgramDir; }
    // Empty only when the system has no home folder to give.
    const QString& UserDataDir() const { return FUserDataDir; }
    // The rate table folder of the user data folder (it may not exist).
    QString UserTaxesDir() const { return FUserDataDir.isEmpty() ? QString() : FUserDataDir + TaxesFolderName(); }

    // A rate table by its file name: the user's copy when there is one, else the program's. An
    // empty name gives the program's rate table folder itself, which reads as no table.
    QString TaxesFile(const QString& AFileName) const;
    // A file by its name relative to both folders ("SpicesTable.cds", "Taxes/Taxes2026.txt"): the
    // user's copy when it is a file, else the program's path.
    QString Resolve(const QString& ARelativeName) const;
    // Whether Resolve takes the user's copy.
    bool IsUserCopy(const QString& ARelativeName) const;
    // Where the program writes a file of the user data folder; the folders on the way are made
    // now. Throws Error naming the folder when it can't be made.
    QString UserFileForWriting(const QString& ARelativeName) const;
    // A folder inside the user data folder (empty: the folder itself), made when missing. Throws
    // Error naming the folder when it can't be made.
    QString UserFolder(const QString& ASubFolder = QString()) const;

    // The names of the files the program folder ships, relative to it.
    static QString GPLHOTableName() { return QStringLiteral("GPLHOTable.cds"); }
    static QString ForestryTableName() { return QStringLiteral("ForestryTable.cds"); }
    static QString SubForestryTableName() { return QStringLiteral("SubForestryTable.cds"); }
    static QString SpicesTableName() { return QStringLiteral("SpicesTable.cds"); }
    static QString CutNamesTableName() { return QStringLiteral("CutNamesTable.cds"); }
    static QString ForestTypeTableName() { return QStringLiteral("ForestTypeTable.cds"); }
    static QString ForestCategoryTableName() { return QStringLiteral("ForestCategoryTable.cds"); }
    static QString TaxesRanksName() { return QStringLiteral("TaxesRanks.txt"); }
    static QString TaxesFolderName() { return QStringLiteral("Taxes/"); }

    // Makes a folder and the folders on the way; throws Error naming it when that fails.
    static void MakeFolder(const QString& ADir);

private:
    void InitPaths(const QString& commonAppDataDir, const QString& programDir, const QString& userDataDir);
    static QString GetCommonAppDataDir();
    static QString GetUserDataDir();
    static QString GetProgramDir();
    static void CheckDirectory(const QString& dir);
    void CheckUserDataDir() const;

    QString FIniFile;
    QString FHelpFile;
    QString FTaxesDir;
    QString FProgramDir;
    QString FUserDataDir;
};

// The global path finder: made first at start-up, freed last.
extern TPathFinder* PathFinder;
// Makes the global path finder from the system's folders (throws as TPathFinder() does).
void CreatePathFinder();
void FreePathFinder();

} // namespace stumpex
