// The program's manners on the command line: --help and --version answer without a window, and a
// start without any display says so in Russian instead of ending in Qt's abort; Qt's English
// start-up warnings never reach the terminal.
#include "platform/values/Version.h"
#include "support/TestSupport.h"

#include <QProcess>
#include <QProcessEnvironment>

#include <gtest/gtest.h>

using stumpex::test::TempFolder;
using namespace Qt::StringLiterals;

namespace {

struct Started
{
    bool finished = false; // within the time given
    bool exited = false;   // on its own, with an exit status (not a crash, not killed)
    int status = -1;
    QString out;
    QString err;
};

// Runs the program with the display variables of the environment replaced by `display` (a name
// and its value; an empty value leaves the name unset); waits at most `seconds` for it to end and
// ends it otherwise.
Started Start(const QStringList& arguments, const QList<std::pair<QString, QString>>& display, int seconds,
              const TempFolder& home)
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM", "XDG_RUNTIME_DIR", "QT_LOGGING_RULES"})
        environment.remove(QString::fromLatin1(name));
    for (const auto& [name, value] : display)
        environment.insert(name, value);
    environment.insert(u"XDG_CONFIG_HOME"_s, home.Path(u"config"_s));
    environment.insert(u"XDG_DATA_HOME"_s, home.Path(u"data"_s));
    QProcess process;
    process.setProcessEnvironment(environment);
    process.start(QStringLiteral(STUMPEX_APP_PATH), arguments);
    Started started;
    if (!process.waitForStarted(10000))
        return started;
    if (process.waitForFinished(seconds * 1000)) {
        started.finished = true;
        started.exited = process.exitStatus() == QProcess::NormalExit;
        started.status = process.exitCode();
    } else {
        process.kill();
        process.waitForFinished(10000);
    }
    started.out = QString::fromUtf8(process.readAllStandardOutput());
    started.err = QString::fromUtf8(process.readAllStandardError());
    return started;
}

const QString NoSession = u"Таксомеру нужен графический сеанс (X11 или Wayland), а его нет: окно программы показать "
                          u"негде.\nБез экрана с документами работает stumpex-cli (stumpex-cli --help).\n"_s;

} // namespace

TEST(ProgramStartTest, HelpAndVersionAnswerWithoutADisplay)
{
    TempFolder home;
    const Started help = Start({u"--help"_s}, {}, 30, home);
    EXPECT_TRUE(help.exited);
    EXPECT_EQ(help.status, 0);
    EXPECT_TRUE(help.out.startsWith(u"Использование: stumpex [ДОКУМЕНТ.stx]\n"_s)) << help.out.toStdString();
    EXPECT_TRUE(help.out.contains(u"stumpex-cli"_s));
    EXPECT_TRUE(help.err.isEmpty()) << help.err.toStdString();

    const Started version = Start({u"ДОКУМЕНТ.stx"_s, u"--version"_s}, {}, 30, home);
    EXPECT_TRUE(version.exited);
    EXPECT_EQ(version.status, 0);
    EXPECT_EQ(version.out, u"Таксомер "_s + stumpex::ProgramVersion() + u"\n"_s);
    EXPECT_TRUE(version.err.isEmpty()) << version.err.toStdString();
}

TEST(ProgramStartTest, WithoutADisplayItSaysSoInRussianAndEndsWithStatusOne)
{
    TempFolder home;
    const QList<QList<std::pair<QString, QString>>> sessions = {
        {},                                          // nothing at all
        {{u"DISPLAY"_s, u":97"_s}},                  // a display no server answers on
        {{u"QT_QPA_PLATFORM"_s, u"xcb"_s}},          // told to use X11, with no display
        {{u"WAYLAND_DISPLAY"_s, u"stumpex-none"_s}}, // a Wayland socket that is not there
    };
    for (const auto& session : sessions) {
        const Started started = Start({}, session, 30, home);
        const std::string shown = session.isEmpty() ? std::string("no display")
                                                    : (session.front().first + u'=' + session.front().second).toStdString();
        EXPECT_TRUE(started.exited) << shown;
        EXPECT_EQ(started.status, 1) << shown;
        EXPECT_EQ(started.err, NoSession) << shown << "\n" << started.err.toStdString();
        EXPECT_TRUE(started.out.isEmpty()) << shown;
    }
}

TEST(ProgramStartTest, QtsStartUpWarningsStayOutOfTheTerminal)
{
    TempFolder home;
    // No XDG_RUNTIME_DIR: Qt would warn that it defaults to a folder of its own.
    const Started started = Start({}, {{u"QT_QPA_PLATFORM"_s, u"offscreen"_s}}, 3, home);
    EXPECT_FALSE(started.finished); // the window was up until it was ended
    EXPECT_TRUE(started.err.isEmpty()) << started.err.toStdString();
    EXPECT_TRUE(started.out.isEmpty()) << started.out.toStdString();
}

TEST(ProgramStartTest, AnUnknownOptionIsNamedWithTheUsageAndStatusTwo)
{
    TempFolder home;
    const Started help = Start({u"--help"_s}, {}, 30, home);
    // With a display or without one, before any window: a typo never opens an empty window.
    const QList<QList<std::pair<QString, QString>>> sessions = {{}, {{u"QT_QPA_PLATFORM"_s, u"offscreen"_s}}};
    const QStringList wrong[] = {{u"--frobnicate"_s}, {u"ДОКУМЕНТ.stx"_s, u"-x"_s}, {u"--style=fusion"_s, u"--stile"_s}};
    for (const auto& session : sessions) {
        for (const QStringList& arguments : wrong) {
            const Started started = Start(arguments, session, 30, home);
            EXPECT_TRUE(started.exited) << arguments.join(u' ').toStdString();
            EXPECT_EQ(started.status, 2) << arguments.join(u' ').toStdString();
            EXPECT_EQ(started.err, u"stumpex: неизвестный параметр: "_s + arguments.back() + u'\n' + help.out);
            EXPECT_TRUE(started.out.isEmpty());
        }
    }
    // Qt's own options and a document after "--" that looks like one are no error: the window
    // comes up and stays until it is ended.
    const QStringList right[] = {{u"-style"_s, u"fusion"_s}, {u"--"_s, u"-документ.stx"_s}};
    for (const QStringList& arguments : right) {
        const Started started = Start(arguments, {{u"QT_QPA_PLATFORM"_s, u"offscreen"_s}}, 3, home);
        EXPECT_FALSE(started.finished) << arguments.join(u' ').toStdString() << started.err.toStdString();
    }
}
