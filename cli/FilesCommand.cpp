#include "cli/FilesCommand.h"

#include "cli/Command.h"
#include "config/PathFinder.h"
#include "platform/values/Error.h"

#include <QDir>
#include <QFileInfo>

namespace stumpex::cli {

namespace {

struct ProgramFile
{
    QString Label;
    QString Path;
    bool Folder = false;
};

// "есть" for a file (or a folder with files in it), "НЕТ" otherwise.
bool Present(const ProgramFile& file)
{
    if (file.Folder)
        return !QDir(file.Path).entryList(QDir::Files).isEmpty();
    return QFileInfo(file.Path).isFile();
}

} // namespace

int RunFiles(const QStringList& arguments)
{
    if (!arguments.isEmpty())
        return ExitUsage;
    try {
        const TPathFinder paths;
        const std::vector<ProgramFile> shipped{
            {QStringLiteral("справка"), paths.HelpFile()},
            {QStringLiteral("ГПЛХО"), paths.GPLHOTableFile()},
            {QStringLiteral("лесхозы"), paths.ForestryTableFile()},
            {QStringLiteral("лесничества"), paths.SubForestryTableFile()},
            {QStringLiteral("породы"), paths.SpicesTableFile()},
            {QStringLiteral("виды рубок"), paths.CutNamesTableFile()},
            {QStringLiteral("типы леса"), paths.ForestTypeTableFile()},
            {QStringLiteral("категории лесов"), paths.ForestCategoryTableFile()},
            {QStringLiteral("разряды такс"), paths.TaxesRanksFile()},
            {QStringLiteral("таксы"), paths.TaxesDir(), true},
        };
        QString text = QStringLiteral("Папка программы: %1\n")
                           .arg(QDir::toNativeSeparators(QFileInfo(paths.TaxesRanksFile()).absolutePath()));
        // The settings file is made from the shipped defaults on the first start.
        text += QStringLiteral("настройки        %1  %2\n")
                    .arg(QFileInfo(paths.IniFile()).isFile() ? QStringLiteral("есть") : QStringLiteral("НЕТ"),
                         QDir::toNativeSeparators(paths.IniFile()));
        bool complete = true;
        for (const ProgramFile& file : shipped) {
            const bool present = Present(file);
            complete = complete && present;
            text += QStringLiteral("%1 %2  %3\n")
                        .arg(file.Label, -16)
                        .arg(present ? QStringLiteral("есть") : QStringLiteral("НЕТ"),
                             QDir::toNativeSeparators(file.Path));
        }
        PrintText(stdout, text);
        if (!complete) {
            PrintText(stderr, QStringLiteral("Не все файлы программы на месте.\n"));
            return ExitFailed;
        }
    } catch (const Error& error) {
        PrintText(stderr, error.Message() + QLatin1Char('\n'));
        return ExitFailed;
    }
    return ExitOk;
}

} // namespace stumpex::cli
