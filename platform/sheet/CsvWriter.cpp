#include "platform/sheet/CsvWriter.h"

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
    QStringList texts;
    for (const auto& row : sheet.Rows) {
        texts.clear();
        for (const SheetCell& cell : row)
            texts += cell.Text;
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
