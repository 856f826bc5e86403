#include "cli/TaxesCommand.h"

#include "cli/Command.h"
#include "config/PathFinder.h"
#include "config/StxOptions.h"
#include "config/TaxesTables.h"
#include "model/TaxesFileCheck.h"
#include "platform/text/IniFile.h"
#include "platform/values/Error.h"

#include <QDir>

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

// `add --system`: the table goes into the first office folder and becomes the office's choice,
// which every user gets chosen at their next start.
int AddForOffice(const QString& fileName, const QByteArray& bytes, bool replace, const TPathFinder& paths)
{
    const TaxesAddition plan = PlanTaxesAddition(fileName, paths, true);
    const QString officeIni = paths.OfficeIniFileForWriting();
    if (plan.Target.isEmpty() || officeIni.isEmpty()) {
        PrintText(stderr, QStringLiteral("Папка организации не задана: в XDG_DATA_DIRS или XDG_CONFIG_DIRS нет ни "
                                         "одной папки.\n"));
        return ExitFailed;
    }
    if (!replace && plan.ReplacesUserCopy) {
        PrintText(stderr, QStringLiteral("В папке организации уже есть таблица такс «%1». Чтобы заменить ее, повторите "
                                         "команду с --replace.\n")
                              .arg(plan.FileName));
        return ExitFailed;
    }
    if (!replace && plan.HidesProgramTable) {
        PrintText(stderr, QStringLiteral("С программой поставляется таблица такс «%1»; добавленная читалась бы вместо "
                                         "нее. Чтобы так и было, повторите команду с --replace.\n")
                              .arg(plan.FileName));
        return ExitFailed;
    }
    try {
        WriteTaxesAddition(plan, bytes, paths);
        TStxOptions office;
        office.LoadFromFile(officeIni);
        const QString choice = TaxesDisplayName(office, plan.FileName);
        // One key written in place: the comments an administrator keeps in the file stay.
        IniKeyFile(officeIni).WriteString(u"Options", u"Taxes", choice);
        PrintText(stdout, QStringLiteral("Таблица такс добавлена для всех пользователей: %1\n"
                                         "Выбрана в настройках организации (%2): «%3»; пользователи получат ее при "
                                         "следующем запуске.\n")
                              .arg(Native(plan.Target), Native(officeIni), choice));
    } catch (const Error& error) {
        PrintText(stderr, error.Message() +
                              QStringLiteral("\nТаблицу для всех пользователей добавляет администратор: sudo "
                                             "stumpex-cli taxes add --system ТАБЛИЦА.txt\n"));
        return ExitFailed;
    }
    return ExitOk;
}

int Add(const QString& fileName, bool replace, bool office)
{
    QByteArray bytes;
    if (!Report(fileName, TTaxesFileCheck::ReadFile(fileName, &bytes)))
        return ExitFailed;

    const TPathFinder paths;
    if (office)
        return AddForOffice(fileName, bytes, replace, paths);
    const TaxesAddition plan = PlanTaxesAddition(fileName, paths);
    if (!replace && plan.ReplacesUserCopy) {
        PrintText(stderr, QStringLiteral("В папке пользователя уже есть таблица такс «%1». Чтобы заменить ее, повторите "
                                         "команду с --replace.\n")
                              .arg(plan.FileName));
        return ExitFailed;
    }
    if (!replace && plan.HidesProgramTable) {
        PrintText(stderr, QStringLiteral("С программой поставляется таблица такс «%1»; добавленная читалась бы вместо "
                                         "нее. Чтобы так и было, повторите команду с --replace.\n")
                              .arg(plan.FileName));
        return ExitFailed;
    }
    WriteTaxesAddition(plan, bytes, paths);

    // Chosen as "ОК" in the options dialog chooses it: written into the settings file at once.
    TStxOptions options;
    options.LoadFromFile(paths.IniFile());
    options.SetTaxesSelected(TaxesDisplayName(options, plan.FileName));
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
    if (rest.size() != 1 || rest.front().startsWith(u'-'))
        return ExitUsage;
    const bool replace = replaceFlags == 1;
    try {
        if (action == u"check")
            return Report(rest.front(), TTaxesFileCheck::ReadFile(rest.front())) ? ExitOk : ExitFailed;
        return Add(rest.front(), replace, systemFlags == 1);
    } catch (const Error& error) {
        PrintText(stderr, error.Message() + u'\n');
        return ExitFailed;
    }
}

} // namespace stumpex::cli
