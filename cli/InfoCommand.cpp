#include "cli/InfoCommand.h"

#include "cli/Command.h"
#include "data/CutItems.h"
#include "data/DataStore.h"
#include "platform/text/NumberFormat.h"
#include "platform/values/Error.h"

#include <QDir>

namespace stumpex::cli {

namespace {

// The charges of every cut added up, as the footer of the list of cuts adds them.
Money TotalToPay(DataTable& cuts)
{
    Money total;
    TableCursor rows(cuts);
    for (rows.First(); !rows.Eof(); rows.Next())
        total += rows.AsMoney(CutsColumn::ToPay);
    return total;
}

} // namespace

int RunInfo(const QStringList& arguments)
{
    if (arguments.size() != 1)
        return ExitUsage;
    const QString& fileName = arguments.front();
    try {
        TDMCuts document;
        document.NewFile();
        DataTable& lines = document.DMCutsSpices().Spices();
        TStreamCutFile reader(document.CutsTable(), lines);
        reader.LoadFile(fileName);
        // The window opens such a file as an empty document; a check of the file says what it is.
        if (!reader.IsDocument())
            throw Error(QStringLiteral("Файл «%1» не является документом Таксомера.")
                            .arg(QDir::toNativeSeparators(fileName)));
        PrintText(stdout, QStringLiteral("Документ «%1»\n"
                                         "Версия: %2\n"
                                         "Лесосек: %3\n"
                                         "Строк пород: %4\n"
                                         "Доначислено всего: %5\n")
                              .arg(QDir::toNativeSeparators(fileName))
                              .arg(reader.Version())
                              .arg(document.CutsTable().TotalCount())
                              .arg(lines.TotalCount())
                              .arg(FormatPattern(TotalToPay(document.CutsTable()), u"#,##0.00")));
    } catch (const Error& error) {
        PrintText(stderr, error.Message() + QLatin1Char('\n'));
        return ExitFailed;
    }
    return ExitOk;
}

} // namespace stumpex::cli
