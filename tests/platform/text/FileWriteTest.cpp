#include "platform/values/Error.h"
#include "platform/text/FileBytes.h"
#include "platform/text/FileWrite.h"
#include "platform/text/IniFile.h"
#include "support/TestSupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <functional>
#include <iostream>
#include <optional>
#include <vector>

#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

namespace {

using namespace stumpex;
using namespace stumpex::test;
using namespace Qt::StringLiterals;

// The message of the Error the call throws, or an empty text when it throws none.
template <typename Call> QString ErrorOf(Call call)
{
    try {
        call();
    } catch (const Error& error) {
        return error.Message();
    }
    return {};
}

QByteArray Pattern(qsizetype size)
{
    QByteArray bytes(size, '\0');
    for (qsizetype i = 0; i < size; ++i)
        bytes[i] = static_cast<char>('a' + i % 26);
    return bytes;
}

// Sizes around Qt's 16 KB write buffer, where a failed last flush went unnoticed, and beyond it.
class WriteUnderSizeLimit : public ::testing::TestWithParam<qsizetype>
{
protected:
    TempFolder FTemp;
};

TEST_P(WriteUnderSizeLimit, FailsNamingTheFileAndKeepsTheOldOneWhole)
{
    const qsizetype size = GetParam();
    const QByteArray old = "old content that must survive";
    const QString path = FTemp.Write(u"файл.dat"_s, old);
    QString message;
    {
        FileSizeLimit limit(size - 1);
        message = ErrorOf([&] { WriteFileChecked(path, Pattern(size)); });
    }
    EXPECT_EQ(message, u"Не удается записать файл «%1»: файл превысил допустимый размер."_s.arg(path));
    EXPECT_EQ(FTemp.Read(u"файл.dat"_s), old);
    EXPECT_EQ(FilesIn(FTemp.Path()), QStringList{u"файл.dat"_s});
}

TEST_P(WriteUnderSizeLimit, ThroughAWriterThatWritesInPiecesAlsoFails)
{
    const qsizetype size = GetParam();
    const QByteArray old = "old";
    const QString path = FTemp.Write(u"doc"_s, old);
    const QByteArray bytes = Pattern(size);
    QString message;
    {
        FileSizeLimit limit(size / 2);
        message = ErrorOf([&] {
            WriteFileChecked(
                path,
                [&](QIODevice& device) {
                    for (qsizetype at = 0; at < bytes.size(); at += 1000) {
                        // A writer that does not look at what write() returns.
                        device.write(bytes.constData() + at, std::min<qsizetype>(1000, bytes.size() - at));
                    }
                },
                u"Не удается сохранить файл «%1»: %2."_s);
        });
    }
    EXPECT_EQ(message, u"Не удается сохранить файл «%1»: файл превысил допустимый размер."_s.arg(path));
    EXPECT_EQ(FTemp.Read(u"doc"_s), old);
    EXPECT_EQ(FilesIn(FTemp.Path()), QStringList{u"doc"_s});
}

INSTANTIATE_TEST_SUITE_P(Sizes, WriteUnderSizeLimit,
                         ::testing::Values(300, 16 * 1024 - 10, 16 * 1024 + 10, 3 * 1024 * 1024));

TEST(WriteFileChecked, ReplacesALongerFileWithExactlyTheNewBytes)
{
    TempFolder temp;
    const QString path = temp.Write(u"a.txt"_s, Pattern(100000));
    WriteFileChecked(path, QByteArray("short"));
    EXPECT_EQ(temp.Read(u"a.txt"_s), "short");
    WriteFileChecked(path, QByteArray());
    EXPECT_EQ(QFile(path).size(), 0);
    EXPECT_EQ(FilesIn(temp.Path()), QStringList{u"a.txt"_s});
}

TEST(WriteFileChecked, AnErrorOfTheWriterPassesThroughAndNothingIsReplaced)
{
    TempFolder temp;
    const QString path = temp.Write(u"a.txt"_s, "old");
    const QString message = ErrorOf([&] {
        WriteFileChecked(path, [](QIODevice& device) {
            device.write("half of it");
            throw Error(u"слишком много строк"_s);
        });
    });
    EXPECT_EQ(message, u"слишком много строк"_s);
    EXPECT_EQ(temp.Read(u"a.txt"_s), "old");
    EXPECT_EQ(FilesIn(temp.Path()), QStringList{u"a.txt"_s});
}

// The bytes were all written, but the finished file could not take the target's name: that is
// a failed write, never a success; no temporary file stays behind.
TEST(WriteFileChecked, AFailedRenameAfterAWholeWriteIsAnError)
{
    TempFolder temp;
    const QString path = temp.Path(u"документ.stx"_s);
    bool written = false;
    const QString message = ErrorOf([&] {
        WriteFileChecked(path, [&](QIODevice& device) {
            written = device.write("STX1 the whole document") == 23;
            // Something takes the name meanwhile: a folder with a file in it can't be replaced.
            QDir().mkpath(path);
            QFile inside(path + u"/занято.txt"_s);
            inside.open(QIODevice::WriteOnly);
        });
    });
    EXPECT_TRUE(written);
    EXPECT_TRUE(message.startsWith(u"Не удается записать файл «%1»: "_s.arg(path))) << message.toStdString();
    EXPECT_TRUE(QFileInfo(path).isDir());
    EXPECT_EQ(FilesIn(temp.Path()), QStringList()) << "no temporary file is left";
}

TEST(WriteFileChecked, FilesThatCannotBeCreatedAreNamedWithTheReason)
{
    TempFolder temp;
    const QString blocker = temp.Write(u"blocker"_s, "a file, not a folder");
    QDir(temp.Path()).mkdir(u"папка"_s);
    const struct
    {
        QString path;
        QString reason;
    } cases[] = {
        {temp.Path(u"нет/файл.stx"_s), u"папка «%1» не найдена"_s.arg(temp.Path(u"нет"_s))},
        {temp.Path(u"папка"_s), u"это папка, а не файл"_s},
        {blocker + u"/файл.stx"_s, u""_s},
    };
    for (const auto& c : cases) {
        const QString message = ErrorOf([&] { WriteFileChecked(c.path, QByteArray("x")); });
        EXPECT_TRUE(message.startsWith(u"Не удается записать файл «%1»: "_s.arg(c.path))) << message.toStdString();
        EXPECT_TRUE(message.contains(c.reason)) << message.toStdString();
    }
    EXPECT_EQ(temp.Read(u"blocker"_s), "a file, not a folder");
}

// A device or a pipe where the file should go, or a link to one, is refused as it stands: renaming
// the new file over it would replace the node (as root, even /dev/null) with a plain file. The
// device is a node of our own in the test's folder (the numbers of /dev/null), never the system's
// own: a fault here must not take the machine's /dev/null with it.
TEST(WriteFileChecked, RefusesATargetThatIsNoRegularFileAndLeavesItAsItIs)
{
    TempFolder temp;
    const QString fifo = temp.Path(u"канал"_s);
    ASSERT_EQ(mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    const QString toFifo = temp.Path(u"ссылка на канал.csv"_s);
    ASSERT_TRUE(QFile::link(fifo, toFifo));
    struct Case
    {
        QString path;
        mode_t type; // of the node itself, links not followed
    };
    // A link to itself, and two links that lead to each other: a rename over them would put a
    // plain file in the link's place.
    const QString loop = temp.Path(u"петля.csv"_s);
    ASSERT_EQ(symlink(QFile::encodeName(loop).constData(), QFile::encodeName(loop).constData()), 0);
    const QString ping = temp.Path(u"туда.stx"_s);
    const QString pong = temp.Path(u"обратно.stx"_s);
    ASSERT_EQ(symlink(QFile::encodeName(pong).constData(), QFile::encodeName(ping).constData()), 0);
    ASSERT_EQ(symlink(QFile::encodeName(ping).constData(), QFile::encodeName(pong).constData()), 0);
    std::vector<Case> cases = {{fifo, S_IFIFO}, {toFifo, S_IFLNK}, {loop, S_IFLNK}, {ping, S_IFLNK}};
    // Making a device node needs a right that not every machine grants.
    const QString device = temp.Path(u"устройство"_s);
    if (mknod(QFile::encodeName(device).constData(), S_IFCHR | 0600, makedev(1, 3)) == 0) {
        const QString toDevice = temp.Path(u"ссылка на устройство.stx"_s);
        ASSERT_TRUE(QFile::link(device, toDevice));
        cases.push_back({device, S_IFCHR});
        cases.push_back({toDevice, S_IFLNK});
    } else {
        std::cerr << "no device node could be made here (" << std::strerror(errno) << "); pipes only\n";
    }
    const QStringList before = FilesIn(temp.Path());

    for (const Case& c : cases) {
        for (const bool inPieces : {false, true}) {
            bool writerCalled = false;
            const QString message = inPieces ? ErrorOf([&] {
                WriteFileChecked(c.path, [&](QIODevice& out) {
                    writerCalled = true;
                    out.write("new");
                });
            })
                                             : ErrorOf([&] { WriteFileChecked(c.path, QByteArray("new")); });
            EXPECT_EQ(message, u"«%1» — не обычный файл."_s.arg(c.path)) << message.toStdString();
            EXPECT_FALSE(writerCalled) << c.path.toStdString();
            struct stat node = {};
            ASSERT_EQ(lstat(QFile::encodeName(c.path).constData(), &node), 0) << c.path.toStdString();
            EXPECT_EQ(node.st_mode & S_IFMT, c.type) << c.path.toStdString();
        }
    }
    EXPECT_EQ(FilesIn(temp.Path()), before) << "no temporary file is left";

    // A link to a regular file still writes the file it points to, and stays a link.
    const QString target = temp.Write(u"цель.txt"_s, "old");
    const QString toTarget = temp.Path(u"ссылка.txt"_s);
    ASSERT_TRUE(QFile::link(target, toTarget));
    WriteFileChecked(toTarget, QByteArray("new"));
    EXPECT_EQ(temp.Read(u"цель.txt"_s), "new");
    EXPECT_TRUE(QFileInfo(toTarget).isSymLink());
}

TEST(WriteFailureReason, NamesAFullDiskAndOtherCausesInRussian)
{
    EXPECT_EQ(WriteFailureReason(ENOSPC), u"на диске нет места"_s);
    EXPECT_EQ(WriteFailureReason(EDQUOT), u"на диске нет места"_s);
    EXPECT_EQ(WriteFailureReason(EFBIG), u"файл превысил допустимый размер"_s);
    EXPECT_EQ(WriteFailureReason(EROFS), u"диск доступен только для чтения"_s);
    EXPECT_EQ(WriteFailureReason(EACCES), u"нет доступа на запись в папку или к файлу"_s);
    EXPECT_TRUE(WriteFailureReason(EBADF).contains(QString::number(EBADF)));
}

// ---- Reading ----

TEST(ReadRegularFile, ReadsARegularFileWholeAndRefusesEverythingElseWithoutBlocking)
{
    TempFolder temp;
    const QByteArray content = Pattern(3 * 1024 * 1024 + 7);
    const QString file = temp.Write(u"big.bin"_s, content);
    const FileContent read = ReadRegularFile(file, 64 << 20);
    EXPECT_EQ(read.Problem, FileReadProblem::None);
    EXPECT_EQ(read.Bytes, content);

    const QString fifo = temp.Path(u"pipe"_s);
    ASSERT_EQ(mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    const struct
    {
        QString path;
        FileReadProblem problem;
    } cases[] = {
        {fifo, FileReadProblem::NotRegular},
        {u"/dev/zero"_s, FileReadProblem::NotRegular},
        {temp.Path(), FileReadProblem::Folder},
        {temp.Path(u"нет такого"_s), FileReadProblem::Missing},
        {file, FileReadProblem::TooLarge},
    };
    for (const auto& c : cases) {
        const FileContent refused = ReadRegularFile(c.path, 1024 * 1024);
        EXPECT_EQ(refused.Problem, c.problem) << c.path.toStdString();
        EXPECT_TRUE(refused.Bytes.isEmpty());
    }
    EXPECT_TRUE(FileReadProblemText(FileReadProblem::NotRegular).contains(u"не обычный файл"_s));
}

TEST(ReadFileUpTo, APipeIsAnErrorNamingTheFileNotAHang)
{
    TempFolder temp;
    const QString fifo = temp.Path(u"settings.ini"_s);
    ASSERT_EQ(mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    const QString message = ErrorOf([&] { (void)ReadFileUpTo(fifo, 1024); });
    EXPECT_TRUE(message.startsWith(u"Не удается прочитать файл «%1»: "_s.arg(fifo))) << message.toStdString();
}

// ---- One read and one write of a settings file for many owners ----

TEST(IniFileBatch, ManyKeysAndWholeFileWritersMakeOneWriteOnCommit)
{
    TempFolder temp;
    const QString path = temp.Write(u"Stumpex.ini"_s, "; comment\r\n[FormMain]\r\nLeft=1\r\n");
    {
        IniFileBatch batch(path);
        IniKeyFile keys(path);
        keys.WriteInteger(u"FormMain", u"Left", 10);
        keys.WriteInteger(u"FormMain", u"Top", 20);
        IniDocument document;
        document.LoadFromFile(path);
        document.WriteString(u"CUSTOMERS", u"1", u"ООО «Лес»"_s);
        document.SaveToFile(path);
        // Readers in the batch see what was written into it; the file is not touched yet.
        EXPECT_EQ(keys.ReadInteger(u"FormMain", u"Top", 0), 20);
        EXPECT_EQ(temp.Read(u"Stumpex.ini"_s), "; comment\r\n[FormMain]\r\nLeft=1\r\n");
        batch.Commit();
    }
    IniDocument written;
    written.LoadFromFile(path);
    EXPECT_EQ(written.ReadString(u"FormMain", u"Left"), u"10"_s);
    EXPECT_EQ(written.ReadString(u"FormMain", u"Top"), u"20"_s);
    EXPECT_EQ(written.ReadString(u"CUSTOMERS", u"1"), u"ООО «Лес»"_s);
}

// Readers in a batch take the copy parsed once, until a write: what each sees after any mix of
// writes must be what it would see reading the file those writes leave on the disk, characters
// the file's encoding can't hold and line breaks in values included, and the batch must commit
// the same bytes as the writes made one by one.
TEST(IniFileBatch, ReadersSeeWhatTheFileWouldHoldAfterEachWrite)
{
    using Writes = std::function<void(const QString& path)>;
    const struct
    {
        const char* what;
        QByteArray before;
        Writes writes;
    } cases[] = {
        {"a whole-file writer puts a character Windows-1251 lacks", "[Options]\r\nTaxes=A\r\n",
         [](const QString& path) {
             IniDocument document;
             document.LoadFromFile(path);
             document.WriteString(u"Options", u"Taxes", u"Ωмега"_s);
             document.SaveToFile(path);
         }},
        {"key writes after key reads, a new section and a line break", "; comment\n[FormMain]\nLeft=1\n",
         [](const QString& path) {
             IniKeyFile keys(path);
             (void)keys.ReadInteger(u"FormMain", u"Left", 0);
             keys.WriteInteger(u"FormMain", u"Left", 10);
             (void)keys.ReadInteger(u"FormMain", u"Top", 0);
             keys.WriteString(u"FormMain", u"Top", u"2\n[Forged]\nx=1"_s);
             keys.WriteString(u"Folders", u"Documents", u"/дом/Ωmega"_s);
         }},
        {"a key holding '=' and a UTF-8 file, then a whole-file writer",
         "\xEF\xBB\xBF[CUSTOMERS]\r\nN0=ООО «Лес»\r\n",
         [](const QString& path) {
             IniKeyFile keys(path);
             keys.WriteString(u"CUSTOMERS", u"a=b", u"\xD800"_s);
             IniDocument document;
             document.LoadFromFile(path);
             document.WriteString(u"CUSTOMERS", u"N1", u"ИП Петров"_s);
             document.SaveToFile(path);
             keys.WriteString(u"CUSTOMERS", u"N2", u"Ω"_s);
         }},
    };
    const std::pair<QString, QString> probes[] = {
        {u"Options"_s, u"Taxes"_s},       {u"FormMain"_s, u"Left"_s},   {u"FormMain"_s, u"Top"_s},
        {u"Forged"_s, u"x"_s},            {u"Folders"_s, u"Documents"_s}, {u"CUSTOMERS"_s, u"a=b"_s},
        {u"CUSTOMERS"_s, u"a"_s},         {u"CUSTOMERS"_s, u"N1"_s},     {u"CUSTOMERS"_s, u"N2"_s},
    };
    const auto seen = [&](const QString& path) {
        std::vector<std::optional<QString>> values;
        for (const auto& [section, key] : probes)
            values.push_back(IniKeyFile(path).Read(section, key));
        IniDocument document;
        document.LoadFromFile(path);
        QStringList dump;
        for (const IniDocument::Section& section : document.Sections())
            dump << u'[' + section.name + u']' + section.lines.join(u'|');
        return std::pair(values, dump.join(u'\n'));
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TempFolder temp;
        const QString plain = temp.Write(u"plain.ini"_s, c.before);
        c.writes(plain);
        const auto onDisk = seen(plain);

        const QString batched = temp.Write(u"Stumpex.ini"_s, c.before);
        IniFileBatch batch(batched);
        (void)seen(batched); // every reader takes the parsed copy before the writes
        c.writes(batched);
        EXPECT_EQ(seen(batched), onDisk);
        EXPECT_EQ(temp.Read(u"Stumpex.ini"_s), c.before);
        batch.Commit();
        EXPECT_EQ(temp.Read(u"Stumpex.ini"_s), temp.Read(u"plain.ini"_s));
    }
}

TEST(IniFileBatch, AnUnreadableFileIsReportedOnceAndNeverOverwritten)
{
    TempFolder temp;
    const QString path = temp.Path(u"Stumpex.ini"_s);
    ASSERT_EQ(mkfifo(QFile::encodeName(path).constData(), 0600), 0);
    IniFileBatch batch(path);
    IniKeyFile keys(path);
    EXPECT_FALSE(ErrorOf([&] { (void)keys.ReadInteger(u"FormMain", u"Left", 5); }).isEmpty());
    // Every later reader gets its default without another message.
    EXPECT_EQ(keys.ReadInteger(u"FormMain", u"Left", 5), 5);
    IniDocument document;
    EXPECT_TRUE(ErrorOf([&] { document.LoadFromFile(path); }).isEmpty());
    keys.WriteInteger(u"FormMain", u"Left", 7);
    EXPECT_TRUE(ErrorOf([&] { batch.Commit(); }).isEmpty());
    struct stat info = {};
    ASSERT_EQ(stat(QFile::encodeName(path).constData(), &info), 0);
    EXPECT_TRUE(S_ISFIFO(info.st_mode)) << "the file was replaced";
}

TEST(IniFileBatch, AFailedCommitKeepsTheOldFile)
{
    TempFolder temp;
    const QByteArray old = "[Options]\r\nTaxes=Таксы\r\n";
    const QString path = temp.Write(u"Stumpex.ini"_s, old);
    IniFileBatch batch(path);
    IniKeyFile(path).WriteString(u"FormMain", u"Left", QString(20000, u'x'));
    FileSizeLimit limit(1000);
    EXPECT_TRUE(ErrorOf([&] { batch.Commit(); }).contains(u"файл превысил допустимый размер"_s));
    EXPECT_EQ(temp.Read(u"Stumpex.ini"_s), old);
}

} // namespace

// The command line told to end in the middle of a write (SIGTERM): wherever the stop comes, the
// old file stays whole, no temporary file is left beside it, and the failure says why; later
// writes do not begin.
TEST(WriteFileChecked, AStopOnTheWayLeavesTheOldFileAndNoTemporaryFile)
{
    enum class StopAt { BeforeTheWrite, BetweenPiecesWriterGoesOn, BetweenPiecesWriterThrows, AfterTheLastPiece };
    const struct
    {
        const char* what;
        StopAt at;
    } cases[] = {
        {"before the write", StopAt::BeforeTheWrite},
        {"between pieces, a writer that does not look at the result", StopAt::BetweenPiecesWriterGoesOn},
        {"between pieces, a writer that throws on a failed piece", StopAt::BetweenPiecesWriterThrows},
        {"after the last piece, before the rename", StopAt::AfterTheLastPiece},
    };
    struct Resume
    {
        ~Resume() { ResumeCheckedWritesForTesting(); }
    } resume;
    for (const auto& test : cases) {
        TempFolder temp;
        const QString path = temp.Write(u"Список.csv"_s, "old");
        EXPECT_FALSE(CheckedWriteInProgress()) << test.what;
        if (test.at == StopAt::BeforeTheWrite)
            StopCheckedWrites();
        bool seenInProgress = false;
        const QString message = ErrorOf([&] {
            WriteFileChecked(path, [&](QIODevice& device) {
                seenInProgress = CheckedWriteInProgress();
                for (int piece = 0; piece < 4; ++piece) {
                    if (piece == 2 && (test.at == StopAt::BetweenPiecesWriterGoesOn ||
                                       test.at == StopAt::BetweenPiecesWriterThrows))
                        StopCheckedWrites();
                    if (device.write(Pattern(70000)) != 70000 && test.at == StopAt::BetweenPiecesWriterThrows)
                        throw Error(u"не удалось записать данные"_s);
                }
                if (test.at == StopAt::AfterTheLastPiece)
                    StopCheckedWrites();
            });
        });
        EXPECT_EQ(message, u"Не удается записать файл «%1»: запись прервана: программе велено завершиться."_s.arg(path))
            << test.what;
        EXPECT_EQ(seenInProgress, test.at != StopAt::BeforeTheWrite) << test.what;
        EXPECT_FALSE(CheckedWriteInProgress()) << test.what;
        EXPECT_EQ(temp.Read(u"Список.csv"_s), "old") << test.what;
        EXPECT_EQ(FilesIn(temp.Path()), QStringList{u"Список.csv"_s}) << test.what;
        // Stopped once, stopped for good: the next write does not begin either.
        EXPECT_FALSE(ErrorOf([&] { WriteFileChecked(temp.Path(u"Другой.csv"_s), QByteArray("x")); }).isEmpty())
            << test.what;
        EXPECT_FALSE(QFileInfo::exists(temp.Path(u"Другой.csv"_s))) << test.what;
        ResumeCheckedWritesForTesting();
    }
    // Resumed, a write goes through as usual.
    TempFolder temp;
    WriteFileChecked(temp.Path(u"a.txt"_s), QByteArray("new"));
    EXPECT_EQ(temp.Read(u"a.txt"_s), "new");
}
