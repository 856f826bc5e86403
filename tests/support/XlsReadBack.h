#pragma once

#include <QJsonObject>
#include <QStringList>

#include <gtest/gtest.h>

namespace stumpex::test {

// Workbooks are read back with xlrd (Debian's python3-xlrd), a reader written independently of
// ours. True when /usr/bin/python3 can import it.
bool HasXlrd();

// Runs the read-back script: "cells FILE" gives every cell of every sheet as JSON ({"sheets": [{"name",
// "rows": [[null | [kind, value, number format, bold], ...], ...], "widths"}], "log"}), dates as ISO
// text through xlrd's own date conversion; "stream FILE NAME" gives the length and MD5 of one stream
// of the compound document. Fails the test when the script fails or xlrd complains on its log.
QJsonObject RunXlsReader(const QStringList& arguments);

} // namespace stumpex::test

#define SKIP_WITHOUT_XLRD()                                                                                  \
    if (!stumpex::test::HasXlrd())                                                                           \
    GTEST_SKIP() << "/usr/bin/python3 can't import xlrd (Debian package python3-xlrd), the independent "     \
                    "reader"
