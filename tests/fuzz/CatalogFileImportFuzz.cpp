// Arbitrary bytes as the two import files the catalog viewer takes whole: the species list (one
// name per line, in what its byte-order mark says or Windows-1251) and the forest types (UTF-8
// unless a byte-order mark says otherwise, damaged sequences included). The species import gives
// one row per line, each name as the catalog can hold it; the forest-type import either gives one
// row per line or fails with Error and leaves the catalog as it was.
#include "FuzzCheck.h"
#include "data/CatalogText.h"
#include "data/ForestryItems.h"
#include "platform/table/TableFile.h"
#include "platform/text/MessageBoxes.h"
#include "platform/text/TextCodec.h"
#include "platform/values/Error.h"

#include <QBuffer>
#include <QTemporaryDir>

#include <cstddef>
#include <cstdint>
#include <memory>

using namespace stumpex;
using namespace Qt::StringLiterals;

namespace {

std::unique_ptr<QTemporaryDir> Empty;
std::unique_ptr<TDMForestry> Module;

QByteArray Saved(DataTable& table)
{
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    TableFile::Save(table, buffer);
    return buffer.data();
}

void ImportSpices(const QByteArray& bytes)
{
    Module->ImportSpicesFromBytes(bytes);
    const QStringList lines = CatalogText::SplitLines(DecodeText(bytes).text);
    DataTable& table = Module->SpicesTable();
    Check(table.TotalCount() == lines.size());
    Check(Module->SpicesCloned().RecordCount() == lines.size());
    const int name = table.FieldIndex(u"Name");
    const int size = table.Fields()[static_cast<std::size_t>(name)].Size;
    // The rows stand in order of their names; each is its line as far as the field holds.
    QStringList names;
    TableCursor cursor(table);
    for (cursor.First(); !cursor.Eof(); cursor.Next()) {
        Check(cursor.IsNull(0));
        names.append(cursor.AsText(name));
    }
    // A name cut to the field never ends in the first half of a two-unit character.
    QStringList expected;
    for (const QString& line : lines) {
        QString held = line.left(size);
        if (line.size() > size && !held.isEmpty() && held.back().isHighSurrogate())
            held.chop(1);
        expected.append(held);
    }
    names.sort();
    expected.sort();
    Check(names == expected);
}

void ImportForestTypes(const QByteArray& bytes)
{
    DataTable& table = Module->ForestTypeTable();
    const QByteArray before = Saved(table);
    try {
        Check(Module->ImportCutNamesFromBytes(bytes, u"fuzz.txt"_s) == u"Done"_s);
    } catch (const Error& error) {
        Check(!error.Message().isEmpty());
        Check(Saved(table) == before);
        return;
    }
    // One row per line of the text as the import decodes it: a file without a mark is UTF-8.
    const DecodedText decoded = DecodeText(bytes);
    const QString text = decoded.encoding == TextEncoding::Windows1251 ? QString::fromUtf8(bytes) : decoded.text;
    Check(table.TotalCount() == CatalogText::SplitLines(text).size());
    Check(table.Cursor().RecNo() == (table.TotalCount() > 0 ? 0 : -1));
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    SetMessageHandlerForTesting([](const MessageRequest&) { return MessageButton::Ok; });
    // A program folder without catalogs: the module starts with empty ones (and says so, unheard).
    Empty = std::make_unique<QTemporaryDir>();
    Check(Empty->isValid());
    Module = std::make_unique<TDMForestry>(Empty->path(), Empty->filePath(u"none.ini"_s));
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    ImportSpices(bytes);
    ImportForestTypes(bytes);
    return 0;
}
