#pragma once

#include <QStringList>

namespace stumpex::cli {

// stumpex-cli summary [--strict] OUT.xlsx|OUT.csv DOC.stx|FOLDER ...: the summary of many
// documents, as the window's "Сводная ведомость ..." makes it: every document named and every
// ".stx" directly inside a folder named (sorted by name), each read as the window opens it. The
// workbook has the sheets "Лесосеки", "Итоги" and "Породы"; the text file the list of cuts only.
//
// A document that can't be read is named on the standard error output with its reason and left
// out; the command then writes what it could and ends with status 1, saying how many were left
// out. With --strict a left-out document means nothing is written. Nothing is written either when
// no document could be read. When the reading takes over a second, a line per document on the
// standard error output tells how far it has come.
int RunSummary(const QStringList& arguments);

} // namespace stumpex::cli
