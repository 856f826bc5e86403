#include "platform/sheet/CsvWriter.h"

#include "platform/sheet/SheetRows.h"
#include "platform/text/FileWrite.h"
#include "platform/text/TextCodec.h"
#include "platform/text/WorkProgress.h"
#include "platform/values/Error.h"

#include <QBuffer>
#include <QLocale>

namespace stumpex {

namespace {

// Rows written between two reports of progress.
constexpr std::size_t ProgressStep = 4096;
// The text goes to the device in pieces of about this size.
constexpr qsizetype PieceSize = qsizetype(1) << 20;

enum class CellKind { Text, Number };

// What makes a spreadsheet take a cell for a formula when it comes first: = + - @, and a tab or a
// carriage return, which a spreadsheet may skip before it looks at the rest.
bool StartsLikeAFormula(QStringView text)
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

// Where the lines of a text begin: at its start, after a line feed, and after a carriage return
// that no line feed follows.
bool StartsALine(QStringView text, qsizetype at)
{
    if (at == 0)
        return true;
    const QChar before = text.at(at - 1);
    return before == u'\n' || (before == u'\r' && text.at(at) != u'\n');
}

// One cell in double quotes, quotes inside doubled. A text that would start a formula when a
// spreadsheet opens the file ("=HYPERLINK(…)" typed as a customer's name) is written with an
// apostrophe in front, the mark spreadsheets know for "this is text": the cell shows the text
// instead of running it, and the mark is seen, so nobody takes the cell for the untouched value.
// Every line of a text is guarded so: a program that reads the file with other separators, or
// that takes each line for a row, starts a cell at each of them. Numbers, negative ones included,
// go as they are and stay numbers.
void AppendCell(QString& line, QStringView text, CellKind kind)
{
    line += u'"';
    const bool guarded = kind == CellKind::Text;
    if (!text.contains(u'"') && !(guarded && (text.contains(u'\n') || text.contains(u'\r')))) {
        if (guarded && StartsLikeAFormula(text))
            line += u'\'';
        line += text;
    } else {
        for (qsizetype i = 0; i < text.size(); ++i) {
            const QChar c = text.at(i);
            // A carriage return at the start of a later line is that line's end (an empty line),
            // or a break of its own after which the next line is looked at in turn.
            if (guarded && StartsALine(text, i) && (i == 0 || c != u'\r') && StartsLikeAFormula(text.mid(i)))
                line += u'\'';
            if (c == u'"')
                line += u'"';
            line += c;
        }
    }
    line += u'"';
}

// Lines of cells as UTF-8, collected in pieces and handed to the device as each piece fills.
class CsvOutput
{
public:
    explicit CsvOutput(QIODevice& device) : FDevice(device) { FBytes.reserve(PieceSize + 4096); }

    void Bytes(QByteArrayView bytes) { FBytes.append(bytes); }
    // One line of cells; each cell is appended by the caller through Cell.
    void StartLine() { FLine.resize(0); FFirst = true; }
    void Cell(QStringView text, CellKind kind)
    {
        if (!FFirst)
            FLine += u';';
        FFirst = false;
        AppendCell(FLine, text, kind);
    }
    void EndLine()
    {
        FLine += QStringLiteral("\r\n");
        AppendUtf8(FBytes, FLine);
        if (FBytes.size() >= PieceSize)
            Flush();
    }
    void Flush()
    {
        WriteExportDevice(FDevice, FBytes);
        FBytes.resize(0);
    }

private:
    QIODevice& FDevice;
    QByteArray FBytes;
    QString FLine;
    bool FFirst = true;
};

} // namespace

void WriteCsv(const SheetRows& rows, QIODevice& device)
{
    CsvOutput out(device);
    out.Bytes("\xEF\xBB\xBF");
    out.StartLine();
    for (const SheetColumn& column : rows.Columns())
        out.Cell(column.Title, CellKind::Text);
    out.EndLine();
    // Numbers go without their thousands separators, so that a spreadsheet reads them as numbers;
    // the decimal comma stays, and texts are written as the grid shows them. Only a number that
    // shows a separator is copied to drop it.
    const QString groupSeparator = QLocale().groupSeparator();
    const std::size_t columns = rows.Columns().size();
    const std::size_t total = rows.RowCount();
    std::size_t done = 0;
    QString number;
    rows.ForEachRow([&](const SheetCellView* cells) {
        out.StartLine();
        for (std::size_t column = 0; column < columns; ++column) {
            const SheetCellView& cell = cells[column];
            const CellKind kind = cell.Kind == SheetCellKind::Number ? CellKind::Number : CellKind::Text;
            if (kind == CellKind::Number && !groupSeparator.isEmpty() && cell.Shown.contains(groupSeparator)) {
                number = cell.Shown.toString();
                number.remove(groupSeparator);
                out.Cell(number, kind);
            } else {
                out.Cell(cell.Shown, kind);
            }
        }
        out.EndLine();
        if (++done % ProgressStep == 0)
            ReportProgress(static_cast<qint64>(done), static_cast<qint64>(total));
    });
    out.Flush();
}

void WriteCsv(const SheetRows& rows, const QString& fileName)
{
    // A failure never leaves half a file where an older one was.
    WriteFileChecked(fileName, [&](QIODevice& device) { WriteCsv(rows, device); });
}

QByteArray CsvBytes(const Sheet& sheet)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    WriteCsv(sheet, buffer);
    return bytes;
}

void WriteCsv(const Sheet& sheet, QIODevice& device)
{
    WriteCsv(SheetCellRows(sheet), device);
}

void WriteCsv(const Sheet& sheet, const QString& fileName)
{
    const SheetCellRows rows(sheet);
    WriteCsv(rows, fileName);
}

} // namespace stumpex
