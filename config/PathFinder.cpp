#include "PathFinder.h"

#include "config/OfficeChoice.h"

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
// new file does not inherit the read-only rights an installed program folder may have. False when
// the source could not be read (there is no settings file yet); any other failure only means a
// start without them: nothing is reported.
bool CopyDefaultSettings(const QString& defaultFile, const QString& iniFile)
{
    if (QFileInfo::exists(iniFile))
        return true;
    const FileContent source = ReadRegularFile(defaultFile, MaxDefaultSettingsSize);
    if (source.Problem != FileReadProblem::None)
        return false;
    try {
        WriteFileChecked(iniFile, source.Bytes);
    } catch (const Error&) {
        // No settings file is better than a cut one: the next start tries again.
    }
    return true;
}

const QLatin1String OfficeIniName("Stumpex.ini");

// The folders of a colon-separated list of the freedesktop base directories, each with the
// program's own folder appended; relative entries are ignored, as the freedesktop rules say.
QStringList ProgramFoldersOf(const char* variable, const QString& defaults)
{
    QString value = qEnvironmentVariable(variable);
    if (value.isEmpty())
        value = defaults;
    QStringList folders;
    for (const QString& entry : value.split(u':', Qt::SkipEmptyParts)) {
        if (QDir::isRelativePath(entry))
            continue;
        const QString folder = WithDelimiter(QDir::cleanPath(entry)) + QStringLiteral("Stumpex/");
        if (!folders.contains(folder))
            folders.push_back(folder);
    }
    return folders;
}

} // namespace

TPathFinder::TPathFinder(UserSettings settings)
{
    FOffice = SystemOfficeFolders();
    InitPaths(GetCommonAppDataDir(), GetProgramDir(), GetUserDataDir(), settings);
}

TPathFinder::TPathFinder(const QString& commonAppDataDir, const QString& programDir, const QString& userDataDir,
                         const OfficeFolders& office, UserSettings settings)
{
    for (const QString& dir : office.DataDirs)
        FOffice.DataDirs.push_back(WithDelimiter(dir));
    for (const QString& dir : office.ConfigDirs)
        FOffice.ConfigDirs.push_back(WithDelimiter(dir));
    InitPaths(commonAppDataDir, programDir, userDataDir.isEmpty() ? GetUserDataDir() : userDataDir, settings);
}

TPathFinder::OfficeFolders TPathFinder::SystemOfficeFolders()
{
    return {ProgramFoldersOf("XDG_DATA_DIRS", QStringLiteral("/usr/local/share/:/usr/share/")),
            ProgramFoldersOf("XDG_CONFIG_DIRS", QStringLiteral("/etc/xdg"))};
}

void TPathFinder::InitPaths(const QString& commonAppDataDir, const QString& programDir, const QString& userDataDir,
                            UserSettings settings)
{
    if (commonAppDataDir.isEmpty())
        throw Error(QStringLiteral("Каталог для хранения настроек программы не найден."));

    const QString configDir = WithDelimiter(commonAppDataDir) + QStringLiteral("Stumpex/Config/");
    if (settings == UserSettings::Prepared)
        CheckDirectory(configDir);
    FIniFile = configDir + QStringLiteral("Stumpex.ini");

    // The program folder is taken as it stands; only the closing delimiter is made sure of, so
    // that every name below is a plain concatenation.
    FProgramDir = WithDelimiter(programDir);
    FHelpFile = FProgramDir + QStringLiteral("help/index.html");
    FTaxesDir = FProgramDir + TaxesFolderName();
    // Not made here: a user who never adds anything gets no empty folder.
    FUserDataDir = userDataDir.isEmpty() ? QString() : WithDelimiter(userDataDir);

    if (settings == UserSettings::Untouched)
        return;
    // A new user starts from the office's settings when the administrator gave some, and from
    // the program's own when those can't be read (too large to be settings, or closed to the user).
    const QString officeIni = OfficeIniFile();
    if (officeIni.isEmpty() || !CopyDefaultSettings(officeIni, FIniFile))
        CopyDefaultSettings(ProgramDefaultIniFile(), FIniFile);
    if (!officeIni.isEmpty())
        ApplyOfficeChoice(officeIni, ProgramDefaultIniFile(), FIniFile,
                          [this](const QString& AName) { return QFileInfo(TaxesFile(AName)).isFile(); });
}

QString TPathFinder::ProgramDefaultIniFile() const
{
    return FProgramDir + DefaultSettingsName;
}

QByteArray TPathFinder::ProgramDefaultSettings() const
{
    const FileContent source = ReadRegularFile(ProgramDefaultIniFile(), MaxDefaultSettingsSize);
    return source.Problem == FileReadProblem::None ? source.Bytes : QByteArray();
}

QStringList TPathFinder::OfficeTaxesDirs() const
{
    QStringList dirs;
    for (const QString& dir : FOffice.DataDirs)
        dirs.push_back(dir + TaxesFolderName());
    return dirs;
}

QString TPathFinder::OfficeIniFile() const
{
    for (const QString& dir : FOffice.ConfigDirs) {
        if (QFileInfo(dir + OfficeIniName).isFile())
            return dir + OfficeIniName;
    }
    return {};
}

QString TPathFinder::OfficeIniFileForWriting() const
{
    const QString read = OfficeIniFile();
    if (!read.isEmpty() || FOffice.ConfigDirs.isEmpty())
        return read;
    return FOffice.ConfigDirs.front() + OfficeIniName;
}

QString TPathFinder::OfficeCopy(const QString& ARelativeName) const
{
    if (ARelativeName.isEmpty())
        return {};
    for (const QString& dir : FOffice.DataDirs) {
        if (QFileInfo(dir + ARelativeName).isFile())
            return dir + ARelativeName;
    }
    return {};
}

TPathFinder::Layer TPathFinder::CopyLayer(const QString& ARelativeName) const
{
    if (IsUserCopy(ARelativeName))
        return Layer::User;
    return OfficeCopy(ARelativeName).isEmpty() ? Layer::Program : Layer::Office;
}

QString TPathFinder::OfficeFileForWriting(const QString& ARelativeName) const
{
    if (FOffice.DataDirs.isEmpty())
        throw Error(QStringLiteral("Папка организации не задана: в XDG_DATA_DIRS нет ни одной папки."));
    const QString path = FOffice.DataDirs.front() + ARelativeName;
    MakeFolder(QFileInfo(path).path());
    return path;
}

QString TPathFinder::TaxesFile(const QString& AFileName) const
{
    if (AFileName.isEmpty())
        return FTaxesDir;
    return Resolve(TaxesFolderName() + AFileName);
}

QString TPathFinder::Resolve(const QString& ARelativeName) const
{
    if (IsUserCopy(ARelativeName))
        return FUserDataDir + ARelativeName;
    const QString office = OfficeCopy(ARelativeName);
    return office.isEmpty() ? FProgramDir + ARelativeName : office;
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
