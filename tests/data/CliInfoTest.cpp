// stumpex-cli info: a document opened as the window opens it, summed up in a few lines.
#include "CliRun.h"
#include "DocumentTestSupport.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <QFileInfo>

#include <limits>

using namespace stumpex;
using namespace stumpex::test;
using namespace Qt::StringLiterals;

namespace {

class CliInfoTest : public ::testing::Test
{
protected:
    // ToPay counts ten-thousandths of the currency unit, as the dump's money fields do.
    static CutRecord CutOf(std::int32_t id, std::int64_t toPay)
    {
        CutRecord cut;
        cut.ID = id;
        cut.ToPay = toPay;
        return cut;
    }

    // A HasValue of 0 by default gives a plain line; the tests pass 1 where a line should have a
    // value.
    static LineRecord LineOf(std::int32_t id, const QString& name, std::uint8_t hasValue = 0)
    {
        LineRecord line;
        line.ID = id;
        line.Spices = name;
        line.HasValue = hasValue;
        return line;
    }

    // The summary has exactly five lines, each ending in a line feed, so the whole output can be
    // compared as one string.
    static QString Expected(const QString& path, int version, int cuts, int lines, const QString& total)
    {
        return u"Документ «%1»\nВерсия: %2\nЛесосек: %3\nСтрок пород: %4\nДоначислено всего: %5\n"_s.arg(path)
            .arg(version)
            .arg(cuts)
            .arg(lines)
            .arg(total);
    }

    TempFolder FTemp;
};

TEST_F(CliInfoTest, PrintsVersionCountsAndTheTotalChargeOfEveryCut)
{
    // The charges of all cuts add up, negative ones included; lines of a cut the file lacks count too.
    const std::vector<CutRecord> cuts{CutOf(3, 12'345'678'9000), CutOf(1, 5'0000), CutOf(7, -1'2500)};
    // Lines are counted even for cut 9, which the document lacks, giving 4.
    const std::vector<LineRecord> lines{LineOf(1, u"Сосна"_s), LineOf(1, u"Ель"_s, 1), LineOf(3, u"Дуб"_s),
                                        LineOf(9, u"Граб"_s, 1)};
    const struct
    {
        int version;
        QString name;
    } cases[] = {{2, u"новый.stx"_s}, {1, u"старый.stx"_s}};
    // Version 1 and version 2 documents of the same records must produce the same summary apart
    // from the version number.
    for (const auto& c : cases) {
        const QString path = FTemp.Write(c.name, Document(c.version, cuts, lines));
        const CliRun run = RunCli({u"info"_s, path});
        EXPECT_EQ(run.status, 0) << run.err.toStdString();
        EXPECT_TRUE(run.err.isEmpty()) << run.err.toStdString();
        // The total groups thousands with no-break spaces and uses a decimal comma.
        EXPECT_EQ(QString::fromUtf8(run.out), Expected(path, c.version, 3, 4, u"12\u00A0345\u00A0682,65"_s))
            << run.out.toStdString();
    }
}

TEST_F(CliInfoTest, AnEmptyDocumentHasNoCutsAndNothingToPay)
{
    const QString path = FTemp.Write(u"пустой.stx"_s, Document(2, {}, {}));
    const CliRun run = RunCli({u"info"_s, path});
    EXPECT_EQ(run.status, 0) << run.err.toStdString();
    // With no cuts, the total still prints as 0,00.
    EXPECT_EQ(QString::fromUtf8(run.out), Expected(path, 2, 0, 0, u"0,00"_s));
}

// A list of the cuts keeps none of the species lines, but reads them through: a damage anywhere
// in the document refuses the list for the same reason, and no list is written.
TEST_F(CliInfoTest, ADamagedFileOrNoDocumentFailsWithTheReasonAndPrintsNoSummaryNorWritesAList)
{
    // The document has two cuts and one species line; the truncated cases cut bytes off its end.
    const QByteArray whole = Document(2, {CutOf(1, 10000), CutOf(2, 10000)}, {LineOf(1, u"Сосна"_s, 1)});
    // int64 max plus 1 overflows the sum of charges, although each record on its own is valid.
    std::vector<CutRecord> rich{CutOf(1, std::numeric_limits<std::int64_t>::max()), CutOf(2, 1)};
    const struct
    {
        QString name;
        QByteArray bytes;
        QString reason;
    } cases[] = {
        {u"обрыв.stx"_s, whole.left(whole.size() - 40), u"повреждён: файл обрывается в записи породы 1 из 1"_s},
        {u"мало.stx"_s, whole.left(48 + 2 * 198 - 100), u"повреждён: файл обрывается в записи лесосеки 2 из 2"_s},
        {u"текст.txt"_s, "just some text", u"не является документом Таксомера"_s},
        {u"новее.stx"_s, StxBytes().Header(3).Raw("TBL1").Int32(0).Raw("TBL2").Int32(0).Bytes(),
         u"неизвестная версия документа (3)"_s},
        {u"сумма.stx"_s, Document(2, rich, {}), u"Денежная сумма выходит за допустимые пределы."_s},
        {u"порода.stx"_s, whole.left(whole.size() - 120), u"повреждён: файл обрывается в записи породы 1 из 1"_s},
        {u"породы.stx"_s,
         StxBytes().Header(2).Raw("TBL1").Int32(0).Raw("TBL2").Int32(-1).Bytes(),
         u"повреждён: отрицательное число записей пород (-1)"_s},
    };
    for (const auto& c : cases) {
        const QString path = FTemp.Write(c.name, c.bytes);
        const CliRun run = RunCli({u"info"_s, path});
        EXPECT_EQ(run.status, 1) << c.name.toStdString();
        EXPECT_TRUE(run.err.contains(c.reason)) << c.name.toStdString() << ": " << run.err.toStdString();
        EXPECT_TRUE(run.out.isEmpty()) << c.name.toStdString() << ": " << run.out.toStdString();

        // Only the damage cases also run export, which has to fail with the same stderr and leave
        // no file behind.
        if (!run.err.contains(u"повреждён"_s))
            continue; // a sum out of range is the summary's, not the list's
        const QString list = FTemp.Path(c.name + u".csv"_s);
        const CliRun exported = RunCli({u"export"_s, path, list});
        EXPECT_EQ(exported.status, 1) << c.name.toStdString();
        EXPECT_EQ(exported.err, run.err) << c.name.toStdString();
        EXPECT_FALSE(QFileInfo::exists(list)) << c.name.toStdString();
    }
    // A missing file has its own reason, so it is checked apart from the written cases.
    const CliRun missing = RunCli({u"info"_s, FTemp.Path(u"нет.stx"_s)});
    EXPECT_EQ(missing.status, 1);
    EXPECT_TRUE(missing.err.contains(u"Не удается открыть файл"_s)) << missing.err.toStdString();
}

TEST_F(CliInfoTest, TakesExactlyOneFile)
{
    const QString path = FTemp.Write(u"док.stx"_s, Document(2, {}, {}));
    // Both zero files and two files are usage errors with status 2, and neither prints to standard
    // output.
    for (const QStringList& arguments : {QStringList{u"info"_s}, QStringList{u"info"_s, path, path}}) {
        const CliRun run = RunCli(arguments);
        EXPECT_EQ(run.status, 2) << arguments.join(u' ').toStdString();
        EXPECT_TRUE(run.err.contains(u"stumpex-cli info ФАЙЛ.stx"_s)) << run.err.toStdString();
        EXPECT_TRUE(run.out.isEmpty());
    }
}

} // namespace
