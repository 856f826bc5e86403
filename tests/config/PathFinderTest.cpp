/*
 * Checks where TPathFinder places the settings file, the program's tables, help and the user's
 * copies. It also checks what the finder creates, copies and reports while it is constructed. Each
 * test uses a TempFolder for its folders and a MessageRecorder that catches message boxes, so a
 * test can assert that no box was shown. ScopedEnv and ScopedCurrentDir change process-wide state,
 * environment variables and the current folder, and restore it in their destructors. That lets the
 * finder's default constructor run against temporary folders.
 */
#include "config/FileUtils.h"
#include "platform/values/Error.h"
#include "support/TestSupport.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

#include <gtest/gtest.h>

#include <optional>

using namespace stumpex;
using stumpex::test::MessageRecorder;
using stumpex::test::TempFolder;

namespace {

// Sets an environment variable for one test and puts the old value back afterwards.
class ScopedEnv
{
public:
    // Records whether the variable was set at all, not only its value, so the destructor can tell
    // an empty old value from none.
    ScopedEnv(const char* name, const QByteArray& value) : FName(name)
    {
        if (qEnvironmentVariableIsSet(name))
            FOld = qgetenv(name);
        qputenv(name, value);
    }
    ~ScopedEnv()
    {
        // A variable that was not set before is unset again rather than left empty.
        if (FOld)
            qputenv(FName, *FOld);
        else
            qunsetenv(FName);
    }
    // Copying is deleted so two objects can never restore the same variable.
    ScopedEnv(const ScopedEnv&) = delete;
    ScopedEnv& operator=(const ScopedEnv&) = delete;

private:
    // Holds the pointer as given; the tests pass string literals, which outlive the object.
    const char* FName;
    std::optional<QByteArray> FOld;
};

// Changes the process's current folder for one test.
class ScopedCurrentDir
{
public:
    // The old path is read in the initializer, before setCurrent runs, so it is the folder from
    // before the change.
    explicit ScopedCurrentDir(const QString& dir) : FOld(QDir::currentPath()) { QDir::setCurrent(dir); }
    ~ScopedCurrentDir() { QDir::setCurrent(FOld); }
    ScopedCurrentDir(const ScopedCurrentDir&) = delete;
    ScopedCurrentDir& operator=(const ScopedCurrentDir&) = delete;

private:
    QString FOld;
};

} // namespace

// The program folder here is never created: these paths are only composed. The common folder gets
// "/Stumpex/Config/Stumpex.ini" appended, while the program folder, given with its slash, is
// joined directly to each name.
TEST(PathFinderTest, EveryPathIsItsFolderPlusItsName)
{
    TempFolder temp;
    MessageRecorder boxes;
    const QString common = temp.Path(QStringLiteral("common"));
    const QString program = QStringLiteral("/opt/apps/calc/");

    const TPathFinder finder(common, program);

    EXPECT_EQ(finder.IniFile(), common + QStringLiteral("/Stumpex/Config/Stumpex.ini"));
    EXPECT_EQ(finder.HelpFile(), program + QStringLiteral("help/index.html"));
    EXPECT_EQ(finder.GPLHOTableFile(), program + QStringLiteral("GPLHOTable.cds"));
    EXPECT_EQ(finder.ForestryTableFile(), program + QStringLiteral("ForestryTable.cds"));
    EXPECT_EQ(finder.SubForestryTableFile(), program + QStringLiteral("SubForestryTable.cds"));
    EXPECT_EQ(finder.SpicesTableFile(), program + QStringLiteral("SpicesTable.cds"));
    EXPECT_EQ(finder.CutNamesTableFile(), program + QStringLiteral("CutNamesTable.cds"));
    EXPECT_EQ(finder.ForestTypeTableFile(), program + QStringLiteral("ForestTypeTable.cds"));
    EXPECT_EQ(finder.ForestCategoryTableFile(), program + QStringLiteral("ForestCategoryTable.cds"));
    EXPECT_EQ(finder.TaxesRanksFile(), program + QStringLiteral("TaxesRanks.txt"));
    EXPECT_EQ(finder.TaxesDir(), program + QStringLiteral("Taxes/"));
    EXPECT_TRUE(boxes.Requests().empty());
}

// Both spellings give the same strings. For example, "/opt/calc" joined with "help/index.html"
// becomes "/opt/calc/help/index.html" with exactly one slash.
TEST(PathFinderTest, TrailingDelimiterIsNotDoubled)
{
    TempFolder temp;
    MessageRecorder boxes;
    const QString common = temp.Path(QStringLiteral("common"));

    const TPathFinder withSlash(common + QLatin1Char('/'), QStringLiteral("/opt/calc/"));
    const TPathFinder withoutSlash(common, QStringLiteral("/opt/calc"));

    EXPECT_EQ(withSlash.IniFile(), common + QStringLiteral("/Stumpex/Config/Stumpex.ini"));
    EXPECT_EQ(withoutSlash.IniFile(), withSlash.IniFile());
    EXPECT_EQ(withoutSlash.HelpFile(), QStringLiteral("/opt/calc/help/index.html"));
    EXPECT_EQ(withoutSlash.TaxesDir(), QStringLiteral("/opt/calc/Taxes/"));
}

// The common folder exists but Stumpex/Config below it does not; constructing the finder makes
// both levels without a box.
TEST(PathFinderTest, FirstStartCreatesBothFolderLevelsSilently)
{
    TempFolder temp;
    MessageRecorder boxes;
    const QString common = temp.Path(QStringLiteral("common"));
    ASSERT_TRUE(QDir().mkpath(common));

    const TPathFinder finder(common, QStringLiteral("/opt/calc/"));

    EXPECT_TRUE(QFileInfo(common + QStringLiteral("/Stumpex/Config")).isDir());
    EXPECT_TRUE(boxes.Requests().empty());
    EXPECT_FALSE(QFileInfo::exists(finder.IniFile())); // only the folder, no settings file
}

// An existing configuration folder is left alone: its listing is compared before and after, and
// the settings file keeps its bytes.
TEST(PathFinderTest, ExistingFolderCausesNoMessageAndNoChange)
{
    TempFolder temp;
    MessageRecorder boxes;
    const QString ini =
        temp.Write(QStringLiteral("common/Stumpex/Config/Stumpex.ini"), "[Options]\r\nTaxes=A\r\n");
    const QStringList before =
        QDir(temp.Path(QStringLiteral("common/Stumpex/Config"))).entryList(QDir::AllEntries);

    const TPathFinder finder(temp.Path(QStringLiteral("common")), QStringLiteral("/opt/calc/"));

    EXPECT_EQ(finder.IniFile(), ini);
    EXPECT_TRUE(boxes.Requests().empty());
    EXPECT_EQ(QDir(temp.Path(QStringLiteral("common/Stumpex/Config"))).entryList(QDir::AllEntries), before);
    EXPECT_EQ(temp.Read(QStringLiteral("common/Stumpex/Config/Stumpex.ini")),
              QByteArray("[Options]\r\nTaxes=A\r\n"));
}

// Folder creation fails here, yet the constructor does not throw. It shows one Error box with only
// an Ok button, and the paths are still composed under the blocking file.
TEST(PathFinderTest, FolderThatCannotBeCreatedIsReportedAndStartGoesOn)
{
    TempFolder temp;
    MessageRecorder boxes;
    // A regular file where the common folder should be: nothing can be created beneath it.
    const QString blocker = temp.Write(QStringLiteral("blocker"), "not a folder");

    std::optional<TPathFinder> finder;
    ASSERT_NO_THROW(finder.emplace(blocker, QStringLiteral("/opt/calc/")));

    ASSERT_EQ(boxes.Requests().size(), 1u);
    EXPECT_EQ(boxes.Requests()[0].text, QStringLiteral("Incorrect config path Stumpex"));
    EXPECT_EQ(boxes.Requests()[0].icon, MessageIcon::Error);
    EXPECT_EQ(boxes.Requests()[0].buttons, static_cast<MessageButtons>(MessageButton::Ok));
    EXPECT_EQ(finder->IniFile(), blocker + QStringLiteral("/Stumpex/Config/Stumpex.ini"));
    EXPECT_EQ(finder->TaxesDir(), QStringLiteral("/opt/calc/Taxes/"));
}

// Unlike a folder that can't be made, an empty common folder throws Error with the Russian message
// and shows no box.
TEST(PathFinderTest, EmptyCommonFolderIsAnError)
{
    MessageRecorder boxes;
    try {
        TPathFinder finder(QString(), QStringLiteral("/opt/calc/"));
        FAIL() << "no error for an empty configuration folder";
    } catch (const Error& error) {
        EXPECT_EQ(error.Message(), QStringLiteral("Каталог для хранения настроек программы не найден."));
    }
    EXPECT_TRUE(boxes.Requests().empty());
}

// The default constructor takes the configuration folder from XDG_CONFIG_HOME and the program
// folder from the executable's folder. Moving the current folder into temp means a program folder
// taken from it would start with temp.Path() and fail the last checks.
TEST(PathFinderTest, SystemFoldersFollowXdgConfigHomeAndTheExecutable)
{
    TempFolder temp;
    MessageRecorder boxes;
    const QString configHome = temp.Path(QStringLiteral("xdg"));
    ScopedEnv env("XDG_CONFIG_HOME", QFile::encodeName(configHome));
    // Run from some other folder: the program folder must not follow it.
    ScopedCurrentDir cwd(temp.Path());

    const TPathFinder finder;

    EXPECT_EQ(finder.IniFile(), configHome + QStringLiteral("/Stumpex/Config/Stumpex.ini"));
    EXPECT_TRUE(QFileInfo(configHome + QStringLiteral("/Stumpex/Config")).isDir());
    const QString programDir = QCoreApplication::applicationDirPath() + QLatin1Char('/');
    EXPECT_EQ(finder.HelpFile(), programDir + QStringLiteral("help/index.html"));
    EXPECT_EQ(finder.TaxesDir(), programDir + QStringLiteral("Taxes/"));
    EXPECT_FALSE(finder.HelpFile().startsWith(temp.Path()));
    EXPECT_TRUE(boxes.Requests().empty());
}

// CreatePathFinder sets the global PathFinder and FreePathFinder sets it back to null;
// XDG_CONFIG_HOME keeps the global's folder inside temp.
TEST(PathFinderTest, GlobalFinderIsMadeAndFreed)
{
    TempFolder temp;
    MessageRecorder boxes;
    ScopedEnv env("XDG_CONFIG_HOME", QFile::encodeName(temp.Path(QStringLiteral("xdg"))));

    CreatePathFinder();
    ASSERT_NE(PathFinder, nullptr);
    EXPECT_EQ(PathFinder->IniFile(),
              temp.Path(QStringLiteral("xdg")) + QStringLiteral("/Stumpex/Config/Stumpex.ini"));
    FreePathFinder();
    EXPECT_EQ(PathFinder, nullptr);
}

// The default has a UTF-8 byte-order mark and Cyrillic bytes, and the copy is compared byte for
// byte, so any re-encoding would show. The second finder shows that an existing settings file is
// never replaced by the default.
TEST(PathFinderTest, FirstStartTakesTheDefaultSettingsOfTheProgramFolder)
{
    TempFolder temp;
    MessageRecorder boxes;
    const QByteArray defaults("\xEF\xBB\xBF[Options]\r\nTaxes=\xD0\x90\r\n\r\n[Taxes]\r\n\xD0\x90=a.txt\r\n");
    temp.Write(QStringLiteral("program/Stumpex.default.ini"), defaults);
    const QString common = temp.Path(QStringLiteral("common"));
    const QString program = temp.Path(QStringLiteral("program"));

    // First start: the default arrives byte for byte.
    const TPathFinder first(common, program);
    EXPECT_EQ(temp.Read(QStringLiteral("common/Stumpex/Config/Stumpex.ini")), defaults);

    // Later starts keep the user's own settings.
    temp.Write(QStringLiteral("common/Stumpex/Config/Stumpex.ini"), "[Options]\r\nTaxes=B\r\n");
    const TPathFinder second(common, program);
    EXPECT_EQ(temp.Read(QStringLiteral("common/Stumpex/Config/Stumpex.ini")),
              QByteArray("[Options]\r\nTaxes=B\r\n"));
    EXPECT_TRUE(boxes.Requests().empty());
}

// The source is read-only for everyone, yet its copy must be writable by its owner, so permissions
// are not carried over.
TEST(PathFinderTest, DefaultSettingsFromAReadOnlyProgramFolderGiveAWritableFile)
{
    TempFolder temp;
    MessageRecorder boxes;
    const QString source = temp.Write(QStringLiteral("program/Stumpex.default.ini"), "[Taxes]\r\nA=a.txt\r\n");
    QFile::setPermissions(source, QFileDevice::ReadOwner | QFileDevice::ReadGroup | QFileDevice::ReadOther);

    const TPathFinder finder(temp.Path(QStringLiteral("common")), temp.Path(QStringLiteral("program")));

    EXPECT_EQ(temp.Read(QStringLiteral("common/Stumpex/Config/Stumpex.ini")), QByteArray("[Taxes]\r\nA=a.txt\r\n"));
    EXPECT_TRUE(QFileInfo(finder.IniFile()).permission(QFileDevice::WriteOwner));
}

// Neither case is an error. With no default there is simply no file, and with a folder that can't
// be made there is only the folder's one box, with no second box for the skipped copy.
TEST(PathFinderTest, NoDefaultOrNoWayToCopyItIsNotAnError)
{
    TempFolder temp;
    MessageRecorder boxes;

    // No default in the program folder: no settings file appears.
    const TPathFinder withoutDefault(temp.Path(QStringLiteral("common")), temp.Path(QStringLiteral("empty")));
    EXPECT_FALSE(QFileInfo::exists(withoutDefault.IniFile()));

    // A configuration folder that can't be made: only its own message, and start-up goes on.
    temp.Write(QStringLiteral("program/Stumpex.default.ini"), "[Taxes]\r\nA=a.txt\r\n");
    const QString blocker = temp.Write(QStringLiteral("blocker"), "not a folder");
    std::optional<TPathFinder> blocked;
    ASSERT_NO_THROW(blocked.emplace(blocker, temp.Path(QStringLiteral("program"))));
    EXPECT_FALSE(QFileInfo::exists(blocked->IniFile()));
    ASSERT_EQ(boxes.Requests().size(), 1u);
    EXPECT_EQ(boxes.Requests()[0].text, QStringLiteral("Incorrect config path Stumpex"));
}

// Each catalog getter is called through a member-function pointer and goes through three states:
// no copy, a folder named like the file, and a real file in the user folder.
TEST(PathFinderTest, UserCopiesAreReadFirstAndEverythingElseFromTheProgramFolder)
{
    TempFolder temp;
    MessageRecorder boxes;
    const QString program = temp.Path(QStringLiteral("program")) + u'/';
    const QString user = temp.Path(QStringLiteral("data/Stumpex")) + u'/';
    const TPathFinder finder(temp.Path(QStringLiteral("common")), program, user);
    EXPECT_EQ(finder.ProgramDir(), program);
    EXPECT_EQ(finder.UserDataDir(), user);
    EXPECT_EQ(finder.UserTaxesDir(), user + QStringLiteral("Taxes/"));

    const struct
    {
        QString (TPathFinder::*read)() const;
        QString name;
    } files[] = {
        {&TPathFinder::GPLHOTableFile, QStringLiteral("GPLHOTable.cds")},
        {&TPathFinder::ForestryTableFile, QStringLiteral("ForestryTable.cds")},
        {&TPathFinder::SubForestryTableFile, QStringLiteral("SubForestryTable.cds")},
        {&TPathFinder::SpicesTableFile, QStringLiteral("SpicesTable.cds")},
        {&TPathFinder::CutNamesTableFile, QStringLiteral("CutNamesTable.cds")},
        {&TPathFinder::ForestTypeTableFile, QStringLiteral("ForestTypeTable.cds")},
        {&TPathFinder::ForestCategoryTableFile, QStringLiteral("ForestCategoryTable.cds")},
        {&TPathFinder::TaxesRanksFile, QStringLiteral("TaxesRanks.txt")},
    };
    for (const auto& file : files) {
        // No copy (or only a folder of that name): the program's file, whether it exists or not.
        EXPECT_EQ((finder.*file.read)(), program + file.name);
        // A folder in the copy's place does not count. It is removed before the file is written,
        // so Write can create the file there.
        ASSERT_TRUE(QDir().mkpath(user + file.name));
        EXPECT_EQ((finder.*file.read)(), program + file.name);
        ASSERT_TRUE(QDir().rmdir(user + file.name));
        // A copy in the user's folder, found at once, without a new finder.
        temp.Write(QStringLiteral("data/Stumpex/") + file.name, "copy");
        // The same finder sees the new copy, so the lookup is made on each call, not once at
        // construction.
        EXPECT_EQ((finder.*file.read)(), user + file.name);
        EXPECT_TRUE(finder.IsUserCopy(file.name));
    }

    temp.Write(QStringLiteral("program/Taxes/a.txt"), "program");
    temp.Write(QStringLiteral("program/Taxes/b.txt"), "program");
    temp.Write(QStringLiteral("data/Stumpex/Taxes/b.txt"), "user");
    temp.Write(QStringLiteral("data/Stumpex/Taxes/c.txt"), "user");
    // a.txt is only in the program folder, b.txt is in both and the user's copy wins, c.txt is
    // only the user's, and d.txt is in neither but still gets the program path.
    EXPECT_EQ(finder.TaxesFile(QStringLiteral("a.txt")), program + QStringLiteral("Taxes/a.txt"));
    EXPECT_EQ(finder.TaxesFile(QStringLiteral("b.txt")), user + QStringLiteral("Taxes/b.txt"));
    EXPECT_EQ(finder.TaxesFile(QStringLiteral("c.txt")), user + QStringLiteral("Taxes/c.txt"));
    EXPECT_EQ(finder.TaxesFile(QStringLiteral("d.txt")), program + QStringLiteral("Taxes/d.txt"));
    // An empty name yields the Taxes folder itself.
    EXPECT_EQ(finder.TaxesFile(QString()), program + QStringLiteral("Taxes/")); // reads as no table
    EXPECT_EQ(finder.TaxesDir(), program + QStringLiteral("Taxes/"));
    // Help ships with the program; a copy elsewhere plays no part.
    temp.Write(QStringLiteral("data/Stumpex/help/index.html"), "copy");
    EXPECT_EQ(finder.HelpFile(), program + QStringLiteral("help/index.html"));
    EXPECT_TRUE(boxes.Requests().empty());
}

TEST(PathFinderTest, TheUserDataFolderIsMadeOnlyWhenSomethingIsWrittenThere)
{
    TempFolder temp;
    MessageRecorder boxes;
    const QString user = temp.Path(QStringLiteral("data/Stumpex"));
    const TPathFinder finder(temp.Path(QStringLiteral("common")), temp.Path(QStringLiteral("program")), user);
    EXPECT_FALSE(QFileInfo::exists(user));

    // Makes the folders down to the file, not the file, and builds the path with a slash between
    // the folder and the name.
    const QString table = finder.UserFileForWriting(QStringLiteral("Taxes/Taxes2026.txt"));
    EXPECT_EQ(table, user + QStringLiteral("/Taxes/Taxes2026.txt"));
    EXPECT_TRUE(QFileInfo(user + QStringLiteral("/Taxes")).isDir());
    EXPECT_FALSE(QFileInfo::exists(table)); // the folder only: the caller writes the file
    // UserFolder makes the folder and returns it with a trailing slash; with no argument it
    // returns the user folder itself.
    EXPECT_EQ(finder.UserFolder(QStringLiteral("recovery")), user + QStringLiteral("/recovery/"));
    EXPECT_TRUE(QFileInfo(user + QStringLiteral("/recovery")).isDir());
    EXPECT_EQ(finder.UserFolder(), user + u'/');

    // A file where the folder should be: the write is refused with the folder's name, and nothing
    // is ever made in the program folder instead.
    temp.Write(QStringLiteral("blocked"), "not a folder");
    // The user folder lies under a plain file, so it can't be made. The Error names that folder,
    // and the program folder, never created, still doesn't exist afterwards.
    const TPathFinder blocked(temp.Path(QStringLiteral("common")), temp.Path(QStringLiteral("program")),
                              temp.Path(QStringLiteral("blocked/Stumpex")));
    try {
        blocked.UserFileForWriting(QStringLiteral("SpicesTable.cds"));
        ADD_FAILURE() << "no error for a folder that can't be made";
    } catch (const Error& error) {
        EXPECT_TRUE(error.Message().contains(temp.Path(QStringLiteral("blocked/Stumpex"))))
            << error.Message().toStdString();
    }
    EXPECT_THROW(blocked.UserFolder(QStringLiteral("recovery")), Error);
    EXPECT_FALSE(QFileInfo::exists(temp.Path(QStringLiteral("program"))));
    EXPECT_TRUE(boxes.Requests().empty());
}

// With both XDG variables set, both the default finder and one given only common and program
// folders take the user data folder from XDG_DATA_HOME. Neither finder creates it.
TEST(PathFinderTest, SystemUserDataFolderFollowsXdgDataHome)
{
    TempFolder temp;
    MessageRecorder boxes;
    ScopedEnv config("XDG_CONFIG_HOME", QFile::encodeName(temp.Path(QStringLiteral("xdg-config"))));
    ScopedEnv data("XDG_DATA_HOME", QFile::encodeName(temp.Path(QStringLiteral("xdg-data"))));

    const TPathFinder system;
    EXPECT_EQ(system.UserDataDir(), temp.Path(QStringLiteral("xdg-data/Stumpex/")));
    // The folders given to a finder leave the user data folder to the system unless it is given too.
    const TPathFinder given(temp.Path(QStringLiteral("common")), QStringLiteral("/opt/calc"));
    EXPECT_EQ(given.UserDataDir(), temp.Path(QStringLiteral("xdg-data/Stumpex/")));
    EXPECT_FALSE(QFileInfo::exists(temp.Path(QStringLiteral("xdg-data"))));
}
