// stumpex-cli taxes check|add, files with the user's data folder, and the manners every command
// shares: --version, an unknown command named, the same full usage for every wrong command line.
#include "CliRun.h"
#include "support/TestSupport.h"

#include "config/StxOptions.h"
#include "platform/text/IniFile.h"
#include "platform/values/Version.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcessEnvironment>

#include <gtest/gtest.h>

#include <algorithm>

using stumpex::test::CliTextRun;
using stumpex::test::TempFolder;
using namespace Qt::StringLiterals;

#include <unistd.h>

namespace {

// stumpex-cli with a configuration folder and a user data folder of the test's own.
class CliTaxesTest : public ::testing::Test
{
protected:
    // Runs stumpex-cli as its own process, with the user's and the office's XDG folders all inside
    // FTemp. Each call is a fresh process, so one call passes state to the next only through files
    // under FTemp. Any other program, such as the report program, can be run the same way through
    // the second argument.
    CliTextRun Cli(const QStringList& arguments, const QString& program = QStringLiteral(STUMPEX_CLI_PATH)) const
    {
        // Starts from the real environment so PATH, locale and the like still reach the program;
        // only the XDG variables are replaced below.
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        // Settings land in config/Stumpex/Config/Stumpex.ini under the folder, which is the file
        // Choice reads.
        environment.insert(u"XDG_CONFIG_HOME"_s, FTemp.Path(u"config"_s));
        // A user's own tables go to data/Stumpex/Taxes, the folder UserTable names.
        environment.insert(u"XDG_DATA_HOME"_s, FTemp.Path(u"data"_s));
        // The office folders of the test, never those of the machine.
        environment.insert(u"XDG_DATA_DIRS"_s, FTemp.Path(u"office/share"_s));
        environment.insert(u"XDG_CONFIG_DIRS"_s, FTemp.Path(u"office/etc"_s));
        environment.remove(u"XDG_RUNTIME_DIR"_s); // whatever Qt would say about it stays unsaid
        // Status, stdout and stderr come back as text, so the tests compare the program's Russian
        // messages directly.
        return stumpex::test::RunProgramForText(program, arguments, environment);
    }
    // Where `taxes add` without --system is expected to put its copy of a table named `name`.
    QString UserTable(const QString& name) const { return FTemp.Path(u"data/Stumpex/Taxes/"_s + name); }
    // Reads the selected tax table name back from the settings file the program wrote. A fresh
    // TStxOptions is made on every call, so it sees the file as the last run left it.
    QString Choice() const
    {
        stumpex::TStxOptions options;
        options.LoadFromFile(FTemp.Path(u"config/Stumpex/Config/Stumpex.ini"_s));
        return options.TaxesSelected();
    }

    const QByteArray Table = "[100100]\r\n1=40.12;25.50;10.00;2.35\r\n2=38.00;24.10;9.45;2.20\r\n"
                             "[100200]\r\n1=31.89;22.77;11.38;0.75\r\n";
    // Owned by the fixture and made anew for each test, so no test sees another's files.
    TempFolder FTemp;
};

} // namespace

TEST_F(CliTaxesTest, CheckSaysNoErrorsWithTheCountsOrEveryFaultWithItsLine)
{
    // The table shipped in the program folder must pass. Only the start and the rank count of 5
    // are pinned, not its species count.
    const CliTextRun shipped = Cli({u"taxes"_s, u"check"_s, QStringLiteral(STUMPEX_PROGRAM_DIR "/Taxes/Taxes2025.txt")});
    EXPECT_EQ(shipped.status, 0) << shipped.err.toStdString();
    EXPECT_TRUE(shipped.out.contains(u"ошибок нет: пород "_s)) << shipped.out.toStdString();
    EXPECT_TRUE(shipped.out.endsWith(u"разрядов такс 5\n"_s)) << shipped.out.toStdString();

    const CliTextRun good = Cli({u"taxes"_s, u"check"_s, FTemp.Write(u"mail/t.txt"_s, Table)});
    EXPECT_EQ(good.status, 0);
    EXPECT_TRUE(good.out.endsWith(u"t.txt: ошибок нет: пород 2, разрядов такс 2\n"_s)) << good.out.toStdString();

    const CliTextRun bad = Cli({u"taxes"_s, u"check"_s,
                         FTemp.Write(u"mail/bad.txt"_s, stumpex::test::Cp1251(u"[100100]\r\n1=40,12;25.50;10.00;2.35\r\n[Ель]\r\n2=1;2;3\r\n"_s))});
    EXPECT_EQ(bad.status, 1);
    EXPECT_TRUE(bad.out.isEmpty());
    // One header line plus one line for each fault, all on stderr, with nothing on stdout and
    // status 1.
    const QStringList lines = bad.err.split(u'\n', Qt::SkipEmptyParts);
    ASSERT_EQ(lines.size(), 4) << bad.err.toStdString();
    EXPECT_TRUE(lines[0].endsWith(u"bad.txt: 3 ошибки в таблице такс"_s));
    EXPECT_TRUE(lines[1].startsWith(u"строка 2: в записи «1=40,12;25.50;10.00;2.35» поле 1 («40,12»)"_s));
    EXPECT_TRUE(lines[2].startsWith(u"строка 3: раздел [Ель] — не код породы"_s));
    EXPECT_TRUE(lines[3].startsWith(u"строка 4: в записи «2=1;2;3» меньше четырех такс"_s));

    // A missing file is a failure, status 1, and the message carries the full path as given.
    const CliTextRun missing = Cli({u"taxes"_s, u"check"_s, FTemp.Path(u"нет.txt"_s)});
    EXPECT_EQ(missing.status, 1);
    EXPECT_TRUE(missing.err.contains(FTemp.Path(u"нет.txt"_s))) << missing.err.toStdString();
    EXPECT_FALSE(QFileInfo::exists(FTemp.Path(u"data"_s))); // checking writes nothing
}

TEST_F(CliTaxesTest, AddCopiesIntoTheUsersFolderChoosesItAndFilesShowsIt)
{
    // The source sits outside the data folder, so the copy made by add can be told apart from it.
    const QString mail = FTemp.Write(u"mail/Taxes2026.txt"_s, Table);
    const CliTextRun added = Cli({u"taxes"_s, u"add"_s, mail});
    ASSERT_EQ(added.status, 0) << added.err.toStdString();
    EXPECT_TRUE(added.out.contains(u"Таблица такс добавлена: "_s + UserTable(u"Taxes2026.txt"_s)))
        << added.out.toStdString();
    // The copy is byte for byte, with CRLF line ends kept.
    EXPECT_EQ(FTemp.Read(u"data/Stumpex/Taxes/Taxes2026.txt"_s), Table);
    // Listed by a name made from the year in the file name, as the shipped tables are.
    EXPECT_EQ(Choice(), u"Таксы 2026"_s);
    EXPECT_TRUE(added.out.contains(u"Выбрана таблица «Таксы 2026»."_s)) << added.out.toStdString();
    stumpex::TStxOptions options;
    options.LoadFromFile(FTemp.Path(u"config/Stumpex/Config/Stumpex.ini"_s));
    // Each list entry has the form "name=file", so the new table appears under the name derived
    // from its file name.
    EXPECT_TRUE(options.TaxesList().contains(u"Таксы 2026=Taxes2026.txt"_s)) << options.TaxesList().join(u'|').toStdString();
    // The selected name resolves to the copied file's bare name, not to its full path.
    EXPECT_EQ(options.TaxesFileName(), u"Taxes2026.txt"_s);

    // `files` shows the user folder and every known table. A leading "*" marks the selected one,
    // and a user's copy is tagged as such.
    const CliTextRun files = Cli({u"files"_s});
    EXPECT_EQ(files.status, 0) << files.err.toStdString();
    EXPECT_TRUE(files.out.contains(u"Папка пользователя: "_s + FTemp.Path(u"data/Stumpex"_s) + u'\n'))
        << files.out.toStdString();
    EXPECT_TRUE(files.out.contains(u"* Таксы 2026  "_s + UserTable(u"Taxes2026.txt"_s) + u"  (копия пользователя)"_s))
        << files.out.toStdString();
    // A shipped table that is not selected starts with two spaces, and its path is compared in
    // cleaned form.
    EXPECT_TRUE(files.out.contains(u"  Таксы 2025  "_s + QDir::cleanPath(QStringLiteral(STUMPEX_PROGRAM_DIR)) +
                                   u"/Taxes/Taxes2025.txt\n"_s))
        << files.out.toStdString();

    // The same name again: only with --replace.
    const QByteArray newer = "[100100]\r\n1=50;40;30;20\r\n";
    // The source is overwritten with other contents, so the test can see whether the second add
    // replaced the copy.
    FTemp.Write(u"mail/Taxes2026.txt"_s, newer);
    const CliTextRun again = Cli({u"taxes"_s, u"add"_s, mail});
    EXPECT_EQ(again.status, 1);
    EXPECT_TRUE(again.err.contains(u"--replace"_s)) << again.err.toStdString();
    // The refused add left the first copy as it was.
    EXPECT_EQ(FTemp.Read(u"data/Stumpex/Taxes/Taxes2026.txt"_s), Table);
    EXPECT_EQ(Cli({u"taxes"_s, u"add"_s, u"--replace"_s, mail}).status, 0);
    EXPECT_EQ(FTemp.Read(u"data/Stumpex/Taxes/Taxes2026.txt"_s), newer);
}

TEST_F(CliTaxesTest, AddTakesTheNameGivenAndRefusesOneTheSettingsCannotKeepOrAnotherTableHas)
{
    const QString mail = FTemp.Write(u"mail/new-rates.txt"_s, Table);
    // Each name to be refused, with a piece of the message that must explain why. The cases are a
    // name a shipped table already has, a name with "=" (which the "name=file" entries could not
    // hold), an empty name, and a character given by its code point.
    const struct
    {
        QString name;
        QString said;
    } refused[] = {
        {u"Таксы 2025"_s, u"Таблица такс под названием «Таксы 2025» уже есть."_s},
        {u"a=b"_s, u"знака «="_s},
        {u""_s, u"Введите название"_s},
        {u"Таксы ✓"_s, u"(U+2713)"_s},
    };
    for (const auto& c : refused) {
        const CliTextRun run = Cli({u"taxes"_s, u"add"_s, mail, u"--name"_s, c.name});
        EXPECT_EQ(run.status, 1) << c.name.toStdString();
        EXPECT_TRUE(run.err.contains(c.said)) << run.err.toStdString();
        // No refusal leaves a copy behind.
        EXPECT_FALSE(QFileInfo::exists(UserTable(u"new-rates.txt"_s))) << c.name.toStdString();
    }
    // --name without a value is a command line error, status 2, unlike the status 1 of a refused
    // name.
    EXPECT_EQ(Cli({u"taxes"_s, u"add"_s, mail, u"--name"_s}).status, 2);

    // The name given is taken as typed.
    const CliTextRun added = Cli({u"taxes"_s, u"add"_s, u"--name"_s, u"Таксы 2026 (апрель)"_s, mail});
    ASSERT_EQ(added.status, 0) << added.err.toStdString();
    EXPECT_EQ(Choice(), u"Таксы 2026 (апрель)"_s);
    const CliTextRun files = Cli({u"files"_s});
    EXPECT_TRUE(files.out.contains(u"* Таксы 2026 (апрель)  "_s + UserTable(u"new-rates.txt"_s))) << files.out.toStdString();

    // Added again, it keeps its name; another name is refused.
    const CliTextRun renamed = Cli({u"taxes"_s, u"add"_s, u"--replace"_s, mail, u"--name"_s, u"Другое"_s});
    EXPECT_EQ(renamed.status, 1);
    EXPECT_TRUE(renamed.err.contains(u"уже названа «Таксы 2026 (апрель)»"_s)) << renamed.err.toStdString();
    EXPECT_EQ(Cli({u"taxes"_s, u"add"_s, u"--replace"_s, mail}).status, 0);
    stumpex::TStxOptions options;
    options.LoadFromFile(FTemp.Path(u"config/Stumpex/Config/Stumpex.ini"_s));
    // Exactly one entry names the file after the replace, so replacing added no second entry.
    EXPECT_EQ(options.TaxesList().filter(u"new-rates.txt"_s), QStringList({u"Таксы 2026 (апрель)=new-rates.txt"_s}));
}

TEST_F(CliTaxesTest, AddingAShippedTablesNameNeedsReplaceAndKeepsItsSettingsName)
{
    // The file bears the name of a table the program ships.
    const QString mail = FTemp.Write(u"mail/Taxes2025.txt"_s, Table);
    const CliTextRun refused = Cli({u"taxes"_s, u"add"_s, mail});
    EXPECT_EQ(refused.status, 1);
    // The refusal names the shipped file, and no copy is made.
    EXPECT_TRUE(refused.err.contains(u"поставляется таблица такс «Taxes2025.txt»"_s)) << refused.err.toStdString();
    EXPECT_FALSE(QFileInfo::exists(UserTable(u"Taxes2025.txt"_s)));

    // With --replace, the user's copy is taken in place of the shipped file.
    ASSERT_EQ(Cli({u"taxes"_s, u"add"_s, mail, u"--replace"_s}).status, 0);
    EXPECT_EQ(Choice(), u"Таксы 2025"_s); // the name the shipped settings give the file
    const CliTextRun files = Cli({u"files"_s});
    // `files` now lists the shipped table's name with the path of the user's copy.
    EXPECT_TRUE(files.out.contains(u"* Таксы 2025  "_s + UserTable(u"Taxes2025.txt"_s))) << files.out.toStdString();
}

TEST_F(CliTaxesTest, AFaultyTableIsNotAddedAndTheChoiceStays)
{
    ASSERT_EQ(Cli({u"files"_s}).status, 0); // the first start makes the settings
    // A byte snapshot of the settings the first start made, for comparison once the add fails.
    const QByteArray settings = FTemp.Read(u"config/Stumpex/Config/Stumpex.ini"_s);
    // The record has three values, one short of the four required.
    const CliTextRun run = Cli({u"taxes"_s, u"add"_s, FTemp.Write(u"mail/x.txt"_s, "[100100]\r\n1=1;2;3\r\n")});
    EXPECT_EQ(run.status, 1);
    EXPECT_TRUE(run.err.contains(u"строка 2: "_s)) << run.err.toStdString();
    // Nothing is copied, and not even the data folder is made.
    EXPECT_FALSE(QFileInfo::exists(FTemp.Path(u"data"_s)));
    // The settings file is unchanged byte for byte, so the selection stays too.
    EXPECT_EQ(FTemp.Read(u"config/Stumpex/Config/Stumpex.ini"_s), settings);
}

TEST_F(CliTaxesTest, FilesTellsTheUsersCopiesAndAChosenTableThatIsNowhere)
{
    // Only a shipped species table copied into the user folder shows the "user's copy" tag. The
    // forestry table is left in the program folder for contrast.
    QFile shipped(QStringLiteral(STUMPEX_PROGRAM_DIR "/SpicesTable.cds"));
    ASSERT_TRUE(shipped.open(QIODevice::ReadOnly));
    FTemp.Write(u"data/Stumpex/SpicesTable.cds"_s, shipped.readAll());
    // The selected table "Old" points to a file that exists nowhere, while "New" points to a
    // shipped one.
    FTemp.Write(u"config/Stumpex/Config/Stumpex.ini"_s,
                "[Taxes]\r\nOld=Taxes2019.txt\r\nNew=Taxes2025.txt\r\n[Options]\r\nTaxes=Old\r\n");

    const CliTextRun run = Cli({u"files"_s});
    // A selected table that is missing gives status 1, even though the listing is still printed.
    EXPECT_EQ(run.status, 1);
    EXPECT_TRUE(run.out.contains(u"породы           есть  "_s + FTemp.Path(u"data/Stumpex/SpicesTable.cds"_s) +
                                 u"  (копия пользователя)\n"_s))
        << run.out.toStdString();
    EXPECT_TRUE(run.out.contains(u"лесхозы          есть  "_s + QDir::cleanPath(QStringLiteral(STUMPEX_PROGRAM_DIR)) +
                                 u"/ForestryTable.cds\n"_s))
        << run.out.toStdString();
    const QStringList lines = run.out.split(u'\n');
    // The selected entry is found by its "* Old " prefix, so the test does not depend on the
    // column widths.
    const auto old = std::find_if(lines.begin(), lines.end(), [](const QString& line) { return line.startsWith(u"* Old "); });
    ASSERT_NE(old, lines.end()) << run.out.toStdString();
    EXPECT_TRUE(old->endsWith(u"  файл не найден: Taxes2019.txt"_s)) << old->toStdString();
    // The missing selection is also reported on stderr, by table name.
    EXPECT_TRUE(run.err.contains(u"Выбранной таблицы такс «Old» нет"_s)) << run.err.toStdString();
}

TEST_F(CliTaxesTest, AddSystemPutsTheTableIntoTheOfficeFolderAndChoosesItForEveryUser)
{
    // The office settings as the package ships them, comments and all.
    const QByteArray officeSettings = "\xEF\xBB\xBF; для всех пользователей\r\n[Options]\r\nTaxes=Таксы 2025\r\n\r\n"
                                      "[Taxes]\r\nТаксы 2025=Taxes2025.txt\r\n";
    // The office settings go under XDG_CONFIG_DIRS, at office/etc/Stumpex/Stumpex.ini.
    FTemp.Write(u"office/etc/Stumpex/Stumpex.ini"_s, officeSettings);
    // A user of long standing, with a table of their own chosen.
    ASSERT_EQ(Cli({u"taxes"_s, u"add"_s, FTemp.Write(u"mail/Mine.txt"_s, Table)}).status, 0);
    ASSERT_EQ(Choice(), u"Mine"_s);

    // --system copies under XDG_DATA_DIRS into Stumpex/Taxes and leaves the user's data folder
    // alone.
    const CliTextRun added = Cli({u"taxes"_s, u"add"_s, u"--system"_s, FTemp.Write(u"mail/Taxes2027.txt"_s, Table)});
    ASSERT_EQ(added.status, 0) << added.err.toStdString();
    EXPECT_EQ(FTemp.Read(u"office/share/Stumpex/Taxes/Taxes2027.txt"_s), Table);
    EXPECT_FALSE(QFileInfo::exists(UserTable(u"Taxes2027.txt"_s)));
    // The office file is changed in place: its first bytes and comment line stay, the selection
    // moves to the new table, the new entry is added and the old entry is kept.
    const QByteArray office = FTemp.Read(u"office/etc/Stumpex/Stumpex.ini"_s);
    EXPECT_TRUE(office.startsWith("\xEF\xBB\xBF; для всех пользователей\r\n")) << office.constData();
    EXPECT_TRUE(office.contains("Taxes=Таксы 2027\r\n")) << office.constData();
    EXPECT_TRUE(office.contains("Таксы 2027=Taxes2027.txt\r\n")) << office.constData();
    EXPECT_TRUE(office.contains("Таксы 2025=Taxes2025.txt")) << office.constData();
    EXPECT_TRUE(added.out.contains(FTemp.Path(u"office/share/Stumpex/Taxes/Taxes2027.txt"_s))) << added.out.toStdString();

    // The user's next start takes the office's choice, and `files` says where it comes from.
    const CliTextRun files = Cli({u"files"_s});
    EXPECT_EQ(files.status, 0) << files.err.toStdString();
    // The user had "Mine" selected, and after the next start the office's choice has replaced it.
    EXPECT_EQ(Choice(), u"Таксы 2027"_s);
    const QString officeLine = u"  "_s + FTemp.Path(u"office/share/Stumpex/Taxes/Taxes2027.txt"_s) + u"  (копия организации)"_s;
    const QStringList listed = files.out.split(u'\n');
    // Only the start and the end of the line are fixed, because the padding between the name and
    // the path depends on the widths of the other names.
    EXPECT_TRUE(std::any_of(listed.begin(), listed.end(), [&](const QString& line) {
        return line.startsWith(u"* Таксы 2027 "_s) && line.endsWith(officeLine);
    })) << files.out.toStdString();
    EXPECT_TRUE(files.out.contains(u"Папка организации: "_s + FTemp.Path(u"office/share/Stumpex"_s) + u'\n'))
        << files.out.toStdString();
    EXPECT_TRUE(files.out.contains(u"Настройки организации: "_s + FTemp.Path(u"office/etc/Stumpex/Stumpex.ini"_s) +
                                   u" (таблица такс для всех: «Таксы 2027»)\n"_s))
        << files.out.toStdString();

    // The same name again needs --replace; a faulty table is not taken.
    const CliTextRun again = Cli({u"taxes"_s, u"add"_s, u"--system"_s, FTemp.Path(u"mail/Taxes2027.txt"_s)});
    EXPECT_EQ(again.status, 1);
    EXPECT_TRUE(again.err.contains(u"В папке организации уже есть таблица такс «Taxes2027.txt»"_s)) << again.err.toStdString();
    // With --replace the office copy is overwritten.
    EXPECT_EQ(Cli({u"taxes"_s, u"add"_s, u"--system"_s, u"--replace"_s, FTemp.Path(u"mail/Taxes2027.txt"_s)}).status, 0);
    const CliTextRun bad = Cli({u"taxes"_s, u"add"_s, u"--system"_s,
                                FTemp.Write(u"mail/Bad.txt"_s, "[100100]\r\n1=40,12;25.50;10.00;2.35\r\n")});
    EXPECT_EQ(bad.status, 1);
    // A table with a comma decimal is not copied to the office folder either.
    EXPECT_FALSE(QFileInfo::exists(FTemp.Path(u"office/share/Stumpex/Taxes/Bad.txt"_s)));

    // A user's own table of the office table's name would be read instead of it: said as the office's.
    const CliTextRun hiding = Cli({u"taxes"_s, u"add"_s, FTemp.Path(u"mail/Taxes2027.txt"_s)});
    EXPECT_EQ(hiding.status, 1);
    EXPECT_TRUE(hiding.err.startsWith(u"В папке организации есть таблица такс «Taxes2027.txt»; добавленная читалась бы "_s))
        << hiding.err.toStdString();
    EXPECT_FALSE(QFileInfo::exists(UserTable(u"Taxes2027.txt"_s)));

    // An office folder that can't be made is said, with who may add for everyone.
    FTemp.Write(u"blocked"_s, "a file where the folder would be");
    // The environment is built here by hand rather than through Cli, because only XDG_DATA_DIRS
    // differs from the fixture's.
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(u"XDG_CONFIG_HOME"_s, FTemp.Path(u"config"_s));
    environment.insert(u"XDG_DATA_HOME"_s, FTemp.Path(u"data"_s));
    environment.insert(u"XDG_DATA_DIRS"_s, FTemp.Path(u"blocked"_s));
    environment.insert(u"XDG_CONFIG_DIRS"_s, FTemp.Path(u"office/etc"_s));
    const CliTextRun refused = stumpex::test::RunProgramForText(
        QStringLiteral(STUMPEX_CLI_PATH), {u"taxes"_s, u"add"_s, u"--system"_s, FTemp.Path(u"mail/Mine.txt"_s)}, environment);
    EXPECT_EQ(refused.status, 1);
    // The administrator is named to anyone else; the administrator is told the reason alone.
    EXPECT_EQ(refused.err.contains(u"Таблицу для всех пользователей добавляет администратор"_s), ::geteuid() != 0)
        << refused.err.toStdString();
}

// An office without settings of its own yet: the first table added for everyone makes them, from
// the program's defaults, so that a new user still finds the shipped tables under their names.
// Settings that can't be written change nothing, and the same command works once they can.
TEST_F(CliTaxesTest, TheFirstTableForEveryoneMakesTheOfficeSettingsOrChangesNothing)
{
    // A plain file stands where the office settings folder must be, so writing the office settings
    // has to fail.
    FTemp.Write(u"office/etc"_s, "a file where the settings folder would be");
    const CliTextRun refused = Cli({u"taxes"_s, u"add"_s, u"--system"_s, FTemp.Write(u"mail/Taxes2027.txt"_s, Table)});
    EXPECT_EQ(refused.status, 1);
    EXPECT_TRUE(refused.err.contains(u"Не удается"_s)) << refused.err.toStdString();
    // The table itself is not left in the office folder when its settings cannot be written.
    EXPECT_FALSE(QFileInfo::exists(FTemp.Path(u"office/share/Stumpex/Taxes/Taxes2027.txt"_s)));

    // With the obstacle removed, the very same command succeeds.
    QFile::remove(FTemp.Path(u"office/etc"_s));
    const CliTextRun added = Cli({u"taxes"_s, u"add"_s, u"--system"_s, FTemp.Path(u"mail/Taxes2027.txt"_s)});
    ASSERT_EQ(added.status, 0) << added.err.toStdString();
    // The settings of whoever ran it (root, or an administrator through sudo) are not made.
    EXPECT_FALSE(QFileInfo::exists(FTemp.Path(u"config/Stumpex"_s)));
    const QByteArray office = FTemp.Read(u"office/etc/Stumpex/Stumpex.ini"_s);
    // Office settings made from scratch carry the shipped entries, such as "Таксы 2024", beside
    // the new one.
    EXPECT_TRUE(office.contains("Таксы 2024=Taxes2024.txt")) << office.constData();
    EXPECT_TRUE(office.contains("Таксы 2027=Taxes2027.txt")) << office.constData();
    // A new user starts from them: the office's table chosen, the shipped ones under their names.
    const CliTextRun files = Cli({u"files"_s});
    EXPECT_EQ(Choice(), u"Таксы 2027"_s);
    EXPECT_TRUE(files.out.contains(u"Таксы 2024 "_s)) << files.out.toStdString();
}

TEST_F(CliTaxesTest, EveryWrongCommandLineGivesTheSameFullUsage)
{
    // With no arguments the full usage goes to stderr with status 2. This text is the reference
    // that every later case is compared against.
    const CliTextRun none = Cli({});
    EXPECT_EQ(none.status, 2);
    ASSERT_TRUE(none.err.startsWith(u"Использование:\n"_s)) << none.err.toStdString();
    // Every command appears in the usage, each on a line beginning "  stumpex-cli ".
    for (const QString& command : {u"info"_s, u"dump"_s, u"export"_s, u"convert"_s, u"files"_s, u"taxes"_s, u"report"_s})
        EXPECT_TRUE(none.err.contains(u"  stumpex-cli "_s + command)) << command.toStdString();
    EXPECT_TRUE(none.out.isEmpty());

    const CliTextRun unknown = Cli({u"frob"_s, u"x"_s});
    EXPECT_EQ(unknown.status, 2);
    // An unknown command adds exactly one line naming it in front of the usage, which is otherwise
    // the same text.
    EXPECT_EQ(unknown.err, u"неизвестная команда: frob\n"_s + none.err);

    // Cases cover a missing argument, an extra one, an unknown subcommand, too few or too many
    // files, repeated options, and options that `check` does not take.
    const QList<QStringList> wrong = {
        {u"info"_s},
        {u"files"_s, u"extra"_s},
        {u"taxes"_s},
        {u"taxes"_s, u"verify"_s, u"t.txt"_s},
        {u"taxes"_s, u"check"_s},
        {u"taxes"_s, u"check"_s, u"a.txt"_s, u"b.txt"_s},
        {u"taxes"_s, u"check"_s, u"--replace"_s, u"a.txt"_s},
        {u"taxes"_s, u"add"_s, u"--replace"_s, u"--replace"_s, u"a.txt"_s},
        {u"taxes"_s, u"check"_s, u"a.txt"_s, u"--name"_s, u"A"_s},
        {u"taxes"_s, u"add"_s, u"a.txt"_s, u"--name"_s, u"A"_s, u"--name"_s, u"B"_s},
        {u"taxes"_s, u"check"_s, u"--system"_s, u"a.txt"_s},
        {u"taxes"_s, u"add"_s, u"--system"_s, u"--system"_s, u"a.txt"_s},
        {u"report"_s, u"only-one.stx"_s}, // met by the report program, which prints the same usage
    };
    for (const QStringList& arguments : wrong) {
        const CliTextRun run = Cli(arguments);
        EXPECT_EQ(run.status, 2) << arguments.join(u' ').toStdString();
        // Any specific message must come before the usage, which always ends stderr.
        EXPECT_TRUE(run.err.endsWith(none.err)) << arguments.join(u' ').toStdString() << "\n" << run.err.toStdString();
        // No Qt warning about standard paths may leak into the error output.
        EXPECT_FALSE(run.err.contains(u"QStandardPaths"_s)) << run.err.toStdString();
    }

    const CliTextRun help = Cli({u"--help"_s});
    EXPECT_EQ(help.status, 0);
    // --help prints the same usage, but on stdout and with status 0.
    EXPECT_EQ(help.out, none.err);
    const CliTextRun version = Cli({u"--version"_s});
    EXPECT_EQ(version.status, 0);
    // The version line joins the program name, its Russian title and ProgramVersion().
    EXPECT_EQ(version.out, u"stumpex-cli (Таксомер) "_s + stumpex::ProgramVersion() + u"\n"_s);
}
