/*
 * Writes one or more lists of rows as an .xlsx package, streaming each part through a ZipWriter
 * instead of building sheets in memory. WorkbookWriter first gathers what the fixed parts need:
 * one style per distinct column number format shared by all sheets, unique sheet names, and the
 * total row count for progress. Write then emits the parts in a fixed order, each begun with Part,
 * which closes the previous zip entry. A Markup buffer turns each part's markup into UTF-8 and
 * must be flushed before the next Part starts. The public overloads check the list shapes before
 * any byte is written.
 */
#include "platform/sheet/XlsxWriter.h"

#include "platform/sheet/SheetRows.h"
#include "platform/sheet/XlsWriter.h"
#include "platform/sheet/ZipWriter.h"
#include "platform/text/FileWrite.h"
#include "platform/text/WorkProgress.h"
#include "platform/values/Error.h"

#include <QHash>
#include <QLocale>

#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <optional>
#include <set>
#include <vector>

namespace stumpex {

namespace {

// The number format of every date cell. It gets the numFmtId FirstCustomFormat in the styles part
// and is applied through DateStyle, whatever the column's own format is.
const QString DateFormat = QStringLiteral("DD.MM.YYYY");
// Rows written between two reports of progress.
constexpr std::size_t ProgressStep = 4096;
// The markup goes to the compressor in pieces of about this size.
constexpr qsizetype PieceSize = qsizetype(1) << 16;
// Styles of the cells: the default, the bold titles, the dates; the number formats after them.
constexpr int TitleStyle = 1;
// These are indexes into cellXfs in the styles part: 0 is the default, 1 the bold titles, 2 the
// dates, and FirstFormatStyle + k the k-th collected column format. Number format ids start at
// FirstCustomFormat for the date, so with two collected formats the styles 3 and 4 use the ids 165
// and 166.
constexpr int DateStyle = 2;
constexpr int FirstFormatStyle = 3;
constexpr int FirstCustomFormat = 164;

// Limits and counts in the messages are grouped by digits as the Russian locale writes them.
QString ShortNumber(qsizetype number)
{
    return QLocale(QLocale::Russian).toString(static_cast<qlonglong>(number));
}

// The row limit counts the title row, so a list of 1048575 rows passes and one of 1048576 is
// refused. The message quotes the limit without the title row.
void CheckSize(const SheetRows& rows)
{
    if (rows.RowCount() + 1 > static_cast<std::size_t>(MaxXlsxRows))
        throw Error(QStringLiteral("В книге Excel 2007 помещается не более %1 строк, а в списке их %2.")
                        .arg(ShortNumber(MaxXlsxRows - 1), ShortNumber(static_cast<qsizetype>(rows.RowCount()))));
    if (rows.Columns().size() > static_cast<std::size_t>(MaxXlsxColumns))
        throw Error(QStringLiteral("В книге Excel 2007 помещается не более %1 столбцов, а в списке их %2.")
                        .arg(ShortNumber(MaxXlsxColumns), ShortNumber(static_cast<qsizetype>(rows.Columns().size()))));
}

// An empty list of sheets is refused, and so is any single sheet beyond the limits.
void CheckSizes(const std::vector<const SheetRows*>& sheets)
{
    if (sheets.empty())
        throw Error(QStringLiteral("В книге Excel должен быть хотя бы один лист."));
    for (const SheetRows* sheet : sheets)
        CheckSize(*sheet);
}

// Callers pass the row as it stands in the workbook (1 for the titles, 2 for the first data row)
// and a zero-based column, which the message shows one-based.
void CheckText(QStringView text, std::size_t row, std::size_t column)
{
    if (text.size() > MaxXlsxTextLength)
        throw Error(QStringLiteral("Текст в строке %1, столбце %2 длиннее %3 знаков, которые помещаются в ячейку "
                                   "книги Excel.")
                        .arg(row)
                        .arg(column + 1)
                        .arg(ShortNumber(MaxXlsxTextLength)));
}

// Excel's default width of 8.43 characters, in pixels.
constexpr int DefaultColumnPixels = 64;

// A grid width in pixels as Excel keeps a column's width: in characters of the default font, 7
// pixels each, the 5 pixels of padding included, to 1/256 of a character. A column without a width
// gets Excel's default one.
double ColumnWidth(int pixels)
{
    // For example, 64 pixels give 64 / 7 * 256 = 2340.57, floored to 2340, which is 9.140625
    // characters. A width of zero or below takes the 64 pixels.
    return std::floor((pixels > 0 ? pixels : DefaultColumnPixels) / 7.0 * 256.0) / 256.0;
}

// The letters of a column: A … Z, AA … XFD.
QByteArray ColumnLetters(std::size_t column)
{
    // This is bijective base 26, built from the last letter back. Column 0 gives n = 1 and "A".
    // Column 26 gives n = 27, so first 'A' from (27 - 1) % 26, then n = 1 and another 'A', making
    // "AA". Column 16383 ends as "XFD".
    QByteArray letters;
    for (std::size_t n = column + 1; n > 0; n = (n - 1) / 26)
        letters.prepend(static_cast<char>('A' + (n - 1) % 26));
    return letters;
}

bool IsHex(char16_t unit)
{
    return (unit >= u'0' && unit <= u'9') || (unit >= u'A' && unit <= u'F') || (unit >= u'a' && unit <= u'f');
}

// Markup as UTF-8, collected in a buffer of its own and handed to the archive a piece at a time.
class Markup
{
public:
    // The buffer has Reserve bytes past PieceSize, so writes that run past PieceSize usually fit
    // without a flush in the middle of a row. Piece hands the buffer on once the row ends.
    explicit Markup(ZipWriter& zip) : FZip(zip), FBuffer(PieceSize + Reserve) {}

    // A string literal is written without its terminating null, that is N - 1 bytes.
    template <std::size_t N> Markup& operator<<(const char (&text)[N])
    {
        Put(text, N - 1);
        return *this;
    }
    Markup& operator<<(QByteArrayView bytes)
    {
        Put(bytes.data(), static_cast<std::size_t>(bytes.size()));
        return *this;
    }
    Markup& operator<<(std::size_t number)
    {
        // The digits go straight into the buffer. 24 bytes hold the 20 digits of the largest
        // 64-bit value, and FUsed moves to the end of what to_chars wrote.
        char* at = Room(24);
        FUsed = static_cast<std::size_t>(std::to_chars(at, at + 24, number).ptr - FBuffer.data());
        return *this;
    }
    // The shortest digits that read back as the same double.
    void Number(double value)
    {
        // Room for 32 bytes covers any shortest-form double; a width of 9.140625 is written as
        // "9.140625".
        char* at = Room(32);
        FUsed = static_cast<std::size_t>(std::to_chars(at, at + 32, value).ptr - FBuffer.data());
    }
    // Text escaped for markup (for an attribute's value, double quotes too). A tab and a line feed
    // stand as they are in a cell's text, which every reader takes as they are; characters XML can't
    // carry (the other controls) are written as Excel writes them, "_xHHHH_", and an underscore
    // that would start such a code is itself written so; a surrogate without its pair becomes "?",
    // as everywhere else.
    void Text(QStringView text, bool attribute = false)
    {
        const char16_t* units = text.utf16();
        const qsizetype size = text.size();
        // Room is taken once for the worst case of 7 bytes per UTF-16 unit (an escape code such as
        // "_x0001_"), so the loop writes through out without checking the end. A surrogate pair
        // needs only 4 bytes for its 2 units.
        auto* out = reinterpret_cast<unsigned char*>(Room(7 * static_cast<std::size_t>(size)));
        // Writes four hex digits, high nibble first: 0x1 gives "_x0001_", and an underscore 0x5F
        // gives "_x005F_".
        const auto code = [&out](char32_t unit) {
            static constexpr char Hex[] = "0123456789ABCDEF";
            *out++ = '_';
            *out++ = 'x';
            for (int shift = 12; shift >= 0; shift -= 4)
                *out++ = static_cast<unsigned char>(Hex[unit >> shift & 0xF]);
            *out++ = '_';
        };
        for (qsizetype i = 0; i < size; ++i) {
            const char32_t unit = units[i];
            if (unit < 0x80) {
                if (unit == '&') {
                    std::memcpy(out, "&amp;", 5);
                    out += 5;
                } else if (unit == '<') {
                    std::memcpy(out, "&lt;", 4);
                    out += 4;
                } else if (unit == '>') {
                    std::memcpy(out, "&gt;", 4);
                    out += 4;
                } else if (unit == '"' && attribute) {
                    std::memcpy(out, "&quot;", 6);
                    out += 6;
                } else if (unit == '\r' || (attribute && (unit == '\t' || unit == '\n'))) {
                    // A reader takes a carriage return (and in a value a tab or line feed) for a
                    // line end or a blank unless it comes as a character reference.
                    *out++ = '&';
                    *out++ = '#';
                    // Only the units 9, 10 and 13 reach here, so one or two digits suffice: a
                    // carriage return becomes "&#13;" and a tab "&#9;".
                    if (unit >= 10)
                        *out++ = static_cast<unsigned char>('0' + unit / 10);
                    *out++ = static_cast<unsigned char>('0' + unit % 10);
                    *out++ = ';';
                } else if (unit == '\t' || unit == '\n') {
                    *out++ = static_cast<unsigned char>(unit);
                } else if (unit < 0x20) {
                    code(unit);
                } else if (unit == '_' && i + 6 < size && units[i + 1] == u'x' && IsHex(units[i + 2]) &&
                           IsHex(units[i + 3]) && IsHex(units[i + 4]) && IsHex(units[i + 5]) &&
                           units[i + 6] == u'_') {
                    // An underscore that starts "_x0041_" is written as "_x005F_", and the rest
                    // follows as it is. A reader then decodes "_x005F_x0041_" back to the literal
                    // "_x0041_" rather than to "A".
                    code(unit);
                } else {
                    *out++ = static_cast<unsigned char>(unit);
                }
            } else if (unit < 0x800) {
                *out++ = static_cast<unsigned char>(0xC0 | unit >> 6);
                *out++ = static_cast<unsigned char>(0x80 | (unit & 0x3F));
            } else if (unit == 0xFFFE || unit == 0xFFFF) {
                // The two noncharacters get an escape code, as the controls do.
                code(unit);
            } else if (unit < 0xD800 || unit > 0xDFFF) {
                *out++ = static_cast<unsigned char>(0xE0 | unit >> 12);
                *out++ = static_cast<unsigned char>(0x80 | (unit >> 6 & 0x3F));
                *out++ = static_cast<unsigned char>(0x80 | (unit & 0x3F));
            } else if (unit < 0xDC00 && i + 1 < size && units[i + 1] >= 0xDC00 && units[i + 1] <= 0xDFFF) {
                // A high surrogate followed by a low one makes one code point, and ++i consumes
                // the low one. D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200 = 0x1F600, written
                // in 4 bytes. A lone high or low surrogate falls to the "?" below.
                const char32_t pair = 0x10000 + ((unit - 0xD800) << 10) + (units[++i] - 0xDC00);
                *out++ = static_cast<unsigned char>(0xF0 | pair >> 18);
                *out++ = static_cast<unsigned char>(0x80 | (pair >> 12 & 0x3F));
                *out++ = static_cast<unsigned char>(0x80 | (pair >> 6 & 0x3F));
                *out++ = static_cast<unsigned char>(0x80 | (pair & 0x3F));
            } else {
                *out++ = '?';
            }
        }
        // FUsed moves to the end of what was written, which the earlier Room call made sure would
        // fit.
        FUsed = static_cast<std::size_t>(reinterpret_cast<char*>(out) - FBuffer.data());
    }
    // A text in an element of its own, kept whole with blanks at either end.
    void TextElement(QStringView text)
    {
        const auto blank = [](QChar c) { return c == u' ' || c == u'\t' || c == u'\n' || c == u'\r'; };
        // Without xml:space="preserve" a reader may trim blanks at either end. An empty text takes
        // a plain "<t>".
        if (!text.isEmpty() && (blank(text.front()) || blank(text.back())))
            *this << "<t xml:space=\"preserve\">";
        else
            *this << "<t>";
        Text(text);
        *this << "</t>";
    }
    void Piece()
    {
        // Called after each row: once PieceSize bytes have gathered, they go to the archive, so
        // the buffer stays near PieceSize bytes.
        if (FUsed >= PieceSize)
            Flush();
    }
    void Flush()
    {
        // Every part ends with Flush before the next Part starts, because these bytes go to
        // whichever zip entry is open. A Markup has no destructor that hands them on.
        FZip.Write(QByteArrayView(FBuffer.data(), static_cast<qsizetype>(FUsed)));
        FUsed = 0;
    }

private:
    static constexpr std::size_t Reserve = 4096;

    // Where the next bytes go, with room for this many; what came before is handed on first when
    // the buffer is full.
    char* Room(std::size_t bytes)
    {
        // When a request doesn't fit, what is buffered goes out first. A request larger than the
        // whole buffer grows it: a 32767-unit text asks for 7 * 32767 = 229369 bytes against 65536
        // + 4096 = 69632, and the buffer keeps the larger size afterwards.
        if (FUsed + bytes > FBuffer.size()) {
            Flush();
            if (bytes > FBuffer.size())
                FBuffer.resize(bytes);
        }
        return FBuffer.data() + FUsed;
    }
    void Put(const char* text, std::size_t size)
    {
        std::memcpy(Room(size), text, size);
        FUsed += size;
    }

    ZipWriter& FZip;
    std::vector<char> FBuffer;
    // The bytes buffered and not yet handed to FZip.
    std::size_t FUsed = 0;
};

// Header starts every part; the namespaces below are written into several of them.
constexpr char Header[] = "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n";
constexpr char MainNamespace[] = "http://schemas.openxmlformats.org/spreadsheetml/2006/main";
constexpr char RelationNamespace[] = "http://schemas.openxmlformats.org/officeDocument/2006/relationships";

// Writes one workbook: the constructor prepares the styles, names and row total, and Write emits
// every part once. FSheets is held by reference, so the caller's vector must outlive the writer.
class WorkbookWriter
{
public:
    WorkbookWriter(const std::vector<const SheetRows*>& sheets, QIODevice& device)
        : FSheets(sheets), FZip(device)
    {
        // One style per distinct number format of the columns, in the order they are met.
        for (const SheetRows* sheet : FSheets) {
            // Formats are shared across sheets. If sheet 1 has the formats "0.00" and general, and
            // sheet 2 has "0.00" and "#,##0", then FFormats becomes ["0.00", "#,##0"] and the
            // column styles are [3, 0] and [3, 4].
            std::vector<int> styles;
            for (const SheetColumn& column : sheet->Columns()) {
                const QString format = ExcelNumberFormat(column.Format);
                int style = 0;
                if (!format.isEmpty()) {
                    auto found = FFormatStyles.constFind(format);
                    if (found == FFormatStyles.constEnd()) {
                        found = FFormatStyles.insert(format, FirstFormatStyle + static_cast<int>(FFormats.size()));
                        FFormats.push_back(format);
                    }
                    style = *found;
                }
                styles.push_back(style);
            }
            FColumnStyles.push_back(std::move(styles));
        }
        // Names are unique in a workbook: a repeated one gets a number.
        std::set<QString> taken;
        for (const SheetRows* sheet : FSheets) {
            QString name = ExcelSheetName(sheet->Name());
            // Names are compared case-folded, so "Data" and "data" collide. Each try rebuilds from
            // the base name, cut so the name with its suffix stays within 31 characters: a second
            // "Data" becomes "Data (2)" and a third "Data (3)".
            for (int n = 2; taken.count(name.toCaseFolded()) > 0; ++n) {
                const QString suffix = QStringLiteral(" (%1)").arg(n);
                name = ExcelSheetName(sheet->Name()).left(31 - suffix.size()) + suffix;
            }
            taken.insert(name.toCaseFolded());
            FNames.push_back(name);
        }
        for (const SheetRows* sheet : FSheets)
            FTotalRows += sheet->RowCount();
    }

    void Write()
    {
        // Each part opens a zip entry that the next one closes. Finish closes the last entry and
        // writes the archive's directory, so nothing can be written after it.
        ContentTypes();
        Relations();
        Workbook();
        WorkbookRelations();
        Styles();
        for (std::size_t sheet = 0; sheet < FSheets.size(); ++sheet)
            Worksheet(sheet);
        FZip.Finish();
    }

private:
    void Part(const char* name)
    {
        FZip.StartEntry(QByteArray(name));
    }

    void ContentTypes()
    {
        Part("[Content_Types].xml");
        Markup out(FZip);
        out << Header
            << "<Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\">"
               "<Default Extension=\"rels\" ContentType=\"application/vnd.openxmlformats-package.relationships+xml\"/>"
               "<Default Extension=\"xml\" ContentType=\"application/xml\"/>"
               "<Override PartName=\"/xl/workbook.xml\" "
               "ContentType=\"application/vnd.openxmlformats-officedocument.spreadsheetml.sheet.main+xml\"/>"
               "<Override PartName=\"/xl/styles.xml\" "
               "ContentType=\"application/vnd.openxmlformats-officedocument.spreadsheetml.styles+xml\"/>";
        // There is one override per worksheet, named sheet1.xml onwards; these are the same names
        // WorkbookRelations points to and Worksheet writes.
        for (std::size_t sheet = 0; sheet < FSheets.size(); ++sheet)
            out << "<Override PartName=\"/xl/worksheets/sheet" << sheet + 1
                << ".xml\" ContentType=\"application/vnd.openxmlformats-officedocument.spreadsheetml.worksheet+xml\"/>";
        out << "</Types>";
        out.Flush();
    }

    void Relations()
    {
        Part("_rels/.rels");
        Markup out(FZip);
        out << Header << "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
            << "<Relationship Id=\"rId1\" Type=\"" << RelationNamespace
            << "/officeDocument\" Target=\"xl/workbook.xml\"/></Relationships>";
        out.Flush();
    }

    void Workbook()
    {
        Part("xl/workbook.xml");
        Markup out(FZip);
        out << Header << "<workbook xmlns=\"" << MainNamespace << "\" xmlns:r=\"" << RelationNamespace << "\">"
            << "<bookViews><workbookView/></bookViews><sheets>";
        for (std::size_t sheet = 0; sheet < FSheets.size(); ++sheet) {
            out << "<sheet name=\"";
            // The name goes into an attribute, so double quotes, tabs and line feeds are escaped
            // as well.
            out.Text(FNames[sheet], true);
            // sheetId and the relationship id are both the 1-based position, matching rId1 … rIdN
            // in the workbook relations.
            out << "\" sheetId=\"" << sheet + 1 << "\" r:id=\"rId" << sheet + 1 << "\"/>";
        }
        out << "</sheets></workbook>";
        out.Flush();
    }

    void WorkbookRelations()
    {
        Part("xl/_rels/workbook.xml.rels");
        Markup out(FZip);
        out << Header << "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">";
        for (std::size_t sheet = 0; sheet < FSheets.size(); ++sheet)
            out << "<Relationship Id=\"rId" << sheet + 1 << "\" Type=\"" << RelationNamespace
                << "/worksheet\" Target=\"worksheets/sheet" << sheet + 1 << ".xml\"/>";
        // The styles take the id after the sheets, rId(N + 1) for N sheets.
        out << "<Relationship Id=\"rId" << FSheets.size() + 1 << "\" Type=\"" << RelationNamespace
            << "/styles\" Target=\"styles.xml\"/></Relationships>";
        out.Flush();
    }

    void Styles()
    {
        Part("xl/styles.xml");
        Markup out(FZip);
        out << Header << "<styleSheet xmlns=\"" << MainNamespace << "\">";
        // There is one number format more than were collected: the date format comes first with
        // FirstCustomFormat, then format k with FirstCustomFormat + 1 + k.
        out << "<numFmts count=\"" << FFormats.size() + 1 << "\">";
        const auto numberFormat = [&out](std::size_t id, const QString& code) {
            out << "<numFmt numFmtId=\"" << id << "\" formatCode=\"";
            out.Text(code, true);
            out << "\"/>";
        };
        numberFormat(FirstCustomFormat, DateFormat);
        for (std::size_t k = 0; k < FFormats.size(); ++k)
            numberFormat(FirstCustomFormat + 1 + k, FFormats[k]);
        out << "</numFmts>"
               "<fonts count=\"2\"><font><sz val=\"11\"/><name val=\"Calibri\"/><family val=\"2\"/></font>"
               "<font><b/><sz val=\"11\"/><name val=\"Calibri\"/><family val=\"2\"/></font></fonts>"
               "<fills count=\"2\"><fill><patternFill patternType=\"none\"/></fill>"
               "<fill><patternFill patternType=\"gray125\"/></fill></fills>"
               "<borders count=\"1\"><border><left/><right/><top/><bottom/><diagonal/></border></borders>"
               "<cellStyleXfs count=\"1\"><xf numFmtId=\"0\" fontId=\"0\" fillId=\"0\" borderId=\"0\"/></cellStyleXfs>";
        // With two collected formats there are five xf entries: 0 is plain and 1 uses the bold
        // font 1. The loop below runs up to FFormats.size() inclusive, because its first pass is
        // the date, so it adds 2 with id 164, 3 with 165 and 4 with 166.
        out << "<cellXfs count=\"" << FFormats.size() + FirstFormatStyle << "\">"
            << "<xf numFmtId=\"0\" fontId=\"0\" fillId=\"0\" borderId=\"0\" xfId=\"0\"/>"
            << "<xf numFmtId=\"0\" fontId=\"1\" fillId=\"0\" borderId=\"0\" xfId=\"0\" applyFont=\"1\"/>";
        for (std::size_t k = 0; k <= FFormats.size(); ++k)
            out << "<xf numFmtId=\"" << FirstCustomFormat + k
                << "\" fontId=\"0\" fillId=\"0\" borderId=\"0\" xfId=\"0\" applyNumberFormat=\"1\"/>";
        out << "</cellXfs><cellStyles count=\"1\"><cellStyle name=\"Normal\" xfId=\"0\" builtinId=\"0\"/>"
               "</cellStyles><dxfs count=\"0\"/><tableStyles count=\"0\"/></styleSheet>";
        out.Flush();
    }

    void Worksheet(std::size_t index)
    {
        const SheetRows& sheet = *FSheets[index];
        // A list whose rows are known only once the lists before it are written is checked again.
        CheckSize(sheet);
        const std::vector<SheetColumn>& columns = sheet.Columns();
        const std::vector<int>& styles = FColumnStyles[index];
        // Column letters are made once per sheet, not once per cell.
        std::vector<QByteArray> letters;
        for (std::size_t column = 0; column < columns.size(); ++column)
            letters.push_back(ColumnLetters(column));

        Part(QByteArray("xl/worksheets/sheet" + QByteArray::number(static_cast<qulonglong>(index + 1)) + ".xml")
                 .constData());
        Markup out(FZip);
        out << Header << "<worksheet xmlns=\"" << MainNamespace << "\" xmlns:r=\"" << RelationNamespace << "\">";
        out << "<dimension ref=\"A1";
        // The range covers the titles and every row: 3 columns and 10 rows give "A1:C11". A list
        // without columns keeps "A1".
        if (!columns.empty())
            out << ":" << letters.back() << sheet.RowCount() + 1;
        out << "\"/>";
        out << "<sheetViews><sheetView ";
        if (index == 0)
            out << "tabSelected=\"1\" ";
        // The pane freezes the title row, so the rows scroll from A2 while row 1 stays in place.
        out << "workbookViewId=\"0\"><pane ySplit=\"1\" topLeftCell=\"A2\" activePane=\"bottomLeft\" "
               "state=\"frozen\"/><selection pane=\"bottomLeft\"/></sheetView></sheetViews>"
               "<sheetFormatPr defaultRowHeight=\"15\"/>";
        if (!columns.empty()) {
            out << "<cols>";
            for (std::size_t column = 0; column < columns.size(); ++column) {
                out << "<col min=\"" << column + 1 << "\" max=\"" << column + 1 << "\" width=\"";
                out.Number(ColumnWidth(columns[column].Width));
                out << "\" customWidth=\"1\"/>";
            }
            out << "</cols>";
        }

        out << "<sheetData><row r=\"1\">";
        for (std::size_t column = 0; column < columns.size(); ++column) {
            // Titles are checked even when empty, and an empty title writes no cell at all.
            CheckText(columns[column].Title, 1, column);
            if (columns[column].Title.isEmpty())
                continue;
            out << "<c r=\"" << letters[column] << "1\" s=\"" << static_cast<std::size_t>(TitleStyle)
                << "\" t=\"inlineStr\"><is>";
            out.TextElement(columns[column].Title);
            out << "</is></c>";
        }
        out << "</row>";

        // The title row is 1, so after the increment below the first data row gets 2.
        std::size_t row = 1;
        sheet.ForEachRow([&](const SheetCellView* cells) {
            ++row;
            // Every cell names its place: a reader may not count the cells of a row for it.
            char digits[24];
            // The row number is formatted once and reused in every cell reference of the row.
            const auto rowDigits = QByteArrayView(digits, std::to_chars(digits, digits + sizeof digits, row).ptr - digits);
            out << "<row r=\"" << rowDigits << "\">";
            const auto start = [&](std::size_t column) {
                out << "<c r=\"" << letters[column] << rowDigits << "\"";
            };
            for (std::size_t column = 0; column < columns.size(); ++column) {
                // cells is read at every column index, so ForEachRow must give one view per
                // column.
                const SheetCellView& cell = cells[column];
                // Values a workbook can't hold as numbers or dates (a date before 1900, a number that
                // isn't finite) are written as the text the grid shows for them.
                QStringView text;
                std::optional<double> number;
                // Numbers take the column's style, dates replace it with DateStyle below, and
                // texts carry no style.
                int style = styles[column];
                switch (cell.Kind) {
                case SheetCellKind::Empty:
                    continue;
                case SheetCellKind::Text:
                    CheckText(cell.Text, row, column);
                    text = cell.Text;
                    break;
                case SheetCellKind::Number:
                    if (std::isfinite(cell.Number))
                        number = cell.Number;
                    else
                        text = cell.Shown;
                    break;
                case SheetCellKind::Date:
                    number = ExcelDaySerial(cell.Date);
                    style = DateStyle;
                    if (!number)
                        text = cell.Shown;
                    break;
                }
                // A number with style 0 omits the s attribute and shows in the general format. A
                // text that turns out empty, including an empty shown text, writes no cell.
                if (number) {
                    start(column);
                    if (style != 0)
                        out << " s=\"" << static_cast<std::size_t>(style) << "\"";
                    out << "><v>";
                    out.Number(*number);
                    out << "</v></c>";
                } else if (!text.isEmpty()) {
                    start(column);
                    out << " t=\"inlineStr\"><is>";
                    out.TextElement(text);
                    out << "</is></c>";
                }
            }
            out << "</row>";
            out.Piece();
            // FDone counts rows across all sheets. With 10000 rows in total, progress is reported
            // after rows 4096 and 8192, each time against 10000.
            if (++FDone % ProgressStep == 0)
                ReportProgress(static_cast<qint64>(FDone), static_cast<qint64>(FTotalRows));
        });
        out << "</sheetData><pageMargins left=\"0.7\" right=\"0.7\" top=\"0.75\" bottom=\"0.75\" header=\"0.3\" "
               "footer=\"0.3\"/></worksheet>";
        out.Flush();
    }

    const std::vector<const SheetRows*>& FSheets;
    ZipWriter FZip;
    std::vector<QString> FFormats; // the number formats; format k has the style FirstFormatStyle + k
    // Each collected format's style, so a format met again reuses the same style.
    QHash<QString, int> FFormatStyles;
    std::vector<std::vector<int>> FColumnStyles; // per sheet and column
    // The unique names, one per sheet, in the order of FSheets.
    std::vector<QString> FNames;
    std::size_t FTotalRows = 0;
    std::size_t FDone = 0;
};

} // namespace

void WriteXlsx(const std::vector<const SheetRows*>& sheets, QIODevice& device)
{
    // Shapes are checked before the writer starts the archive, so a list that is too large leaves
    // the device untouched. Texts that are too long are found only while writing.
    CheckSizes(sheets);
    WorkbookWriter(sheets, device).Write();
}

void WriteXlsx(const std::vector<const SheetRows*>& sheets, const QString& fileName)
{
    // A list the format can't hold is refused before the file is touched.
    CheckSizes(sheets);
    WriteFileChecked(fileName, [&](QIODevice& device) { WorkbookWriter(sheets, device).Write(); });
}

void WriteXlsx(const SheetRows& rows, const QString& fileName)
{
    // A single list becomes a workbook of one worksheet.
    WriteXlsx(std::vector<const SheetRows*>{&rows}, fileName);
}

void WriteXlsx(const Sheet& sheet, const QString& fileName)
{
    // SheetCellRows wraps the sheet so the row writer can read it.
    const SheetCellRows rows(sheet);
    WriteXlsx(rows, fileName);
}

void WriteXlsx(const std::vector<Sheet>& sheets, const QString& fileName)
{
    // Each sheet's shape is checked as its rows are made, before the file is touched.
    std::vector<SheetCellRows> rows;
    rows.reserve(sheets.size());
    for (const Sheet& sheet : sheets)
        rows.emplace_back(sheet);
    // The pointers into rows stay valid because rows is fully built before they are taken and
    // lives until the write ends.
    std::vector<const SheetRows*> lists;
    lists.reserve(rows.size());
    for (const SheetCellRows& list : rows)
        lists.push_back(&list);
    WriteXlsx(lists, fileName);
}

} // namespace stumpex
