/*
 * Reads an Excel 2007 workbook back through openpyxl in a Python script and hands the test what it
 * found as JSON. The embedded script loads the workbook with every warning recorded. It walks each
 * sheet up to its largest row and column and lists the custom column widths. RunXlsxReader runs
 * the script through RunPythonJson and fails the test when any warning was recorded. HasOpenpyxl
 * lets a test skip when the module is not there.
 */
#include "support/XlsxReadBack.h"

#include "support/PythonReader.h"

#include <QJsonArray>
#include <QJsonDocument>

using namespace Qt::StringLiterals;

namespace stumpex::test {

namespace {

// The order of the checks matters: a formula cell's value is also a string, so it is tested first.
// A Python bool is an int, so it comes out as "number". A value that is a plain date but not a
// datetime falls through to "other", as does any other type. A width stays null unless the column
// has customWidth set.
constexpr char ReadScript[] = R"PY(
import datetime, json, sys, warnings
import openpyxl
from openpyxl.utils import get_column_letter
from openpyxl.utils.escape import unescape
with warnings.catch_warnings(record=True) as caught:
    warnings.simplefilter("always")
    book = openpyxl.load_workbook(sys.argv[1])
    sheets = []
    for sheet in book.worksheets:
        rows = []
        for row in sheet.iter_rows(min_row=1, max_row=sheet.max_row, max_col=sheet.max_column):
            out = []
            for cell in row:
                if cell.value is None:
                    out.append(None)
                    continue
                bold = bool(cell.font and cell.font.b)
                if cell.data_type == "f":
                    out.append(["formula", str(cell.value), cell.number_format, bold])
                elif isinstance(cell.value, datetime.datetime):
                    out.append(["date", cell.value.date().isoformat(), cell.number_format, bold])
                elif isinstance(cell.value, str):
                    # As Excel reads a text: "_xHHHH_" is the character of that number, which
                    # openpyxl leaves as it stands.
                    out.append(["text", unescape(cell.value), cell.number_format, bold])
                elif isinstance(cell.value, (int, float)):
                    out.append(["number", cell.value, cell.number_format, bold])
                else:
                    out.append(["other", repr(cell.value), cell.number_format, bold])
            rows.append(out)
        widths = []
        for c in range(1, sheet.max_column + 1):
            letter = get_column_letter(c)
            dim = sheet.column_dimensions.get(letter) if letter in sheet.column_dimensions else None
            widths.append(dim.width if dim is not None and dim.customWidth else None)
        sheets.append({"name": sheet.title, "freeze": sheet.freeze_panes, "rows": rows, "widths": widths})
print(json.dumps({"sheets": sheets, "warnings": [str(w.message) for w in caught]}))
)PY";

} // namespace

bool HasOpenpyxl()
{
    return PythonHasModule(u"openpyxl"_s);
}

QJsonObject RunXlsxReader(const QString& fileName)
{
    const QJsonObject result = RunPythonJson(ReadScript, {fileName}, 600000);
    // EXPECT rather than ASSERT, so the parsed result is still returned and the caller can go on
    // checking cells after a warning.
    EXPECT_TRUE(result.value(u"warnings"_s).toArray().isEmpty())
        << "openpyxl warned: " << QJsonDocument(result.value(u"warnings"_s).toArray()).toJson().toStdString();
    return result;
}

} // namespace stumpex::test
