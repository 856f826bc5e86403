// stumpex-cli files: where the program looks for what ships with it, found through the folder of
// the executable even when it is started through a link, as an installed program is.
#include "CliRun.h"
#include "support/TestSupport.h"

#include <QDir>
#include <QFile>
#include <QProcessEnvironment>

#include <gtest/gtest.h>

using stumpex::test::CliTextRun;
using stumpex::test::TempFolder;
using namespace Qt::StringLiterals;

namespace {

// XDG_CONFIG_HOME points into the test's folder, so the settings file the program creates from its
// defaults lands there and not in the user's configuration.
CliTextRun RunFiles(const QString& program, const QString& configHome)
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(u"XDG_CONFIG_HOME"_s, configHome);
    return stumpex::test::RunProgramForText(program, {u"files"_s}, environment);
}

} // namespace

TEST(CliFiles, FindsEveryShippedFileBesideTheProgramAndMakesTheSettingsFromTheDefaults)
{
    TempFolder temp;
    const CliTextRun run = RunFiles(QStringLiteral(STUMPEX_CLI_PATH), temp.Path(u"config"_s));
    ASSERT_EQ(run.status, 0) << run.out.toStdString() << run.err.toStdString();
    // The folder is cleaned so that the comparison with the first printed line does not depend on
    // trailing or doubled separators.
    const QString programDir = QDir::cleanPath(QStringLiteral(STUMPEX_PROGRAM_DIR));
    EXPECT_TRUE(run.out.startsWith(u"Папка программы: "_s + programDir + u'\n')) << run.out.toStdString();
    // Each file that is found prints a "  есть  " entry; all eleven must be present and none
    // reported missing.
    EXPECT_EQ(run.out.count(u"  есть  "_s), 11) << run.out.toStdString();
    EXPECT_FALSE(run.out.contains(u"НЕТ"_s));
    // A fresh settings file must be a byte-for-byte copy of Stumpex.default.ini from the program's
    // folder.
    EXPECT_EQ(temp.Read(u"config/Stumpex/Config/Stumpex.ini"_s),
              [&] {
                  QFile defaults(programDir + u"/Stumpex.default.ini"_s);
                  EXPECT_TRUE(defaults.open(QIODevice::ReadOnly));
                  return defaults.readAll();
              }());
}

// The executable is copied to lib/stumpex with only TaxesRanks.txt beside it and started through a
// relative link in bin. The program's folder must be the link's target folder and not the link's
// own folder.
TEST(CliFiles, StartedThroughALinkItLooksBesideTheProgramAndReportsWhatIsMissing)
{
    TempFolder temp;
    ASSERT_TRUE(QDir().mkpath(temp.Path(u"lib/stumpex"_s)));
    ASSERT_TRUE(QDir().mkpath(temp.Path(u"bin"_s)));
    const QString program = temp.Path(u"lib/stumpex/stumpex-cli"_s);
    ASSERT_TRUE(QFile::copy(QStringLiteral(STUMPEX_CLI_PATH), program));
    temp.Write(u"lib/stumpex/TaxesRanks.txt"_s, "[Ranks]\r\n");
    const QString link = temp.Path(u"bin/stumpex-cli"_s);
    // A relative link target is resolved against bin, the folder that holds the link.
    ASSERT_TRUE(QFile::link(u"../lib/stumpex/stumpex-cli"_s, link));

    const CliTextRun run = RunFiles(link, temp.Path(u"config"_s));
    // Status 1 means a file is missing; the full listing is still printed on standard output.
    EXPECT_EQ(run.status, 1) << run.out.toStdString();
    EXPECT_TRUE(run.out.startsWith(u"Папка программы: "_s + temp.Path(u"lib/stumpex"_s) + u'\n')) << run.out.toStdString();
    EXPECT_TRUE(run.out.contains(u"разряды такс     есть  "_s + temp.Path(u"lib/stumpex/TaxesRanks.txt"_s)))
        << run.out.toStdString();
    EXPECT_TRUE(run.out.contains(u"породы           НЕТ  "_s + temp.Path(u"lib/stumpex/SpicesTable.cds"_s)))
        << run.out.toStdString();
    EXPECT_TRUE(run.err.contains(u"Не все файлы программы на месте."_s)) << run.err.toStdString();
}
