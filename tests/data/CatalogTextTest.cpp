/*
 * Tests the catalog text format: splitting text into lines, reading semicolon-separated rows into
 * a catalog table, exporting rows back to Windows-1251 text, and reading catalog files from disk.
 * Each test builds a fresh table with MakeCatalogTable, fills it through CatalogText::Read, and
 * checks it through the table's cursor or through ShownLines. The failure tests first load a known
 * row, so they can show that a failed Read or Export leaves the table's earlier contents as they
 * were.
 */
#include "CatalogTestSupport.h"

#include "data/CatalogSchemas.h"
#include "data/CatalogText.h"
#include "platform/values/Error.h"
#include "support/TestSupport.h"

#include <QFile>

#include <gtest/gtest.h>

using namespace stumpex;
using stumpex::test::ShownLines;
using stumpex::test::TempFolder;

namespace {

// One SplitLines case: the raw text and the lines it should split into.
struct SplitCase
{
    // A UTF-16 literal, so a case can hold lone '\r' and '\n' characters as they are; the test
    // turns it into a QString with fromUtf16.
    const char16_t* text;
    QStringList lines;
};

class SplitLinesTest : public ::testing::TestWithParam<SplitCase>
{
};

TEST_P(SplitLinesTest, LinesAsAnEditorShowsThem)
{
    EXPECT_EQ(CatalogText::SplitLines(QString::fromUtf16(GetParam().text)), GetParam().lines);
}

// Empty text gives no lines, and a final line break adds no empty line, yet a lone "\n" gives one
// empty line. Each of "\r", "\n" and "\r\n" ends one line, so "a\n\r\nb" has exactly one empty
// line between a and b, not two.
INSTANTIATE_TEST_SUITE_P(
    CatalogText, SplitLinesTest,
    ::testing::Values(SplitCase{u"", {}}, SplitCase{u"a", {QStringLiteral("a")}},
                      SplitCase{u"a\n", {QStringLiteral("a")}}, SplitCase{u"\n", {QString()}},
                      SplitCase{u"a\r\nb\r\n", {QStringLiteral("a"), QStringLiteral("b")}},
                      SplitCase{u"a\rb\n\nc",
                                {QStringLiteral("a"), QStringLiteral("b"), QString(), QStringLiteral("c")}},
                      SplitCase{u"a\n\r\nb", {QStringLiteral("a"), QString(), QStringLiteral("b")}}));

} // namespace

TEST(CatalogTextTest, ReadSkipsCommentsAndBlankLinesAndTakesEveryField)
{
    const auto table = MakeCatalogTable(Catalog::CutNames);
    CatalogText::Read(*table,
                      u"# виды рубок\n"
                      u"\n"
                      u"1;1;0;Сплошная рубка;Сплошная;\r\n"
                      u"   \n"
                      u"7;;1;Осветление;Осв\n",
                      QStringLiteral("CutNames.txt"));

    // Of the five lines, only the two data lines make rows: the '#' comment, the empty line and
    // the line of blanks add nothing.
    ASSERT_EQ(table->TotalCount(), 2);
    TableCursor& cursor = table->Cursor();
    cursor.First();
    EXPECT_EQ(cursor.AsInteger(u"ID_CUTNAME"), 1);
    EXPECT_EQ(cursor.AsText(u"NAME"), QStringLiteral("Сплошная рубка"));
    EXPECT_EQ(cursor.AsText(u"SHORT_NAME"), QStringLiteral("Сплошная"));
    cursor.Next();
    EXPECT_EQ(cursor.AsInteger(u"ID_CUTNAME"), 7);
    EXPECT_TRUE(cursor.IsNull(table->FieldIndex(u"ID_CUTGROUP")));  // an empty integer is an empty field
    EXPECT_EQ(cursor.AsText(u"SHORT_NAME"), QStringLiteral("Осв")); // the closing ';' may be left out
}

TEST(CatalogTextTest, ReadCutsTextsToTheirFieldSize)
{
    const auto table = MakeCatalogTable(Catalog::ForestType);
    // Both texts are longer than their fields, so Read keeps only the first 22 characters of NAME
    // and the first 5 of SHORT_NAME.
    CatalogText::Read(*table, u"25;Осоково-сфагновый сырой бор;ос-сфаг;", QStringLiteral("ForestType.txt"));

    table->Cursor().First();
    EXPECT_EQ(table->Cursor().AsText(u"NAME"), QStringLiteral("Осоково-сфагновый сыро")); // 22
    EXPECT_EQ(table->Cursor().AsText(u"SHORT_NAME"), QStringLiteral("ос-сф"));            // 5
}

TEST(CatalogTextTest, FaultyLineNamesItselfAndLeavesTheTableAlone)
{
    struct Case
    {
        const char16_t* text;
        const char16_t* message;
    };
    const Case cases[] = {
        {u"1;Брестское;\n2;Витебское;лишнее;\n",
         u"Строка 2 файла «GPLHO.txt»: ожидается полей: 2, а в строке их 3."},
        {u"# связи\n1;\n", u"Строка 2 файла «GPLHO.txt»: ожидается полей: 2, а в строке их 1."},
        {u"1;Брестское;\n\n\nx1;Витебское;\n",
         u"Строка 4 файла «GPLHO.txt»: значение «x1» поля GPLHOID не является целым числом."},
        {u"99999999999;Много;\n",
         u"Строка 1 файла «GPLHO.txt»: значение «99999999999» поля GPLHOID не является целым числом."},
    };
    for (const Case& item : cases) {
        const auto table = MakeCatalogTable(Catalog::GPLHO);
        // This earlier row must survive every failed Read, which shows that Read changes nothing
        // unless every line of the text is accepted.
        CatalogText::Read(*table, u"5;Было;", QStringLiteral("old"));
        try {
            CatalogText::Read(*table, QString::fromUtf16(item.text), QStringLiteral("GPLHO.txt"));
            ADD_FAILURE() << "no error for " << QString::fromUtf16(item.text).toStdString();
        } catch (const Error& error) {
            EXPECT_EQ(error.Message(), QString::fromUtf16(item.message));
        }
        EXPECT_EQ(ShownLines(*table), QStringList{QStringLiteral("5;Было;")});
    }
}

TEST(CatalogTextTest, ExportWritesEveryRowInWindows1251WithClosingSeparators)
{
    TempFolder temp;
    const auto table = MakeCatalogTable(Catalog::ForestType);
    CatalogText::Read(*table, u"3;Черничный;чер;\n7;Мох;ведь;\n9;;;", QStringLiteral("fixture"));
    RowValues row = table->NewRow();
    // Field 0 is the ID and field 1 the name. The third field stays empty, so its line exports as
    // "12;а;б;;".
    row.Set(0, 12);
    row.Set(1, QStringLiteral("а;б")); // a separator inside a text goes out as it stands
    table->Append(row);

    const QString file = temp.Path(QStringLiteral("types.txt"));
    CatalogText::Export(*table, file);

    // Every row ends with a separator and CRLF, and empty fields are kept, so the row "9;;;" goes
    // out as it came in.
    EXPECT_EQ(temp.Read(QStringLiteral("types.txt")),
              test::Cp1251(QStringLiteral("3;Черничный;чер;\r\n7;Мох;ведь;\r\n9;;;\r\n12;а;б;;\r\n")));
    // With four rows, RecNo 3 is the last one, so record numbers count from zero.
    EXPECT_EQ(table->Cursor().RecNo(), 3); // the cursor ends on the last row
}

TEST(CatalogTextTest, ExportOfAnEmptyTableGivesAnEmptyFileAndReplacesTheOldOne)
{
    TempFolder temp;
    const QString file = temp.Write(QStringLiteral("old.txt"), "old contents");
    const auto table = MakeCatalogTable(Catalog::ForestCategory);

    CatalogText::Export(*table, file);

    // Export truncates the target, so an empty table leaves a zero-byte file and nothing of the
    // old contents.
    EXPECT_EQ(temp.Read(QStringLiteral("old.txt")), QByteArray());
}

TEST(CatalogTextTest, ExportToAFolderThatIsAFileFails)
{
    TempFolder temp;
    temp.Write(QStringLiteral("blocker"), "x");
    const auto table = MakeCatalogTable(Catalog::ForestCategory);
    CatalogText::Read(*table, u"0;А;", QStringLiteral("fixture"));

    // "blocker" is a file, so no folder can hold out.txt. Export throws, and the table keeps its
    // row.
    EXPECT_THROW(CatalogText::Export(*table, temp.Path(QStringLiteral("blocker/out.txt"))), Error);
    EXPECT_EQ(ShownLines(*table), QStringList{QStringLiteral("0;А;")});
}

TEST(CatalogTextTest, ReadFileRefusesMissingAndOversizedFiles)
{
    TempFolder temp;
    const QString missing = temp.Path(QStringLiteral("missing.txt"));
    try {
        CatalogText::ReadFile(missing);
        FAIL() << "no error for a missing file";
    } catch (const Error& error) {
        EXPECT_EQ(error.Message(), QStringLiteral("Файл «%1» не найден.").arg(missing));
    }
    EXPECT_THROW(CatalogText::ReadFile(temp.Path()), Error); // a folder is no file

    // A sparse file just over the limit: refused without reading it.
    const QString huge = temp.Write(QStringLiteral("huge.txt"), "1;А;\n");
    // One byte past MaxFileSize is the smallest size that must be refused.
    ASSERT_TRUE(QFile::resize(huge, CatalogText::MaxFileSize + 1));
    try {
        CatalogText::ReadFile(huge);
        FAIL() << "no error for an oversized file";
    } catch (const Error& error) {
        EXPECT_TRUE(error.Message().contains(QStringLiteral("слишком велик"))) << error.what();
    }

    const QString small = temp.Write(QStringLiteral("small.txt"), "1;А;\n");
    // ReadFile returns the file's bytes as they are, without decoding them.
    EXPECT_EQ(CatalogText::ReadFile(small), QByteArray("1;А;\n"));
}
