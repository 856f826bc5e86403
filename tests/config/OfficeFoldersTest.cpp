// What an administrator puts on the computer for every user: rate tables, the register and
// catalogs in the office data folders, and the office's settings, which a new user starts from and
// whose choice of rate table reaches every user once.
#include "config/OfficeChoice.h"
#include "config/PathFinder.h"
#include "config/StringTable.h"
#include "config/StxOptions.h"
#include "config/TaxesTables.h"
#include "platform/text/IniFile.h"
#include "platform/values/Error.h"
#include "support/TestSupport.h"

#include <QDir>
#include <QFileInfo>

#include <gtest/gtest.h>

#include <optional>

using namespace stumpex;
using namespace Qt::StringLiterals;
using stumpex::test::MessageRecorder;
using stumpex::test::TempFolder;

namespace {

class ScopedEnv
{
public:
    ScopedEnv(const char* name, const std::optional<QByteArray>& value) : FName(name)
    {
        if (qEnvironmentVariableIsSet(name))
            FOld = qgetenv(name);
        if (value)
            qputenv(name, *value);
        else
            qunsetenv(name);
    }
    ~ScopedEnv()
    {
        if (FOld)
            qputenv(FName, *FOld);
        else
            qunsetenv(FName);
    }
    ScopedEnv(const ScopedEnv&) = delete;
    ScopedEnv& operator=(const ScopedEnv&) = delete;

private:
    const char* FName;
    std::optional<QByteArray> FOld;
};

// A computer with a program folder, two office data folders, one office configuration folder
// and one user.
struct Computer
{
    TempFolder temp;
    MessageRecorder boxes;

    QString Program() const { return temp.Path(u"program"_s) + u'/'; }
    QString User() const { return temp.Path(u"home/data/Stumpex"_s) + u'/'; }
    QString Office1() const { return temp.Path(u"local/Stumpex"_s) + u'/'; }
    QString Office2() const { return temp.Path(u"share/Stumpex"_s) + u'/'; }
    QString OfficeIni() const { return temp.Path(u"etc/Stumpex/Stumpex.ini"_s); }
    QString UserIni() const { return temp.Path(u"home/config/Stumpex/Config/Stumpex.ini"_s); }

    TPathFinder Start() const
    {
        return TPathFinder(temp.Path(u"home/config"_s), Program(), User(),
                           {{Office1(), Office2()}, {temp.Path(u"etc-local/Stumpex"_s), temp.Path(u"etc/Stumpex"_s)}});
    }
    QString UserChoice() const
    {
        TStxOptions options;
        options.LoadFromFile(UserIni());
        return options.TaxesSelected();
    }
};

// Settings files in UTF-8 carry a byte-order mark; without one they are read as Windows-1251.
#define BOM "\xEF\xBB\xBF"

const QByteArray ProgramDefaults = BOM "[Options]\r\nTaxes=Таксы 2025\r\n\r\n[Taxes]\r\nТаксы 2024=Taxes2024.txt\r\n"
                                   "Таксы 2025=Taxes2025.txt\r\n";

} // namespace

TEST(OfficeFoldersTest, EachFileIsReadFromTheUserThenTheOfficesInOrderThenTheProgram)
{
    Computer pc;
    const TPathFinder finder = pc.Start();
    EXPECT_EQ(finder.OfficeDataDirs(), QStringList({pc.Office1(), pc.Office2()}));
    EXPECT_EQ(finder.OfficeTaxesDirs(), QStringList({pc.Office1() + u"Taxes/"_s, pc.Office2() + u"Taxes/"_s}));

    // Which folders hold a copy, and which one is read.
    const struct
    {
        const char* name;
        bool user, office1, office2;
        TPathFinder::Layer layer;
        const char* readFrom; // "user", "office1", "office2", "program"
    } cases[] = {
        {"SpicesTable.cds", false, false, false, TPathFinder::Layer::Program, "program"},
        {"ForestryTable.cds", false, false, true, TPathFinder::Layer::Office, "office2"},
        {"GPLHOTable.cds", false, true, true, TPathFinder::Layer::Office, "office1"},
        {"TaxesRanks.txt", true, true, true, TPathFinder::Layer::User, "user"},
        {"Taxes/Taxes2026.txt", false, false, true, TPathFinder::Layer::Office, "office2"},
        {"Taxes/Taxes2027.txt", true, false, true, TPathFinder::Layer::User, "user"},
    };
    for (const auto& c : cases) {
        const QString name = QString::fromUtf8(c.name);
        SCOPED_TRACE(c.name);
        pc.temp.Write(u"program/"_s + name, "program");
        if (c.user)
            pc.temp.Write(u"home/data/Stumpex/"_s + name, "user");
        if (c.office1)
            pc.temp.Write(u"local/Stumpex/"_s + name, "office1");
        if (c.office2)
            pc.temp.Write(u"share/Stumpex/"_s + name, "office2");
        EXPECT_EQ(finder.CopyLayer(name), c.layer);
        EXPECT_EQ(finder.IsOfficeCopy(name), c.layer == TPathFinder::Layer::Office);
        EXPECT_EQ(finder.IsUserCopy(name), c.layer == TPathFinder::Layer::User);
        QFile read(finder.Resolve(name));
        ASSERT_TRUE(read.open(QIODevice::ReadOnly)) << read.fileName().toStdString();
        EXPECT_EQ(read.readAll(), QByteArray(c.readFrom));
    }
    EXPECT_EQ(finder.ForestryTableFile(), pc.Office2() + u"ForestryTable.cds"_s);
    EXPECT_EQ(finder.TaxesFile(u"Taxes2026.txt"_s), pc.Office2() + u"Taxes/Taxes2026.txt"_s);
    // A folder in an office folder in a file's place is no copy.
    ASSERT_TRUE(QDir().mkpath(pc.Office1() + u"CutNamesTable.cds"_s));
    EXPECT_EQ(finder.CutNamesTableFile(), pc.Program() + u"CutNamesTable.cds"_s);
}

TEST(OfficeFoldersTest, SystemFoldersFollowTheFreedesktopVariablesAndTheirDefaults)
{
    const struct
    {
        std::optional<QByteArray> dataDirs, configDirs;
        QStringList data, config;
    } cases[] = {
        {std::nullopt, std::nullopt, {u"/usr/local/share/Stumpex/"_s, u"/usr/share/Stumpex/"_s}, {u"/etc/xdg/Stumpex/"_s}},
        {QByteArray(""), QByteArray(""), {u"/usr/local/share/Stumpex/"_s, u"/usr/share/Stumpex/"_s}, {u"/etc/xdg/Stumpex/"_s}},
        {QByteArray("/opt/office/share:relative/share::/usr/share/"), QByteArray("/srv/xdg/:/etc/xdg"),
         {u"/opt/office/share/Stumpex/"_s, u"/usr/share/Stumpex/"_s}, {u"/srv/xdg/Stumpex/"_s, u"/etc/xdg/Stumpex/"_s}},
    };
    for (const auto& c : cases) {
        const ScopedEnv data("XDG_DATA_DIRS", c.dataDirs);
        const ScopedEnv config("XDG_CONFIG_DIRS", c.configDirs);
        const TPathFinder::OfficeFolders folders = TPathFinder::SystemOfficeFolders();
        EXPECT_EQ(folders.DataDirs, c.data);
        EXPECT_EQ(folders.ConfigDirs, c.config);
    }
}

TEST(OfficeFoldersTest, TheFirstOfficeSettingsFileCountsAndANewUserStartsFromIt)
{
    Computer pc;
    pc.temp.Write(u"program/Stumpex.default.ini"_s, ProgramDefaults);
    const QByteArray office = BOM "; для всех компьютеров отдела\r\n[Options]\r\nTaxes=Таксы 2026\r\n\r\n[Taxes]\r\n"
                              "Таксы 2025=Taxes2025.txt\r\nТаксы 2026=Taxes2026.txt\r\n";
    pc.temp.Write(u"etc/Stumpex/Stumpex.ini"_s, office);

    const TPathFinder finder = pc.Start();
    EXPECT_EQ(finder.OfficeIniFile(), pc.OfficeIni());
    EXPECT_EQ(finder.OfficeIniFileForWriting(), pc.OfficeIni());
    EXPECT_EQ(OfficeTaxesChoice(pc.OfficeIni()), u"Таксы 2026"_s);
    EXPECT_EQ(pc.UserChoice(), u"Таксы 2026"_s);
    TStxOptions options;
    options.LoadFromFile(pc.UserIni());
    EXPECT_EQ(options.TaxesFileName(), u"Taxes2026.txt"_s);
    // The office's file is left as the administrator wrote it.
    EXPECT_EQ(pc.temp.Read(u"etc/Stumpex/Stumpex.ini"_s), office);

    // A file in the first configuration folder comes before it.
    pc.temp.Write(u"etc-local/Stumpex/Stumpex.ini"_s, BOM "[Options]\r\nTaxes=Таксы 2024\r\n");
    EXPECT_EQ(pc.Start().OfficeIniFile(), pc.temp.Path(u"etc-local/Stumpex/Stumpex.ini"_s));

    // Without office settings, writing goes to the first configuration folder.
    const TPathFinder bare(pc.temp.Path(u"home/config"_s), pc.Program(), pc.User(),
                           {{}, {pc.temp.Path(u"none1/Stumpex"_s), pc.temp.Path(u"none2/Stumpex"_s)}});
    EXPECT_EQ(bare.OfficeIniFile(), QString());
    EXPECT_EQ(bare.OfficeIniFileForWriting(), pc.temp.Path(u"none1/Stumpex/Stumpex.ini"_s));
    EXPECT_TRUE(pc.boxes.Requests().empty());
}

// Office settings written by hand in a Linux editor are UTF-8 without a mark. A new user starts
// from them with the Russian names as the administrator wrote them, and what the user adds later
// is written in the same encoding, so the whole file reads right again.
TEST(OfficeFoldersTest, OfficeSettingsInUnmarkedUtf8ReadRightOnEveryDesk)
{
    Computer pc;
    pc.temp.Write(u"program/Stumpex.default.ini"_s, ProgramDefaults);
    pc.temp.Write(u"etc/Stumpex/Stumpex.ini"_s, u"[Options]\nTaxes=Таксы 2026\n\n[Taxes]\nТаксы 2026=Taxes2026.txt\n\n"
                                                 u"[CUSTOMERS]\nN0=ГЛХУ Офисный\n"_s.toUtf8());
    pc.Start();
    EXPECT_EQ(pc.UserChoice(), u"Таксы 2026"_s);

    TStringTable customers;
    customers.LoadFromFile(pc.UserIni(), u"CUSTOMERS"_s);
    EXPECT_EQ(customers.Values(), QStringList{u"ГЛХУ Офисный"_s});
    customers.AddValue(u"Петров и сыновья"_s);
    customers.Save();

    pc.Start();
    TStringTable again;
    again.LoadFromFile(pc.UserIni(), u"CUSTOMERS"_s);
    QStringList values = again.Values();
    values.sort();
    EXPECT_EQ(values, QStringList({u"ГЛХУ Офисный"_s, u"Петров и сыновья"_s}));
    EXPECT_EQ(pc.UserChoice(), u"Таксы 2026"_s);
    EXPECT_TRUE(pc.boxes.Requests().empty());
}

// Office settings a new user cannot take - too large to be settings, or closed to the user - leave
// the new user with the program's own settings, not with none.
TEST(OfficeFoldersTest, ANewUserWhoCannotTakeTheOfficeSettingsStartsFromTheProgramsOwn)
{
    Computer pc;
    pc.temp.Write(u"program/Stumpex.default.ini"_s, ProgramDefaults);
    pc.temp.Write(u"etc/Stumpex/Stumpex.ini"_s, QByteArray(2 * 1024 * 1024, ';'));
    pc.Start();
    EXPECT_EQ(pc.temp.Read(u"home/config/Stumpex/Config/Stumpex.ini"_s), ProgramDefaults);
    EXPECT_EQ(pc.UserChoice(), u"Таксы 2025"_s);
}

TEST(OfficeFoldersTest, AnOfficeChoiceReachesAnExistingUserOnceAndTheUsersOwnChoiceThenStays)
{
    Computer pc;
    pc.temp.Write(u"program/Stumpex.default.ini"_s, ProgramDefaults);
    // A user of long standing, who chose last year's table, with lists of their own.
    const QByteArray userSettings = BOM "[Options]\r\nTaxes=Таксы 2024\r\n\r\n[Taxes]\r\nТаксы 2024=Taxes2024.txt\r\n"
                                    "Таксы 2025=Taxes2025.txt\r\n\r\n[Customers]\r\n0=ООО Лес\r\n";
    pc.temp.Write(u"home/config/Stumpex/Config/Stumpex.ini"_s, userSettings);

    // The package's office settings choose what the program ships: an upgrade changes nobody.
    pc.temp.Write(u"etc/Stumpex/Stumpex.ini"_s, ProgramDefaults);
    pc.Start();
    EXPECT_EQ(pc.temp.Read(u"home/config/Stumpex/Config/Stumpex.ini"_s), userSettings);

    // The administrator sets next year's table for everyone: the user gets it, with its line.
    pc.temp.Write(u"etc/Stumpex/Stumpex.ini"_s, BOM "[Options]\r\nTaxes=Таксы 2026\r\n\r\n[Taxes]\r\n"
                                                "Таксы 2026=Taxes2026.txt\r\nТаксы 2024=other.txt\r\n");
    pc.Start();
    EXPECT_EQ(pc.UserChoice(), u"Таксы 2026"_s);
    TStxOptions options;
    options.LoadFromFile(pc.UserIni());
    // The user's own line of a name wins over the office's line of the same name.
    EXPECT_EQ(options.TaxesList(), QStringList({u"Таксы 2024=Taxes2024.txt"_s, u"Таксы 2025=Taxes2025.txt"_s,
                                                u"Таксы 2026=Taxes2026.txt"_s}));
    IniDocument user;
    user.LoadFromFile(pc.UserIni());
    EXPECT_EQ(user.ReadString(u"Customers", u"0"), u"ООО Лес"_s);

    // The user goes back to last year's table: later starts keep that.
    options.SetTaxesSelected(u"Таксы 2024"_s);
    options.SaveToFile(pc.UserIni());
    pc.Start();
    pc.Start();
    EXPECT_EQ(pc.UserChoice(), u"Таксы 2024"_s);

    // A choice that names no table - no line of either list, no file - is not brought: the office
    // settings lost a line in editing, and the user would be left with no table to work with.
    pc.temp.Write(u"etc/Stumpex/Stumpex.ini"_s, BOM "[Options]\r\nTaxes=Таксы 2027\r\n\r\n[Taxes]\r\n"
                                                "Таксы 2026=Taxes2026.txt\r\n");
    pc.Start();
    EXPECT_EQ(pc.UserChoice(), u"Таксы 2024"_s);

    // Until the administrator names another table, here by the name of its file.
    pc.temp.Write(u"local/Stumpex/Taxes/Taxes2027.txt"_s, "[100100]\r\n");
    pc.temp.Write(u"etc/Stumpex/Stumpex.ini"_s, "[Options]\r\nTaxes=Taxes2027.txt\r\n");
    pc.Start();
    EXPECT_EQ(pc.UserChoice(), u"Taxes2027.txt"_s);
    // An office file that names no table leaves the choice alone.
    pc.temp.Write(u"etc/Stumpex/Stumpex.ini"_s, "[Options]\r\nTaxes=\r\n");
    options.SetTaxesSelected(u"Таксы 2025"_s);
    options.SaveToFile(pc.UserIni());
    pc.Start();
    EXPECT_EQ(pc.UserChoice(), u"Таксы 2025"_s);
    EXPECT_TRUE(pc.boxes.Requests().empty());
}

TEST(OfficeFoldersTest, OfficeTablesAreListedAndChosenByFileName)
{
    Computer pc;
    pc.temp.Write(u"program/Taxes/Taxes2025.txt"_s, "program");
    pc.temp.Write(u"share/Stumpex/Taxes/Taxes2026.txt"_s, "office");
    pc.temp.Write(u"local/Stumpex/Taxes/Taxes2025.txt"_s, "office");
    pc.temp.Write(u"home/data/Stumpex/Taxes/Mine.txt"_s, "user");
    pc.temp.Write(u"home/config/Stumpex/Config/Stumpex.ini"_s, "[Options]\r\nTaxes=Taxes2026.txt\r\n");
    const TPathFinder finder = pc.Start();
    TStxOptions options;
    options.LoadFromFile(finder.IniFile());

    const std::vector<TaxesTable> tables = ListTaxesTables(options, &finder);
    ASSERT_EQ(tables.size(), 3u);
    EXPECT_EQ(tables[0].FileName, u"Mine.txt"_s);
    EXPECT_TRUE(tables[0].UserCopy);
    EXPECT_FALSE(tables[0].OfficeCopy);
    EXPECT_EQ(tables[1].FileName, u"Taxes2025.txt"_s);
    EXPECT_EQ(tables[1].Path, pc.Office1() + u"Taxes/Taxes2025.txt"_s);
    EXPECT_TRUE(tables[1].OfficeCopy);
    EXPECT_EQ(tables[2].Path, pc.Office2() + u"Taxes/Taxes2026.txt"_s);
    EXPECT_TRUE(tables[2].OfficeCopy);
    EXPECT_EQ(ChosenTaxesFile(options, finder), pc.Office2() + u"Taxes/Taxes2026.txt"_s);
}

TEST(OfficeFoldersTest, AnOfficeAdditionGoesIntoTheFirstOfficeFolder)
{
    Computer pc;
    pc.temp.Write(u"program/Taxes/Taxes2025.txt"_s, "program");
    pc.temp.Write(u"share/Stumpex/Taxes/Old.txt"_s, "office2");
    const TPathFinder finder = pc.Start();
    const struct
    {
        const char* source;
        const char* fileName;
        bool replaces, hides, hidesOffice;
    } cases[] = {
        {"Taxes2026.txt", "Taxes2026.txt", false, false, false},
        {"Taxes2025.txt", "Taxes2025.txt", false, true, false},
        {"Old.txt", "Old.txt", false, true, true},
        {"taxes.csv", "taxes.csv.txt", false, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.source);
        const TaxesAddition plan = PlanTaxesAddition(pc.temp.Path(QString::fromUtf8(c.source)), finder, true);
        EXPECT_TRUE(plan.Office);
        EXPECT_EQ(plan.FileName, QString::fromUtf8(c.fileName));
        EXPECT_EQ(plan.Target, pc.Office1() + u"Taxes/"_s + QString::fromUtf8(c.fileName));
        EXPECT_EQ(plan.ReplacesUserCopy, c.replaces);
        EXPECT_EQ(plan.HidesProgramTable, c.hides);
        EXPECT_EQ(plan.HidesOfficeTable, c.hidesOffice);
        EXPECT_EQ(HiddenTableOwner(plan), c.hidesOffice ? u"В папке организации есть"_s : u"С программой поставляется"_s);
    }
    const TaxesAddition plan = PlanTaxesAddition(pc.temp.Path(u"Taxes2026.txt"_s), finder, true);
    WriteTaxesAddition(plan, "[100100]\r\n", finder);
    EXPECT_EQ(pc.temp.Read(u"local/Stumpex/Taxes/Taxes2026.txt"_s), QByteArray("[100100]\r\n"));
    EXPECT_FALSE(QFileInfo::exists(pc.User() + u"Taxes/Taxes2026.txt"_s));
    EXPECT_TRUE(PlanTaxesAddition(pc.temp.Path(u"Taxes2026.txt"_s), finder, true).ReplacesUserCopy);
    // For the user, an office table of that name is hidden by the addition.
    const TaxesAddition hiding = PlanTaxesAddition(pc.temp.Path(u"Taxes2026.txt"_s), finder);
    EXPECT_TRUE(hiding.HidesProgramTable);
    EXPECT_TRUE(hiding.HidesOfficeTable);
    EXPECT_FALSE(PlanTaxesAddition(pc.temp.Path(u"New.txt"_s), finder).HidesProgramTable);
    EXPECT_FALSE(PlanTaxesAddition(pc.temp.Path(u"Taxes2025.txt"_s), finder).HidesOfficeTable);

    // Without office folders there is nowhere to write.
    const TPathFinder none(pc.temp.Path(u"home/config"_s), pc.Program(), pc.User());
    EXPECT_TRUE(PlanTaxesAddition(pc.temp.Path(u"Taxes2026.txt"_s), none, true).Target.isEmpty());
    EXPECT_THROW(none.OfficeFileForWriting(u"Taxes/x.txt"_s), Error);
}
