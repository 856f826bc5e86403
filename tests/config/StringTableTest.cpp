#include "config/FileUtils.h"
#include "platform/values/Error.h"
#include "platform/text/IniFile.h"
#include "support/TestSupport.h"


#include <gtest/gtest.h>

using namespace stumpex;
using stumpex::test::Cp1251;
using stumpex::test::TempFolder;
using stumpex::test::Utf8;

namespace {

const QString Customers = QStringLiteral("CUSTOMERS");

class StringTableTest : public stumpex::test::SettingsFileTest
{
};

} // namespace

TEST_F(StringTableTest, LoadsEveryLineWhateverItsKeyAndSavesAsNumberedKeys)
{
    const QString ini =
        WriteIni(QStringLiteral("[CUSTOMERS]\r\nN0=Иванов\r\nN5=Петров\r\nX=Сидоров\r\n\r\n"));
    TStringTable table;

    table.LoadFromFile(ini, Customers);
    EXPECT_EQ(table.Values(),
              QStringList({QStringLiteral("Иванов"), QStringLiteral("Петров"), QStringLiteral("Сидоров")}));
    EXPECT_FALSE(table.Changed());

    table.SaveToFile(ini, Customers);
    EXPECT_EQ(IniText(), QStringLiteral("[CUSTOMERS]\r\nN0=Иванов\r\nN1=Петров\r\nN2=Сидоров\r\n\r\n"));
}

TEST_F(StringTableTest, LoadTakesTextAfterFirstEqualsAndTrimsIt)
{
    const QString ini =
        WriteIni(QStringLiteral("[Persons]\r\nN0 =  Лесничий Орлов  \r\nN1=a=b\r\nбез знака\r\nN3=\r\n"));
    TStringTable table;

    table.LoadFromFile(ini, QStringLiteral("PERSONS")); // section names ignore letter case

    EXPECT_EQ(table.Values(),
              QStringList({QStringLiteral("Лесничий Орлов"), QStringLiteral("a=b"), QString(), QString()}));
}

TEST_F(StringTableTest, MissingFileOrSectionGivesEmptyList)
{
    TStringTable table;
    table.AddValue(QStringLiteral("старое"));
    table.LoadFromFile(FTemp.Path(QStringLiteral("missing.ini")), Customers);
    EXPECT_TRUE(table.Values().isEmpty());
    EXPECT_TRUE(table.Changed()); // loading doesn't touch the flag

    const QString ini = WriteIni(QStringLiteral("[POSITIONS]\r\nN0=Инженер\r\n"));
    table.LoadFromFile(ini, Customers);
    EXPECT_TRUE(table.Values().isEmpty());
}

TEST_F(StringTableTest, AddedDuplicatesAreKept)
{
    TStringTable table;
    table.AddValue(QStringLiteral("Иванов"));
    table.AddValue(QStringLiteral("Иванов"));
    EXPECT_EQ(table.Values(), QStringList({QStringLiteral("Иванов"), QStringLiteral("Иванов")}));
    EXPECT_TRUE(table.Changed());
}

TEST_F(StringTableTest, EditAndDeleteFindTheFirstEntryIgnoringCyrillicCase)
{
    TStringTable table;
    for (const char16_t* name : {u"Петров", u"Иванов", u"ИВАНОВ"})
        table.AddValue(QString::fromUtf16(name));
    table.SaveToFile(IniPath(), Customers); // clears Changed

    table.DeleteValue(QStringLiteral("иванов"));
    EXPECT_EQ(table.Values(), QStringList({QStringLiteral("Петров"), QStringLiteral("ИВАНОВ")}));
    EXPECT_TRUE(table.Changed());

    table.EditValue(QStringLiteral("пЕТРОВ"), QStringLiteral("Петрова"));
    EXPECT_EQ(table.Values(), QStringList({QStringLiteral("Петрова"), QStringLiteral("ИВАНОВ")}));
}

TEST_F(StringTableTest, EditOrDeleteOfAnAbsentEntryChangesNothing)
{
    TStringTable table;
    table.AddValue(QStringLiteral("Иванов"));
    table.SaveToFile(IniPath(), Customers);

    table.EditValue(QStringLiteral("Сидоров"), QStringLiteral("Новое"));
    table.DeleteValue(QStringLiteral("Иванова"));

    EXPECT_EQ(table.Values(), QStringList({QStringLiteral("Иванов")}));
    EXPECT_FALSE(table.Changed());
}

TEST_F(StringTableTest, SaveWithoutChangeLeavesFileUntouched)
{
    const QByteArray original = Cp1251(QStringLiteral("; мой комментарий\r\n[CUSTOMERS]\r\nX = Иванов\r\n"));
    const QString ini = FTemp.Write(QStringLiteral("Stumpex.ini"), original);
    TStringTable table;
    table.LoadFromFile(ini, Customers);

    table.Save();

    EXPECT_EQ(FTemp.Read(QStringLiteral("Stumpex.ini")), original);
}

TEST_F(StringTableTest, SaveAfterAddWritesSectionAtTheEndAndKeepsOtherSections)
{
    const QString ini = WriteIni(QStringLiteral("[CUSTOMERS]\r\nN0=Лесхоз\r\n[Options]\r\nTaxes=A\r\n"));
    TStringTable table;
    table.LoadFromFile(ini, QStringLiteral("PERSONS"));

    // Another part of the program writes the file in between: the save must not undo that.
    IniKeyFile(ini).WriteString(QStringLiteral("Options"), QStringLiteral("Taxes"), QStringLiteral("B"));
    table.AddValue(QStringLiteral("Орлов"));
    table.Save();

    EXPECT_FALSE(table.Changed());
    EXPECT_EQ(IniText(), QStringLiteral("[CUSTOMERS]\r\nN0=Лесхоз\r\n\r\n[Options]\r\nTaxes=B\r\n\r\n"
                                        "[PERSONS]\r\nN0=Орлов\r\n\r\n"));
}

TEST_F(StringTableTest, RewrittenSectionMovesToTheEnd)
{
    const QString ini = WriteIni(QStringLiteral("[CUSTOMERS]\r\nN0=Лесхоз\r\n[Options]\r\nTaxes=A\r\n"));
    TStringTable table;
    table.LoadFromFile(ini, Customers);
    table.EditValue(QStringLiteral("лесхоз"), QStringLiteral("Лесхоз №2"));
    table.Save();

    EXPECT_EQ(IniText(), QStringLiteral("[Options]\r\nTaxes=A\r\n\r\n[CUSTOMERS]\r\nN0=Лесхоз №2\r\n\r\n"));
}

TEST_F(StringTableTest, DeletingTheLastEntryRemovesTheSection)
{
    const QString ini = WriteIni(QStringLiteral("[CUSTOMERS]\r\nN0=Лесхоз\r\n[Options]\r\nTaxes=A\r\n"));
    TStringTable table;
    table.LoadFromFile(ini, Customers);
    table.DeleteValue(QStringLiteral("Лесхоз"));
    table.Save();

    EXPECT_EQ(IniText(), QStringLiteral("[Options]\r\nTaxes=A\r\n\r\n"));
}

TEST_F(StringTableTest, EntriesWithEqualsAndUtf8FileSurviveARoundTrip)
{
    const QString ini =
        FTemp.Write(QStringLiteral("Stumpex.ini"),
                    QByteArray("\xEF\xBB\xBF") + Utf8(QStringLiteral("[CUSTOMERS]\r\nN0=Ёлкин\r\n")));
    TStringTable table;
    table.LoadFromFile(ini, Customers);
    table.AddValue(QStringLiteral("a=b"));
    table.AddValue(QStringLiteral("Ω-лесхоз")); // not in code page 1251: needs the UTF-8 file kept
    table.Save();

    const QByteArray bytes = FTemp.Read(QStringLiteral("Stumpex.ini"));
    EXPECT_TRUE(bytes.startsWith("\xEF\xBB\xBF"));
    TStringTable reloaded;
    reloaded.LoadFromFile(ini, Customers);
    EXPECT_EQ(reloaded.Values(),
              QStringList({QStringLiteral("Ёлкин"), QStringLiteral("a=b"), QStringLiteral("Ω-лесхоз")}));
}

TEST_F(StringTableTest, NumbersPastTenHaveNoLeadingZeros)
{
    TStringTable table;
    for (int i = 0; i < 12; ++i)
        table.AddValue(QStringLiteral("имя %1").arg(i));
    table.SaveToFile(IniPath(), Customers);

    const QString text = IniText();
    EXPECT_TRUE(text.contains(QStringLiteral("\r\nN9=имя 9\r\nN10=имя 10\r\nN11=имя 11\r\n")));
    TStringTable reloaded;
    reloaded.LoadFromFile(IniPath(), Customers);
    EXPECT_EQ(reloaded.Values(), table.Values());
}

TEST_F(StringTableTest, FailedWriteRaisesAndKeepsChanged)
{
    // The file's folder is a regular file, so the file can't be written.
    const QString ini = UnwritableIniPath();
    TStringTable table;
    table.LoadFromFile(ini, Customers);
    table.AddValue(QStringLiteral("Иванов"));

    try {
        table.Save();
        FAIL() << "no error for a file that can't be written";
    } catch (const Error& error) {
        EXPECT_TRUE(error.Message().contains(ini)) << error.what();
    }
    EXPECT_TRUE(table.Changed());
    EXPECT_EQ(table.Values(), QStringList({QStringLiteral("Иванов")}));
}

TEST_F(StringTableTest, AssignToReplacesTargetContents)
{
    TStringTable table;
    table.AddValue(QStringLiteral("Б"));
    table.AddValue(QStringLiteral("А"));

    QStringList list{QStringLiteral("старое")};
    table.AssignTo(list);
    EXPECT_EQ(list, QStringList({QStringLiteral("Б"), QStringLiteral("А")}));
}
