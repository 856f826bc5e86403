#include "cli/TaxesCommand.h"

#include "cli/Command.h"
#include "config/PathFinder.h"
#include "config/StxOptions.h"
#include "config/TaxesTables.h"
#include "model/TaxesFileCheck.h"
#include "platform/values/Error.h"

#include <QDir>

#include <optional>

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

int Add(const QString& fileName, bool replace, const std::optional<QString>& givenName)
{
    QByteArray bytes;
    if (!Report(fileName, TTaxesFileCheck::ReadFile(fileName, &bytes)))
        return ExitFailed;

    const TPathFinder paths;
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

    // Listed by a name, as the shipped tables are: the one given, else one made from a year in
    // the file name. A table the settings name already keeps its name.
    TStxOptions options;
    options.LoadFromFile(paths.IniFile());
    const QString listedName = TaxesDisplayName(options, plan.FileName);
    const bool named = listedName != plan.FileName;
    if (named && givenName && *givenName != listedName) {
        PrintText(stderr, QStringLiteral("Таблица такс «%1» уже названа «%2».\n").arg(plan.FileName, listedName));
        return ExitFailed;
    }
    const QString name = named ? listedName : givenName.value_or(SuggestTaxesName(plan.FileName));
    if (!named) {
        const QString problem = TaxesNameProblem(options, &paths, name, plan.FileName);
        if (!problem.isEmpty()) {
            PrintText(stderr, problem + u'\n');
            return ExitFailed;
        }
    }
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
    if (action != u"check" && action != u"add")
        return ExitUsage;
    if (replaceFlags > 1 || (replaceFlags == 1 && action != u"add"))
        return ExitUsage;
    const bool replace = replaceFlags == 1;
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
    try {
        if (action == u"check")
            return Report(rest.front(), TTaxesFileCheck::ReadFile(rest.front())) ? ExitOk : ExitFailed;
        return Add(rest.front(), replace, name);
    } catch (const Error& error) {
        PrintText(stderr, error.Message() + u'\n');
        return ExitFailed;
    }
}

} // namespace stumpex::cli
