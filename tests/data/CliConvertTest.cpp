// stumpex-cli convert, and what every command does with files it can't write or names it can't read.
#include "CliRun.h"
#include "DocumentTestSupport.h"
#include "support/TestSupport.h"

#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <iostream>
#include <utility>
#include <vector>

#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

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

// Every command refuses what is not a document, with the same words, and writes nothing: an export
// or a report of it would be an empty list or no report, written as if all were well.
TEST_F(CliConvertTest, EveryCommandRefusesWhatIsNoDocument)
{
    const QString text = FTemp.Write(u"заметки.txt"_s, "just text");
    const QString empty = FTemp.Write(u"пустой.stx"_s, QByteArray());
    const QString zeros = FTemp.Write(u"нули.stx"_s, QByteArray(4096, '\0'));
    const QString tiny = FTemp.Write(u"мал.stx"_s, "ok\n");
    const QString start = FTemp.Write(u"обрывок.stx"_s, "STX"); // the first bytes of a document, and no more
    for (const QString& file : {text, empty, zeros, tiny, start}) {
        const struct
        {
            QStringList arguments;
            QString output;
        } commands[] = {
            {{u"dump"_s, file}, {}},
            {{u"info"_s, file}, {}},
            {{u"convert"_s, file, FTemp.Path(u"новый.stx"_s)}, u"новый.stx"_s},
            {{u"export"_s, file, FTemp.Path(u"список.csv"_s)}, u"список.csv"_s},
            {{u"export"_s, file, FTemp.Path(u"список.xlsx"_s)}, u"список.xlsx"_s},
            {{u"report"_s, file, FTemp.Path(u"отчет.pdf"_s)}, u"отчет.pdf"_s},
        };
        for (const auto& c : commands) {
            const CliRun run = RunCli(c.arguments);
            EXPECT_EQ(run.status, 1) << c.arguments.join(u' ').toStdString();
            EXPECT_EQ(run.err, u"Файл «%1» не является документом Таксомера.\n"_s.arg(file))
                << c.arguments.join(u' ').toStdString() << ": " << run.err.toStdString();
            EXPECT_TRUE(run.out.isEmpty());
            if (!c.output.isEmpty()) {
                EXPECT_FALSE(QFile::exists(FTemp.Path(c.output))) << c.output.toStdString();
            }
        }
    }
    // A document of a version this program does not know is refused by every command too.
    const QString future = FTemp.Write(u"будущий.stx"_s, Document(99, {}, {}));
    for (const QStringList& arguments :
         {QStringList{u"dump"_s, future}, QStringList{u"info"_s, future},
          QStringList{u"convert"_s, future, FTemp.Path(u"новый.stx"_s)},
          QStringList{u"export"_s, future, FTemp.Path(u"список.csv"_s)},
          QStringList{u"report"_s, future, FTemp.Path(u"отчет.pdf"_s)}}) {
        const CliRun run = RunCli(arguments);
        EXPECT_EQ(run.status, 1) << arguments.join(u' ').toStdString();
        EXPECT_TRUE(run.err.contains(future)) << run.err.toStdString();
    }
    EXPECT_EQ(FilesIn(FTemp.Path()), (QStringList{u"будущий.stx"_s, u"заметки.txt"_s, u"мал.stx"_s, u"нули.stx"_s,
                                                  u"обрывок.stx"_s, u"пустой.stx"_s}));
}

// A device or a pipe named as the file to write, or a link to one, is refused and left as it is.
// The device is a node of our own in the test's folder (the numbers of /dev/null), never the
// system's /dev/null: a fault here must not replace the machine's own.
TEST_F(CliConvertTest, EveryCommandRefusesATargetThatIsNoRegularFile)
{
    const QString source = OldDocument(u"архив.stx"_s);
    const QString fifo = FTemp.Path(u"канал"_s);
    ASSERT_EQ(mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    std::vector<std::pair<QString, QString>> links = {{u"канал.csv"_s, fifo}, {u"канал.rtf"_s, fifo}};
    std::vector<std::pair<QString, QString>> cases = {
        {u"export"_s, FTemp.Path(u"канал.csv"_s)}, {u"report"_s, FTemp.Path(u"канал.rtf"_s)}, {u"convert"_s, fifo}};
    const QString device = FTemp.Path(u"устройство"_s);
    if (mknod(QFile::encodeName(device).constData(), S_IFCHR | 0600, makedev(1, 3)) == 0) {
        for (const QString& name : {u"null.stx"_s, u"null.csv"_s, u"null.xls"_s, u"null.xlsx"_s, u"null.pdf"_s})
            links.emplace_back(name, device);
        cases.insert(cases.end(), {{u"convert"_s, FTemp.Path(u"null.stx"_s)},
                                   {u"export"_s, FTemp.Path(u"null.csv"_s)},
                                   {u"export"_s, FTemp.Path(u"null.xls"_s)},
                                   {u"export"_s, FTemp.Path(u"null.xlsx"_s)},
                                   {u"report"_s, FTemp.Path(u"null.pdf"_s)},
                                   {u"convert"_s, device}});
    } else {
        std::cerr << "no device node could be made here (" << std::strerror(errno) << "); pipes only\n";
    }
    for (const auto& [name, pointsTo] : links)
        ASSERT_TRUE(QFile::link(pointsTo, FTemp.Path(name)));
    const QStringList before = FilesIn(FTemp.Path());
    for (const auto& [command, target] : cases) {
        const CliRun run = RunCli({command, source, target});
        EXPECT_EQ(run.status, 1) << target.toStdString();
        EXPECT_EQ(run.err, u"«%1» — не обычный файл.\n"_s.arg(target)) << run.err.toStdString();
    }
    EXPECT_EQ(FilesIn(FTemp.Path()), before);
    for (const auto& [name, pointsTo] : links)
        EXPECT_TRUE(QFileInfo(FTemp.Path(name)).isSymLink()) << name.toStdString();
    struct stat node = {};
    ASSERT_EQ(lstat(QFile::encodeName(fifo).constData(), &node), 0);
    EXPECT_TRUE(S_ISFIFO(node.st_mode));
    if (lstat(QFile::encodeName(device).constData(), &node) == 0) {
        EXPECT_TRUE(S_ISCHR(node.st_mode));
    }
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

// A document that happens to bear a list's, a workbook's or a report's name, named as the output
// too (as itself, through a link, through a second hard link, inside a folder of documents): the
// command would replace the only copy of the document with what it made of it. Refused, status 1,
// and the document stays; convert alone may write a document over itself.
TEST_F(CliConvertTest, NoCommandWritesItsOutputOverOneOfItsInputs)
{
    const QString refusal = u"Файл «%1» нельзя записать: это тот же файл, что и исходный «%2». Выберите другое имя.\n"_s;
    const QString csv = OldDocument(u"акт.csv"_s);
    const QString xls = OldDocument(u"акт.xls"_s);
    const QString xlsx = OldDocument(u"акт.xlsx"_s);
    const QString pdf = OldDocument(u"акт.pdf"_s);
    const QString rtf = OldDocument(u"акт.rtf"_s);
    const QString other = OldDocument(u"другой.stx"_s);
    const QString folder = FTemp.Path(u"папка"_s);
    const QString inFolder = OldDocument(u"папка/в папке.stx"_s);
    const QString link = FTemp.Path(u"ссылка.xlsx"_s);
    ASSERT_TRUE(QFile::link(csv, link));
    const QString intoFolder = FTemp.Path(u"ссылка в папку.csv"_s);
    ASSERT_TRUE(QFile::link(inFolder, intoFolder));
    const QString hard = FTemp.Path(u"жесткая.pdf"_s);
    ASSERT_EQ(::link(QFile::encodeName(rtf).constData(), QFile::encodeName(hard).constData()), 0);
    const struct
    {
        QStringList arguments;
        QString output;
        QString input;
    } cases[] = {
        {{u"export"_s, csv, csv}, csv, csv},
        {{u"export"_s, xls, xls}, xls, xls},
        {{u"export"_s, xlsx, xlsx}, xlsx, xlsx},
        {{u"export"_s, csv, link}, link, csv},
        {{u"summary"_s, xlsx, xlsx}, xlsx, xlsx},
        {{u"summary"_s, link, other, csv}, link, csv},
        {{u"summary"_s, u"--strict"_s, intoFolder, other, folder}, intoFolder, inFolder},
        {{u"report"_s, pdf, pdf}, pdf, pdf},
        {{u"report"_s, rtf, rtf}, rtf, rtf},
        {{u"report"_s, rtf, hard, u"--cut"_s, u"1"_s}, hard, rtf},
    };
    const QStringList files = FilesIn(FTemp.Path());
    std::vector<QByteArray> before;
    for (const QString& name : files)
        before.push_back(FTemp.Read(name));
    const QByteArray inside = FTemp.Read(u"папка/в папке.stx"_s);
    for (const auto& c : cases) {
        const CliRun run = RunCli(c.arguments);
        EXPECT_EQ(run.status, 1) << c.arguments.join(u' ').toStdString();
        EXPECT_EQ(run.err, refusal.arg(c.output, c.input)) << run.err.toStdString();
        EXPECT_TRUE(run.out.isEmpty()) << run.out.toStdString();
    }
    EXPECT_EQ(FilesIn(FTemp.Path()), files) << "no temporary file is left";
    for (std::size_t i = 0; i < before.size(); ++i) {
        if (!QFileInfo(FTemp.Path(files[static_cast<qsizetype>(i)])).isDir()) {
            EXPECT_EQ(FTemp.Read(files[static_cast<qsizetype>(i)]), before[i]) << files[static_cast<qsizetype>(i)].toStdString();
        }
    }
    EXPECT_EQ(FTemp.Read(u"папка/в папке.stx"_s), inside);
    EXPECT_TRUE(QFileInfo(link).isSymLink());
    EXPECT_TRUE(QFileInfo(intoFolder).isSymLink());

    // Another name works as before, and convert brings a document forward in place.
    EXPECT_EQ(RunCli({u"export"_s, csv, FTemp.Path(u"список.csv"_s)}).status, 0);
    const CliRun inPlace = RunCli({u"convert"_s, csv, link});
    EXPECT_EQ(inPlace.status, 0) << inPlace.err.toStdString();
    EXPECT_EQ(Dump(csv).value(u"version"_s).toInt(), 2);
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
