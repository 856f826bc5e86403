/*
 * Tests that the recent-documents list holds at most eight entries, newest first and each only
 * once, and that every change is written straight into its own section of the settings file. Each
 * test builds a list on IniPath() and calls Load() before Add or Remove. It then checks both
 * Files() and what a second reader finds through Reread(), so a result kept only in memory fails.
 * Other sections of the file, a hand-edited section and a file that can't be written are each
 * checked as well.
 */
#include "config/RecentDocuments.h"
#include "platform/text/IniFile.h"
#include "platform/values/Error.h"
#include "support/TestSupport.h"

#include <QDir>

#include <gtest/gtest.h>

using namespace stumpex;
using namespace Qt::StringLiterals;

namespace {

class RecentDocumentsTest : public stumpex::test::SettingsFileTest
{
protected:
    // Paths sit in the temporary folder and hold Cyrillic letters and a space, so non-ASCII text
    // goes through the file; 3 gives the path of "Акт 3.stx".
    QString Doc(int number) const { return FTemp.Path(u"Акт %1.stx"_s.arg(number)); }

    // The list as a fresh reader finds it in the file.
    QStringList Reread() const
    {
        TRecentDocuments reread(IniPath());
        reread.Load();
        return reread.Files();
    }
};

} // namespace

TEST_F(RecentDocumentsTest, MostRecentFirstEachOnceAtMostEight)
{
    struct Case
    {
        const char* what;
        std::vector<int> added;
        std::vector<int> expected;
    };
    // The cases walk the eight-entry limit. Adding 1 to 9 drops 1, but adding 1 to 8 and then 1
    // again only moves 1 to the front, because the list still holds eight distinct names.
    const Case cases[] = {
        {"one", {1}, {1}},
        {"most recent first", {1, 2, 3}, {3, 2, 1}},
        {"an old one moves up, once", {1, 2, 3, 1}, {1, 3, 2}},
        {"the same twice", {4, 4}, {4}},
        {"the ninth pushes out the oldest", {1, 2, 3, 4, 5, 6, 7, 8, 9}, {9, 8, 7, 6, 5, 4, 3, 2}},
        {"a full list where an old one comes back", {1, 2, 3, 4, 5, 6, 7, 8, 1}, {1, 8, 7, 6, 5, 4, 3, 2}},
    };
    for (const Case& c : cases) {
        // Each case starts from no file, so entries left by the case before can't leak into this
        // one.
        QFile::remove(IniPath());
        TRecentDocuments recent(IniPath());
        recent.Load();
        for (int number : c.added)
            recent.Add(Doc(number));
        QStringList expected;
        for (int number : c.expected)
            expected << Doc(number);
        EXPECT_EQ(recent.Files(), expected) << c.what;
        EXPECT_EQ(Reread(), expected) << c.what << ": as the file holds it";
    }
}

TEST_F(RecentDocumentsTest, NamesAreKeptAbsoluteSoOneFileIsOneEntry)
{
    TRecentDocuments recent(IniPath());
    recent.Load();
    recent.Add(Doc(1));
    // This path goes into a folder and back out, so it names the same file as Doc(1). It is
    // expected to be stored in absolute, cleaned form, so Add makes no second entry and Remove
    // still finds it.
    const QString roundabout = FTemp.Path(u"папка/../Акт 1.stx"_s);
    recent.Add(roundabout);
    EXPECT_EQ(recent.Files(), QStringList{Doc(1)});
    recent.Remove(roundabout);
    EXPECT_TRUE(recent.Files().isEmpty());
    EXPECT_TRUE(Reread().isEmpty());
}

TEST_F(RecentDocumentsTest, OnlyItsOwnSectionOfTheFileChanges)
{
    const QString before = u"; настройки\r\n[Options]\r\nTaxes=Таксы 2025\r\n\r\n"
                           u"[FormMain]\r\n; окно\r\nWidth=900\r\n"_s;
    WriteIni(before);
    TRecentDocuments recent(IniPath());
    recent.Load();
    for (int number = 1; number <= 3; ++number)
        recent.Add(Doc(number));
    recent.Remove(Doc(2));

    const QString after = IniText();
    const qsizetype section = after.indexOf(u"[RecentDocuments]"_s);
    ASSERT_GE(section, 0) << after.toStdString();
    // The check is on the exact text, so the new section must come after the existing one with its
    // comments, CRLF endings and blank line unchanged.
    EXPECT_TRUE(after.startsWith(before)) << "other sections, comments and blank lines stay:\n" << after.toStdString();
    // [Options] must appear only in the kept prefix and must not be written again after it.
    EXPECT_EQ(after.mid(before.size()).indexOf(u"[Options]"_s), -1);
    // Adding 1, 2 and 3 gives 3, 2, 1, and removing 2 leaves 3, 1.
    EXPECT_EQ(Reread(), (QStringList{Doc(3), Doc(1)}));
    IniDocument document;
    document.LoadFromFile(IniPath());
    EXPECT_EQ(document.ReadString(u"Options", u"Taxes"), u"Таксы 2025"_s);
    EXPECT_EQ(document.ReadString(u"FormMain", u"Width"), u"900"_s);
}

TEST_F(RecentDocumentsTest, AHandEditedListLosesGapsAndRepeats)
{
    // File2 is empty and File4 repeats File1. Loading drops both, and the next write renumbers the
    // keys, so no File4 key is left.
    WriteIni(u"[RecentDocuments]\r\nFile1=/a.stx\r\nFile2=\r\nFile3=/b.stx\r\nFile4=/a.stx\r\n"_s);
    TRecentDocuments recent(IniPath());
    recent.Load();
    EXPECT_EQ(recent.Files(), (QStringList{u"/a.stx"_s, u"/b.stx"_s}));
    recent.Add(u"/c.stx"_s);
    EXPECT_EQ(Reread(), (QStringList{u"/c.stx"_s, u"/a.stx"_s, u"/b.stx"_s}));
    IniDocument document;
    document.LoadFromFile(IniPath());
    EXPECT_EQ(document.ReadString(u"RecentDocuments", u"File4"), QString()) << "the repeat is gone from the file";
}

TEST_F(RecentDocumentsTest, ASettingsFileThatCantBeWrittenIsAnErrorNamingIt)
{
    // Load on a path that can't be written is expected not to throw; the error comes only when Add
    // writes.
    TRecentDocuments recent(UnwritableIniPath());
    recent.Load();
    try {
        recent.Add(Doc(1));
        ADD_FAILURE() << "no error";
    } catch (const Error& error) {
        // The message must contain the settings file's name.
        EXPECT_TRUE(error.Message().contains(u"Stumpex.ini"_s)) << error.Message().toStdString();
    }
}
