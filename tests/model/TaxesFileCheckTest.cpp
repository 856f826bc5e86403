#include "model/TaxesFileCheck.h"

#include "model/TaxesStore.h"
#include "platform/values/Error.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

namespace stumpex {
namespace {

using namespace Qt::StringLiterals;

// A good table of two species around the line under test, which becomes line 5.
QByteArray TableWith(const QString& line)
{
    return test::Cp1251(u"; Таксы на пробу\r\n"
                        u"[100100]\r\n"
                        u"1=40.12;25.50;10.00;2.35\r\n"
                        u"\r\n"_s +
                        line +
                        u"\r\n"
                        u"[100200]\r\n"
                        u"1=31.89;22.77;11.38;0.75\r\n"_s);
}

TEST(TaxesFileCheckTest, AGoodTableHasNoProblemAndCountsItsSpeciesAndRateClasses)
{
    const TTaxesFileCheck check(test::Cp1251(u"; комментарий\n"
                                             u"[100100]\n"
                                             u"1=40.12;25.50;10.00;2.35\n"
                                             u"2 = 38.00 ; 24.10;9.45;2.20\n"
                                             u"3=\n"                             // no rates: allowed
                                             u"[ 100200 ]\n"
                                             u"1=\"1.5\" 2 3 4\n"
                                             u"[100300]\n"
                                             u"5=+1;2.;.5;0\n"_s));
    EXPECT_TRUE(check.Ok()) << check.ProblemLines().join(u'\n').toStdString();
    EXPECT_EQ(check.SpeciesCount(), 3);
    EXPECT_EQ(check.RankCount(), 3); // 1, 2 and 5; the empty class 3 gives no rates
    EXPECT_EQ(check.EntryCount(), 4);
    EXPECT_EQ(check.Summary(), u"ошибок нет: пород 3, разрядов такс 3"_s);
    EXPECT_TRUE(check.ProblemLines().isEmpty());
}

// Every fault on line 5 of an otherwise good table: the line is named, the problem is said in
// words, and where the rate lookup itself would fail on that entry, it does.
TEST(TaxesFileCheckTest, EachFaultIsReportedWithItsLine)
{
    struct Case
    {
        QString line;
        QString words;         // a part of the message
        int problems = 1;      // on that line
        bool lookupFails = false; // species 100100, rate class 2 fails in the lookup too
    };
    const Case cases[] = {
        {u"2=40,12;25,50;10,00;2,35"_s, u"поле 1 («40,12») — не число"_s, 4, true},
        {u"2=40.12;25.50;10.00"_s, u"меньше четырех такс"_s, 1, true},
        {u"2=40.12;;10.00;2.35"_s, u"поле 2 («») — не число"_s, 1, true},
        {u"2=40.12;25.50;10.00;"_s, u"поле 4 («») — не число"_s, 1, true},
        {u"2=40.12;-25.50;10.00;2.35"_s, u"поле 2 («-25.50») — отрицательная такса"_s},
        // More than a valuation takes; beyond money the lookup would read money's largest sum.
        {u"2=40.12;25.50;100000.01;2.35"_s, u"поле 3 («100000.01») — такса больше 100 000 руб. за кубометр"_s},
        {u"2=1000000000000000;25.50;10.00;2.35"_s, u"поле 1 («1000000000000000») — такса больше 100 000"_s},
        // The lookup would take the first four of five without a word: 1, 0.50, 2 and 3.
        {u"2=1 000.50;2;3;4"_s, u"больше четырех такс"_s},
        {u"2=38.00;24 .10;9.45;2.20;99"_s, u"больше четырех такс"_s},
        {u"6=1;2;3;4"_s, u"разряд такс «6»"_s},
        {u"02=1;2;3;4"_s, u"разряд такс «02»"_s},
        {u"=1;2;3;4"_s, u"разряд такс «»"_s},
        {u"1=9;9;9;9"_s, u"разряд 1 в разделе [100100] уже есть в строке 3"_s},
        {u"Сосна 40.12 25.50"_s, u"«Сосна 40.12 25.50» — не запись такс"_s},
        {u"[Сосна]"_s, u"раздел [Сосна] — не код породы"_s},
        {u"[099999]"_s, u"раздел [099999] — не код породы"_s},
        {u"[1001]"_s, u"раздел [1001] — не код породы"_s},
        {u"[100100]"_s, u"раздел [100100] уже есть в строке 2"_s},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line.toStdString());
        const QByteArray bytes = TableWith(c.line);
        const TTaxesFileCheck check(bytes);
        EXPECT_FALSE(check.Ok());
        qsizetype onLine = 0;
        bool said = false;
        for (const TTaxesFileCheck::Problem& problem : check.Problems()) {
            EXPECT_GT(problem.Line, 0);
            if (problem.Line == 5) {
                ++onLine;
                said = said || problem.Text.contains(c.words);
            }
        }
        EXPECT_EQ(onLine, c.problems) << check.ProblemLines().join(u'\n').toStdString();
        EXPECT_TRUE(said) << check.ProblemLines().join(u'\n').toStdString();
        EXPECT_TRUE(check.ProblemLines().front().startsWith(u"строка 5: "_s)) << check.ProblemLines().front().toStdString();

        TTaxes taxes;
        const TTaxesStore store(bytes, u"проба.txt"_s);
        if (c.lookupFails) {
            EXPECT_THROW(store.GetTaxes(100100, 2, taxes), Error);
        }
    }
}

// A column after the fourth rate, set off by its own ";", is the table's: the lookup reads the four
// rates before it, and the check takes the line.
TEST(TaxesFileCheckTest, AColumnAfterTheFourthRateIsTaken)
{
    const QByteArray bytes = "[100100]\r\n1 = 40.12 ; 25.50;10.00 ;2.35;99\r\n2=38.00;24.10;9.45;2.20; крона 1.10\r\n";
    const TTaxesFileCheck check(bytes);
    EXPECT_TRUE(check.Ok()) << check.ProblemLines().join(u'\n').toStdString();
    TTaxes taxes;
    TTaxesStore(bytes, u"проба.txt"_s).GetTaxes(100100, 1, taxes);
    EXPECT_EQ(taxes.Big().Units(), 401200);
    EXPECT_EQ(taxes.FireWood().Units(), 23500);
}

TEST(TaxesFileCheckTest, LinesBeforeTheFirstSectionAndTablesWithoutRatesAreProblems)
{
    const TTaxesFileCheck before(test::Cp1251(u"Таксы 2026\n1=1;2;3;4\n[100100]\n1=1;2;3;4\n"_s));
    ASSERT_EQ(before.ProblemCount(), 2);
    EXPECT_EQ(before.Problems()[0].Line, 1);
    EXPECT_EQ(before.Problems()[1].Line, 2);
    EXPECT_TRUE(before.Problems()[1].Text.contains(u"до первого раздела"_s));

    for (const QByteArray& empty : {QByteArray(), QByteArray("; only a comment\r\n\r\n"),
                                    QByteArray("[100100]\r\n1=\r\n")}) {
        const TTaxesFileCheck check(empty);
        ASSERT_EQ(check.ProblemCount(), 1) << empty.toStdString();
        EXPECT_EQ(check.Problems()[0].Line, 0);
        EXPECT_EQ(check.ProblemLines(), QStringList{u"в файле нет ни одной таксы: нужны разделы вида [100100] с "
                                                    u"записями вида 1=40.12;25.50;10.00;2.35"_s});
    }
}

TEST(TaxesFileCheckTest, LinesAreCountedAsAnEditorCountsThemInEveryEncoding)
{
    // CR alone, LF and CR LF each end a line; a byte-order mark is no line of its own.
    const QString text = u"[100100]\r1=1;2;3;4\n\n2=x;2;3;4\r\n3=1;2;3;y"_s;
    const QByteArray encodings[] = {test::Cp1251(text), "\xEF\xBB\xBF" + text.toUtf8(),
                                    EncodeText(text, TextEncoding::Utf16LE)};
    for (const QByteArray& bytes : encodings) {
        const TTaxesFileCheck check(bytes);
        ASSERT_EQ(check.ProblemCount(), 2);
        EXPECT_EQ(check.Problems()[0].Line, 4);
        EXPECT_EQ(check.Problems()[1].Line, 5);
    }
}

TEST(TaxesFileCheckTest, AFileThatIsNoTableGivesACountedListOfBoundedSize)
{
    QByteArray garbage;
    for (int i = 0; i < 5000; ++i)
        garbage += QByteArray("\x89PNG") + QByteArray(200, 'x') + '\n';
    const TTaxesFileCheck check(garbage);
    EXPECT_EQ(check.ProblemCount(), 5000);
    EXPECT_EQ(static_cast<qsizetype>(check.Problems().size()), TTaxesFileCheck::MaxKept);
    const QStringList shown = check.ProblemLines(20);
    ASSERT_EQ(shown.size(), 21);
    EXPECT_TRUE(shown[0].startsWith(u"строка 1: строка «"_s));
    EXPECT_LE(shown[0].size(), 200); // a long line is quoted in part
    EXPECT_EQ(shown[20], u"… и еще 4980 ошибок"_s);
    EXPECT_EQ(check.Summary(), u"5000 ошибок в таблице такс"_s);
}

TEST(TaxesFileCheckTest, AFileThatCannotBeReadIsAnErrorNamingIt)
{
    test::TempFolder temp;
    for (const QString& path : {temp.Path(u"нет.txt"_s), temp.Path()}) {
        try {
            TTaxesFileCheck::ReadFile(path);
            ADD_FAILURE() << "no error for " << path.toStdString();
        } catch (const Error& error) {
            EXPECT_TRUE(error.Message().contains(path)) << error.Message().toStdString();
        }
    }
    QByteArray bytes;
    const QString table = temp.Write(u"Taxes2026.txt"_s, "[100100]\r\n1=1;2;3;4\r\n");
    EXPECT_TRUE(TTaxesFileCheck::ReadFile(table, &bytes).Ok());
    EXPECT_EQ(bytes, QByteArray("[100100]\r\n1=1;2;3;4\r\n"));
}

} // namespace
} // namespace stumpex
