// Runs the built stumpex-cli on documents and reads what it prints.
#include "CliRun.h"
#include "DocumentTestSupport.h"
#include "support/TestSupport.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>

#include <gtest/gtest.h>

#include <limits>

using namespace stumpex;
using namespace stumpex::test;
using namespace Qt::StringLiterals;

namespace {

// The names of the first object's keys after the given key of the top level, in the printed order.
QStringList KeysOfFirst(const QByteArray& json, const char* array)
{
    // The search starts at the array's key, as printed with a colon, a space and an opening
    // bracket. The span then runs from the first opening brace to the first closing brace, so it
    // covers exactly one object only while the values hold no braces and no objects inside it.
    const qsizetype from = json.indexOf('"' + QByteArray(array) + "\": [");
    const qsizetype open = json.indexOf('{', from);
    const qsizetype close = json.indexOf('}', open);
    QStringList keys;
    // The pattern matches only names of ASCII letters and underscores followed by a quote, a colon
    // and a space. Text values are therefore skipped, but the pattern depends on the dumper's
    // spacing.
    static const QRegularExpression key(QStringLiteral(R"re("([A-Za-z_]+)": )re"));
    auto matches = key.globalMatch(QString::fromUtf8(json.mid(open, close - open)));
    while (matches.hasNext())
        keys.append(matches.next().captured(1));
    return keys;
}

QStringList FieldNames(const std::vector<FieldDef>& fields)
{
    QStringList names;
    for (const FieldDef& field : fields)
        names.append(field.Name);
    return names;
}

class CliDumpTest : public ::testing::Test
{
protected:
    TempFolder FTemp;
};

// One cut sets every kind of value the dump must carry unchanged: fixed-point money, the smallest
// 64-bit integer, a NaN date, a double that prints with seventeen digits, the largest and the
// smallest doubles, Cyrillic text and a true flag.
TEST_F(CliDumpTest, PrintsEveryFieldOfBothTablesAsJson)
{
    CutRecord cut;
    cut.ID = 2;
    // Money fields count ten-thousandths, so 12345000 / 10000 prints as 1234.5000, with all four
    // places kept.
    cut.Cost = 12345000; // 1234.5
    cut.ToPay = -5000;   // -0.5
    // The smallest int64 divided by 10000 prints as -922337203685477.5808, which shows that the
    // sign and the last digits survive the scaling.
    cut.AverageCost = std::numeric_limits<std::int64_t>::min();
    cut.TicketDate = std::numeric_limits<double>::quiet_NaN();
    cut.Allowed = 0.1 + 0.2;
    cut.Actual = 1e300;
    cut.Over = 5e-324;
    cut.Customer = u"ООО «Лес»"_s;
    cut.HardAccessed = true;
    // The second cut and the species lines differ only in what is set here; anything left unset
    // keeps the value its record type gives it.
    CutRecord other;
    other.ID = 1;
    LineRecord pine;
    pine.ID = 2;
    LineRecord spruce;
    spruce.ID = 1;
    spruce.Spices = u"Ель"_s;
    spruce.HasValue = 1;
    LineRecord birch;
    birch.ID = 2;
    birch.Spices = u"Берёза"_s;

    // A note in UTF-8 with control characters, quotes and a backslash.
    const QString note = u"a\"b\\c\nd\te\u0001f ё"_s;
    // The cuts are given in the order 2, 1, and the dump must keep that order, while the lines
    // come back sorted.
    QByteArray file = Document(2, {cut, other}, {pine, spruce, birch});
    {
        // Put the note's bytes in place of the first cut's note.
        StxBytes first;
        // The cut is serialized again on its own, only to learn its byte size, so that the note's
        // offset can be counted from the record's end.
        cut.AppendTo(first, 2);
        // The offset holds only while the fields that AppendTo writes after the note keep their
        // byte widths.
        const qsizetype noteAt = 40 + first.Size() - 38 - 32 - 4 - EncodeWindows1251(cut.Note).size();
        StxBytes replacement;
        replacement.TextBytes("\xEF\xBB\xBF" + note.toUtf8());
        // The replaced span is the note as AppendTo wrote it, four bytes plus its Windows-1251
        // bytes. The replacement is the same field written by TextBytes with a UTF-8 byte-order
        // mark and text that Windows-1251 cannot hold.
        file.replace(noteAt, 4 + EncodeWindows1251(cut.Note).size(), replacement.Bytes());
    }
    const QString path = FTemp.Write(u"doc.stx"_s, file);

    const CliRun run = RunCli({u"dump"_s, path});
    ASSERT_EQ(run.status, 0) << run.err.toStdString();
    EXPECT_TRUE(run.err.isEmpty());
    QJsonParseError error;
    // Passing the error object is what lets the next assertion print the JSON parser's reason when
    // the output is malformed.
    const QJsonDocument json = QJsonDocument::fromJson(run.out, &error);
    ASSERT_EQ(error.error, QJsonParseError::NoError) << error.errorString().toStdString();

    const QJsonObject top = json.object();
    EXPECT_EQ(top.value(u"version"_s).toInt(), 2);
    const QJsonArray cuts = top.value(u"cuts"_s).toArray();
    const QJsonArray lines = top.value(u"lines"_s).toArray();
    ASSERT_EQ(cuts.size(), 2);
    ASSERT_EQ(lines.size(), 3);

    const QJsonObject first = cuts[0].toObject();
    EXPECT_EQ(first.value(u"ID"_s).toInt(), 2); // as the file gives them
    EXPECT_EQ(cuts[1].toObject().value(u"ID"_s).toInt(), 1);
    EXPECT_EQ(first.value(u"Cost"_s).toString(), u"1234.5000");
    EXPECT_EQ(first.value(u"ToPay"_s).toString(), u"-0.5000");
    EXPECT_EQ(first.value(u"AverageCost"_s).toString(), u"-922337203685477.5808");
    // A NaN date has no JSON number, so it must come out as null.
    EXPECT_TRUE(first.value(u"TicketDate"_s).isNull());
    // CalcDate, ID_CUTKIND and Discount are never set in this test, so these checks pin the values
    // the record carries by default.
    EXPECT_EQ(first.value(u"CalcDate"_s).toString(), u"2024-01-11");
    EXPECT_EQ(first.value(u"Allowed"_s).toDouble(), 0.1 + 0.2);
    EXPECT_EQ(first.value(u"Actual"_s).toDouble(), 1e300);
    EXPECT_EQ(first.value(u"Over"_s).toDouble(), 5e-324);
    EXPECT_EQ(first.value(u"Customer"_s).toString(), u"ООО «Лес»");
    EXPECT_EQ(first.value(u"Note"_s).toString(), note);
    EXPECT_EQ(first.value(u"HardAccessed"_s), QJsonValue(true));
    EXPECT_EQ(first.value(u"Polluted"_s), QJsonValue(false));
    EXPECT_EQ(first.value(u"ID_CUTKIND"_s).toInt(), 5);
    EXPECT_EQ(first.value(u"Discount"_s).toDouble(), 12.5);
    // The raw text is searched because parsing would hide how the double was printed. 0.1 + 0.2
    // has to appear with all seventeen significant digits to read back as the same value.
    EXPECT_TRUE(run.out.contains("\"Allowed\": 0.30000000000000004"));
    // The control character U+0001 in the note has to be written as a JSON escape and not as a raw
    // byte.
    EXPECT_TRUE(run.out.contains("\\u0001"));

    // Lines by cut and then by name.
    const QStringList order = {lines[0].toObject().value(u"Spices"_s).toString(),
                               lines[1].toObject().value(u"Spices"_s).toString(),
                               lines[2].toObject().value(u"Spices"_s).toString()};
    // Spruce belongs to cut 1, so it comes first. Within cut 2, Берёза sorts before pine's default
    // name Сосна.
    EXPECT_EQ(order, (QStringList{u"Ель"_s, u"Берёза"_s, u"Сосна"_s}));
    const QJsonObject valued = lines[0].toObject();
    EXPECT_EQ(valued.value(u"HasValue"_s), QJsonValue(true));
    EXPECT_EQ(valued.value(u"VolumeCrown"_s).toDouble(), 5.5);
    EXPECT_EQ(valued.value(u"TaxesBig"_s).toString(), u"15.0000");

    // Every field under its name, in the tables' order.
    EXPECT_EQ(KeysOfFirst(run.out, "cuts"), FieldNames(CutsFieldDefs()));
    EXPECT_EQ(KeysOfFirst(run.out, "lines"), FieldNames(SpicesFieldDefs()));
}

TEST_F(CliDumpTest, AnEmptyDocumentHasEmptyArrays)
{
    // A document with no records of either table must still print both arrays. For the lines, only
    // the array's presence is checked.
    const QString path = FTemp.Write(u"empty.stx"_s, Document(2, {}, {}));
    const CliRun run = RunCli({u"dump"_s, path});
    ASSERT_EQ(run.status, 0) << run.err.toStdString();
    const QJsonObject top = QJsonDocument::fromJson(run.out).object();
    EXPECT_EQ(top.value(u"version"_s).toInt(), 2);
    EXPECT_TRUE(top.value(u"cuts"_s).toArray().isEmpty());
    EXPECT_TRUE(top.value(u"lines"_s).isArray());
}

TEST_F(CliDumpTest, AFileThatCannotBeReadIsAnErrorWithStatusOne)
{
    const QString missing = FTemp.Path(u"нет.stx"_s);
    // Cutting the last 20 bytes off a one-cut document yields a file that opens but ends early.
    const QString damaged = FTemp.Write(u"damaged.stx"_s, Document(2, {CutRecord{}}, {}).chopped(20));
    const QString text = FTemp.Write(u"text.stx"_s, "just text");
    // Only the start of each message is fixed; for a damaged file the reason follows the colon.
    const std::pair<QString, QString> cases[] = {
        {missing, QStringLiteral("Не удается открыть файл «%1»: файл не найден.").arg(missing)},
        {damaged, QStringLiteral("Файл «%1» повреждён: ").arg(damaged)},
        {text, QStringLiteral("Файл «%1» не является документом").arg(text)},
    };
    for (const auto& [path, message] : cases) {
        const CliRun run = RunCli({u"dump"_s, path});
        EXPECT_EQ(run.status, 1) << path.toStdString();
        EXPECT_TRUE(run.err.startsWith(message)) << run.err.toStdString();
        // On a failure nothing may reach standard output, so a caller never parses a half-written
        // dump.
        EXPECT_TRUE(run.out.isEmpty());
    }
}

TEST_F(CliDumpTest, AWrongCommandLineShowsTheUsageWithStatusTwo)
{
    // The four cases are no arguments, a command without its file, two files, and an unknown
    // command.
    const QStringList cases[] = {{}, {u"dump"_s}, {u"dump"_s, u"a.stx"_s, u"b.stx"_s}, {u"frobnicate"_s}};
    for (const QStringList& arguments : cases) {
        const CliRun run = RunCli(arguments);
        EXPECT_EQ(run.status, 2) << arguments.join(u' ').toStdString();
        // An unknown command is named before the usage.
        const QString first = arguments.value(0) == u"frobnicate" ? u"неизвестная команда: frobnicate\n"_s : QString();
        EXPECT_TRUE(run.err.startsWith(first + u"Использование:"_s)) << run.err.toStdString();
        EXPECT_TRUE(run.err.contains(u"stumpex-cli dump ФАЙЛ.stx"));
    }
}

} // namespace
