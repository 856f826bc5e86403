/*
 * Reports where the program finds its files: the program, user and office folders, the settings
 * and help files, each shipped catalog, the rate-table folder, and then every rate table with the
 * chosen one marked. RunFiles makes one TPathFinder and hands it to OfficeLines and ListTables,
 * which append to one shared text buffer. That buffer goes to the standard output only at the end,
 * so ListTables' own message about a missing chosen table reaches the standard error output first.
 * The status is ExitUsage for any argument, and ExitFailed for a thrown Error, a missing shipped
 * file or a chosen table that no folder holds.
 */
#include "cli/FilesCommand.h"

#include "cli/Command.h"
#include "config/OfficeChoice.h"
#include "config/PathFinder.h"
#include "config/StxOptions.h"
#include "config/TaxesTables.h"
#include "platform/values/Error.h"

#include <QDir>
#include <QFileInfo>

#include <algorithm>

namespace stumpex::cli {

namespace {

// One shipped file: a label for the listing, and a name passed to Resolve and CopyLayer.
struct ProgramFile
{
    QString Label;
    QString Name; // relative to the program folder and to the user data folder
};

QString Native(const QString& path)
{
    return QDir::toNativeSeparators(path);
}

// cleanPath drops doubled separators and resolves "." and ".." before the separators are made
// native.
QString Folder(const QString& dir)
{
    return Native(QDir::cleanPath(dir));
}

// The program's own copy gets no note, so only user and office copies are marked in a line.
QString LayerNote(TPathFinder::Layer layer)
{
    switch (layer) {
    case TPathFinder::Layer::User:
        return QStringLiteral("  (копия пользователя)");
    case TPathFinder::Layer::Office:
        return QStringLiteral("  (копия организации)");
    case TPathFinder::Layer::Program:
        break;
    }
    return {};
}

// The line of one file: whether it is there and which copy is read.
QString FileLine(const QString& label, bool present, const QString& path,
                 TPathFinder::Layer layer = TPathFinder::Layer::Program)
{
    // A field width of -16 left-aligns the label and pads it to 16 characters, so short labels
    // line up in one column. The three-argument arg fills %2 to %4 in one pass, so a "%" inside a
    // path is not substituted again.
    return QStringLiteral("%1 %2  %3%4\n")
        .arg(label, -16)
        .arg(present ? QStringLiteral("есть") : QStringLiteral("НЕТ"), Native(path), LayerNote(layer));
}

QString FolderState(const QString& dir)
{
    // Only an existing directory counts; a missing path, or one that names a plain file, gets the
    // note.
    return QFileInfo(dir).isDir() ? QString() : QStringLiteral(" (ее нет)");
}

// The office's folders, in the order they are read, and its settings file.
QString OfficeLines(const TPathFinder& paths)
{
    QString text;
    // Every office folder gets its own line, in the order the finder gives them; an empty list
    // gives the single "not set" line below instead.
    for (const QString& dir : paths.OfficeDataDirs())
        text += QStringLiteral("Папка организации: %1%2\n").arg(Folder(dir), FolderState(dir));
    if (paths.OfficeDataDirs().isEmpty())
        text += QStringLiteral("Папка организации: не задана\n");
    const QString officeIni = paths.OfficeIniFile();
    // With no office settings file, the path where one would be written is shown in parentheses
    // when the finder has one; otherwise the line just says there is none.
    if (officeIni.isEmpty()) {
        const QString expected = paths.OfficeIniFileForWriting();
        text += QStringLiteral("Настройки организации: нет%1\n")
                    .arg(expected.isEmpty() ? QString() : QStringLiteral(" (%1)").arg(Native(expected)));
    } else {
        // The office's common rate-table choice is appended only when the settings file names one.
        const QString choice = OfficeTaxesChoice(officeIni);
        text += QStringLiteral("Настройки организации: %1%2\n")
                    .arg(Native(officeIni), choice.isEmpty() ? QString()
                                                             : QStringLiteral(" (таблица такс для всех: «%1»)").arg(choice));
    }
    return text;
}

// The rate tables one can choose, the chosen one marked; false when the choice names a table
// whose file no folder holds, or no table at all.
bool ListTables(const TPathFinder& paths, QString& text)
{
    // The options are read from the user settings file that the finder resolves, and both the
    // table list and the chosen file are derived from them.
    TStxOptions options;
    options.LoadFromFile(paths.IniFile());
    const std::vector<TaxesTable> tables = ListTaxesTables(options, &paths);
    const QString chosenFile = ChosenTaxesFile(options, paths);

    text += QStringLiteral("Таблицы такс («*» — выбранная):\n");
    // The width is the longest display name, used below as a negative width for a left-aligned
    // column. With names of 5 and 9 characters the width is 9, and the shorter name gets 4 spaces
    // of padding.
    qsizetype width = 0;
    for (const TaxesTable& table : tables)
        width = std::max(width, table.DisplayName.size());
    bool chosenFound = false;
    // An index that matches no row marks nothing, so chosenFound stays false.
    const int chosenIndex = ChosenTaxesTable(tables, options.TaxesSelected());
    for (std::size_t i = 0; i < tables.size(); ++i) {
        const TaxesTable& table = tables[i];
        const bool chosen = static_cast<int>(i) == chosenIndex;
        // The marked row counts as found only when its file was located and is the same path that
        // ChosenTaxesFile resolves.
        if (chosen)
            chosenFound = !table.Path.isEmpty() && table.Path == chosenFile;
        // A table with no located file shows its file name after "not found". Otherwise the line
        // shows the native path and a note; UserCopy is checked before OfficeCopy.
        text += QStringLiteral("%1 %2  %3\n")
                    .arg(QChar(chosen ? u'*' : u' '))
                    .arg(table.DisplayName, static_cast<int>(-width))
                    .arg(table.Path.isEmpty() ? QStringLiteral("файл не найден: %1").arg(table.FileName)
                                              : Native(table.Path) +
                                                    LayerNote(table.UserCopy     ? TPathFinder::Layer::User
                                                              : table.OfficeCopy ? TPathFinder::Layer::Office
                                                                                 : TPathFinder::Layer::Program));
    }
    if (tables.empty())
        text += QStringLiteral("  нет ни одной таблицы такс\n");
    // No choice at all is not a failure: true is returned even when there are no tables. The list
    // above is printed in every case.
    if (options.TaxesSelected().isEmpty()) {
        text += QStringLiteral("Таблица такс не выбрана.\n");
        return true;
    }
    // This goes to the standard error output straight away, before RunFiles prints the collected
    // text.
    if (!chosenFound)
        PrintText(stderr, QStringLiteral("Выбранной таблицы такс «%1» нет ни в папке пользователя, ни в папке "
                                         "организации, ни в папке программы.\n")
                              .arg(options.TaxesSelected()));
    return chosenFound;
}

} // namespace

int RunFiles(const QStringList& arguments)
{
    if (!arguments.isEmpty())
        return ExitUsage;
    try {
        // One finder for every lookup, so all the lines describe the same resolved layout.
        const TPathFinder paths;
        // Each of these counts toward completeness; a missing one fails the command.
        const std::vector<ProgramFile> shipped{
            {QStringLiteral("ГПЛХО"), TPathFinder::GPLHOTableName()},
            {QStringLiteral("лесхозы"), TPathFinder::ForestryTableName()},
            {QStringLiteral("лесничества"), TPathFinder::SubForestryTableName()},
            {QStringLiteral("породы"), TPathFinder::SpicesTableName()},
            {QStringLiteral("виды рубок"), TPathFinder::CutNamesTableName()},
            {QStringLiteral("типы леса"), TPathFinder::ForestTypeTableName()},
            {QStringLiteral("категории лесов"), TPathFinder::ForestCategoryTableName()},
            {QStringLiteral("разряды такс"), TPathFinder::TaxesRanksName()},
        };
        QString text = QStringLiteral("Папка программы: %1\n").arg(Folder(paths.ProgramDir()));
        // An empty user folder path gets its own line. A path that is not yet a directory is only
        // noted and does not count as a fault.
        if (paths.UserDataDir().isEmpty())
            text += QStringLiteral("Папка пользователя: не найдена (не задана домашняя папка)\n");
        else
            text += QStringLiteral("Папка пользователя: %1%2\n")
                        .arg(Folder(paths.UserDataDir()),
                             QFileInfo(paths.UserDataDir()).isDir()
                                 ? QString()
                                 : QStringLiteral(" (ее еще нет: она появится, когда в ней что-то сохранят)"));
        text += OfficeLines(paths);
        // The settings file is made from the office's or the shipped defaults on the first start.
        text += FileLine(QStringLiteral("настройки"), QFileInfo(paths.IniFile()).isFile(), paths.IniFile());
        // The settings file above does not count toward completeness; the tally starts with the
        // help file.
        bool complete = QFileInfo(paths.HelpFile()).isFile();
        text += FileLine(QStringLiteral("справка"), complete, paths.HelpFile());
        for (const ProgramFile& file : shipped) {
            // Resolve picks the copy that is read, and CopyLayer says which folder it came from
            // for the note.
            const QString path = paths.Resolve(file.Name);
            const bool present = QFileInfo(path).isFile();
            complete = complete && present;
            text += FileLine(file.Label, present, path, paths.CopyLayer(file.Name));
        }
        // Any file at all in the rate-table folder counts as shipped. A folder that does not exist
        // lists nothing and counts as missing.
        const bool tablesShipped = !QDir(paths.TaxesDir()).entryList(QDir::Files).isEmpty();
        complete = complete && tablesShipped;
        text += FileLine(QStringLiteral("таксы"), tablesShipped, paths.TaxesDir());
        // Appends the table list to the text and may already print its own error.
        const bool chosen = ListTables(paths, text);
        // The whole listing is printed before the status is decided, so a failing run still shows
        // everything it found.
        PrintText(stdout, text);
        // Missing files are checked first. If the chosen table is missing too, its message has
        // already been printed by ListTables.
        if (!complete) {
            PrintText(stderr, QStringLiteral("Не все файлы программы на месте.\n"));
            return ExitFailed;
        }
        if (!chosen)
            return ExitFailed;
    } catch (const Error& error) {
        PrintText(stderr, error.Message() + QLatin1Char('\n'));
        return ExitFailed;
    }
    return ExitOk;
}

} // namespace stumpex::cli
