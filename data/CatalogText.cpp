/*
 * Reads and writes catalogs as ';'-separated text lines, and supplies the line splitting, messages
 * and value formatting that readers of such files share. Export walks the table's cursor from
 * first row to last, building one string, then encodes and writes it in one go. Read does the
 * reverse: it parses every line into rows first and only then replaces the table's contents.
 * FieldText and ExportLine fix the shape that Read accepts back. SplitLines and LineError give
 * every reader the same line numbers.
 */
#include "CatalogText.h"

#include "platform/text/FileBytes.h"
#include "platform/text/FileWrite.h"

#include "platform/text/DateText.h"
#include "platform/values/Error.h"
#include "platform/text/NumberFormat.h"
#include "platform/text/TextCodec.h"

#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <vector>

using namespace Qt::Literals::StringLiterals;

namespace stumpex::CatalogText {

namespace {

// Pieces quoted in a message are cut to this many characters, so that a damaged file with an
// enormous line still gives a message one can read.
constexpr qsizetype QuotedLength = 80;

} // namespace

QByteArray ReadFile(const QString& fileName)
{
    // An empty result becomes an Error naming the file; the bytes are moved out of the optional
    // rather than copied.
    std::optional<QByteArray> bytes = ReadFileUpTo(fileName, MaxFileSize);
    if (!bytes)
        throw Error(u"Файл «%1» не найден."_s.arg(fileName));
    return *std::move(bytes);
}

QStringList SplitLines(QStringView text)
{
    QStringList lines;
    qsizetype start = 0;
    const qsizetype size = text.size();
    // Example: "a\r\nb\n" gives "a" at the CR, skips the LF, gives "b" at the LF, and with start
    // equal to size adds no third line; "a\r\r" gives "a" and "".
    for (qsizetype i = 0; i < size; ++i) {
        const QChar c = text[i];
        if (c != u'\r' && c != u'\n')
            continue;
        lines.append(text.sliced(start, i - start).toString());
        if (c == u'\r' && i + 1 < size && text[i + 1] == u'\n')
            ++i;
        start = i + 1;
    }
    if (start < size)
        lines.append(text.sliced(start).toString());
    return lines;
}

QString LineError(qsizetype lineNumber, const QString& displayName, const QString& what)
{
    // The two-argument arg fills %2 and %3 in one pass, so a '%' sequence inside the file name is
    // not filled by what.
    return u"Строка %1 файла «%2»: %3"_s.arg(lineNumber).arg(displayName, what);
}

QString Quoted(QStringView text)
{
    if (text.size() <= QuotedLength)
        return text.toString();
    // A 100-character piece becomes its first 80 characters plus '…', 81 in all.
    return text.left(QuotedLength).toString() + u'…';
}

QString FieldText(const FieldValue& value)
{
    struct Visitor
    {
        QString operator()(std::monostate) const { return {}; }
        QString operator()(std::int32_t v) const { return QString::number(v); }
        QString operator()(double v) const { return FormatGeneral(v); }
        QString operator()(const Money& v) const { return FormatPattern(v, u"0.####"); }
        // An invalid date writes nothing, the same as an empty field.
        QString operator()(const QDate& v) const { return v.isValid() ? FormatShortDate(v) : QString(); }
        QString operator()(bool v) const { return v ? u"True"_s : u"False"_s; }
        QString operator()(const QString& v) const { return v; }
    };
    return std::visit(Visitor{}, value);
}

QString ExportLine(const TableCursor& cursor)
{
    QString line;
    const int count = cursor.Table().FieldCount();
    // The separator follows every field, the last included: a row of 5, an empty field and "Pine"
    // writes "5;;Pine;".
    for (int field = 0; field < count; ++field) {
        line += FieldText(cursor.Value(field));
        line += u';';
    }
    return line;
}

void Export(DataTable& table, const QString& fileName)
{
    QString text;
    {
        // The freeze lives only in this block, so views resume before the encoding and the write,
        // which may throw.
        const ControlsFreeze freeze(table);
        TableCursor& cursor = table.Cursor();
        cursor.First();
        while (!cursor.Eof()) {
            text += ExportLine(cursor);
            text += u"\r\n";
            cursor.Next();
        }
    }
    const QByteArray bytes = EncodeWindows1251(text);
    WriteFileChecked(fileName, bytes);
}

void Read(DataTable& table, QStringView text, const QString& displayName)
{
    const int fieldCount = table.FieldCount();
    std::vector<RowValues> rows;
    const QStringList lines = SplitLines(text);
    for (qsizetype index = 0; index < lines.size(); ++index) {
        const QString& line = lines[index];
        // '#' counts only as the very first character, while blankness ignores whitespace. Skipped
        // lines still advance index, so a message gives the file's own line number.
        if (line.trimmed().isEmpty() || line.startsWith(u'#'))
            continue;
        // Every value is followed by ';': a ';' at the end closes the last value.
        const QStringView values = line.endsWith(u';') ? QStringView(line).chopped(1) : QStringView(line);
        // Example with two fields: "3;Birch;" and "3;Birch" both give two pieces, while
        // "3;Birch;;" gives three and is refused. A text value therefore cannot hold ';'.
        const QList<QStringView> pieces = values.split(u';');
        if (pieces.size() != fieldCount)
            throw Error(LineError(index + 1, displayName,
                                  u"ожидается полей: %1, а в строке их %2."_s.arg(
                                      QString::number(fieldCount), QString::number(pieces.size()))));
        RowValues row = table.NewRow();
        for (int field = 0; field < fieldCount; ++field) {
            const QStringView piece = pieces[field];
            const FieldDef& def = table.Fields()[static_cast<std::size_t>(field)];
            // Text pieces are stored untrimmed, exactly as written.
            if (def.Type == FieldType::Text) {
                row.Set(field, piece.toString());
                continue;
            }
            if (def.Type != FieldType::Integer)
                throw Error(LineError(index + 1, displayName,
                                      u"поле %1 не может быть прочитано из текста."_s.arg(def.Name)));
            // An empty integer piece leaves the field as NewRow made it.
            if (piece.isEmpty())
                continue;
            const auto number = ParseInt32(piece);
            if (!number)
                throw Error(LineError(
                    index + 1, displayName,
                    u"значение «%1» поля %2 не является целым числом."_s.arg(Quoted(piece), def.Name)));
            row.Set(field, *number);
        }
        rows.push_back(std::move(row));
    }

    // Every line has parsed by this point, so an Error thrown above has left the old rows
    // untouched.
    const ControlsFreeze freeze(table);
    table.RemoveAll();
    for (const RowValues& row : rows)
        table.Append(row);
    table.Cursor().First();
}

} // namespace stumpex::CatalogText
