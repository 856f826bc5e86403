#include "platform/sheet/CsvWriter.h"

#include <QLocale>

namespace stumpex {

namespace {

void AppendCell(QString& line, const QString& text)
{
    line += u'"';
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
        AppendCell(line, text);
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
            if (std::holds_alternative<double>(cell.Value) && !groupSeparator.isEmpty()
                && cell.Text.contains(groupSeparator))
                AppendCell(line, QString(cell.Text).remove(groupSeparator));
            else
                AppendCell(line, cell.Text);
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
