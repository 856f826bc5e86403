#include "platform/sheet/CsvWriter.h"
#include "platform/values/Error.h"
#include "platform/sheet/XlsWriter.h"
#include "support/TestSupport.h"

#include <QLocale>

#include <gtest/gtest.h>

#include <QBuffer>

#include <functional>
#include <string>

using stumpex::CsvBytes;
using stumpex::Error;
using stumpex::Sheet;
using stumpex::SheetCell;
using stumpex::test::TempFolder;
using namespace Qt::StringLiterals;

namespace {

SheetCell Text(const QString& text)
{
    return {text, text};
}

// Two columns and two rows: a number shown with grouping, a date, texts with the characters
// that CSV must protect.
Sheet SmallSheet()
{
    Sheet sheet;
    sheet.Name = u"Доначисления"_s;
    sheet.Columns = {{u"Лесопользователь"_s, {}}, {u"Доначислено"_s, u"#,##0.00"_s}, {u"Дата"_s, {}}};
    sheet.Rows = {
        {Text(u"ООО \"Лес\"; филиал"_s), {1234.5, u"1 234,50"_s}, {QDate(2024, 3, 15), u"15.03.2024"_s}},
        {{std::monostate{}, {}}, {0.0, u"0,00"_s}, Text(u"две\r\nстроки"_s)},
    };
    return sheet;
}

TEST(CsvWriter, WritesBomQuotedCellsAndCrLfLines)
{
    const QByteArray expected =
        "\xEF\xBB\xBF" + u"\"Лесопользователь\";\"Доначислено\";\"Дата\"\r\n"
                         u"\"ООО \"\"Лес\"\"; филиал\";\"1 234,50\";\"15.03.2024\"\r\n"
                         u"\"\";\"0,00\";\"две\r\nстроки\"\r\n"_s.toUtf8();
    EXPECT_EQ(CsvBytes(SmallSheet()), expected);
}

TEST(CsvWriter, SheetWithoutRowsHasTheTitleLineOnly)
{
    Sheet sheet;
    sheet.Columns = {{u"Квартал"_s, {}}, {u"Выдел"_s, {}}};
    EXPECT_EQ(CsvBytes(sheet), "\xEF\xBB\xBF" + u"\"Квартал\";\"Выдел\"\r\n"_s.toUtf8());
}

TEST(CsvWriter, WritesTheShownTextNotTheValue)
{
    Sheet sheet;
    sheet.Columns = {{u"Год"_s, {}}};
    sheet.Rows = {{{2024.0, u"2 024 г."_s}}};
    EXPECT_EQ(CsvBytes(sheet), "\xEF\xBB\xBF" + u"\"Год\"\r\n\"2 024 г.\"\r\n"_s.toUtf8());
}

TEST(CsvWriter, NumbersGoWithoutThousandsSeparatorsTextsAsShown)
{
    // A spreadsheet reads "1 234 567,50" with the locale's group separator as text, not a number.
    const QString group = QLocale().groupSeparator();
    ASSERT_FALSE(group.isEmpty());
    Sheet sheet;
    sheet.Columns = {{u"Лесопользователь"_s, {}}, {u"Доначислено"_s, u"#,##0.00"_s}};
    sheet.Rows = {{Text(u"ООО"_s + group + u"Лес"_s), {1234567.5, u"1"_s + group + u"234"_s + group + u"567,50"_s}}};
    EXPECT_EQ(CsvBytes(sheet), "\xEF\xBB\xBF" + (u"\"Лесопользователь\";\"Доначислено\"\r\n\"ООО"_s + group +
                                                 u"Лес\";\"1234567,50\"\r\n"_s)
                                                    .toUtf8());
}

// A spreadsheet opening the file would run a text that starts like a formula: such texts get an
// apostrophe in front and show as text; numbers, negative ones too, stay as they are.
TEST(CsvWriter, TextsThatWouldStartAFormulaAreWrittenAsTextNumbersStayNumbers)
{
    const struct
    {
        SheetCell cell;
        QString written;
    } cases[] = {
        {Text(u"=HYPERLINK(\"http://x\";\"Лес\")"_s), u"\"'=HYPERLINK(\"\"http://x\"\";\"\"Лес\"\")\""_s},
        {Text(u"+7 900 123"_s), u"\"'+7 900 123\""_s},
        {Text(u"-2+3+cmd|' /C calc'!A0"_s), u"\"'-2+3+cmd|' /C calc'!A0\""_s},
        {Text(u"@SUM(A1:A9)"_s), u"\"'@SUM(A1:A9)\""_s},
        {Text(u"\t=1+1"_s), u"\"'\t=1+1\""_s},
        // The carriage return is a line break too: the line after it is guarded as well.
        {Text(u"\r=1+1"_s), u"\"'\r'=1+1\""_s},
        {Text(u"-5"_s), u"\"'-5\""_s}, // a text column's text, even if it looks like a number
        // Only the first character counts; an apostrophe already there is left alone.
        {Text(u"ООО =Лес="_s), u"\"ООО =Лес=\""_s},
        {Text(u" =1+1"_s), u"\" =1+1\""_s},
        {Text(u"'=1+1"_s), u"\"'=1+1\""_s},
        {Text(QString()), u"\"\""_s},
        {{std::monostate{}, QString()}, u"\"\""_s},
        // Every line of a text, as a program that takes each line for a row would start a cell there.
        {Text(u"ООО «Бор»\r\n=HYPERLINK(\"http://x\")"_s), u"\"ООО «Бор»\r\n'=HYPERLINK(\"\"http://x\"\")\""_s},
        {Text(u"первая\n+7 900\n-2+3\n@SUM(A1)"_s), u"\"первая\n'+7 900\n'-2+3\n'@SUM(A1)\""_s},
        {Text(u"старый Mac\r=1+1"_s), u"\"старый Mac\r'=1+1\""_s},
        {Text(u"таб\r\n\t=1+1"_s), u"\"таб\r\n'\t=1+1\""_s},
        {Text(u"=1\r\n=2"_s), u"\"'=1\r\n'=2\""_s},
        // Empty lines, lines that only hold the sign inside, and apostrophes already there stay.
        {Text(u"a\r\n\r\n=1"_s), u"\"a\r\n\r\n'=1\""_s},
        {Text(u"a\r\r=1"_s), u"\"a\r\r'=1\""_s},
        {Text(u"a\n b =1\n'=2"_s), u"\"a\n b =1\n'=2\""_s},
        {Text(u"две\r\nстроки"_s), u"\"две\r\nстроки\""_s},
        {{QDate(2024, 3, 15), u"15.03.2024"_s}, u"\"15.03.2024\""_s},
        // Numbers stay numbers.
        {{-1234.5, u"-1234,50"_s}, u"\"-1234,50\""_s},
        {{-0.5, u"-0,5"_s}, u"\"-0,5\""_s},
        {{7.0, u"+7"_s}, u"\"+7\""_s},
    };
    for (const auto& c : cases) {
        Sheet sheet;
        sheet.Columns = {{u"Ячейка"_s, {}}};
        sheet.Rows = {{c.cell}};
        EXPECT_EQ(CsvBytes(sheet), "\xEF\xBB\xBF" + (u"\"Ячейка\"\r\n"_s + c.written + u"\r\n"_s).toUtf8())
            << c.cell.Text.toStdString();
    }
    // A title is a text like any other.
    Sheet titled;
    titled.Columns = {{u"=Итого"_s, {}}};
    EXPECT_EQ(CsvBytes(titled), "\xEF\xBB\xBF" + u"\"'=Итого\"\r\n"_s.toUtf8());
}

TEST(CsvWriter, RowWithWrongCellCountIsRefused)
{
    Sheet sheet = SmallSheet();
    sheet.Rows[1].pop_back();
    try {
        CsvBytes(sheet);
        FAIL() << "a row with a missing cell was written";
    } catch (const Error& error) {
        EXPECT_TRUE(error.Message().contains(u"строке 2"_s)) << error.what();
    }
}

TEST(CsvWriter, DeviceThatRefusesWritingGivesError)
{
    QBuffer buffer;
    ASSERT_TRUE(buffer.open(QIODevice::ReadOnly));
    EXPECT_THROW(stumpex::WriteCsv(SmallSheet(), buffer), Error);
}

// ---- Writing files: the same guarantees for both export formats ----

struct ExportFormat
{
    const char* name;
    std::function<void(const Sheet&, const QString&)> write;
    std::function<QByteArray(const Sheet&)> bytes;
};

void PrintTo(const ExportFormat& format, std::ostream* os)
{
    *os << format.name;
}

class ExportFile : public ::testing::TestWithParam<ExportFormat>
{
protected:
    // The message of the error that writing the file gives, after checking that it names the file.
    QString ErrorWriting(const QString& fileName)
    {
        try {
            GetParam().write(SmallSheet(), fileName);
        } catch (const Error& error) {
            EXPECT_TRUE(error.Message().contains(fileName)) << error.what();
            return error.Message();
        }
        ADD_FAILURE() << "writing " << fileName.toStdString() << " reported success";
        return {};
    }

    TempFolder FTemp;
};

TEST_P(ExportFile, WritesTheSameBytesIntoTheFile)
{
    const QString path = FTemp.Path(u"Экспорт доначислений.out"_s);
    GetParam().write(SmallSheet(), path);
    EXPECT_EQ(FTemp.Read(u"Экспорт доначислений.out"_s), GetParam().bytes(SmallSheet()));
}

TEST_P(ExportFile, ReplacesALongerOldFileWhole)
{
    const QString path = FTemp.Write(u"old.out"_s, QByteArray(200000, 'x'));
    GetParam().write(SmallSheet(), path);
    EXPECT_EQ(FTemp.Read(u"old.out"_s), GetParam().bytes(SmallSheet()));
}

TEST_P(ExportFile, MissingFolderGivesErrorNamingTheFile)
{
    const QString message = ErrorWriting(FTemp.Path(u"нет такой папки/Экспорт.out"_s));
    EXPECT_TRUE(message.contains(u"не найдена"_s)) << message.toStdString();
}

TEST_P(ExportFile, FolderThatIsAFileGivesErrorNamingTheFile)
{
    const QString blocker = FTemp.Write(u"blocker"_s, "not a folder");
    ErrorWriting(blocker + u"/Экспорт.out"_s);
    EXPECT_EQ(FTemp.Read(u"blocker"_s), QByteArray("not a folder"));
}

TEST_P(ExportFile, TargetThatIsAFolderGivesErrorAndStays)
{
    FTemp.Write(u"folder/inside.txt"_s, "kept");
    ErrorWriting(FTemp.Path(u"folder"_s));
    EXPECT_EQ(FTemp.Read(u"folder/inside.txt"_s), QByteArray("kept"));
}

TEST_P(ExportFile, RefusedSheetLeavesTheOldFileUntouched)
{
    const QString path = FTemp.Write(u"old.out"_s, "old content");
    Sheet sheet = SmallSheet();
    sheet.Rows[0].push_back(Text(u"лишняя ячейка"_s));
    EXPECT_THROW(GetParam().write(sheet, path), Error);
    EXPECT_EQ(FTemp.Read(u"old.out"_s), QByteArray("old content"));
}

INSTANTIATE_TEST_SUITE_P(
    BothFormats, ExportFile,
    ::testing::Values(ExportFormat{"Csv", [](const Sheet& s, const QString& f) { stumpex::WriteCsv(s, f); },
                                   [](const Sheet& s) { return stumpex::CsvBytes(s); }},
                      ExportFormat{"Xls", [](const Sheet& s, const QString& f) { stumpex::WriteXls(s, f); },
                                   [](const Sheet& s) { return stumpex::XlsBytes(s); }}),
    [](const ::testing::TestParamInfo<ExportFormat>& param) { return std::string(param.param.name); });

} // namespace
