#include "platform/sheet/CsvWriter.h"

#include <QLocale>

namespace stumpex {

namespace {

enum class CellKind { Text, Number };

// What makes a spreadsheet take a cell for a formula when it comes first: = + - @, and a tab or a
// carriage return, which a spreadsheet may skip before it looks at the rest.
bool StartsLikeAFormula(const QString& text)
{
    if (text.isEmpty())
        return false;
    switch (text.front().unicode()) {
    case u'=':
    case u'+':
    case u'-':
    case u'@':
    case u'\t':
    case u'\r':
        return true;
    default:
        return false;
    }
}

// One cell in double quotes, quotes inside doubled. A text that would start a formula when a
// spreadsheet opens the file ("=HYPERLINK(…)" typed as a customer's name) is written with an
// apostrophe in front, the mark spreadsheets know for "this is text": the cell shows the text
// instead of running it, and the mark is seen, so nobody takes the cell for the untouched value.
// Numbers, negative ones included, go as they are and stay numbers.
void AppendCell(QString& line, const QString& text, CellKind kind)
{
    line += u'"';
    if (kind == CellKind::Text && StartsLikeAFormula(text))
        line += u'\'';
    if (!text.contains(u'"')) {
        line += text;
    } else {
        for (const QChar c : text) {
            if (c == u'"')
                line += u'"';
            line += c;
        }
    }
    line += u'"';
}

// One line of cells; `line` is scratch space kept from line to line.
template <typename Texts> void AppendLine(QByteArray& bytes, QString& line, const Texts& texts)
{
    line.resize(0);
    bool first = true;
    for (const QString& text : texts) {
        if (!first)
            line += u';';
        first = false;
        AppendCell(line, text, CellKind::Text);
    }
    line += QStringLiteral("\r\n");
    bytes += line.toUtf8();
}

} // namespace

QByteArray CsvBytes(const Sheet& sheet)
{
    CheckSheetShape(sheet);
    QByteArray bytes("\xEF\xBB\xBF");
    QString line;
    QStringList titles;
    for (const SheetColumn& column : sheet.Columns)
        titles += column.Title;
    AppendLine(bytes, line, titles);
    // Numbers go without their thousands separators, so that a spreadsheet reads them as numbers;
    // the decimal comma stays, and texts are written as the grid shows them. A row's texts are
    // taken where they are; only a number that shows a separator is copied to drop it.
    const QString groupSeparator = QLocale().groupSeparator();
    for (const auto& row : sheet.Rows) {
        line.resize(0);
        bool first = true;
        for (const SheetCell& cell : row) {
            if (!first)
                line += u';';
            first = false;
            const bool number = std::holds_alternative<double>(cell.Value);
            const CellKind kind = number ? CellKind::Number : CellKind::Text;
            if (number && !groupSeparator.isEmpty() && cell.Text.contains(groupSeparator))
                AppendCell(line, QString(cell.Text).remove(groupSeparator), kind);
            else
                AppendCell(line, cell.Text, kind);
        }
        line += QStringLiteral("\r\n");
        bytes += line.toUtf8();
    }
    return bytes;
}

void WriteCsv(const Sheet& sheet, QIODevice& device)
{
    WriteExportDevice(device, CsvBytes(sheet));
}

void WriteCsv(const Sheet& sheet, const QString& fileName)
{
    SaveExportFile(fileName, CsvBytes(sheet));
}

} // namespace stumpex
