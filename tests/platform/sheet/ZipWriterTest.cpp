// Zip archives read back by Python's zipfile, an implementation of the format of its own: every
// entry with its name and its bytes, whatever its size and however it compresses.
#include "platform/sheet/ZipWriter.h"
#include "support/PythonReader.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <QCryptographicHash>
#include <QFile>
#include <QJsonArray>
#include <QJsonObject>
#include <QRandomGenerator>

using namespace stumpex;
using stumpex::test::RunPythonJson;
using stumpex::test::TempFolder;
using namespace Qt::StringLiterals;

namespace {

// The script lists each entry as its name, its uncompressed size and the SHA-256 of the bytes
// zipfile decompresses. testzip gives the name of the first entry whose check fails, or None,
// which arrives here as JSON null.
constexpr char ListScript[] = R"PY(
import hashlib, json, sys, zipfile
with zipfile.ZipFile(sys.argv[1]) as archive:
    bad = archive.testzip()
    entries = [[info.filename, info.file_size, hashlib.sha256(archive.read(info)).hexdigest()]
               for info in archive.infolist()]
print(json.dumps({"bad": bad, "entries": entries}))
)PY";

} // namespace

TEST(ZipWriter, EveryEntryReadsBackWithItsNameAndBytes)
{
    // Three MiB of seeded random bytes leave the compressor almost nothing to gain. The fixed seed
    // 23 makes every run write the same bytes.
    QByteArray noise(3 << 20, '\0');
    QRandomGenerator random(23);
    for (char& byte : noise)
        byte = static_cast<char>(random.bounded(256));
    QByteArray markup;
    // Row markup is repeated until it passes 5 MiB, giving text that compresses well.
    for (int i = 0; markup.size() < (5 << 20); ++i)
        markup += "<row r=\"" + QByteArray::number(i) + "\"><c><v>" + QByteArray::number(i * 7) + "</v></c></row>";
    // A tiny entry, an empty one and two of several MiB, in the order the reader must list them
    // back.
    const std::vector<std::pair<QByteArray, QByteArray>> entries{
        {"[Content_Types].xml", "<Types/>"}, {"empty", {}}, {"xl/noise.bin", noise}, {"xl/sheet.xml", markup}};

    TempFolder temp;
    // A non-ASCII archive name, which both QFile here and the Python reader must open.
    const QString path = temp.Path(u"архив.zip"_s);
    {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        ZipWriter zip(file);
        for (const auto& [name, bytes] : entries) {
            // An empty entry gets no Write call at all. For the others, the pieces start at
            // offsets 0, 1, 5, 18, … with sizes 1, 4, 13, 40, …, and the last piece is clipped by
            // std::min to what is left.
            zip.StartEntry(name);
            // In pieces of every size, as markup comes.
            for (qsizetype at = 0, piece = 1; at < bytes.size(); at += piece, piece = piece * 3 + 1)
                zip.Write(QByteArrayView(bytes).sliced(at, std::min(piece, bytes.size() - at)));
        }
        // Finish runs before the QFile goes out of scope at the closing brace, so the file is
        // written and closed before Python opens it.
        zip.Finish();
    }
    const QJsonObject read = RunPythonJson(ListScript, {path}, 120000);
    EXPECT_TRUE(read.value(u"bad"_s).isNull()) << read.value(u"bad"_s).toString().toStdString();
    const QJsonArray listed = read.value(u"entries"_s).toArray();
    ASSERT_EQ(listed.size(), static_cast<qsizetype>(entries.size()));
    for (std::size_t i = 0; i < entries.size(); ++i) {
        const QJsonArray entry = listed[static_cast<qsizetype>(i)].toArray();
        EXPECT_EQ(entry[0].toString().toUtf8(), entries[i].first);
        EXPECT_EQ(entry[1].toInteger(), entries[i].second.size()) << entries[i].first.toStdString();
        EXPECT_EQ(entry[2].toString().toUtf8(),
                  QCryptographicHash::hash(entries[i].second, QCryptographicHash::Sha256).toHex())
            << entries[i].first.toStdString();
    }
    // The bound is 3 MiB plus about 1.67 MiB. The noise hardly shrinks, so this holds only if the
    // markup is stored at well under a third of its size.
    EXPECT_LT(QFile(path).size(), noise.size() + markup.size() / 3) << "the markup is compressed";
}
