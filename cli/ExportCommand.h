#pragma once

#include <QStringList>

namespace stumpex::cli {

// stumpex-cli export DOC.stx OUT.csv|OUT.xls|OUT.xlsx: the list of cuts of a document, written exactly as
// the main window's "Экспорт ..." writes it with its columns as they ship.
int RunExport(const QStringList& arguments);

} // namespace stumpex::cli
