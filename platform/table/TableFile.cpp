/*
 * Reads and writes a table's rows in the binary layout described in the header. Save streams the
 * schema and then each row through Writer, which collects little-endian bytes and hands them to
 * the device in chunks. Loading parses the whole file from memory through Reader. ReadSchema
 * matches the file's fields to the table's, then ReadRows appends the rows through TableAppender.
 * Saving keeps the table's controls frozen and its master link suspended, and restores the
 * cursor's bookmark afterwards. Loading checks the schema and the row count before any row is
 * removed, so a file that fails there leaves the table as it was.
 */
#include "platform/table/TableFile.h"

#include "platform/table/DataTable.h"
#include "platform/table/TableAppender.h"
#include "platform/values/Error.h"
#include "platform/text/FileBytes.h"
#include "platform/text/FileWrite.h"

#include <QtEndian>

#include <algorithm>
#include <bit>
#include <cstring>
#include <limits>

namespace stumpex::TableFile {

namespace {

// The first four bytes of every file; ReadSchema rejects anything else as not a table file.
constexpr char Magic[4] = {'S', 'T', 'B', 'L'};
constexpr std::uint16_t FormatVersion = 1;
// Checked once after each row, so the buffer passes 65536 bytes by up to one row before it is
// written out.
constexpr qsizetype FlushSize = 1 << 16;
// The largest catalog of a whole country's forestry takes a few hundred kilobytes. A row may take
// a single byte in the file and some sixty in memory, so this limit is what keeps a damaged or
// foreign file from taking gigabytes.
constexpr qint64 MaxTableFileSize = qint64(8) << 20;

// Dates are stored as day counts from this day: 1899-12-31 is 1 and 1899-12-29 is -1.
const QDate DayZero(1899, 12, 30);

// ---- Writing ----

class Writer
{
public:
    explicit Writer(QIODevice& device) : FDevice(device) {}

    void Bytes(const char* data, qsizetype size) { FBuffer.append(data, size); }
    void U8(std::uint8_t value) { FBuffer.append(static_cast<char>(value)); }
    // Writes sizeof(T) bytes low byte first on any host, so uint16 1 becomes the bytes 01 00.
    template <typename T> void Number(T value)
    {
        char bytes[sizeof(T)];
        qToLittleEndian(value, bytes);
        FBuffer.append(bytes, sizeof(T));
    }
    // Texts take a 4-byte length and field names a 2-byte one. The 2-byte length is cut to 16
    // bits, so the caller must check that the size fits, as Save does for names.
    void Utf8(const QByteArray& bytes, bool wide)
    {
        if (wide)
            Number(static_cast<std::uint32_t>(bytes.size()));
        else
            Number(static_cast<std::uint16_t>(bytes.size()));
        FBuffer.append(bytes);
    }
    void FlushIfFull()
    {
        if (FBuffer.size() >= FlushSize)
            Flush();
    }
    void Flush()
    {
        if (FBuffer.isEmpty())
            return;
        // A short write throws with the device's own error text, and the buffer is kept.
        if (FDevice.write(FBuffer) != FBuffer.size())
            throw Error(QStringLiteral("Не удается записать таблицу: %1").arg(FDevice.errorString()));
        FBuffer.clear();
    }

private:
    QIODevice& FDevice;
    QByteArray FBuffer;
};

// The value must hold the alternative of the field's type, or std::get throws
// std::bad_variant_access; Save calls this only for non-empty values.
void WriteValue(Writer& out, FieldType type, const FieldValue& value)
{
    switch (type) {
    case FieldType::Integer:
        out.Number(std::get<std::int32_t>(value));
        break;
    case FieldType::Double:
        // Written as its raw 64-bit pattern, so NaN and -0 read back bit for bit.
        out.Number(std::bit_cast<std::uint64_t>(std::get<double>(value)));
        break;
    case FieldType::Money:
        out.Number(std::get<Money>(value).Units());
        break;
    case FieldType::Date: {
        // Counted as qint64 first: a date too far from DayZero for an int32 throws here instead of
        // wrapping.
        const qint64 day = DayZero.daysTo(std::get<QDate>(value));
        if (day < std::numeric_limits<std::int32_t>::min() || day > std::numeric_limits<std::int32_t>::max())
            throw Error(QStringLiteral("Дата %1 не может быть записана в таблицу.")
                            .arg(std::get<QDate>(value).toString(Qt::ISODate)));
        out.Number(static_cast<std::int32_t>(day));
        break;
    }
    case FieldType::Boolean:
        out.U8(std::get<bool>(value) ? 1 : 0);
        break;
    case FieldType::Text: {
        out.Utf8(std::get<QString>(value).toUtf8(), true);
        break;
    }
    }
}

// ---- Reading ----

// The file's bytes with a read position; every read checks what is left first.
class Reader
{
public:
    Reader(const QByteArray& bytes, const QString& displayName) : FBytes(bytes), FName(displayName) {}

    qsizetype Left() const { return FBytes.size() - FPosition; }

    // [[noreturn]] lets callers use it as the whole body of an if guard.
    [[noreturn]] void Damaged(const QString& what) const
    {
        throw Error(QStringLiteral("Файл таблицы «%1» повреждён: %2.").arg(FName, what));
    }

    // Returns a pointer into the file's bytes that stays valid while they live. A negative size
    // counts as damage too.
    const char* Take(qsizetype size)
    {
        if (size < 0 || size > Left())
            Damaged(QStringLiteral("файл обрывается"));
        const char* data = FBytes.constData() + FPosition;
        FPosition += size;
        return data;
    }
    template <typename T> T Number() { return qFromLittleEndian<T>(Take(sizeof(T))); }
    std::uint8_t U8() { return static_cast<std::uint8_t>(*Take(1)); }

private:
    // Held by reference: the byte array must outlive the Reader, as LoadBytes's argument does.
    const QByteArray& FBytes;
    QString FName;
    qsizetype FPosition = 0;
};

struct FileField
{
    FieldType type = FieldType::Integer;
    QString name;
    int target = -1; // field of the table that takes its values, -1: skipped
};

// Nothing in the table is touched here. Each table field claims the first unclaimed file field
// with its type and name (case ignored). With duplicate names in the file, the later ones stay at
// -1 and are skipped. A table field with no match throws.
std::vector<FileField> ReadSchema(Reader& in, const DataTable& table, const QString& displayName)
{
    if (in.Left() < 4 || std::memcmp(in.Take(4), Magic, 4) != 0)
        in.Damaged(QStringLiteral("это не файл таблицы"));
    const auto version = in.Number<std::uint16_t>();
    if (version != FormatVersion)
        throw Error(QStringLiteral("Файл таблицы «%1» записан в неизвестной версии формата (%2).")
                        .arg(displayName)
                        .arg(version));
    const auto count = in.Number<std::uint16_t>();
    // Type, text size and an empty name's length are the least a field takes. Checking the count
    // against what is left comes before the reserve, so 65535 fields need at least 458745 bytes.
    constexpr qsizetype SmallestField = 1 + 4 + 2;
    if (count * SmallestField > in.Left())
        in.Damaged(QStringLiteral("полей больше, чем помещается в файле"));
    std::vector<FileField> fields;
    fields.reserve(count);
    for (int i = 0; i < count; ++i) {
        FileField field;
        const std::uint8_t type = in.U8();
        if (type < static_cast<std::uint8_t>(FieldType::Integer) ||
            type > static_cast<std::uint8_t>(FieldType::Text))
            in.Damaged(QStringLiteral("неизвестный тип поля (%1)").arg(type));
        field.type = static_cast<FieldType>(type);
        (void)in.Number<std::int32_t>(); // text size of the writer's table; the reader's own applies
        const auto length = in.Number<std::uint16_t>();
        const char* name = in.Take(length);
        field.name = QString::fromUtf8(name, length);
        fields.push_back(std::move(field));
    }
    for (int target = 0; target < table.FieldCount(); ++target) {
        const FieldDef& def = table.Fields()[static_cast<std::size_t>(target)];
        bool found = false;
        for (FileField& field : fields) {
            if (field.target < 0 && field.type == def.Type &&
                field.name.compare(def.Name, Qt::CaseInsensitive) == 0) {
                field.target = target;
                found = true;
                break;
            }
        }
        if (!found)
            throw Error(QStringLiteral("В файле таблицы «%1» нет поля «%2» нужного типа.")
                            .arg(displayName, def.Name));
    }
    return fields;
}

// Reads one value of the file into the row being appended; a value of a field the table does not
// have is passed over.
void ReadInto(Reader& in, TableAppender& rows, const FileField& field)
{
    const int target = field.target;
    switch (field.type) {
    case FieldType::Integer: {
        const auto value = in.Number<std::int32_t>();
        if (target >= 0)
            rows.SetInteger(target, value);
        return;
    }
    case FieldType::Double: {
        const auto value = std::bit_cast<double>(in.Number<std::uint64_t>());
        if (target >= 0)
            rows.SetDouble(target, value);
        return;
    }
    case FieldType::Money: {
        const auto value = in.Number<std::int64_t>();
        if (target >= 0)
            rows.SetMoney(target, Money::FromUnits(value));
        return;
    }
    case FieldType::Date: {
        const auto value = in.Number<std::int32_t>();
        if (target >= 0)
            rows.SetDate(target, DayZero.addDays(value));
        return;
    }
    case FieldType::Boolean: {
        const bool value = in.U8() != 0;
        if (target >= 0)
            rows.SetBoolean(target, value);
        return;
    }
    case FieldType::Text: {
        // Compared as unsigned 64-bit before the cast, so a huge length cannot turn negative as a
        // qsizetype.
        const std::uint32_t length = in.Number<std::uint32_t>();
        if (length > static_cast<std::uint64_t>(in.Left()))
            in.Damaged(QStringLiteral("текст длиннее, чем остаток файла"));
        const char* bytes = in.Take(static_cast<qsizetype>(length));
        if (target >= 0)
            rows.SetText(target, QString::fromUtf8(bytes, static_cast<qsizetype>(length)));
        return;
    }
    }
}

void ReadRows(Reader& in, DataTable& table, const std::vector<FileField>& fields, std::uint32_t count)
{
    // With no fields a row would take no bytes and no row count could be checked, so only zero
    // rows are accepted; this also keeps flagBytes from being 0 in the division below.
    if (fields.empty()) {
        if (count != 0)
            in.Damaged(QStringLiteral("строки без полей"));
        return;
    }
    // One flag bit per field, rounded up: 10 fields take 2 bytes.
    const qsizetype flagBytes = static_cast<qsizetype>((fields.size() + 7) / 8);
    // Each row takes its null flags at least: room is taken for no more rows than the file can hold.
    const auto expected = std::min<std::uint64_t>(count, static_cast<std::uint64_t>(in.Left() / flagBytes));
    // The values go straight into the table's storage; a row cut short by a damage is not kept.
    TableAppender rows(table, static_cast<std::size_t>(expected));
    for (std::uint32_t row = 0; row < count; ++row) {
        const char* flags = in.Take(flagBytes);
        rows.BeginRow();
        for (std::size_t i = 0; i < fields.size(); ++i) {
            // A set bit i%8 in byte i/8 marks field i as null, and a null value takes no bytes in
            // the file.
            if ((static_cast<unsigned char>(flags[i / 8]) >> (i % 8) & 1U) == 0)
                ReadInto(in, rows, fields[i]);
        }
        rows.EndRow();
    }
    // Rows already ended stay in the table even when trailing bytes make the file count as
    // damaged.
    if (in.Left() != 0)
        in.Damaged(QStringLiteral("после последней строки есть лишние данные"));
}

// Puts the table's own cursor back on the first row and refreshes its views once, also after a damage.
class LoadScope
{
public:
    // FFreeze is built first and destroyed last, so First() in the destructor body runs while the
    // controls are still frozen.
    explicit LoadScope(DataTable& table) : FFreeze(table), FTable(table) {}
    ~LoadScope() { FTable.Cursor().First(); }
    LoadScope(const LoadScope&) = delete;
    LoadScope& operator=(const LoadScope&) = delete;

private:
    ControlsFreeze FFreeze;
    DataTable& FTable;
};

} // namespace

// If writing throws, GotoBookmark is skipped, but the suspension and the freeze are still undone
// by their destructors.
void Save(DataTable& table, QIODevice& device)
{
    ControlsFreeze freeze(table);
    const Bookmark current = table.Cursor().GetBookmark();
    {
        // Scoped so that the master link is back in force before the cursor returns to its
        // bookmark.
        MasterLinkSuspension suspension(table);
        Writer out(device);
        out.Bytes(Magic, 4);
        out.Number(FormatVersion);
        out.Number(static_cast<std::uint16_t>(table.FieldCount()));
        for (const FieldDef& field : table.Fields()) {
            out.U8(static_cast<std::uint8_t>(field.Type));
            // Only text fields carry a size; others write 0, and ReadSchema ignores this number
            // either way.
            out.Number(static_cast<std::int32_t>(field.Type == FieldType::Text ? field.Size : 0));
            QByteArray name = field.Name.toUtf8();
            if (name.size() > std::numeric_limits<std::uint16_t>::max())
                throw Error(QStringLiteral("Имя поля «%1» слишком длинное.").arg(field.Name.left(40)));
            out.Utf8(name, false);
        }
        const TableCursor& cursor = table.Cursor();
        const int rows = cursor.RecordCount();
        const int fieldCount = table.FieldCount();
        out.Number(static_cast<std::uint32_t>(rows));
        const auto flagBytes = static_cast<qsizetype>((fieldCount + 7) / 8);
        RowValues values = table.NewRow();
        QByteArray flags;
        for (int row = 0; row < rows; ++row) {
            cursor.ValuesAt(row, values);
            // fill resizes as well as zeroes, so with 10 fields a null field 9 sets bit 1 of the
            // second byte.
            flags.fill('\0', flagBytes);
            for (int field = 0; field < fieldCount; ++field) {
                // Alternative 0 of FieldValue is the empty value.
                if (values.Value(field).index() == 0)
                    flags[field / 8] = static_cast<char>(flags[field / 8] | (1 << (field % 8)));
            }
            out.Bytes(flags.constData(), flags.size());
            for (int field = 0; field < fieldCount; ++field) {
                const FieldValue& value = values.Value(field);
                if (value.index() != 0)
                    WriteValue(out, table.Fields()[static_cast<std::size_t>(field)].Type, value);
            }
            out.FlushIfFull();
        }
        // Writes whatever is left below FlushSize; the device stays open.
        out.Flush();
    }
    table.Cursor().GotoBookmark(current);
}

void Save(DataTable& table, const QString& fileName)
{
    WriteFileChecked(
        fileName,
        [&](QIODevice& device) {
            try {
                Save(table, device);
            } catch (const Error& error) {
                // An Error from the device save is thrown again with the file's name in front. The
                // third argument is the message format passed to WriteFileChecked for the failures
                // it reports itself.
                throw Error(
                    QStringLiteral("Не удается записать файл таблицы «%1». %2").arg(fileName, error.Message()));
            }
        },
        QStringLiteral("Не удается записать файл таблицы «%1»: %2."));
}

void LoadBytes(DataTable& table, const QByteArray& bytes, const QString& displayName)
{
    Reader in(bytes, displayName);
    const std::vector<FileField> fields = ReadSchema(in, table, displayName);
    // Read before LoadScope, so a file that ends right after its schema fails with the old rows
    // still in place.
    const auto count = in.Number<std::uint32_t>();
    // Up to here nothing was touched; from here on, the rows read before a damage stay.
    LoadScope scope(table);
    table.RemoveAll();
    ReadRows(in, table, fields, count);
}

void Load(DataTable& table, QIODevice& device, const QString& displayName)
{
    // readAll takes everything the device has left, with none of the size limit that loading by
    // file name applies.
    LoadBytes(table, device.readAll(), displayName);
}

void Load(DataTable& table, const QString& fileName)
{
    // Files over 8 MiB (8388608 bytes) come back as a FileReadProblem and are reported before any
    // parsing.
    const FileContent content = ReadRegularFile(fileName, MaxTableFileSize);
    if (content.Problem != FileReadProblem::None)
        throw Error(QStringLiteral("Не удается прочитать файл таблицы «%1»: %2.")
                        .arg(fileName, FileReadProblemText(content.Problem, MaxTableFileSize)));
    LoadBytes(table, content.Bytes, fileName);
}

} // namespace stumpex::TableFile
