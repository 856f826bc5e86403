// Every writer of the settings file reads it afresh before it writes, so none of them undoes
// another, and the file keeps the encoding it came in.
#include "ui/ControlsStore.h"
#include "config/StringTable.h"
#include "config/StxOptions.h"
#include "model/Cut.h"
#include "config/RecentDocuments.h"
#include "platform/text/IniFile.h"
#include "platform/text/MessageBoxes.h"
#include "platform/text/SettingsSession.h"
#include "platform/text/TextCodec.h"
#include "platform/values/Error.h"
#include "support/TestSupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMainWindow>

#include <gtest/gtest.h>

#include <functional>

#include <sys/stat.h>

using namespace stumpex;
using namespace Qt::StringLiterals;
using stumpex::test::FilesIn;

namespace {

const QString Initial = QStringLiteral("; настройки\r\n"
                                       "[Taxes]\r\n"
                                       "Основные=Таксы2023.txt\r\n"
                                       "Старые=Таксы2010.txt\r\n"
                                       "[CUSTOMERS]\r\n"
                                       "N0=ООО «Лесник»\r\n");

class SettingsFileWriters : public stumpex::test::SettingsFileTest,
                            public ::testing::WithParamInterface<TextEncoding>
{
};

TEST_P(SettingsFileWriters, KeepEachOthersSectionsAndTheEncoding)
{
    const TextEncoding encoding = GetParam();
    const QString ini = FTemp.Write(QStringLiteral("Stumpex.ini"), EncodeText(Initial, encoding));

    // Each writer loads what it needs first, as the program does at start.
    TStringTable customers;
    customers.LoadFromFile(ini, QStringLiteral("CUSTOMERS"));
    TStxOptions options;
    options.LoadFromFile(ini);

    // Then they write in turn, each unaware of the others.
    customers.AddValue(QStringLiteral("Иванов И.И."));
    customers.Save();

    options.SetTaxesSelected(QStringLiteral("Старые"));
    options.SaveToFile(ini);

    TCut cut;
    cut.Ticket().SetCustomer(QStringLiteral("Петров П.П."));
    cut.Info().SetAge(95);
    cut.SetNote(QStringLiteral("первая\nвторая"));
    cut.SaveToFile(ini);

    QMainWindow window;
    window.setObjectName(QStringLiteral("FormMain"));
    window.setGeometry(40, 50, 640, 480);
    TFormMainStore(ini, &window).Save();

    TStringTable persons;
    persons.LoadFromFile(ini, QStringLiteral("PERSONS"));
    persons.AddValue(QStringLiteral("Сидоров"));
    persons.Save();

    // Everything every writer wrote is there, read back by its own reader.
    EXPECT_EQ(DecodeText(IniBytes()).encoding, encoding);

    TStringTable customersAgain;
    customersAgain.LoadFromFile(ini, QStringLiteral("CUSTOMERS"));
    EXPECT_EQ(customersAgain.Values(),
              QStringList({QStringLiteral("ООО «Лесник»"), QStringLiteral("Иванов И.И.")}));

    TStringTable personsAgain;
    personsAgain.LoadFromFile(ini, QStringLiteral("PERSONS"));
    EXPECT_EQ(personsAgain.Values(), QStringList({QStringLiteral("Сидоров")}));

    TStxOptions optionsAgain;
    optionsAgain.LoadFromFile(ini);
    EXPECT_EQ(optionsAgain.TaxesSelected(), QStringLiteral("Старые"));
    EXPECT_EQ(optionsAgain.TaxesFileName(), QStringLiteral("Таксы2010.txt"));

    TCut cutAgain;
    cutAgain.LoadFromFile(ini);
    EXPECT_EQ(cutAgain.Ticket().Customer(), QStringLiteral("Петров П.П."));
    EXPECT_EQ(cutAgain.Info().Age(), 95);
    EXPECT_EQ(cutAgain.Note(), QStringLiteral("первая\nвторая"));

    const IniKeyFile keys(ini);
    EXPECT_EQ(keys.ReadInteger(QStringLiteral("FormMain"), QStringLiteral("Left"), -1), 40);
    EXPECT_EQ(keys.ReadInteger(QStringLiteral("FormMain"), QStringLiteral("Bottom"), -1), 530);
    EXPECT_EQ(keys.ReadInteger(QStringLiteral("FormMain"), QStringLiteral("Saved"), -1), 1);
}

INSTANTIATE_TEST_SUITE_P(Encodings, SettingsFileWriters,
                         ::testing::Values(TextEncoding::Windows1251, TextEncoding::Utf8, TextEncoding::Utf16LE),
                         [](const ::testing::TestParamInfo<TextEncoding>& param) {
                             switch (param.param) {
                             case TextEncoding::Windows1251:
                                 return std::string("Windows1251");
                             case TextEncoding::Utf8:
                                 return std::string("Utf8WithMark");
                             case TextEncoding::Utf16LE:
                                 return std::string("Utf16LE");
                             case TextEncoding::Utf16BE:
                                 return std::string("Utf16BE");
                             }
                             return std::string("Unknown");
                         });

// ---- A whole run: the start, the run and the exit ----

// What the program's owners of the settings file do in one run, each at its moment: at start the
// name lists, the options, the window placement and the recent documents are read; during the run
// the user confirms the options and opens a document; at exit the placement and a grown name list
// are written.
class SettingsRun : public stumpex::test::SettingsFileTest
{
protected:
    // The message boxes shown up to each moment.
    struct Told
    {
        std::size_t atStart = 0;
        std::size_t untilExit = 0;
        std::size_t atEnd = 0;
    };

    Told Run(const std::function<void()>& beforeExit = {})
    {
        Told told;
        SettingsSession session(IniPath());
        QMainWindow window;
        window.setObjectName(u"FormMain"_s);
        window.setGeometry(40, 50, 640, 480);
        TStringTable customers;
        TStxOptions options;
        TRecentDocuments recent(IniPath());

        session.BeginStart();
        customers.LoadFromFile(IniPath(), u"CUSTOMERS"_s);
        options.LoadFromFile(IniPath());
        TFormMainStore(IniPath(), &window).Load();
        try {
            recent.Load();
        } catch (const Error& error) {
            ShowError(error.Message());
        }
        session.EndStart();
        told.atStart = FMessages.Requests().size();

        // Both as the main window does them: an error is shown.
        try {
            options.SetTaxesSelected(u"Старые"_s);
            options.SaveToFile(IniPath());
        } catch (const Error& error) {
            ShowError(error.Message());
        }
        try {
            recent.Add(FTemp.Path(u"Акт.stx"_s));
        } catch (const Error& error) {
            ShowError(error.Message());
        }
        if (beforeExit)
            beforeExit();
        told.untilExit = FMessages.Requests().size();

        session.BeginExit();
        TFormMainStore(IniPath(), &window).Save();
        customers.AddValue(u"Иванов И.И."_s);
        try {
            customers.Save();
        } catch (const Error& error) {
            ShowError(error.Message());
        }
        session.EndExit();
        told.atEnd = FMessages.Requests().size();
        return told;
    }

    stumpex::test::MessageRecorder FMessages;
};

TEST_F(SettingsRun, AReadableFileGetsEveryChangeAndNothingIsSaid)
{
    WriteIni(Initial);
    const Told told = Run();
    EXPECT_EQ(told.atEnd, 0u) << FMessages.Requests().front().text.toStdString();
    TStringTable customers;
    customers.LoadFromFile(IniPath(), u"CUSTOMERS"_s);
    EXPECT_EQ(customers.Values(), (QStringList{u"ООО «Лесник»"_s, u"Иванов И.И."_s}));
    TStxOptions options;
    options.LoadFromFile(IniPath());
    EXPECT_EQ(options.TaxesSelected(), u"Старые"_s);
    EXPECT_EQ(IniKeyFile(IniPath()).ReadInteger(u"FormMain", u"Left", -1), 40);
    EXPECT_EQ(IniKeyFile(IniPath()).ReadString(u"RecentDocuments", u"File1"), FTemp.Path(u"Акт.stx"_s));
}

// A folder or a pipe where the settings file should be: said once, at start, with the reason, and
// nothing is written over it then, during the run or at exit.
TEST_F(SettingsRun, AnUnreadableFileIsSaidOnceAtStartAndNeverWritten)
{
    const struct
    {
        const char* name;
        std::function<void(const QString&)> make;
        QString reason;
        mode_t type;
    } cases[] = {
        {"folder",
         [this](const QString&) { FTemp.Write(u"Stumpex.ini/внутри.txt"_s, "kept"); },
         u"это папка, а не файл"_s, S_IFDIR},
        {"pipe", [](const QString& path) { ASSERT_EQ(mkfifo(QFile::encodeName(path).constData(), 0600), 0); },
         u"не обычный файл"_s, S_IFIFO},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        c.make(IniPath());
        const std::size_t before = FMessages.Requests().size();
        const Told told = Run();
        EXPECT_EQ(told.atStart - before, 1u);
        EXPECT_EQ(told.atEnd - before, 1u);
        if (told.atStart > before) {
            const QString text = FMessages.Requests()[before].text;
            EXPECT_TRUE(text.contains(IniPath())) << text.toStdString();
            EXPECT_TRUE(text.contains(c.reason)) << text.toStdString();
            EXPECT_TRUE(text.contains(u"не будут записаны"_s)) << text.toStdString();
        }
        for (std::size_t i = before + 1; i < FMessages.Requests().size(); ++i)
            ADD_FAILURE() << "said again: " << FMessages.Requests()[i].text.toStdString();
        struct stat node = {};
        ASSERT_EQ(lstat(QFile::encodeName(IniPath()).constData(), &node), 0);
        EXPECT_EQ(node.st_mode & S_IFMT, c.type);
        EXPECT_EQ(FilesIn(FTemp.Path()), (c.type == S_IFDIR ? QStringList{} : QStringList{u"Stumpex.ini"_s}));
        if (c.type == S_IFDIR) {
            EXPECT_EQ(FTemp.Read(u"Stumpex.ini/внутри.txt"_s), "kept");
            ASSERT_TRUE(QDir(IniPath()).removeRecursively());
        } else {
            ASSERT_TRUE(QFile::remove(IniPath()));
        }
    }
}

// A file that could be read at start and not at exit is said at exit, and not written.
TEST_F(SettingsRun, AFileThatTurnsUnreadableBeforeExitIsSaidThenAndNotWritten)
{
    WriteIni(Initial);
    const Told told = Run([this] {
        ASSERT_TRUE(QFile::remove(IniPath()));
        ASSERT_TRUE(QDir(FTemp.Path()).mkdir(u"Stumpex.ini"_s));
    });
    EXPECT_EQ(told.atStart, 0u);
    EXPECT_EQ(told.atEnd - told.untilExit, 1u);
    ASSERT_FALSE(FMessages.Requests().empty());
    EXPECT_TRUE(FMessages.Requests().back().text.contains(u"это папка, а не файл"_s))
        << FMessages.Requests().back().text.toStdString();
    EXPECT_TRUE(QFileInfo(IniPath()).isDir());
    EXPECT_TRUE(QDir(IniPath()).isEmpty());
}

} // namespace
