#pragma once

#include <QJsonObject>
#include <QString>

#include <gtest/gtest.h>

namespace stumpex::test {

// Excel 2007 workbooks are read back with openpyxl (Debian's python3-openpyxl), a reader written
// independently of the library that writes them. True when /usr/bin/python3 can import it.
bool HasOpenpyxl();

// Every cell of every sheet of the workbook as JSON: {"sheets": [{"name", "freeze", "rows": [[null |
// [kind, value, number format, bold], ...], ...], "widths": [characters or null, ...]}], "warnings"}.
// kind is "text", "number" or "date" (value then ISO "YYYY-MM-DD", through openpyxl's own date
// conversion). Fails the test when the script fails or openpyxl warns.
QJsonObject RunXlsxReader(const QString& fileName);

} // namespace stumpex::test

#define SKIP_WITHOUT_OPENPYXL()                                                                              \
    if (!stumpex::test::HasOpenpyxl())                                                                       \
    GTEST_SKIP() << "/usr/bin/python3 can't import openpyxl (Debian package python3-openpyxl), the "         \
                    "independent reader"
