#pragma once

#include <QString>
#include <QStringList>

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
//  - office folders: what the administrator of the computer puts there for every user of it,
//    kept by upgrades of the program: rate tables, the rate-class register and catalogs in
//    <each folder of $XDG_DATA_DIRS>/Stumpex/ (/usr/local/share/Stumpex/, /usr/share/Stumpex/ when
//    unset), and the office's settings in the first <folder of $XDG_CONFIG_DIRS>/Stumpex/Stumpex.ini
//    there is (/etc/xdg/Stumpex/ when unset).
// A catalog, the rate-class register and a rate table are read from the user data folder when a
// copy is there, else from the first office folder that has one, else from the program folder;
// the program writes them only to the user data folder (and, for `taxes add --system`, to the
// first office folder). With no copies there, the same files are read as before there were such
// folders.
// Folder paths end with '/'. On a first start, when there is no settings file yet, the office's
// settings are copied into its place, or without them the default settings shipped in the
// program folder ("Stumpex.default.ini"). Then the office's choice of rate table is brought to
// the user's settings when the administrator has changed it (see OfficeChoice.h).
class TPathFinder
{
public:
    // Where the office's files are: each folder ends with "Stumpex/", the first one counts first.
    struct OfficeFolders
    {
        QStringList DataDirs;
        QStringList ConfigDirs;
    };
    // Where a copy of a file is read from.
    enum class Layer { User, Office, Program };
    // Whether making the finder prepares the user's settings (their folder, a first start's copy,
    // the office's choice), or leaves them, and the configuration folder, untouched: for what an
    // administrator does for the office, which is none of the settings of whoever runs it.
    enum class UserSettings { Prepared, Untouched };

    // Uses the system's folders. Throws Error "Каталог для хранения настроек программы не найден."
    // when there is no configuration folder to be had.
    explicit TPathFinder(UserSettings settings = UserSettings::Prepared);
    // Uses the given folders instead (tests; also the seam the system constructor goes through).
    // An empty userDataDir takes the system's user data folder. Without office folders given
    // there are none, so that a test never reads what an administrator put on the machine.
    TPathFinder(const QString& commonAppDataDir, const QString& programDir, const QString& userDataDir = QString(),
                const OfficeFolders& office = OfficeFolders(), UserSettings settings = UserSettings::Prepared);

    // The office folders of the system: $XDG_DATA_DIRS and $XDG_CONFIG_DIRS (absolute entries
    // only), or their defaults when unset or empty, each with "Stumpex/" appended.
    static OfficeFolders SystemOfficeFolders();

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

    // The office data folders, the first counting first (they may not exist).
    const QStringList& OfficeDataDirs() const { return FOffice.DataDirs; }
    // Their rate table folders, in the same order.
    QStringList OfficeTaxesDirs() const;
    // The office settings file that is read: the first of the office configuration folders that
    // holds "Stumpex.ini"; empty when none does.
    QString OfficeIniFile() const;
    // The office settings file an administrator writes: the one that is read, else the one of
    // the first office configuration folder; empty without office folders.
    QString OfficeIniFileForWriting() const;
    // The default settings shipped in the program folder.
    QString ProgramDefaultIniFile() const;
    // Their bytes; none when they can't be read or are larger than any settings file.
    QByteArray ProgramDefaultSettings() const;

    // A rate table by its file name: the user's copy, else the office's, else the program's. An
    // empty name gives the program's rate table folder itself, which reads as no table.
    QString TaxesFile(const QString& AFileName) const;
    // A file by its name relative to every folder ("SpicesTable.cds", "Taxes/Taxes2026.txt"): the
    // user's copy when it is a file, else the first office copy that is a file, else the
    // program's path.
    QString Resolve(const QString& ARelativeName) const;
    // Which copy Resolve takes.
    Layer CopyLayer(const QString& ARelativeName) const;
    // Whether Resolve takes the user's copy.
    bool IsUserCopy(const QString& ARelativeName) const;
    // Whether Resolve takes an office copy.
    bool IsOfficeCopy(const QString& ARelativeName) const { return CopyLayer(ARelativeName) == Layer::Office; }
    // Where an administrator writes a file of the first office data folder; the folders on the way
    // are made now. Throws Error naming the folder when it can't be made (or there is none).
    QString OfficeFileForWriting(const QString& ARelativeName) const;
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
    void InitPaths(const QString& commonAppDataDir, const QString& programDir, const QString& userDataDir,
                   UserSettings settings);
    QString OfficeCopy(const QString& ARelativeName) const;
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
    OfficeFolders FOffice;
};

// The global path finder: made first at start-up, freed last.
extern TPathFinder* PathFinder;
// Makes the global path finder from the system's folders (throws as TPathFinder() does).
void CreatePathFinder();
void FreePathFinder();

} // namespace stumpex
