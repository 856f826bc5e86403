#include "platform/sheet/XlsWriter.h"

#include "platform/sheet/BiffStream.h"
#include "platform/sheet/CompoundFile.h"
#include "platform/sheet/SheetRows.h"
#include "platform/sheet/XlsSharedStrings.h"
#include "platform/text/FileWrite.h"
#include "platform/text/WorkProgress.h"
#include "platform/values/Error.h"

#include <QBuffer>
#include <QHash>
#include <QLocale>
#include <QtEndian>

#include <algorithm>
#include <bit>
#include <cmath>
#include <optional>
#include <vector>

namespace stumpex {

namespace {

constexpr quint16 BofRecord = 0x0809;
constexpr quint16 EofRecord = 0x000A;
constexpr quint16 CodePageRecord = 0x0042;
constexpr quint16 Window1Record = 0x003D;
constexpr quint16 DateModeRecord = 0x0022;
constexpr quint16 PrecisionRecord = 0x000E;
constexpr quint16 FontRecord = 0x0031;
constexpr quint16 FormatRecord = 0x041E;
constexpr quint16 XfRecord = 0x00E0;
constexpr quint16 StyleRecord = 0x0293;
constexpr quint16 BoundSheetRecord = 0x0085;
constexpr quint16 DefColWidthRecord = 0x0055;
constexpr quint16 ColInfoRecord = 0x007D;
constexpr quint16 DimensionsRecord = 0x0200;
constexpr quint16 NumberRecord = 0x0203;
constexpr quint16 LabelSstRecord = 0x00FD;
constexpr quint16 Window2Record = 0x023E;

constexpr quint16 GlobalsKind = 0x0005;
constexpr quint16 WorksheetKind = 0x0010;

// Excel expects 15 style XFs and the default cell XF before any XF of its own.
constexpr quint16 StyleXfCount = 15;
constexpr quint16 DefaultCellXf = 15;
constexpr quint16 TitleXf = 16;
constexpr quint16 FirstFormatXf = 17;
// Number formats of a workbook's own start after the built-in ones.
constexpr quint16 FirstCustomFormat = 164;
// Font index 4 does not exist in a workbook, so the fifth font record is font 5.
constexpr quint16 RegularFont = 0;
constexpr quint16 BoldFont = 5;
constexpr int MaxFormatLength = 255;

const QString DateFormat = QStringLiteral("DD.MM.YYYY");

QString ShortNumber(qsizetype number)
{
    return QLocale(QLocale::Russian).toString(static_cast<qlonglong>(number));
}

// ---- Number formats ----

// One section of a format split into its literal texts and its format characters, with
// Delphi-style single-quoted literals turned into double-quoted ones.
QString RewriteSection(QStringView section)
{
    QString out;
    qsizetype i = 0;
    const qsizetype n = section.size();
    bool runDone = false;
    while (i < n) {
        const QChar c = section[i];
        if (c == u'"' || c == u'\'') {
            const qsizetype close = section.indexOf(c, i + 1);
            const qsizetype end = close < 0 ? n : close;
            const QStringView literal = section.sliced(i + 1, end - i - 1);
            if (!literal.isEmpty()) {
                // A double quote inside the literal can't stand inside Excel's quotes; escape it apart.
                out += u'"';
                for (const QChar l : literal)
                    out += l == u'"' ? QStringLiteral("\"\\\"\"") : QString(l);
                out += u'"';
            }
            i = close < 0 ? n : close + 1;
            continue;
        }
        const bool digitRunStart = c == u'#' || c == u'0' || c == u',';
        if (!digitRunStart || runDone) {
            out += c;
            ++i;
            continue;
        }
        // The digits: a grid pattern groups thousands when a comma stands anywhere among them,
        // Excel only when it stands between digit placeholders (after them it divides by 1000).
        qsizetype end = i;
        while (end < n && QStringView(u"#0,.").contains(section[end]))
            ++end;
        QString run = section.sliced(i, end - i).toString();
        if (run.contains(u',')) {
            run.remove(u',');
            const qsizetype point = run.indexOf(u'.');
            const QString integer = point < 0 ? run : run.first(point);
            const QString decimals = point < 0 ? QString() : run.sliced(point);
            const qsizetype zeros = integer.count(u'0');
            const qsizetype width = std::max<qsizetype>(4, integer.size());
            QString grouped = QString(width - zeros, u'#') + QString(zeros, u'0');
            grouped.insert(grouped.size() - 3, u',');
            run = grouped + decimals;
        }
        out += run;
        i = end;
        runDone = true;
    }
    return out;
}

// ---- Cells ----

// Excel counts days from 1900-01-01 as day 1 and, for old compatibility, has a 29 February 1900:
// days from 1 March 1900 on are counted from 1899-12-30, earlier ones from 1899-12-31.
std::optional<double> ExcelDateSerial(const QDate& date)
{
    static const QDate first(1900, 1, 1);
    static const QDate leapBug(1900, 3, 1);
    static const QDate last(9999, 12, 31);
    if (!date.isValid() || date < first || date > last)
        return std::nullopt;
    const qint64 days = QDate(1899, 12, 30).daysTo(date);
    return static_cast<double>(date < leapBug ? days - 1 : days);
}

// What a cell becomes in the workbook. Values the format can't hold as numbers (a date before
// 1900 or after 9999, a number that isn't finite) become the text the grid shows for them.
struct CellContent
{
    enum Kind
    {
        Empty,
        Text,
        Number,
        Date
    } kind = Empty;
    QStringView text;
    double number = 0;
};

CellContent ContentOf(const SheetCellView& cell)
{
    const auto asText = [](QStringView text) {
        return text.isEmpty() ? CellContent{} : CellContent{CellContent::Text, text, 0};
    };
    switch (cell.Kind) {
    case SheetCellKind::Text:
        return asText(cell.Text);
    case SheetCellKind::Number:
        return std::isfinite(cell.Number) ? CellContent{CellContent::Number, {}, cell.Number} : asText(cell.Shown);
    case SheetCellKind::Date:
        if (const auto serial = ExcelDateSerial(cell.Date))
            return {CellContent::Date, {}, *serial};
        return asText(cell.Shown);
    case SheetCellKind::Empty:
        break;
    }
    return {};
}

QString SheetName(const QString& name)
{
    // Excel forbids these characters and an empty name; a name has at most 31 characters
    // and neither starts nor ends with an apostrophe.
    QString clean;
    for (const QChar c : name)
        clean += QStringView(u"[]:*?/\\").contains(c) || c.unicode() < 0x20 ? u'_' : c;
    clean.truncate(31);
    while (clean.startsWith(u'\''))
        clean.remove(0, 1);
    while (clean.endsWith(u'\''))
        clean.chop(1);
    return clean.isEmpty() ? QStringLiteral("Лист1") : clean;
}

// The start of a substream: the workbook's globals or a worksheet.
BiffStream Bof(quint16 kind)
{
    BiffStream bof;
    bof.U16(0x0600); // BIFF8
    bof.U16(kind);
    bof.U16(0x0DBB); // build and year of the writing application, as Excel 97 writes them
    bof.U16(0x07CC);
    bof.U32(0);
    bof.U32(0x06); // the oldest version that reads every record: Excel 97
    return bof;
}

BiffStream Font(quint16 weight)
{
    BiffStream font;
    font.U16(200); // 10 points, in twentieths
    // Older readers take boldness from the first flag rather than from the weight.
    font.U16(weight >= 700 ? 0x0001 : 0);
    font.U16(0x7FFF); // the window text colour
    font.U16(weight);
    font.U16(0);
    font.U8(0);
    font.U8(0);
    font.U8(204); // Cyrillic character set
    font.U8(0);
    const QString name = QStringLiteral("Arial");
    font.U8(static_cast<quint8>(name.size()));
    font.U8(1);
    font.Utf16(name);
    return font;
}

BiffStream Xf(quint16 font, quint16 format, bool style, quint8 usedAttributes)
{
    BiffStream xf;
    xf.U16(font);
    xf.U16(format);
    xf.U16(style ? 0xFFF5 : 0x0001); // locked; a style has no parent, a cell the Normal style
    xf.U8(0x20);                     // general horizontal alignment, bottom
    xf.U8(0);
    xf.U8(0);
    xf.U8(usedAttributes);
    xf.U32(0); // no borders
    xf.U32(0);
    xf.U16(0x20C0); // the window's pattern colours
    return xf;
}

// Rows handled between two reports of progress.
constexpr std::size_t ProgressStep = 4096;
// Cell records go to the device in pieces of about this size.
constexpr qsizetype PieceSize = qsizetype(1) << 20;
constexpr qint64 TextCellRecord = 4 + 10;
constexpr qint64 NumberCellRecord = 4 + 14;

// The workbook stream in two passes over the rows: the first checks the limits and gathers what
// the records before the cells need (the strings, the number formats, the column widths) and the
// size of the stream; the second writes the stream, the cells as they come.
class WorkbookBuilder
{
public:
    explicit WorkbookBuilder(const SheetRows& rows);

    // Throws Error for a list the format can't hold, before anything is written.
    void Plan();
    qint64 StreamSize() const { return FGlobals.Size() + FSheetHead.Size() + FCellBytes + FSheetTail.Size(); }
    void Write(QIODevice& device);

private:
    void Progress();
    void PlanCells();
    // Returns the bytes written.
    qint64 WriteCells(QIODevice& device);
    BiffStream WorksheetHead();
    BiffStream WorksheetTail() const;
    BiffStream GlobalRecords(qsizetype& sheetOffsetAt);
    quint16 XfForFormat(const QString& excelFormat);
    quint16 ColumnWidth(std::size_t column) const;

    const SheetRows& FRows;
    std::size_t FDone = 0; // rows handled in both passes, for the progress
    XlsSharedStrings FStrings;
    std::vector<quint32> FTitleStrings; // the string of every title
    std::vector<quint32> FCellStrings;  // the string of every text cell, in the order of the cells
    std::vector<QString> FFormats; // format k is number FirstCustomFormat + k, its XF FirstFormatXf + k
    QHash<QString, quint16> FFormatXfs;
    std::vector<quint16> FColumnNumberXfs;
    quint16 FDateXf = 0; // 0: no date met yet
    std::vector<qsizetype> FLongest; // per column: the longest text shown
    qint64 FCellBytes = 0;
    BiffStream FGlobals;
    BiffStream FSheetHead;
    BiffStream FSheetTail;
};

WorkbookBuilder::WorkbookBuilder(const SheetRows& rows) : FRows(rows) {}

void WorkbookBuilder::Progress()
{
    if (++FDone % ProgressStep == 0)
        ReportProgress(static_cast<qint64>(FDone), 2 * static_cast<qint64>(FRows.RowCount()));
}

void WorkbookBuilder::Plan()
{
    const std::vector<SheetColumn>& columns = FRows.Columns();
    CheckXlsSize(FRows.RowCount(), columns.size());
    for (std::size_t column = 0; column < columns.size(); ++column) {
        if (columns[column].Title.size() > MaxXlsTextLength)
            throw Error(QStringLiteral("Заголовок столбца %1 длиннее %2 знаков: ячейка Excel его не вместит.")
                            .arg(column + 1)
                            .arg(ShortNumber(MaxXlsTextLength)));
    }
    // The titles come first among the strings, each column's number format among the formats.
    for (const SheetColumn& column : columns) {
        FTitleStrings.push_back(column.Title.isEmpty() ? 0 : FStrings.Add(column.Title));
        FColumnNumberXfs.push_back(XfForFormat(ExcelNumberFormat(column.Format)));
        FLongest.push_back(column.Title.size() + 1);
    }
    PlanCells();
    FSheetHead = WorksheetHead();
    FSheetTail = WorksheetTail();
    qsizetype sheetOffsetAt = 0;
    FGlobals = GlobalRecords(sheetOffsetAt);
    FGlobals.PatchU32(sheetOffsetAt, static_cast<quint32>(FGlobals.Size()));
}

void WorkbookBuilder::PlanCells()
{
    const std::vector<SheetColumn>& columns = FRows.Columns();
    std::size_t row = 0;
    FRows.ForEachRow([&](const SheetCellView* cells) {
        for (std::size_t column = 0; column < columns.size(); ++column) {
            const SheetCellView& cell = cells[column];
            const CellContent content = ContentOf(cell);
            switch (content.kind) {
            case CellContent::Empty:
                break;
            case CellContent::Text:
                if (content.text.size() > MaxXlsTextLength)
                    throw Error(QStringLiteral("Текст в строке %1, столбце «%2» длиннее %3 знаков: "
                                               "ячейка Excel его не вместит.")
                                    .arg(row + 1)
                                    .arg(columns[column].Title, ShortNumber(MaxXlsTextLength)));
                FCellStrings.push_back(FStrings.Add(content.text.toString()));
                FCellBytes += TextCellRecord;
                break;
            case CellContent::Date:
                if (FDateXf == 0)
                    FDateXf = XfForFormat(DateFormat);
                FCellBytes += NumberCellRecord;
                break;
            case CellContent::Number:
                FCellBytes += NumberCellRecord;
                break;
            }
            // The widths follow the texts shown; a text cell without one by its own text.
            const qsizetype shown =
                cell.Shown.isEmpty() && cell.Kind == SheetCellKind::Text ? cell.Text.size() : cell.Shown.size();
            FLongest[column] = std::max(FLongest[column], shown);
        }
        ++row;
        Progress();
    });
}

quint16 WorkbookBuilder::XfForFormat(const QString& excelFormat)
{
    if (excelFormat.isEmpty() || excelFormat.size() > MaxFormatLength)
        return DefaultCellXf;
    const auto found = FFormatXfs.constFind(excelFormat);
    if (found != FFormatXfs.constEnd())
        return *found;
    const auto xf = static_cast<quint16>(FirstFormatXf + FFormats.size());
    FFormats.push_back(excelFormat);
    FFormatXfs.insert(excelFormat, xf);
    return xf;
}

quint16 WorkbookBuilder::ColumnWidth(std::size_t column) const
{
    // In 1/256 of a character's width: the longest text with a little margin, the title
    // counting a bit wider for its bold face, within bounds that keep the sheet readable.
    const qsizetype characters = std::clamp<qsizetype>(FLongest[column] + 2, 8, 60);
    return static_cast<quint16>(characters * 256);
}

BiffStream WorkbookBuilder::WorksheetHead()
{
    const std::vector<SheetColumn>& columns = FRows.Columns();
    const auto count = static_cast<quint16>(columns.size());
    BiffStream out;

    out.Record(BofRecord, Bof(WorksheetKind));

    BiffStream defaultWidth;
    defaultWidth.U16(8);
    out.Record(DefColWidthRecord, defaultWidth);
    for (quint16 column = 0; column < count; ++column) {
        BiffStream info;
        info.U16(column);
        info.U16(column);
        info.U16(ColumnWidth(column));
        info.U16(DefaultCellXf);
        info.U16(0);
        info.U16(0);
        out.Record(ColInfoRecord, info);
    }

    BiffStream dimensions;
    const bool empty = count == 0;
    dimensions.U32(0);
    dimensions.U32(empty ? 0 : static_cast<quint32>(FRows.RowCount() + 1));
    dimensions.U16(0);
    dimensions.U16(count);
    dimensions.U16(0);
    out.Record(DimensionsRecord, dimensions);

    for (quint16 column = 0; column < count; ++column) {
        // An empty title is an empty cell.
        if (columns[column].Title.isEmpty())
            continue;
        BiffStream cell;
        cell.U16(0);
        cell.U16(column);
        cell.U16(TitleXf);
        cell.U32(FTitleStrings[column]);
        out.Record(LabelSstRecord, cell);
    }
    return out;
}

BiffStream WorkbookBuilder::WorksheetTail() const
{
    BiffStream out;
    BiffStream window;
    // Grid lines, headers, zeros, outline symbols shown; the sheet selected and active.
    window.U16(0x06B6);
    window.U16(0);    // top row
    window.U16(0);    // left column
    window.U32(0x40); // grid line colour: the window text colour
    window.U16(0);
    window.U16(0);
    window.U32(0);
    out.Record(Window2Record, window);

    out.Record(EofRecord, BiffStream());
    return out;
}

qint64 WorkbookBuilder::WriteCells(QIODevice& device)
{
    const std::size_t columns = FRows.Columns().size();
    qint64 written = 0;
    QByteArray piece;
    piece.reserve(PieceSize + 64);
    const auto record = [&piece](quint16 type, quint16 row, quint16 column, quint16 xf) {
        const qsizetype at = piece.size();
        const qsizetype payload = type == LabelSstRecord ? 10 : 14;
        piece.resize(at + 4 + payload);
        char* out = piece.data() + at;
        qToLittleEndian(type, out);
        qToLittleEndian(static_cast<quint16>(payload), out + 2);
        qToLittleEndian(row, out + 4);
        qToLittleEndian(column, out + 6);
        qToLittleEndian(xf, out + 8);
        return out + 10;
    };
    std::size_t nextString = 0;
    std::size_t row = 0;
    FRows.ForEachRow([&](const SheetCellView* cells) {
        const auto r = static_cast<quint16>(row + 1);
        for (std::size_t column = 0; column < columns; ++column) {
            const auto c = static_cast<quint16>(column);
            const CellContent content = ContentOf(cells[column]);
            switch (content.kind) {
            case CellContent::Empty:
                break;
            case CellContent::Text:
                qToLittleEndian(FCellStrings.at(nextString++), record(LabelSstRecord, r, c, DefaultCellXf));
                break;
            case CellContent::Number:
                qToLittleEndian(std::bit_cast<quint64>(content.number),
                                record(NumberRecord, r, c, FColumnNumberXfs[column]));
                break;
            case CellContent::Date:
                qToLittleEndian(std::bit_cast<quint64>(content.number), record(NumberRecord, r, c, FDateXf));
                break;
            }
        }
        if (piece.size() >= PieceSize) {
            written += piece.size();
            WriteExportDevice(device, piece);
            piece.resize(0);
        }
        ++row;
        Progress();
    });
    written += piece.size();
    WriteExportDevice(device, piece);
    return written;
}

void WorkbookBuilder::Write(QIODevice& device)
{
    WriteExportDevice(device, FGlobals.Bytes());
    WriteExportDevice(device, FSheetHead.Bytes());
    // The rows must come back as they were planned, or the sizes written before would be wrong.
    if (WriteCells(device) != FCellBytes)
        throw Error(QStringLiteral("Список изменился во время экспорта."));
    WriteExportDevice(device, FSheetTail.Bytes());
}

BiffStream WorkbookBuilder::GlobalRecords(qsizetype& sheetOffsetAt)
{
    BiffStream out;

    out.Record(BofRecord, Bof(GlobalsKind));

    BiffStream codePage;
    codePage.U16(1200); // texts are UTF-16
    out.Record(CodePageRecord, codePage);

    BiffStream window;
    window.U16(0x0168);
    window.U16(0x001E);
    window.U16(0x3A98);
    window.U16(0x2328);
    window.U16(0x0038); // scroll bars and sheet tabs shown
    window.U16(0);      // active sheet
    window.U16(0);      // first tab shown
    window.U16(1);      // selected sheets
    window.U16(0x0258); // tab bar width, in 1/1000 of the window
    out.Record(Window1Record, window);

    BiffStream dateMode;
    dateMode.U16(0); // dates counted from 1900
    out.Record(DateModeRecord, dateMode);
    BiffStream precision;
    precision.U16(1); // full precision, not as displayed
    out.Record(PrecisionRecord, precision);

    for (int i = 0; i < 4; ++i)
        out.Record(FontRecord, Font(400));
    out.Record(FontRecord, Font(700)); // font 5, bold

    for (std::size_t k = 0; k < FFormats.size(); ++k) {
        BiffStream format;
        format.U16(static_cast<quint16>(FirstCustomFormat + k));
        format.U16(static_cast<quint16>(FFormats[k].size()));
        format.U8(1);
        format.Utf16(FFormats[k]);
        out.Record(FormatRecord, format);
    }

    for (quint16 i = 0; i < StyleXfCount; ++i)
        out.Record(XfRecord, Xf(RegularFont, 0, true, 0));
    out.Record(XfRecord, Xf(RegularFont, 0, false, 0));
    constexpr quint8 AllAttributes = 0xFC;
    out.Record(XfRecord, Xf(BoldFont, 0, false, AllAttributes));
    for (std::size_t k = 0; k < FFormats.size(); ++k)
        out.Record(XfRecord,
                   Xf(RegularFont, static_cast<quint16>(FirstCustomFormat + k), false, AllAttributes));

    BiffStream style;
    style.U16(0x8000); // built-in style of XF 0
    style.U8(0);       // Normal
    style.U8(0xFF);
    out.Record(StyleRecord, style);

    const QString name = SheetName(FRows.Name());
    BiffStream sheet;
    sheet.U32(0); // the sheet's position in the stream, filled in when known
    sheet.U8(0);  // visible
    sheet.U8(0);  // worksheet
    sheet.U8(static_cast<quint8>(name.size()));
    sheet.U8(1);
    sheet.Utf16(name);
    sheetOffsetAt = out.Size() + 4;
    out.Record(BoundSheetRecord, sheet);

    FStrings.WriteTo(out);
    out.Record(EofRecord, BiffStream());
    return out;
}

// The workbook stream of a planned builder alone, or in its compound document.
void WriteWorkbook(WorkbookBuilder& builder, QIODevice& device, bool compound)
{
    const qint64 size = builder.StreamSize();
    const QString streamName = QStringLiteral("Workbook");
    if (compound)
        WriteExportDevice(device, CompoundFileHead(streamName, size));
    builder.Write(device);
    if (compound)
        WriteExportDevice(device, CompoundFileTail(streamName, size));
}

} // namespace

QString ExcelNumberFormat(const QString& gridFormat)
{
    QStringList sections;
    qsizetype start = 0;
    QChar quote;
    for (qsizetype i = 0; i < gridFormat.size(); ++i) {
        const QChar c = gridFormat[i];
        if (!quote.isNull()) {
            if (c == quote)
                quote = QChar();
        } else if (c == u'"' || c == u'\'') {
            quote = c;
        } else if (c == u';') {
            sections += RewriteSection(QStringView(gridFormat).sliced(start, i - start));
            start = i + 1;
        }
    }
    sections += RewriteSection(QStringView(gridFormat).sliced(start));
    const QString format = sections.join(u';');
    return format.size() > MaxFormatLength ? QString() : format;
}

QByteArray XlsWorkbookStream(const Sheet& sheet)
{
    const SheetCellRows rows(sheet);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    WorkbookBuilder builder(rows);
    builder.Plan();
    WriteWorkbook(builder, buffer, false);
    return bytes;
}

void CheckXlsSize(std::size_t rows, std::size_t columns)
{
    if (columns > MaxXlsColumns)
        throw Error(QStringLiteral("В списке %1 столбцов, а лист Excel 97-2003 вмещает не более %2.")
                        .arg(ShortNumber(columns), ShortNumber(MaxXlsColumns)));
    if (rows > MaxXlsRows - 1)
        throw Error(QStringLiteral("В списке %1 строк, а лист Excel 97-2003 вмещает не более %2 "
                                   "(и строку заголовков). Экспортируйте список в книгу Excel 2007 (.xlsx) или в CSV.")
                        .arg(ShortNumber(rows), ShortNumber(MaxXlsRows - 1)));
}

void WriteXls(const SheetRows& rows, QIODevice& device)
{
    WorkbookBuilder builder(rows);
    builder.Plan();
    WriteWorkbook(builder, device, true);
}

void WriteXls(const SheetRows& rows, const QString& fileName)
{
    // A list the format can't hold is refused before the file is touched.
    WorkbookBuilder builder(rows);
    builder.Plan();
    WriteFileChecked(fileName, [&](QIODevice& device) { WriteWorkbook(builder, device, true); });
}

QByteArray XlsBytes(const Sheet& sheet)
{
    const SheetCellRows rows(sheet);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    WriteXls(rows, buffer);
    return bytes;
}

void WriteXls(const Sheet& sheet, QIODevice& device)
{
    const SheetCellRows rows(sheet);
    WriteXls(rows, device);
}

std::optional<double> ExcelDaySerial(const QDate& date)
{
    return ExcelDateSerial(date);
}

QString ExcelSheetName(const QString& name)
{
    return SheetName(name);
}

void WriteXls(const Sheet& sheet, const QString& fileName)
{
    const SheetCellRows rows(sheet);
    WriteXls(rows, fileName);
}

} // namespace stumpex
