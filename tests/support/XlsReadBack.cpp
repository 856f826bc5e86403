#include "support/XlsReadBack.h"

#include "support/PythonReader.h"


using namespace Qt::StringLiterals;

namespace stumpex::test {

namespace {

// "cells FILE" prints every cell of every sheet as JSON: null for an empty cell, otherwise
// [kind, value, number format, bold]; dates as ISO text through xlrd's own date conversion.
// "stream FILE NAME" prints the length and MD5 of one stream of the compound document.
// Whatever xlrd complains about on its log comes back in "log".
constexpr char ReadScript[] = R"PY(
import hashlib, io, json, sys
import xlrd
from xlrd import compdoc, xldate
log = io.StringIO()
mode, path = sys.argv[1], sys.argv[2]
if mode == "stream":
    with open(path, "rb") as f:
        data = f.read()
    stream = compdoc.CompDoc(data, logfile=log).get_named_stream(sys.argv[3])
    print(json.dumps({"size": len(stream), "md5": hashlib.md5(stream).hexdigest(), "log": log.getvalue()}))
    sys.exit(0)
book = xlrd.open_workbook(path, formatting_info=True, logfile=log)
sheets = []
for sheet in book.sheets():
    rows = []
    for r in range(sheet.nrows):
        row = []
        for c in range(sheet.ncols):
            cell = sheet.cell(r, c)
            if cell.ctype in (xlrd.XL_CELL_EMPTY, xlrd.XL_CELL_BLANK):
                row.append(None)
                continue
            xf = book.xf_list[cell.xf_index]
            fmt = book.format_map[xf.format_key].format_str
            bold = bool(book.font_list[xf.font_index].bold)
            if cell.ctype == xlrd.XL_CELL_TEXT:
                row.append(["text", cell.value, fmt, bold])
            elif cell.ctype == xlrd.XL_CELL_NUMBER:
                row.append(["number", cell.value, fmt, bold])
            elif cell.ctype == xlrd.XL_CELL_DATE:
                try:
                    y, m, d, hh, mm, ss = xldate.xldate_as_tuple(cell.value, book.datemode)
                    row.append(["date", "%04d-%02d-%02d" % (y, m, d), fmt, bold])
                except xldate.XLDateAmbiguous:
                    row.append(["early date", cell.value, fmt, bold])
            else:
                row.append(["other", repr(cell.value), fmt, bold])
        rows.append(row)
    widths = [sheet.colinfo_map[c].width if c in sheet.colinfo_map else 0 for c in range(sheet.ncols)]
    sheets.append({"name": sheet.name, "rows": rows, "widths": widths})
print(json.dumps({"sheets": sheets, "log": log.getvalue()}))
)PY";

} // namespace

bool HasXlrd()
{
    return PythonHasModule(u"xlrd"_s);
}

QJsonObject RunXlsReader(const QStringList& arguments)
{
    const QJsonObject result = RunPythonJson(ReadScript, arguments, 300000);
    EXPECT_EQ(result.value(u"log"_s).toString(), QString()) << "xlrd complained";
    return result;
}

} // namespace stumpex::test
