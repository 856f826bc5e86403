#include "config/TaxesTables.h"

#include "config/PathFinder.h"
#include "config/StxOptions.h"
#include "platform/values/Error.h"
#include "support/TestSupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

#include <memory>

using namespace stumpex;
using stumpex::test::MessageRecorder;
using stumpex::test::TempFolder;
using namespace Qt::StringLiterals;

namespace {

// A program folder and a user data folder with rate tables in both, and settings that list some.
class TaxesTablesTest : public ::testing::Test
{
protected:
    TaxesTablesTest()
    {
        FTemp.Write(u"program/Taxes/a.txt"_s, "program a");
        FTemp.Write(u"program/Taxes/Taxes2027.txt"_s, "program 2027");
        FTemp.Write(u"program/Taxes/d.txt"_s, "program d");
        FTemp.Write(u"program/Taxes/readme.doc"_s, "not a table");
        FTemp.Write(u"data/Taxes/b.txt"_s, "user b");
        FTemp.Write(u"data/Taxes/d.txt"_s, "user d");
        FTemp.Write(u"data/Taxes/E.TXT"_s, "user E");
        QDir().mkpath(FTemp.Path(u"data/Taxes/folder.txt"_s)); // a folder, no table
        FPaths = std::make_unique<TPathFinder>(FTemp.Path(u"config"_s), FTemp.Path(u"program"_s),
                                               FTemp.Path(u"data"_s));
        FOptions.LoadFromFile(FTemp.Write(
            u"Stumpex.ini"_s,
            test::Cp1251(u"[Taxes]\r\nТаксы А=a.txt\r\nТаксы Б=b.txt\r\nСтарые=c.txt\r\n[Options]\r\nTaxes=Таксы А\r\n"_s)));
    }

    QString Program(const QString& name) const { return FTemp.Path(u"program/Taxes/"_s + name); }
    QString User(const QString& name) const { return FTemp.Path(u"data/Taxes/"_s + name); }

    TempFolder FTemp;
    MessageRecorder FBoxes;
    std::unique_ptr<TPathFinder> FPaths;
    TStxOptions FOptions;
};

} // namespace

TEST_F(TaxesTablesTest, TheListedTablesComeFirstThenEveryOtherTableOfBothFolders)
{
    const std::vector<TaxesTable> tables = ListTaxesTables(FOptions, FPaths.get());
    struct Expected
    {
        QString display, file, path;
        bool named, user;
    };
    const Expected expected[] = {
        {u"Таксы А"_s, u"a.txt"_s, Program(u"a.txt"_s), true, false},
        {u"Таксы Б"_s, u"b.txt"_s, User(u"b.txt"_s), true, true},
        {u"Старые"_s, u"c.txt"_s, QString(), true, false}, // no folder holds it
        // Not listed: under their file names, by name; a file in both folders is one table, the user's.
        {u"d.txt"_s, u"d.txt"_s, User(u"d.txt"_s), false, true},
        {u"E.TXT"_s, u"E.TXT"_s, User(u"E.TXT"_s), false, true},
        {u"Taxes2027.txt"_s, u"Taxes2027.txt"_s, Program(u"Taxes2027.txt"_s), false, false},
    };
    ASSERT_EQ(tables.size(), std::size(expected));
    for (std::size_t i = 0; i < tables.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(tables[i].DisplayName, expected[i].display);
        EXPECT_EQ(tables[i].FileName, expected[i].file);
        EXPECT_EQ(tables[i].Path, expected[i].path);
        EXPECT_EQ(tables[i].Named, expected[i].named);
        EXPECT_EQ(tables[i].UserCopy, expected[i].user);
    }

    // Without a path finder only the settings' list is known, as it stands.
    const std::vector<TaxesTable> listed = ListTaxesTables(FOptions, nullptr);
    ASSERT_EQ(listed.size(), 3u);
    EXPECT_EQ(listed[1].DisplayName, u"Таксы Б"_s);
    EXPECT_EQ(listed[1].FileName, u"b.txt"_s);
}

TEST_F(TaxesTablesTest, TheChoiceReadsTheUserCopyFirstAndAnUnlistedTableByItsFileName)
{
    const struct
    {
        QString choice;
        QString file;
    } cases[] = {
        {u"Таксы А"_s, Program(u"a.txt"_s)},
        {u"таксы б"_s, User(u"b.txt"_s)},                        // letter case ignored, the user's copy
        {u"Старые"_s, Program(u"c.txt"_s)},                      // listed, missing: reads as no table
        {u"d.txt"_s, User(u"d.txt"_s)},                          // unlisted: by its file name
        {u"Taxes2027.txt"_s, Program(u"Taxes2027.txt"_s)},
        {u"x.txt"_s, FPaths->TaxesDir()},                        // no such table
        {u"readme.doc"_s, FPaths->TaxesDir()},                   // no table at all
        {u"../Taxes/a.txt"_s, FPaths->TaxesDir()},               // never a path out of the folder
        {u"Taxes.txt"_s, FPaths->TaxesDir()},                    // the default choice, no such file
        {QString(), FPaths->TaxesDir()},
    };
    for (const auto& c : cases) {
        FOptions.SetTaxesSelected(c.choice);
        EXPECT_EQ(ChosenTaxesFile(FOptions, *FPaths), c.file) << c.choice.toStdString();
        EXPECT_EQ(ChosenTaxesFound(FOptions, *FPaths), QFileInfo(c.file).isFile()) << c.choice.toStdString();
    }
}

// The table a choice names in the list is the one the rate lookup reads, whether the choice is a
// table's name or, as an older setting may be, the file name of a table the list names otherwise.
TEST_F(TaxesTablesTest, TheListShowsAsChosenTheTableTheLookupReads)
{
    const std::vector<TaxesTable> tables = ListTaxesTables(FOptions, FPaths.get());
    const struct
    {
        QString choice;
        int chosen;
    } cases[] = {
        {u"Таксы А"_s, 0},
        {u"таксы б"_s, 1},        // letter case ignored
        {u"a.txt"_s, 0},          // the file of a named table: that table
        {u"b.txt"_s, 1},
        {u"Старые"_s, 2},         // listed, its file missing
        {u"d.txt"_s, 3},          // unlisted, under its file name
        {u"Taxes2027.txt"_s, 5},
        {u"A.TXT"_s, -1},         // a file name is the file's own spelling
        {u"../Taxes/a.txt"_s, -1},
        {u"x.txt"_s, -1},
        {QString(), -1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.choice.toStdString());
        const int chosen = ChosenTaxesTable(tables, c.choice);
        EXPECT_EQ(chosen, c.chosen);
        FOptions.SetTaxesSelected(c.choice);
        if (chosen >= 0 && !tables[static_cast<std::size_t>(chosen)].Path.isEmpty())
            EXPECT_EQ(ChosenTaxesFile(FOptions, *FPaths), tables[static_cast<std::size_t>(chosen)].Path);
        else
            EXPECT_FALSE(ChosenTaxesFound(FOptions, *FPaths));
    }
}

TEST_F(TaxesTablesTest, AnAddedTableIsOfferedANameFromTheYearInItsFileName)
{
    const struct
    {
        QString file, name;
    } cases[] = {
        {u"Taxes2026.txt"_s, u"Таксы 2026"_s},
        {u"Таксы на 2027 год.txt"_s, u"Таксы 2027"_s},
        {u"rates_1999-v2.txt"_s, u"Таксы 1999"_s},
        {u"new-rates.txt"_s, u"new-rates"_s},      // no year: the name without its ending
        {u"Taxes12026.txt"_s, u"Taxes12026"_s},    // digits run on: no year
        {u"Taxes3026.txt"_s, u"Taxes3026"_s},
        {u"Таксы.2026.txt"_s, u"Таксы 2026"_s},
    };
    for (const auto& c : cases)
        EXPECT_EQ(SuggestTaxesName(c.file), c.name) << c.file.toStdString();
}

TEST_F(TaxesTablesTest, ANamedTableIsWrittenIntoTheSettingsAndChosenByItsName)
{
    const QString ini = FTemp.Path(u"Stumpex.ini"_s);
    EXPECT_TRUE(TaxesNameProblem(FOptions, FPaths.get(), u"Таксы 2026"_s, u"d.txt"_s).isEmpty());
    // A name another table is listed under, the settings' or a file's own, is taken; the table's own is not.
    EXPECT_FALSE(TaxesNameProblem(FOptions, FPaths.get(), u"старые"_s, u"d.txt"_s).isEmpty());
    EXPECT_FALSE(TaxesNameProblem(FOptions, FPaths.get(), u"e.txt"_s, u"d.txt"_s).isEmpty());
    EXPECT_TRUE(TaxesNameProblem(FOptions, FPaths.get(), u"d.txt"_s, u"d.txt"_s).isEmpty());

    FOptions.NameTaxesTable(ini, u"Таксы 2026"_s, u"d.txt"_s);
    FOptions.SetTaxesSelected(u"Таксы 2026"_s);
    EXPECT_EQ(ChosenTaxesFile(FOptions, *FPaths), User(u"d.txt"_s));
    EXPECT_EQ(TaxesDisplayName(FOptions, u"d.txt"_s), u"Таксы 2026"_s);

    TStxOptions reread;
    reread.LoadFromFile(ini);
    EXPECT_EQ(reread.TaxesList(),
              QStringList({u"Таксы А=a.txt"_s, u"Таксы Б=b.txt"_s, u"Старые=c.txt"_s, u"Таксы 2026=d.txt"_s}));
    EXPECT_EQ(reread.TaxesSelected(), u"Таксы А"_s); // naming chooses nothing by itself
    // The settings file stays in its code page.
    EXPECT_TRUE(FTemp.Read(u"Stumpex.ini"_s).contains(test::Cp1251(u"Таксы 2026=d.txt"_s)));
}

TEST_F(TaxesTablesTest, AnAddedFileIsListedUnderTheNameTheSettingsGiveIt)
{
    EXPECT_EQ(TaxesDisplayName(FOptions, u"b.txt"_s), u"Таксы Б"_s);
    EXPECT_EQ(TaxesDisplayName(FOptions, u"Taxes2026.txt"_s), u"Taxes2026.txt"_s);
}

TEST_F(TaxesTablesTest, AnAdditionGoesToTheUserFolderAndSaysWhatItReplaces)
{
    const struct
    {
        QString source;
        QString fileName;
        bool replaces, hides;
    } cases[] = {
        {u"/mail/Taxes2026.txt"_s, u"Taxes2026.txt"_s, false, false},
        {u"/mail/b.txt"_s, u"b.txt"_s, true, false},    // the user's own copy would be replaced
        {u"/mail/a.txt"_s, u"a.txt"_s, false, true},    // the program's table would be read no more
        {u"/mail/d.txt"_s, u"d.txt"_s, true, true},
        {u"/mail/таксы.ini"_s, u"таксы.ini.txt"_s, false, false}, // only *.txt are found in the folders
        {u"/mail/TAXES.TXT"_s, u"TAXES.TXT"_s, false, false},
    };
    for (const auto& c : cases) {
        const TaxesAddition plan = PlanTaxesAddition(c.source, *FPaths);
        EXPECT_EQ(plan.FileName, c.fileName) << c.source.toStdString();
        EXPECT_EQ(plan.Target, User(c.fileName)) << c.source.toStdString();
        EXPECT_EQ(plan.ReplacesUserCopy, c.replaces) << c.source.toStdString();
        EXPECT_EQ(plan.HidesProgramTable, c.hides) << c.source.toStdString();
    }
}

TEST_F(TaxesTablesTest, WritingAnAdditionMakesTheFolderAndLeavesAReadOnlyProgramFolderAlone)
{
    TempFolder fresh;
    const TPathFinder paths(fresh.Path(u"config"_s), FTemp.Path(u"program"_s), fresh.Path(u"data"_s));
    QFile::setPermissions(FTemp.Path(u"program/Taxes"_s), QFileDevice::ReadOwner | QFileDevice::ExeOwner);

    const TaxesAddition plan = PlanTaxesAddition(u"/mail/a.txt"_s, paths);
    WriteTaxesAddition(plan, "[100100]\r\n1=1;2;3;4\r\n", paths);

    EXPECT_EQ(fresh.Read(u"data/Taxes/a.txt"_s), QByteArray("[100100]\r\n1=1;2;3;4\r\n"));
    EXPECT_EQ(FTemp.Read(u"program/Taxes/a.txt"_s), QByteArray("program a"));
    EXPECT_EQ(paths.TaxesFile(u"a.txt"_s), fresh.Path(u"data/Taxes/a.txt"_s));

    // A user folder that can't be made: an error, and still nothing in the program folder.
    fresh.Write(u"blocked"_s, "file");
    const TPathFinder blocked(fresh.Path(u"config"_s), FTemp.Path(u"program"_s), fresh.Path(u"blocked/data"_s));
    EXPECT_THROW(WriteTaxesAddition(PlanTaxesAddition(u"/mail/z.txt"_s, blocked), "x", blocked), Error);
    QFile::setPermissions(FTemp.Path(u"program/Taxes"_s),
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    EXPECT_FALSE(QFileInfo::exists(FTemp.Path(u"program/Taxes/z.txt"_s)));
}
