// stumpex-cli convert, and what every command does with files it can't write or names it can't read.
#include "CliRun.h"
#include "DocumentTestSupport.h"
#include "support/TestSupport.h"

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>

#include <gtest/gtest.h>

using namespace stumpex;
using namespace stumpex::test;
using namespace Qt::StringLiterals;

namespace {

class CliConvertTest : public ::testing::Test
{
protected:
    // A version-1 document of two cuts and three lines.
    QString OldDocument(const QString& name) const
    {
        CutRecord first;
        first.ID = 1;
        first.Customer = u"ООО «Бор»"_s;
        CutRecord second;
        second.ID = 2;
        LineRecord pine;
        pine.ID = 1;
        LineRecord spruce;
        spruce.ID = 2;
        spruce.Spices = u"Ель"_s;
        spruce.HasValue = 1;
        LineRecord hornbeam;
        hornbeam.ID = 2;
        hornbeam.Spices = u"Граб"_s;
        return FTemp.Write(name, Document(1, {first, second}, {pine, spruce, hornbeam}));
    }

    static QJsonObject Dump(const QString& path)
    {
        const CliRun run = RunCli({u"dump"_s, path});
        EXPECT_EQ(run.status, 0) << run.err.toStdString();
        return QJsonDocument::fromJson(run.out).object();
    }

    TempFolder FTemp;
};

TEST_F(CliConvertTest, BringsAVersionOneDocumentForwardWithEveryValue)
{
    const QString source = OldDocument(u"архив.stx"_s);
    const QJsonObject before = Dump(source);
    ASSERT_EQ(before.value(u"version"_s).toInt(), 1);

    for (const QString& target : {FTemp.Path(u"новый.stx"_s), source}) {
        const CliRun run = RunCli({u"convert"_s, source, target});
        ASSERT_EQ(run.status, 0) << run.err.toStdString();
        EXPECT_TRUE(run.err.isEmpty());
        const QJsonObject after = Dump(target);
        EXPECT_EQ(after.value(u"version"_s).toInt(), 2) << target.toStdString();
        EXPECT_EQ(after.value(u"cuts"_s), before.value(u"cuts"_s)) << target.toStdString();
        EXPECT_EQ(after.value(u"lines"_s), before.value(u"lines"_s)) << target.toStdString();
    }
    EXPECT_EQ(FilesIn(FTemp.Path()), (QStringList{u"архив.stx"_s, u"новый.stx"_s}));
}

TEST_F(CliConvertTest, RefusesWhatIsNoDocumentAndWritesNothing)
{
    const QString text = FTemp.Write(u"заметки.txt"_s, "just text");
    const QString target = FTemp.Path(u"новый.stx"_s);
    const CliRun run = RunCli({u"convert"_s, text, target});
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.err, u"Файл «%1» не является документом Таксомера.\n"_s.arg(text));
    EXPECT_FALSE(QFile::exists(target));
    EXPECT_EQ(RunCli({u"convert"_s, text}).status, 2);
}

// A disk that fills up during the write: every command fails with the reason and keeps the old file.
TEST_F(CliConvertTest, AWriteThatRunsOutOfRoomFailsAndKeepsTheOldFile)
{
    const QString source = OldDocument(u"архив.stx"_s);
    const QByteArray old = "an older file of the same name";
    const struct
    {
        QStringList arguments;
        QString target;
    } cases[] = {
        {{u"convert"_s, source, FTemp.Path(u"новый.stx"_s)}, u"новый.stx"_s},
        {{u"export"_s, source, FTemp.Path(u"список.csv"_s)}, u"список.csv"_s},
        {{u"export"_s, source, FTemp.Path(u"список.xls"_s)}, u"список.xls"_s},
    };
    for (const auto& c : cases) {
        FTemp.Write(c.target, old);
        CliRun run;
        {
            // The limit passes on to the command's process.
            FileSizeLimit limit(old.size() + 10);
            run = RunCli(c.arguments);
        }
        EXPECT_EQ(run.status, 1) << c.target.toStdString();
        EXPECT_TRUE(run.err.contains(u"«%1»: файл превысил допустимый размер"_s.arg(FTemp.Path(c.target))))
            << run.err.toStdString();
        EXPECT_EQ(FTemp.Read(c.target), old) << c.target.toStdString();
    }
    EXPECT_EQ(FilesIn(FTemp.Path()), (QStringList{u"архив.stx"_s, u"новый.stx"_s, u"список.csv"_s, u"список.xls"_s}));
}

TEST_F(CliConvertTest, ANameThatIsNotUtf8IsSaidToBeSo)
{
    // The shell hands the raw byte 0xFF on; Qt's own argument list would have made it U+FFFD.
    const CliRun run = RunProgram(u"/bin/sh"_s, {u"-c"_s, u"exec \"$0\" dump \"$(printf 'doc\\377.stx')\""_s,
                                                  QStringLiteral(STUMPEX_CLI_PATH)});
    EXPECT_EQ(run.status, 1);
    EXPECT_TRUE(run.err.contains(u"не в кодировке UTF-8"_s)) << run.err.toStdString();
    EXPECT_FALSE(run.err.contains(u"не найден"_s)) << run.err.toStdString();
}

} // namespace
