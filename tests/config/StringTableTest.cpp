/*
 * Tests for TStringTable, a list of strings kept in one section of the settings file and tracked
 * by a Changed() flag. LoadFromFile reads every line of the named section whatever its key, and
 * AddValue, EditValue and DeleteValue set the flag when they alter the list. Save or SaveToFile
 * writes the list as keys N0, N1 and so on at the end of the file and leaves other sections alone.
 * A save with nothing changed leaves the file untouched, and a failed write raises Error and keeps
 * the changes. When another writer changed the file since the load, the save merges our changes
 * into what the file holds now, using the static Merge that the last test checks case by case.
 */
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

// Tests also load with other letter cases and are shown to match this section.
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

    // N5 and X are loaded even though their keys don't run from N0, because keys are ignored on
    // load.
    table.LoadFromFile(ini, Customers);
    EXPECT_EQ(table.Values(),
              QStringList({QStringLiteral("Иванов"), QStringLiteral("Петров"), QStringLiteral("Сидоров")}));
    EXPECT_FALSE(table.Changed());

    table.SaveToFile(ini, Customers);
    // The keys are renumbered from N0 and the section ends with a blank line.
    EXPECT_EQ(IniText(), QStringLiteral("[CUSTOMERS]\r\nN0=Иванов\r\nN1=Петров\r\nN2=Сидоров\r\n\r\n"));
}

TEST_F(StringTableTest, LoadTakesTextAfterFirstEqualsAndTrimsIt)
{
    const QString ini =
        WriteIni(QStringLiteral("[Persons]\r\nN0 =  Лесничий Орлов  \r\nN1=a=b\r\nбез знака\r\nN3=\r\n"));
    TStringTable table;

    table.LoadFromFile(ini, QStringLiteral("PERSONS")); // section names ignore letter case

    // A line with no equals sign and "N3=" both become empty strings rather than being skipped.
    // "a=b" keeps everything after the first equals sign.
    EXPECT_EQ(table.Values(),
              QStringList({QStringLiteral("Лесничий Орлов"), QStringLiteral("a=b"), QString(), QString()}));
}

TEST_F(StringTableTest, MissingFileOrSectionGivesEmptyList)
{
    TStringTable table;
    table.AddValue(QStringLiteral("старое"));
    // Loading a missing file replaces the earlier contents with an empty list.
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

    // Only the first case-insensitive match is removed: "Иванов" goes and "ИВАНОВ" stays.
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
    // Neither call found its entry, so the flag that the save cleared stays false.
    EXPECT_FALSE(table.Changed());
}

TEST_F(StringTableTest, SaveWithoutChangeLeavesFileUntouched)
{
    // The file is written in code page 1251, with a comment and a spaced key, so any rewrite would
    // show up as a byte difference.
    const QByteArray original = Cp1251(QStringLiteral("; мой комментарий\r\n[CUSTOMERS]\r\nX = Иванов\r\n"));
    const QString ini = FTemp.Write(QStringLiteral("Stumpex.ini"), original);
    TStringTable table;
    table.LoadFromFile(ini, Customers);

    // Save with no arguments uses the file and section of the last load. With Changed() false it
    // must not write at all.
    table.Save();

    EXPECT_EQ(FTemp.Read(QStringLiteral("Stumpex.ini")), original);
}

TEST_F(StringTableTest, SaveAfterAddWritesSectionAtTheEndAndKeepsOtherSections)
{
    const QString ini = WriteIni(QStringLiteral("[CUSTOMERS]\r\nN0=Лесхоз\r\n[Options]\r\nTaxes=A\r\n"));
    TStringTable table;
    // The file has no PERSONS section, so the table loads empty but still remembers this file and
    // section for Save().
    table.LoadFromFile(ini, QStringLiteral("PERSONS"));

    // Another part of the program writes the file in between: the save must not undo that.
    IniKeyFile(ini).WriteString(QStringLiteral("Options"), QStringLiteral("Taxes"), QStringLiteral("B"));
    table.AddValue(QStringLiteral("Орлов"));
    table.Save();

    EXPECT_FALSE(table.Changed());
    // Taxes=B shows that the save read the file again. The new section goes last, and every
    // section gets a trailing blank line.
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

    // Even an edit moves the rewritten section after [Options].
    EXPECT_EQ(IniText(), QStringLiteral("[Options]\r\nTaxes=A\r\n\r\n[CUSTOMERS]\r\nN0=Лесхоз №2\r\n\r\n"));
}

TEST_F(StringTableTest, DeletingTheLastEntryRemovesTheSection)
{
    const QString ini = WriteIni(QStringLiteral("[CUSTOMERS]\r\nN0=Лесхоз\r\n[Options]\r\nTaxes=A\r\n"));
    TStringTable table;
    table.LoadFromFile(ini, Customers);
    table.DeleteValue(QStringLiteral("Лесхоз"));
    table.Save();

    // No empty [CUSTOMERS] header is left behind.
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
    // The leading bytes the file started with must survive the save.
    EXPECT_TRUE(bytes.startsWith("\xEF\xBB\xBF"));
    TStringTable reloaded;
    reloaded.LoadFromFile(ini, Customers);
    EXPECT_EQ(reloaded.Values(),
              QStringList({QStringLiteral("Ёлкин"), QStringLiteral("a=b"), QStringLiteral("Ω-лесхоз")}));
}

TEST_F(StringTableTest, NumbersPastTenHaveNoLeadingZeros)
{
    TStringTable table;
    // Twelve entries produce keys up to N11. Reloading by file position must give back the same
    // order, with N10 after N9.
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
        // The message has to contain the full path of the file.
        EXPECT_TRUE(error.Message().contains(ini)) << error.what();
    }
    // Nothing is lost after the failure, so a later Save can try again.
    EXPECT_TRUE(table.Changed());
    EXPECT_EQ(table.Values(), QStringList({QStringLiteral("Иванов")}));
}

TEST_F(StringTableTest, AssignToReplacesTargetContents)
{
    TStringTable table;
    table.AddValue(QStringLiteral("Б"));
    table.AddValue(QStringLiteral("А"));

    QStringList list{QStringLiteral("старое")};
    // AssignTo overwrites the target instead of appending to it, so "старое" is gone.
    table.AssignTo(list);
    EXPECT_EQ(list, QStringList({QStringLiteral("Б"), QStringLiteral("А")}));
}

// Two programs load the same list, each changes it and saves at its exit, one after the other: the
// second save keeps what the first one added and does not bring back what it removed.
TEST_F(StringTableTest, TwoWritersKeepEachOthersAdditionsAndRemovals)
{
    const QString ini = WriteIni(QStringLiteral("[CUSTOMERS]\r\nN0=ООО «Лесник»\r\nN1=Иванов\r\nN2=Петров\r\n\r\n"));
    TStringTable first;
    first.LoadFromFile(ini, Customers);
    TStringTable second;
    second.LoadFromFile(ini, Customers);

    first.AddValue(QStringLiteral("ClientFromA"));
    first.DeleteValue(QStringLiteral("иванов"));
    second.AddValue(QStringLiteral("ClientFromB"));
    second.EditValue(QStringLiteral("Петров"), QStringLiteral("Петров П.П."));

    // The second save sees the file the first one wrote, so Иванов stays removed and ClientFromA
    // stays, alongside the second table's own edit and addition.
    first.Save();
    second.Save();

    TStringTable reloaded;
    reloaded.LoadFromFile(ini, Customers);
    EXPECT_EQ(reloaded.Values(), QStringList({QStringLiteral("ООО «Лесник»"), QStringLiteral("ClientFromA"),
                                              QStringLiteral("Петров П.П."), QStringLiteral("ClientFromB")}));
    // The second list now holds what it wrote, and a later save of it changes nothing again.
    EXPECT_EQ(second.Values(), reloaded.Values());
    EXPECT_FALSE(second.Changed());

    // A third program that loaded before all this and only removes: the others' entries stay.
    TStringTable third;
    third.LoadFromFile(ini, Customers);
    first.AddValue(QStringLiteral("Сидоров"));
    first.Save();
    // The third table's base still holds ClientFromA and not Сидоров. Its removal must not drop
    // Сидоров, which the first table saved after the third one loaded.
    third.DeleteValue(QStringLiteral("ClientFromA"));
    third.Save();
    reloaded.LoadFromFile(ini, Customers);
    EXPECT_EQ(reloaded.Values(), QStringList({QStringLiteral("ООО «Лесник»"), QStringLiteral("Петров П.П."),
                                              QStringLiteral("ClientFromB"), QStringLiteral("Сидоров")}));
}

TEST_F(StringTableTest, MergeTakesOurChangesIntoWhatTheFileHoldsNow)
{
    struct Case
    {
        const char* what;
        QStringList base, ours, theirs, expected;
    };
    const QString a = QStringLiteral("Иванов"), b = QStringLiteral("Петров"), c = QStringLiteral("Сидоров"),
                  d = QStringLiteral("Козлов");
    // Each case gives the list at load (base), our list now (ours) and the file's list now
    // (theirs). In "both added different entries" their c comes before our b. In "we removed, they
    // added", our removal of a and their addition of c give b, c. A change of letter case counts
    // as one removal plus one addition.
    const Case cases[] = {
        {"nobody else wrote: ours as it stands, order kept", {a, b, c}, {c, a, d}, {a, b, c}, {c, a, d}},
        {"both added different entries", {a}, {a, b}, {a, c}, {a, c, b}},
        {"both added the same entry: one entry", {a}, {a, b}, {a, b}, {a, b}},
        {"we added a second copy that they also added", {a}, {a, a}, {a, a}, {a, a}},
        {"we removed, they added", {a, b}, {b}, {a, b, c}, {b, c}},
        {"both removed the same entry: it is gone once, not twice", {a, a, b}, {a, b}, {a, b}, {a, b}},
        {"they removed what we kept: stays removed", {a, b}, {a, b, c}, {a}, {a, c}},
        {"each removed a different entry", {a, b}, {a}, {b, c}, {c}},
        {"an edit of the letter case is a change", {QStringLiteral("иванов")}, {a}, {QStringLiteral("иванов"), b}, {b, a}},
        {"we emptied the list, they added", {a, b}, {}, {a, b, c}, {c}},
        {"they emptied the list, we added", {a, b}, {a, b, d}, {}, {d}},
    };
    for (const Case& test : cases)
        EXPECT_EQ(TStringTable::Merge(test.base, test.ours, test.theirs), test.expected) << test.what;
}
