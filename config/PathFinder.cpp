#include "PathFinder.h"

#include "platform/values/Error.h"
#include "platform/text/FileBytes.h"
#include "platform/text/FileWrite.h"
#include "platform/text/MessageBoxes.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

#include <exception>
#include <memory>

namespace stumpex {

TPathFinder* PathFinder = nullptr;

namespace {

const QChar Delimiter = QLatin1Char('/');

QString WithDelimiter(const QString& dir)
{
    return dir.endsWith(Delimiter) ? dir : dir + Delimiter;
}

// The settings a first start begins with, shipped in the program folder: they list the rate
// tables that come with the program and choose one of them.
const QLatin1String DefaultSettingsName("Stumpex.default.ini");
// Far more than any settings file; a larger "default" is not one and is left alone.
constexpr qint64 MaxDefaultSettingsSize = 1024 * 1024;

// Gives a first start the shipped settings. Copied as bytes rather than with QFile::copy, so the
// new file does not inherit the read-only rights an installed program folder may have. Any failure
// only means a start without them: nothing is reported.
void CopyDefaultSettings(const QString& defaultFile, const QString& iniFile)
{
    if (QFileInfo::exists(iniFile))
        return;
    const FileContent source = ReadRegularFile(defaultFile, MaxDefaultSettingsSize);
    if (source.Problem != FileReadProblem::None)
        return;
    try {
        WriteFileChecked(iniFile, source.Bytes);
    } catch (const Error&) {
        // No settings file is better than a cut one: the next start tries again.
    }
}

} // namespace

TPathFinder::TPathFinder()
{
    InitPaths(GetCommonAppDataDir(), GetProgramDir());
}

TPathFinder::TPathFinder(const QString& commonAppDataDir, const QString& programDir)
{
    InitPaths(commonAppDataDir, programDir);
}

void TPathFinder::InitPaths(const QString& commonAppDataDir, const QString& programDir)
{
    if (commonAppDataDir.isEmpty())
        throw Error(QStringLiteral("Каталог для хранения настроек программы не найден."));

    const QString configDir = WithDelimiter(commonAppDataDir) + QStringLiteral("Stumpex/Config/");
    CheckDirectory(configDir);
    FIniFile = configDir + QStringLiteral("Stumpex.ini");

    // The program folder is taken as it stands; only the closing delimiter is made sure of, so
    // that every name below is a plain concatenation.
    const QString dir = WithDelimiter(programDir);
    FHelpFile = dir + QStringLiteral("help/index.html");
    FGPLHOTableFile = dir + QStringLiteral("GPLHOTable.cds");
    FForestryTableFile = dir + QStringLiteral("ForestryTable.cds");
    FSubForestryTableFile = dir + QStringLiteral("SubForestryTable.cds");
    FSpicesTableFile = dir + QStringLiteral("SpicesTable.cds");
    FCutNamesTableFile = dir + QStringLiteral("CutNamesTable.cds");
    FForestTypeTableFile = dir + QStringLiteral("ForestTypeTable.cds");
    FForestCategoryTableFile = dir + QStringLiteral("ForestCategoryTable.cds");
    FTaxesRanksFile = dir + QStringLiteral("TaxesRanks.txt");
    FTaxesDir = dir + QStringLiteral("Taxes/");

    CopyDefaultSettings(dir + DefaultSettingsName, FIniFile);
}

QString TPathFinder::GetCommonAppDataDir()
{
    // The per-user configuration folder stands for the machine-wide one of Windows: on Linux
    // a program can't count on writing anywhere outside the user's home.
    try {
        return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
    } catch (const std::exception&) {
        return {};
    }
}

QString TPathFinder::GetProgramDir()
{
    // From /proc/self/exe, so the current folder of the process plays no part.
    return WithDelimiter(QCoreApplication::applicationDirPath());
}

void TPathFinder::CheckDirectory(const QString& dir)
{
    if (QDir(dir).exists())
        return;
    // Start-up goes on without the folder: reads then find nothing and writes report their
    // own errors, which tells the user more than stopping here would.
    if (!QDir().mkpath(dir))
        ShowError(QStringLiteral("Incorrect config path Stumpex"));
}

void CreatePathFinder()
{
    auto finder = std::make_unique<TPathFinder>();
    delete PathFinder;
    PathFinder = finder.release();
}

void FreePathFinder()
{
    delete PathFinder;
    PathFinder = nullptr;
}

} // namespace stumpex
