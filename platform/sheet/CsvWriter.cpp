#include "platform/sheet/CsvWriter.h"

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
    // The texts of a row are taken where they are, without copying them into a list.
    struct RowTexts
    {
        const std::vector<SheetCell>& cells;
        struct Iterator
        {
            std::vector<SheetCell>::const_iterator at;
            const QString& operator*() const { return at->Text; }
            Iterator& operator++()
            {
                ++at;
                return *this;
            }
            bool operator!=(const Iterator& other) const { return at != other.at; }
        };
        Iterator begin() const { return {cells.begin()}; }
        Iterator end() const { return {cells.end()}; }
    };
    for (const auto& row : sheet.Rows)
        AppendLine(bytes, line, RowTexts{row});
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
