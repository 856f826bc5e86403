/*
 * Writes one summary of the cuts of many documents and decides the exit status. The first argument
 * that is not "--strict" names the output; the rest name the documents, which the summary writer
 * reads one at a time. The output may not be one of those documents. After writing, the checks run
 * in this order: no document read, documents skipped under --strict, documents that changed while
 * being read; each fails the run. Skipped documents still fail it even when the summary is
 * written.
 */
#include "cli/SummaryCommand.h"

#include "cli/Command.h"
#include "data/CutsSummary.h"
#include "data/SummaryExport.h"
#include "data/SummaryStream.h"
#include "platform/text/NumberFormat.h"
#include "platform/text/SameFile.h"
#include "platform/values/Error.h"

#include <QDir>
#include <QElapsedTimer>

#include <optional>

namespace stumpex::cli {

namespace {

// Lines of progress start once the work has taken this long.
constexpr qint64 QuietMs = 1000;

} // namespace

int RunSummary(const QStringList& arguments)
{
    // --strict is recognised in any position.
    bool strict = false;
    QStringList names;
    for (const QString& argument : arguments) {
        if (argument == u"--strict")
            strict = true;
        else
            names.append(argument);
    }
    if (names.size() < 2)
        return ExitUsage;
    // The output name comes first, so at least one document must follow it.
    const QString outputName = names.takeFirst();
    const std::optional<SummaryFormat> format = SummaryFormatOf(outputName);
    if (!format) {
        PrintText(stderr, QStringLiteral("Файл сводки должен иметь расширение .xlsx или .csv: «%1».\n")
                              .arg(QDir::toNativeSeparators(outputName)));
        return ExitUsage;
    }

    try {
        // The expanded list of documents is used here only to refuse an output that would
        // overwrite one of them.
        RefuseOutputThatIsInput(outputName, ListSummaryDocuments(names).Files);
    } catch (const Error& error) {
        PrintText(stderr, error.Message() + QLatin1Char('\n'));
        return ExitFailed;
    }

    QElapsedTimer timer;
    timer.start();
    // Progress is printed only once QuietMs has passed. The index is zero-based, so the third
    // document is shown as "3".
    const auto started = [&timer](int index, int count, const QString& fileName) {
        if (timer.elapsed() >= QuietMs)
            PrintText(stderr, QStringLiteral("Документ %1 из %2: %3\n")
                                  .arg(index + 1)
                                  .arg(count)
                                  .arg(QDir::toNativeSeparators(fileName)));
    };
    // The documents are read one at a time and their cuts written as they come.
    StreamedSummary result;
    try {
        result = WriteStreamedSummary(names, outputName, *format, strict, started);
    } catch (const Error& error) {
        PrintText(stderr, error.Message() + QLatin1Char('\n'));
        return ExitFailed;
    }
    const TCutsSummary& summary = *result.Summary;

    // Skipped documents are named before any verdict, so they appear whichever check fails.
    for (const SummarySkip& skipped : result.Skipped)
        PrintText(stderr, QStringLiteral("Пропущен «%1»: %2\n")
                              .arg(QDir::toNativeSeparators(skipped.FileName), skipped.Reason));
    const auto skippedCount = static_cast<int>(result.Skipped.size());
    // An empty summary fails the run even without --strict.
    if (summary.Documents().empty()) {
        PrintText(stderr, QStringLiteral("Ни один документ не прочитан; сводка не записана.\n"));
        return ExitFailed;
    }
    if (strict && skippedCount > 0) {
        PrintText(stderr, QStringLiteral("Пропущено документов: %1; с --strict сводка не записана.\n").arg(skippedCount));
        return ExitFailed;
    }
    if (!result.Written) {
        PrintText(stderr, QStringLiteral("Документы менялись, пока их читали; сводка не записана.\n"));
        return ExitFailed;
    }
    PrintText(stdout, QStringLiteral("Документов: %1\nЛесосек: %2\nДоначислено всего: %3\n")
                          .arg(summary.Documents().size())
                          .arg(summary.CutCount())
                          .arg(FormatPattern(summary.GrandTotal(), u"#,##0.00")));
    // Without --strict the summary is written and the totals printed, but skipped documents still
    // make the status a failure.
    if (skippedCount > 0) {
        PrintText(stderr, QStringLiteral("Пропущено документов: %1; сводка записана без них.\n").arg(skippedCount));
        return ExitFailed;
    }
    return ExitOk;
}

} // namespace stumpex::cli
