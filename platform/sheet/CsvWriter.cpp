#include "platform/sheet/CsvWriter.h"

#include <QLocale>

namespace stumpex {

namespace {

void AppendCell(QString& line, const QString& text)
{
    line += u'"';
    for (const QChar c : text) {
        if (c == u'"')
            line += u'"';
        line += c;
    }
    line += u'"';
}

template <typename Texts> void AppendLine(QByteArray& bytes, const Texts& texts)
{
    QString line;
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
    QStringList titles;
    for (const SheetColumn& column : sheet.Columns)
        titles += column.Title;
    AppendLine(bytes, titles);
    // Numbers go without their thousands separators, so that a spreadsheet reads them as numbers;
    // the decimal comma stays, and texts are written as the grid shows them.
    const QString groupSeparator = QLocale().groupSeparator();
    QStringList texts;
    for (const auto& row : sheet.Rows) {
        texts.clear();
        for (const SheetCell& cell : row) {
            if (std::holds_alternative<double>(cell.Value) && !groupSeparator.isEmpty())
                texts += QString(cell.Text).remove(groupSeparator);
            else
                texts += cell.Text;
        }
        AppendLine(bytes, texts);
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
