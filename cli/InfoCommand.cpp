/*
 * Opens one document as the window does and prints its version, its counts of cuts and species
 * lines, and the total charge formatted with group separators and two decimals. Any Error from
 * reading it is printed to the standard error output, and the command then fails.
 */
#include "cli/InfoCommand.h"

#include "cli/Command.h"
#include "cli/DocumentFile.h"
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
    // Walks every row with a cursor from First until Eof and adds up the ToPay column.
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
        // ReadDocument returns the file's version. A failure throws, so nothing reaches the
        // standard output for a bad file.
        const std::int32_t version = ReadDocument(document, fileName);
        DataTable& lines = document.DMCutsSpices().Spices();
        PrintText(stdout, QStringLiteral("Документ «%1»\n"
                                         "Версия: %2\n"
                                         "Лесосек: %3\n"
                                         "Строк пород: %4\n"
                                         "Доначислено всего: %5\n")
                              .arg(QDir::toNativeSeparators(fileName))
                              .arg(version)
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
