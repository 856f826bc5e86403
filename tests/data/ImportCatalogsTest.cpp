/*
 * Tests that TImportCatalogs reads lines of six comma-separated fields (association name and code,
 * enterprise name and code, district name and code) into three linked catalog tables. The fixture
 * seeds each table with one row under code 7 and builds a fresh importer over the tables for each
 * check. Tests read every row with the master link suspended, then check that the links and index
 * fields are set as before. A successful import replaces the seeded rows entirely. A faulty line
 * or an unreadable file throws Error and leaves all three tables exactly as seeded.
 */
#include "CatalogTestSupport.h"

#include "data/ImportCatalogs.h"
#include "platform/values/Error.h"
#include "platform/text/TextCodec.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

using namespace stumpex;
using stumpex::test::LocationTables;
using stumpex::test::ShownLines;
using stumpex::test::TempFolder;

namespace {

// Three linked location catalogs holding a small place list, and an importer on them.
class ImportCatalogsTest : public ::testing::Test
{
protected:
    // The seed rows let each failure test prove that nothing was written, since no successful
    // import keeps a code-7 row.
    ImportCatalogsTest()
    {
        CatalogText::Read(*FTables.GPLHO, u"7;Старое;", QStringLiteral("fixture"));
        CatalogText::Read(*FTables.Forestry, u"7;1;Старый лесхоз;", QStringLiteral("fixture"));
        CatalogText::Read(*FTables.SubForestry, u"7;1;1;Старое лесничество;", QStringLiteral("fixture"));
        // Puts the association cursor on its only row, so the linked detail tables present the
        // seeded children of that row.
        FTables.GPLHO->Cursor().First();
    }

    // A new importer over the same three tables, so each loop iteration of the failure test starts
    // from its own importer.
    TImportCatalogs Importer()
    {
        return TImportCatalogs(*FTables.GPLHO, *FTables.Forestry, *FTables.SubForestry);
    }

    // Every row of a table, whatever its link.
    static QStringList AllLines(DataTable& table)
    {
        // While the guard lives, the table's master link is lifted so ShownLines sees the rows of
        // every master. Its destruction puts the link back, which ExpectLinked then verifies.
        const MasterLinkSuspension unlinked(table);
        return ShownLines(table);
    }

    // Called after a failed import: one seeded row must remain in each table, and the links must
    // be restored.
    void ExpectUntouched()
    {
        EXPECT_EQ(AllLines(*FTables.GPLHO), QStringList{QStringLiteral("7;Старое;")});
        EXPECT_EQ(AllLines(*FTables.Forestry), QStringList{QStringLiteral("7;1;Старый лесхоз;")});
        EXPECT_EQ(AllLines(*FTables.SubForestry), QStringList{QStringLiteral("7;1;1;Старое лесничество;")});
        ExpectLinked();
    }

    // Enterprises follow the association cursor by GPLHOID and are ordered by name within it.
    // Districts follow the enterprise cursor by both parent codes. Any suspension during an import
    // must restore exactly these settings.
    void ExpectLinked()
    {
        EXPECT_EQ(FTables.Forestry->Master(), &FTables.GPLHO->Cursor());
        EXPECT_EQ(FTables.Forestry->MasterFields(), QStringLiteral("GPLHOID"));
        EXPECT_EQ(FTables.Forestry->IndexFieldNames(), QStringLiteral("GPLHOID;Name"));
        EXPECT_EQ(FTables.SubForestry->Master(), &FTables.Forestry->Cursor());
        EXPECT_EQ(FTables.SubForestry->MasterFields(), QStringLiteral("GPLHOID;ForestryID"));
        EXPECT_EQ(FTables.SubForestry->IndexFieldNames(), QStringLiteral("GPLHOID;ForestryID;Name"));
    }

    LocationTables FTables;
};

// One example import: the file text, the expected summary message, and the expected rows of each
// catalog written as "codes;name;".
struct ImportCase
{
    const char* name;
    const char16_t* text;
    const char16_t* message;
    QStringList associations;
    QStringList enterprises;
    QStringList districts;
};

class ImportExamplesTest : public ImportCatalogsTest, public ::testing::WithParamInterface<ImportCase>
{
};

TEST_P(ImportExamplesTest, AddsEachKeyOnceAndCountsIt)
{
    const ImportCase& item = GetParam();
    TImportCatalogs importer = Importer();
    // The text is encoded in Windows-1251, so these cases go through the decoding used for a file
    // without a byte order mark.
    importer.LoadFromBytes(test::Cp1251(QString::fromUtf16(item.text)), QStringLiteral("import.txt"));

    EXPECT_EQ(importer.Message(), QString::fromUtf16(item.message));
    EXPECT_EQ(AllLines(*FTables.GPLHO), item.associations);
    EXPECT_EQ(AllLines(*FTables.Forestry), item.enterprises);
    EXPECT_EQ(AllLines(*FTables.SubForestry), item.districts);
    ExpectLinked();
}

// Case one: both lines share association 1 and enterprise 2 but differ in district code (3 and 4),
// so the counts are 1, 1 and 2, and CRLF endings are accepted. Case two: a repeated key keeps the
// names from its first line, and a last line without a newline still counts. Case three:
// enterprise 2 under associations 1 and 5 gives two enterprises, so the parent code is part of the
// key. Case five: blanks around codes are tolerated, but names keep their blanks, and fields after
// the sixth are ignored.
INSTANTIATE_TEST_SUITE_P(
    ImportCatalogs, ImportExamplesTest,
    ::testing::Values(ImportCase{"TwoDistrictsOfOneEnterprise",
                                 u"А,1,Б,2,В,3\r\nА,1,Б,2,Г,4\r\n",
                                 u"Импортировано ГПЛХО 1, лесхозов 1, лесничеств 2",
                                 {QStringLiteral("1;А;")},
                                 {QStringLiteral("1;2;Б;")},
                                 {QStringLiteral("1;2;3;В;"), QStringLiteral("1;2;4;Г;")}},
                      ImportCase{"FirstNameOfAKeyIsKept",
                                 u"А,1,Б,2,В,3\nД,1,Е,2,Ж,3",
                                 u"Импортировано ГПЛХО 1, лесхозов 1, лесничеств 1",
                                 {QStringLiteral("1;А;")},
                                 {QStringLiteral("1;2;Б;")},
                                 {QStringLiteral("1;2;3;В;")}},
                      ImportCase{"SameEnterpriseCodeUnderTwoAssociations",
                                 u"А,1,Б,2,В,3\nД,5,Е,2,Ж,3\n",
                                 u"Импортировано ГПЛХО 2, лесхозов 2, лесничеств 2",
                                 {QStringLiteral("1;А;"), QStringLiteral("5;Д;")},
                                 {QStringLiteral("1;2;Б;"), QStringLiteral("5;2;Е;")},
                                 {QStringLiteral("1;2;3;В;"), QStringLiteral("5;2;3;Ж;")}},
                      ImportCase{
                          "EmptyFile", u"", u"Импортировано ГПЛХО 0, лесхозов 0, лесничеств 0", {}, {}, {}},
                      ImportCase{"FieldsAfterTheSixthAndBlanksAroundCodes",
                                 u" А , 1 ,Б,2,В ,3,лишнее,x",
                                 u"Импортировано ГПЛХО 1, лесхозов 1, лесничеств 1",
                                 {QStringLiteral("1; А ;")},
                                 {QStringLiteral("1;2;Б;")},
                                 {QStringLiteral("1;2;3;В ;")}}),
    [](const ::testing::TestParamInfo<ImportCase>& param) { return std::string(param.param.name); });

TEST_F(ImportCatalogsTest, FaultyLineStopsTheImportNamingItAndLeavesTheCatalogsAsTheyWere)
{
    struct Case
    {
        const char16_t* text;
        const char16_t* message;
    };
    const Case cases[] = {
        // A comma inside a name shifts the code fields.
        {u"А,1,Б,2,В,3\nОбъединение, северное,2,Лесхоз,1,Лесничество,1\n",
         u"Строка 2 файла «места.txt»: код ГПЛХО « северное» не является целым числом."},
        {u"А,1,Б,2,В", u"Строка 1 файла «места.txt»: полей в строке: 5, а нужно не меньше 6 полей, "
                       u"разделенных знаком «,»."},
        {u"А,1,Б,2,В,3\n\nА,1,Б,2,Г,4\n",
         u"Строка 2 файла «места.txt»: пустая строка, а нужно не меньше 6 полей, разделенных знаком «,»."},
        {u"А,1,Б,0x2,В,3", u"Строка 1 файла «места.txt»: код лесхоза «0x2» не является целым числом."},
        {u"А,1,Б,2,В,3.5", u"Строка 1 файла «места.txt»: код лесничества «3.5» не является целым числом."},
        {u"А,1,Б,2,В,", u"Строка 1 файла «места.txt»: код лесничества «» не является целым числом."},
        {u"А,4294967297,Б,2,В,3",
         u"Строка 1 файла «места.txt»: код ГПЛХО «4294967297» слишком велик."},
    };
    for (const Case& item : cases) {
        TImportCatalogs importer = Importer();
        try {
            importer.LoadFromBytes(EncodeText(QString::fromUtf16(item.text), TextEncoding::Utf8),
                                   QStringLiteral("места.txt"));
            // Reached only when LoadFromBytes returns without throwing.
            ADD_FAILURE() << "no error for " << QString::fromUtf16(item.text).toStdString();
        } catch (const Error& error) {
            EXPECT_EQ(error.Message(), QString::fromUtf16(item.message));
        }
        // Checked after every case, whether or not it threw, with the links back in place.
        ExpectUntouched();
    }
}

// A missing file throws Error before any table changes.
TEST_F(ImportCatalogsTest, FileThatCannotBeReadLeavesTheCatalogsAsTheyWere)
{
    TempFolder temp;
    TImportCatalogs importer = Importer();
    EXPECT_THROW(importer.LoadFromFile(temp.Path(QStringLiteral("missing.txt"))), Error);
    ExpectUntouched();
}

// The same line written as Windows-1251, UTF-8 and UTF-16LE must decode to the same names. Each
// pass overwrites places.txt and reimports, which replaces the rows of the previous pass.
TEST_F(ImportCatalogsTest, FileIsReadByItsByteOrderMarkOrElseInWindows1251)
{
    TempFolder temp;
    const QString line =
        QStringLiteral("Гродненское ГПЛХО,4,Новогрудский лесхоз,3,Новогрудское лесничество,1\r\n");
    for (const QByteArray& bytes : {test::Cp1251(line), EncodeText(line, TextEncoding::Utf8),
                                    EncodeText(line, TextEncoding::Utf16LE)}) {
        const QString file = temp.Write(QStringLiteral("places.txt"), bytes);
        TImportCatalogs importer = Importer();
        importer.LoadFromFile(file);
        EXPECT_EQ(AllLines(*FTables.SubForestry),
                  QStringList{QStringLiteral("4;3;1;Новогрудское лесничество;")});
        EXPECT_EQ(AllLines(*FTables.GPLHO), QStringList{QStringLiteral("4;Гродненское ГПЛХО;")});
    }
}

// ShownLines without a suspension shows what the restored links present. Under association 2,
// Березовый (code 2) comes before Яблоневый (code 1). Districts 1, 3 and 2 appear as Ближнее,
// Заречное, Озерное: name order, not code order.
TEST_F(ImportCatalogsTest, AfterTheImportTheDetailsFollowTheirMastersAgainInNameOrder)
{
    TImportCatalogs importer = Importer();
    importer.LoadFromBytes(EncodeText(u"Север,2,Яблоневый,1,Ясное,1\n"
                                      u"Юг,1,Ясеневый,1,Дальнее,1\n"
                                      u"Север,2,Березовый,2,Озерное,2\n"
                                      u"Север,2,Березовый,2,Ближнее,1\n"
                                      u"Север,2,Березовый,2,Заречное,3\n",
                                      TextEncoding::Utf8),
                           QStringLiteral("places.txt"));

    // Associations keep the order of the file.
    EXPECT_EQ(ShownLines(*FTables.GPLHO), (QStringList{QStringLiteral("2;Север;"), QStringLiteral("1;Юг;")}));
    // The detail tables follow this cursor, so it must be on association 2 before enterprises are
    // read.
    FTables.GPLHO->Cursor().First();
    EXPECT_EQ(ShownLines(*FTables.Forestry),
              (QStringList{QStringLiteral("2;2;Березовый;"), QStringLiteral("2;1;Яблоневый;")}));
    FTables.Forestry->Cursor().First();
    EXPECT_EQ(ShownLines(*FTables.SubForestry),
              (QStringList{QStringLiteral("2;2;1;Ближнее;"), QStringLiteral("2;2;3;Заречное;"),
                           QStringLiteral("2;2;2;Озерное;")}));
    // Moving to association 1 (Юг) switches both detail levels to its single enterprise and
    // district.
    FTables.GPLHO->Cursor().Next();
    EXPECT_EQ(ShownLines(*FTables.Forestry), QStringList{QStringLiteral("1;1;Ясеневый;")});
    EXPECT_EQ(ShownLines(*FTables.SubForestry), QStringList{QStringLiteral("1;1;1;Дальнее;")});
}

TEST_F(ImportCatalogsTest, CountsDescribeTheLastImport)
{
    TImportCatalogs importer = Importer();
    // Keys here are associations (1), enterprises (1,1) and (1,2), and districts (1,1,1), (1,1,2)
    // and (1,2,1), so the counts are 1, 2 and 3.
    importer.LoadFromBytes("A,1,B,1,C,1\nA,1,B,1,D,2\nA,1,E,2,F,1\n", QStringLiteral("a.txt"));
    EXPECT_EQ(importer.GPLHOCount(), 1);
    EXPECT_EQ(importer.ForestryCount(), 2);
    EXPECT_EQ(importer.SubForestryCount(), 3);

    // A second load on the same importer replaces every row and recounts from zero, leaving only
    // district C.
    importer.LoadFromBytes("A,1,B,1,C,1\n", QStringLiteral("b.txt"));
    EXPECT_EQ(importer.Message(), QStringLiteral("Импортировано ГПЛХО 1, лесхозов 1, лесничеств 1"));
    EXPECT_EQ(AllLines(*FTables.SubForestry), QStringList{QStringLiteral("1;1;1;C;")});
}

} // namespace
