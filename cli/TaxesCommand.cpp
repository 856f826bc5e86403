#include "cli/TaxesCommand.h"

#include "cli/Command.h"
#include "config/PathFinder.h"
#include "config/StxOptions.h"
#include "config/TaxesTables.h"
#include "model/TaxesFileCheck.h"
#include "platform/text/FileWrite.h"
#include "platform/text/IniFile.h"
#include "platform/values/Error.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <optional>

#include <unistd.h>

namespace stumpex::cli {

namespace {

QString Native(const QString& path)
{
    return QDir::toNativeSeparators(path);
}

// Prints the outcome of the check; true for a good table.
bool Report(const QString& fileName, const TTaxesFileCheck& check)
{
    if (check.Ok()) {
        PrintText(stdout, QStringLiteral("%1: %2\n").arg(Native(fileName), check.Summary()));
        return true;
    }
    PrintText(stderr, QStringLiteral("%1: %2\n%3\n")
                          .arg(Native(fileName), check.Summary(), check.ProblemLines().join(u'\n')));
    return false;
}

// A table of the same name already in the folder written, or one the added table would hide, is
// replaced only when asked to (--replace); true when refused, with the reason printed.
bool RefusedWithoutReplace(const TaxesAddition& plan, bool replace, const QString& folder)
{
    if (!replace && plan.ReplacesUserCopy) {
        PrintText(stderr, QStringLiteral("%1 уже есть таблица такс «%2». Чтобы заменить ее, повторите команду с "
                                         "--replace.\n")
                              .arg(folder, plan.FileName));
        return true;
    }
    if (!replace && plan.HidesProgramTable) {
        PrintText(stderr, QStringLiteral("%1 таблица такс «%2»; добавленная читалась бы вместо нее. Чтобы так и было, "
                                         "повторите команду с --replace.\n")
                              .arg(HiddenTableOwner(plan), plan.FileName));
        return true;
    }
    return false;
}

// The name a table being added is listed under, as the shipped tables are: the one given, else one
// made from a year in the file name; a table the settings name already keeps its name. Empty
// (with the reason printed) when the name can't be stored. `named` tells that the settings have it.
QString ListedName(const TStxOptions& options, const TPathFinder& paths, const QString& fileName,
                   const std::optional<QString>& givenName, bool& named)
{
    const QString listedName = TaxesDisplayName(options, fileName);
    named = listedName != fileName;
    if (named && givenName && *givenName != listedName) {
        PrintText(stderr, QStringLiteral("Таблица такс «%1» уже названа «%2».\n").arg(fileName, listedName));
        return {};
    }
    const QString name = named ? listedName : givenName.value_or(SuggestTaxesName(fileName));
    if (!named) {
        const QString problem = TaxesNameProblem(options, &paths, name, fileName);
        if (!problem.isEmpty()) {
            PrintText(stderr, problem + u'\n');
            return {};
        }
    }
    return name;
}

// `add --system`: the table goes into the first office folder, is named in the office settings and
// becomes the office's choice, which every user gets chosen at their next start.
// The program's default settings copied into the place of the office settings, the folder made
// when missing. Throws Error.
void SeedOfficeSettings(const QString& officeIni, const TPathFinder& paths)
{
    const QString folder = QFileInfo(officeIni).absolutePath();
    if (!QDir().mkpath(folder))
        throw Error(QStringLiteral("Не удается создать папку «%1».").arg(Native(folder)));
    // A program folder without its defaults gives empty settings.
    WriteFileChecked(officeIni, paths.ProgramDefaultSettings());
}

int AddForOffice(const QString& fileName, const QByteArray& bytes, bool replace,
                 const std::optional<QString>& givenName, const TPathFinder& paths)
{
    const TaxesAddition plan = PlanTaxesAddition(fileName, paths, true);
    const QString officeIni = paths.OfficeIniFileForWriting();
    if (plan.Target.isEmpty() || officeIni.isEmpty()) {
        PrintText(stderr, QStringLiteral("Папка организации не задана: в XDG_DATA_DIRS или XDG_CONFIG_DIRS нет ни "
                                         "одной папки.\n"));
        return ExitFailed;
    }
    if (RefusedWithoutReplace(plan, replace, QStringLiteral("В папке организации")))
        return ExitFailed;
    bool tableWritten = false;
    try {
        // The office settings are what a new user starts from: made anew, they begin as the
        // program's own defaults, so that the tables shipped keep their names. They are made
        // before the table is copied, so that a folder that can't be written changes nothing.
        if (!QFileInfo::exists(officeIni))
            SeedOfficeSettings(officeIni, paths);
        TStxOptions office;
        office.LoadFromFile(officeIni);
        bool named = false;
        const QString name = ListedName(office, paths, plan.FileName, givenName, named);
        if (name.isEmpty())
            return ExitFailed;
        WriteTaxesAddition(plan, bytes, paths);
        tableWritten = !plan.ReplacesUserCopy;
        // Keys written in place: the comments an administrator keeps in the file stay.
        IniKeyFile officeFile(officeIni);
        if (!named)
            officeFile.WriteString(u"Taxes", name, plan.FileName);
        officeFile.WriteString(u"Options", u"Taxes", name);
        PrintText(stdout, QStringLiteral("Таблица такс добавлена для всех пользователей: %1\n"
                                         "Выбрана в настройках организации (%2): «%3»; пользователи получат ее при "
                                         "следующем запуске.\n")
                              .arg(Native(plan.Target), Native(officeIni), name));
    } catch (const Error& error) {
        // A table copied but not listed would stand in the way of the next try: it goes again.
        if (tableWritten)
            QFile::remove(plan.Target);
        QString message = error.Message();
        if (::geteuid() != 0)
            message += QStringLiteral("\nТаблицу для всех пользователей добавляет администратор: sudo "
                                      "stumpex-cli taxes add --system ТАБЛИЦА.txt");
        PrintText(stderr, message + u'\n');
        return ExitFailed;
    }
    return ExitOk;
}

int Add(const QString& fileName, bool replace, bool office, const std::optional<QString>& givenName)
{
    QByteArray bytes;
    if (!Report(fileName, TTaxesFileCheck::ReadFile(fileName, &bytes)))
        return ExitFailed;

    if (office) {
        // The office's folders only: the settings of whoever runs it (root, or an administrator
        // through sudo in their own home) are not made or touched.
        const TPathFinder paths(TPathFinder::UserSettings::Untouched);
        return AddForOffice(fileName, bytes, replace, givenName, paths);
    }
    const TPathFinder paths;
    const TaxesAddition plan = PlanTaxesAddition(fileName, paths);
    if (RefusedWithoutReplace(plan, replace, QStringLiteral("В папке пользователя")))
        return ExitFailed;

    TStxOptions options;
    options.LoadFromFile(paths.IniFile());
    bool named = false;
    const QString name = ListedName(options, paths, plan.FileName, givenName, named);
    if (name.isEmpty())
        return ExitFailed;
    WriteTaxesAddition(plan, bytes, paths);
    if (!named)
        options.NameTaxesTable(paths.IniFile(), name, plan.FileName);

    // Chosen as "ОК" in the options dialog chooses it: written into the settings file at once.
    options.SetTaxesSelected(name);
    options.SaveToFile(paths.IniFile());
    PrintText(stdout, QStringLiteral("Таблица такс добавлена: %1\nВыбрана таблица «%2».\n")
                          .arg(Native(plan.Target), options.TaxesSelected()));
    return ExitOk;
}

} // namespace

int RunTaxes(const QStringList& arguments)
{
    if (arguments.isEmpty())
        return ExitUsage;
    const QString action = arguments.front();
    QStringList rest = arguments.mid(1);
    const qsizetype replaceFlags = rest.removeAll(QStringLiteral("--replace"));
    const qsizetype systemFlags = rest.removeAll(QStringLiteral("--system"));
    if (action != u"check" && action != u"add")
        return ExitUsage;
    if (replaceFlags > 1 || (replaceFlags == 1 && action != u"add"))
        return ExitUsage;
    if (systemFlags > 1 || (systemFlags == 1 && action != u"add"))
        return ExitUsage;
    std::optional<QString> name;
    const qsizetype nameAt = rest.indexOf(QStringLiteral("--name"));
    if (nameAt >= 0) {
        if (action != u"add" || nameAt + 1 >= rest.size())
            return ExitUsage;
        name = rest.at(nameAt + 1);
        rest.remove(nameAt, 2);
        if (rest.contains(QStringLiteral("--name")))
            return ExitUsage;
    }
    if (rest.size() != 1 || rest.front().startsWith(u'-'))
        return ExitUsage;
    const bool replace = replaceFlags == 1;
    try {
        if (action == u"check")
            return Report(rest.front(), TTaxesFileCheck::ReadFile(rest.front())) ? ExitOk : ExitFailed;
        return Add(rest.front(), replace, systemFlags == 1, name);
    } catch (const Error& error) {
        PrintText(stderr, error.Message() + u'\n');
        return ExitFailed;
    }
}

} // namespace stumpex::cli
