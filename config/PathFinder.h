#pragma once

#include <QString>

namespace stumpex {

// The one place that knows where the program's files live. Every path is computed once, when
// the finder is made, and the configuration folder is created then if it is missing.
//  - configuration folder: <common application-data folder>/Stumpex/Config/ for the settings file;
//    on Linux the per-user configuration folder (~/.config, or $XDG_CONFIG_HOME);
//  - program folder: the folder of the running executable, for everything that ships with the
//    program and is only read.
// Folder paths end with '/'. On a first start, when there is no settings file yet, the default
// settings shipped in the program folder ("Stumpex.default.ini") are copied into its place.
class TPathFinder
{
public:
    // Uses the system's folders. Throws Error "Каталог для хранения настроек программы не найден."
    // when there is no configuration folder to be had.
    TPathFinder();
    // Uses the given folders instead (tests; also the seam the system constructor goes through).
    TPathFinder(const QString& commonAppDataDir, const QString& programDir);

    const QString& IniFile() const { return FIniFile; }
    const QString& HelpFile() const { return FHelpFile; }
    const QString& GPLHOTableFile() const { return FGPLHOTableFile; }
    const QString& ForestryTableFile() const { return FForestryTableFile; }
    const QString& SubForestryTableFile() const { return FSubForestryTableFile; }
    const QString& SpicesTableFile() const { return FSpicesTableFile; }
    const QString& CutNamesTableFile() const { return FCutNamesTableFile; }
    const QString& ForestTypeTableFile() const { return FForestTypeTableFile; }
    const QString& ForestCategoryTableFile() const { return FForestCategoryTableFile; }
    const QString& TaxesRanksFile() const { return FTaxesRanksFile; }
    const QString& TaxesDir() const { return FTaxesDir; }

private:
    void InitPaths(const QString& commonAppDataDir, const QString& programDir);
    static QString GetCommonAppDataDir();
    static QString GetProgramDir();
    static void CheckDirectory(const QString& dir);

    QString FIniFile;
    QString FHelpFile;
    QString FGPLHOTableFile;
    QString FForestryTableFile;
    QString FSubForestryTableFile;
    QString FSpicesTableFile;
    QString FCutNamesTableFile;
    QString FForestTypeTableFile;
    QString FForestCategoryTableFile;
    QString FTaxesRanksFile;
    QString FTaxesDir;
};

// The global path finder: made first at start-up, freed last.
extern TPathFinder* PathFinder;
// Makes the global path finder from the system's folders (throws as TPathFinder() does).
void CreatePathFinder();
void FreePathFinder();

} // namespace stumpex
