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
    InitPaths(GetCommonAppDataDir(), GetProgramDir(), GetUserDataDir());
}

TPathFinder::TPathFinder(const QString& commonAppDataDir, const QString& programDir, const QString& userDataDir)
{
    InitPaths(commonAppDataDir, programDir, userDataDir.isEmpty() ? GetUserDataDir() : userDataDir);
}

void TPathFinder::InitPaths(const QString& commonAppDataDir, const QString& programDir, const QString& userDataDir)
{
    if (commonAppDataDir.isEmpty())
        throw Error(QStringLiteral("Каталог для хранения настроек программы не найден."));

    const QString configDir = WithDelimiter(commonAppDataDir) + QStringLiteral("Stumpex/Config/");
    CheckDirectory(configDir);
    FIniFile = configDir + QStringLiteral("Stumpex.ini");

    // The program folder is taken as it stands; only the closing delimiter is made sure of, so
    // that every name below is a plain concatenation.
    FProgramDir = WithDelimiter(programDir);
    FHelpFile = FProgramDir + QStringLiteral("help/index.html");
    FTaxesDir = FProgramDir + TaxesFolderName();
    // Not made here: a user who never adds anything gets no empty folder.
    FUserDataDir = userDataDir.isEmpty() ? QString() : WithDelimiter(userDataDir);

    CopyDefaultSettings(FProgramDir + DefaultSettingsName, FIniFile);
}

QString TPathFinder::TaxesFile(const QString& AFileName) const
{
    if (AFileName.isEmpty())
        return FTaxesDir;
    return Resolve(TaxesFolderName() + AFileName);
}

QString TPathFinder::Resolve(const QString& ARelativeName) const
{
    return IsUserCopy(ARelativeName) ? FUserDataDir + ARelativeName : FProgramDir + ARelativeName;
}

bool TPathFinder::IsUserCopy(const QString& ARelativeName) const
{
    return !FUserDataDir.isEmpty() && !ARelativeName.isEmpty() && QFileInfo(FUserDataDir + ARelativeName).isFile();
}

QString TPathFinder::UserFileForWriting(const QString& ARelativeName) const
{
    CheckUserDataDir();
    const QString path = FUserDataDir + ARelativeName;
    MakeFolder(QFileInfo(path).path());
    return path;
}

QString TPathFinder::UserFolder(const QString& ASubFolder) const
{
    CheckUserDataDir();
    const QString dir = ASubFolder.isEmpty() ? FUserDataDir : WithDelimiter(FUserDataDir + ASubFolder);
    MakeFolder(dir);
    return dir;
}

void TPathFinder::CheckUserDataDir() const
{
    if (FUserDataDir.isEmpty())
        throw Error(QStringLiteral("Папка данных пользователя не найдена: не задана домашняя папка."));
}

void TPathFinder::MakeFolder(const QString& ADir)
{
    if (QFileInfo(ADir).isDir())
        return;
    if (!QDir().mkpath(ADir))
        throw Error(QStringLiteral("Не удается создать папку «%1»: нет прав на запись или на ее месте файл.")
                        .arg(QDir::toNativeSeparators(QDir::cleanPath(ADir))));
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

QString TPathFinder::GetUserDataDir()
{
    // $XDG_DATA_HOME, or ~/.local/share; the program's own folder inside it. Nothing without a
    // home: a relative folder would follow the process's current folder.
    const QString data = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    if (data.isEmpty() || QDir::isRelativePath(data))
        return {};
    return WithDelimiter(data) + QStringLiteral("Stumpex/");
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
