// The summary written as its documents are read: the same file as the window's export of the same
// documents, a damaged document left out with the rest written, and --strict writing nothing.
#include "SummaryTestSupport.h"

#include "data/CutsSummary.h"
#include "data/SummaryExport.h"
#include "data/SummaryStream.h"
#include "platform/values/Error.h"

#include <gtest/gtest.h>

using namespace stumpex;
using namespace stumpex::test;
using namespace Qt::StringLiterals;

namespace {

// Each test gets a fresh temporary folder into which FDocs writes the spring and summer documents.
class SummaryStreamTest : public ::testing::Test
{
protected:
    TempFolder FTemp;
    // Declared after FTemp because its constructor writes into that folder; the reverse order
    // would use the folder before it is built.
    SummaryFixture FDocs{FTemp};

    // A document of many cuts over several districts, charges with odd hundredths of a kopeck.
    QString Many()
    {
        std::vector<CutRecord> cuts;
        std::vector<LineRecord> lines;
        // 700 cuts with one line each; enterprises cycle through 12 names and districts through 5;
        // every third line is Ель 100200, the rest Сосна 100100. For i = 3: over 0.003, actual
        // 1.003, to pay 3 × 1234 + 50 = 3752 units.
        for (int i = 1; i <= 700; ++i) {
            cuts.push_back(SummaryCut(i, u"Лесхоз %1"_s.arg(i % 12), u"Участок %1"_s.arg(i % 5), i * 0.001,
                                      i * 1'234 + 50, u"Заказчик %1"_s.arg(i)));
            lines.push_back(SummaryLine(i, i % 3 ? u"Сосна"_s : u"Ель"_s, i % 3 ? 100100 : 100200, 1, 1 + i * 0.001,
                                        i * 1'234 + 50));
        }
        return FTemp.Write(u"много.stx"_s, Document(2, cuts, lines));
    }
};

TEST_F(SummaryStreamTest, TheStreamedFileIsTheWindowsExportByteForByte)
{
    const QByteArray whole = FTemp.Read(u"весна.stx"_s);
    // Its header reads, its last record does not: found only once its rows are being written.
    const QString damaged = FTemp.Write(u"обрыв.stx"_s, whole.left(whole.size() - 40));
    // A valid document with no cuts; it counts as read and is not skipped.
    const QString blank = FTemp.Write(u"без лесосек.stx"_s, Document(2, {}, {}));
    const QStringList paths{FDocs.Spring, damaged, Many(), FDocs.Summer, blank};
    // The in-memory summary of the same five paths, whose window export the streamed file must
    // equal.
    const auto built = BuildSummary(paths);

    for (const SummaryFormat format : {SummaryFormat::Xlsx, SummaryFormat::Csv}) {
        const QString suffix = format == SummaryFormat::Xlsx ? u"xlsx"_s : u"csv"_s;
        const QString window = FTemp.Path(u"окно."_s + suffix);
        const QString streamed = FTemp.Path(u"поток."_s + suffix);
        ExportSummary(*built, window, format);
        std::vector<int> started;
        // false means not strict; the callback records the index of each document as its reading
        // starts.
        const StreamedSummary result =
            WriteStreamedSummary(paths, streamed, format, false, [&](int index, int, const QString&) {
                started.push_back(index);
            });
        ASSERT_TRUE(result.Written);
        const QByteArray expected = FTemp.Read(u"окно."_s + suffix);
        const QByteArray got = FTemp.Read(u"поток."_s + suffix);
        // The size floor keeps two equal but nearly empty files from passing; the 700 cuts of Many
        // make the real output large.
        EXPECT_GT(got.size(), 10000) << suffix.toStdString();
        EXPECT_TRUE(got == expected) << suffix.toStdString() << ": " << got.size() << " bytes against "
                                     << expected.size();

        // Only the truncated document is left out; the blank one is kept, so four of the five
        // documents count.
        ASSERT_EQ(result.Skipped.size(), 1u);
        EXPECT_EQ(result.Skipped[0].FileName, damaged);
        EXPECT_TRUE(result.Skipped[0].Reason.contains(u"повреждён"_s)) << result.Skipped[0].Reason.toStdString();
        EXPECT_EQ(result.Summary->Documents().size(), 4u);
        EXPECT_EQ(result.Summary->CutCount(), built->CutCount());
        EXPECT_EQ(result.Summary->GrandTotal(), built->GrandTotal());
        EXPECT_EQ(result.Summary->Cuts().TotalCount(), 0) << "the cuts were written, not kept";
        // The damaged document was met in the first pass; the second went without it.
        EXPECT_EQ(started, (std::vector<int>{0, 1, 2, 3, 4, 0, 1, 2, 3})) << suffix.toStdString();
    }
}

TEST_F(SummaryStreamTest, StrictWritesNothingAndNamesEverySourceLeftOutInOrder)
{
    const QByteArray whole = FTemp.Read(u"лето.stx"_s);
    const QString damaged = FTemp.Write(u"обрыв.stx"_s, whole.left(whole.size() - 40));
    const QString empty = FTemp.Write(u"пустой.stx"_s, QByteArray());
    const QString missing = FTemp.Path(u"нет.stx"_s);
    // The output already holds known bytes, so the test can show that a failed run leaves it
    // untouched.
    const QString out = FTemp.Write(u"Сводка.xlsx"_s, "старая сводка");
    // Spring is the only good source; in strict mode one bad source is enough to write nothing.
    const StreamedSummary result = WriteStreamedSummary({damaged, FDocs.Spring, missing, empty}, out,
                                                        SummaryFormat::Xlsx, true);
    EXPECT_FALSE(result.Written);
    EXPECT_EQ(FTemp.Read(u"Сводка.xlsx"_s), QByteArray("старая сводка"));
    const struct
    {
        QString file;
        QString reason;
    } skipped[] = {{damaged, u"повреждён"_s},
                   {missing, u"Не удается открыть файл"_s},
                   {empty, u"не является документом Таксомера"_s}};
    // Only the bad sources are listed, in the order they were given; Spring does not appear.
    ASSERT_EQ(result.Skipped.size(), std::size(skipped));
    for (std::size_t i = 0; i < std::size(skipped); ++i) {
        EXPECT_EQ(result.Skipped[i].FileName, skipped[i].file) << i;
        EXPECT_TRUE(result.Skipped[i].Reason.contains(skipped[i].reason)) << result.Skipped[i].Reason.toStdString();
    }

    // Without --strict the same sources give the one good document; with none good, nothing.
    const StreamedSummary loose = WriteStreamedSummary({damaged, FDocs.Spring, missing, empty}, out,
                                                       SummaryFormat::Xlsx, false);
    EXPECT_TRUE(loose.Written);
    EXPECT_EQ(loose.Summary->Documents().size(), 1u);
    EXPECT_EQ(loose.Skipped.size(), 3u);
    // The loose run replaced the file, so the known bytes are written back before checking that a
    // run with no good document leaves it alone.
    FTemp.Write(u"Сводка.xlsx"_s, "старая сводка");
    const StreamedSummary none = WriteStreamedSummary({damaged, missing}, out, SummaryFormat::Xlsx, false);
    EXPECT_FALSE(none.Written);
    EXPECT_TRUE(none.Summary->Documents().empty());
    EXPECT_EQ(FTemp.Read(u"Сводка.xlsx"_s), QByteArray("старая сводка"));
}

TEST_F(SummaryStreamTest, AHeaderTellsItsCutsBoundedByTheFilesSize)
{
    // Both fixture documents announce two cuts; a document without cuts announces 0.
    EXPECT_EQ(AnnouncedCuts(FDocs.Spring), 2);
    EXPECT_EQ(AnnouncedCuts(FDocs.Summer), 2);
    EXPECT_EQ(AnnouncedCuts(FTemp.Write(u"без лесосек.stx"_s, Document(2, {}, {}))), 0);
    // A count no file of this size could hold is taken only as far as the bytes go.
    QByteArray lying = FTemp.Read(u"весна.stx"_s);
    // These bytes are overwritten so the header announces a count far beyond what this file could
    // hold.
    lying[36] = '\xFF';
    lying[37] = '\xFF';
    lying[38] = '\xFF';
    lying[39] = '\x7F';
    const QString liar = FTemp.Write(u"лжец.stx"_s, lying);
    // The answer is capped by the file's size, yet it is still at least the document's real two
    // cuts.
    EXPECT_LE(AnnouncedCuts(liar), lying.size() / 198);
    EXPECT_GE(AnnouncedCuts(liar), 2);
    for (const QString& refused : {FTemp.Write(u"пустой.stx"_s, QByteArray()), FTemp.Write(u"чужой.stx"_s, "PK\x03\x04"),
                                   FTemp.Path(u"нет.stx"_s)}) {
        // An empty file, a file of foreign bytes and a missing path each throw Error instead of
        // giving a count.
        EXPECT_THROW(AnnouncedCuts(refused), Error) << refused.toStdString();
    }
}

} // namespace
