// Cuts kept aside and put back by the cuts module, as undo and redo use them.
#include "data/CutRows.h"

#include "DocumentTestSupport.h"
#include "data/CutItems.h"
#include "data/SpicesItems.h"
#include "model/Cut.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <numeric>

using namespace stumpex;
using namespace stumpex::test;
using namespace Qt::StringLiterals;

namespace {

namespace C = CutsColumn;

class CutRowsTest : public ::testing::Test
{
protected:
    // Reads a document file made of these records.
    void Load(const std::vector<CutRecord>& cuts, const std::vector<LineRecord>& lines)
    {
        FFile = FTemp.Write(u"Д.stx"_s, Document(2, cuts, lines));
        Cuts.LoadFromFile(FFile);
    }
    QByteArray Bytes()
    {
        Cuts.WriteCopy(FTemp.Path(u"copy.stx"_s));
        return FTemp.Read(u"copy.stx"_s);
    }
    // Keeps the cuts with these IDs, in this order.
    TCutRows Keep(const std::vector<std::int32_t>& ids)
    {
        TCutRows kept;
        for (const std::int32_t id : ids) {
            EXPECT_TRUE(Cuts.GotoCut(id)) << id;
            kept.TakeCurrent(Cuts);
        }
        return kept;
    }
    static CutRecord Cut(std::int32_t id, const QString& number)
    {
        CutRecord cut;
        cut.ID = id;
        cut.Cut = number;
        return cut;
    }
    static LineRecord LineOf(std::int32_t id, const QString& spices, double allowed)
    {
        LineRecord line;
        line.ID = id;
        line.Spices = spices;
        line.Allowed = allowed;
        return line;
    }
    std::vector<std::int32_t> IDs() { return Presented<std::int32_t>(Cuts.CutsTable(), C::ID); }

    TempFolder FTemp;
    QString FFile;
    TDMCuts Cuts;
};

TEST_F(CutRowsTest, CutsPutBackComeBackWhereTheyStoodWithEveryValueAndLine)
{
    // Two lines of one species in one cut keep their order only if each comes back in its place;
    // a cut without lines, and lines of a cut that is not deleted, are left as they are.
    Load({Cut(2, u"1"_s), Cut(5, u"2"_s), Cut(7, u"3"_s), Cut(9, u"4"_s)},
         {LineOf(2, u"Сосна"_s, 1), LineOf(5, u"Сосна"_s, 3), LineOf(5, u"Ель"_s, 2), LineOf(5, u"Сосна"_s, 1),
          LineOf(9, u"Дуб"_s, 4)});
    ASSERT_TRUE(Cuts.OrderedByID());
    const QByteArray original = Bytes();
    ASSERT_EQ(IDs(), (std::vector<std::int32_t>{2, 5, 7, 9}));

    const struct
    {
        const char* name;
        std::vector<std::int32_t> ids;
    } cases[] = {{"first", {2}}, {"middle with lines", {5}}, {"without lines", {7}}, {"last", {9}},
                 {"several", {5, 9}}, {"all", {2, 5, 7, 9}}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TCutRows kept = Keep(c.ids);
        ASSERT_EQ(kept.Count(), static_cast<int>(c.ids.size()));
        Cuts.ReplaceCuts(kept, TCutRows());
        const QByteArray removed = Bytes();
        for (const std::int32_t id : c.ids)
            EXPECT_FALSE(Cuts.GotoCut(id)) << id;
        Cuts.ReplaceCuts(TCutRows(), kept);
        EXPECT_EQ(Bytes(), original);
        EXPECT_EQ(Cuts.CutsTable().Cursor().AsInteger(C::ID), c.ids.front()) << "the first cut put back is current";
        Cuts.ReplaceCuts(kept, TCutRows());
        EXPECT_EQ(Bytes(), removed);
        Cuts.ReplaceCuts(TCutRows(), kept);
        EXPECT_EQ(Bytes(), original);
    }
}

TEST_F(CutRowsTest, ACutKeptBeforeAndAfterIsRewrittenInPlaceWithItsLines)
{
    Cuts.NewFile();
    Cuts.AddCut(CutWith(Line(u"Сосна"_s, 1, 2, 3), Line(u"Ель"_s, 4, 5, 6)));
    Cuts.AddCut(CutWith(Line(u"Дуб"_s, 1, 1, 1)));
    Cuts.AddCut(CutWith());
    ASSERT_TRUE(Cuts.GotoCut(2));
    const QByteArray first = Bytes();
    TCutRows before = Keep({2});
    TCut changed = CutWith(Line(u"Липа"_s, 7, 8, 9), Line(u"Береза"_s, 1, 2, 3));
    changed.Location().SetCut(u"45"_s);
    ASSERT_TRUE(Cuts.GotoCut(2));
    Cuts.EditCut(changed);
    TCutRows after = Keep({2});
    EXPECT_EQ(after.CutNumber(0), u"45"_s);
    EXPECT_EQ(after.LineCount(), 2);
    const QByteArray second = Bytes();

    Cuts.ReplaceCuts(after, before);
    EXPECT_EQ(Bytes(), first);
    EXPECT_EQ(IDs(), (std::vector<std::int32_t>{1, 2, 3}));
    EXPECT_EQ(Cuts.CutsTable().Cursor().AsInteger(C::ID), 2);
    Cuts.ReplaceCuts(before, after);
    EXPECT_EQ(Bytes(), second);
    EXPECT_TRUE(Cuts.Changed());
}

TEST_F(CutRowsTest, ADocumentInAnotherOrderKeepsItAndGetsItsCutsBackWhole)
{
    Load({Cut(5, u"1"_s), Cut(2, u"2"_s), Cut(9, u"3"_s)},
         {LineOf(2, u"Сосна"_s, 1), LineOf(5, u"Ель"_s, 2), LineOf(9, u"Дуб"_s, 4)});
    EXPECT_FALSE(Cuts.OrderedByID());
    ASSERT_EQ(Bytes(), FTemp.Read(u"Д.stx"_s)) << "the cuts are not reordered";
    for (const std::int32_t id : {5, 2, 9}) {
        EXPECT_TRUE(Cuts.GotoCut(id));
        EXPECT_EQ(Cuts.CutsTable().Cursor().AsInteger(C::ID), id);
    }
    EXPECT_FALSE(Cuts.GotoCut(3));

    TCutRows kept = Keep({2});
    Cuts.ReplaceCuts(kept, TCutRows());
    EXPECT_EQ(IDs(), (std::vector<std::int32_t>{5, 9}));
    Cuts.ReplaceCuts(TCutRows(), kept);
    // Every value and line is back; the cut itself stands last in a list that was never in order.
    EXPECT_EQ(IDs(), (std::vector<std::int32_t>{5, 9, 2}));
    ASSERT_TRUE(Cuts.GotoCut(2));
    EXPECT_EQ(Cuts.CutsTable().Cursor().AsText(C::Cut), u"2"_s);
    EXPECT_EQ(Cuts.DMCutsSpices().Spices().Cursor().RecordCount(), 1);
    EXPECT_EQ(Cuts.DMCutsSpices().Spices().Cursor().AsText(SpicesColumn::Spices), u"Сосна"_s);
}

TEST_F(CutRowsTest, DeletingEveryCutLeavesLinesOfNoCutAsTheyWere)
{
    // A damaged document: a line whose cut is missing stays, whatever is deleted or put back.
    Load({Cut(1, u"1"_s), Cut(2, u"2"_s)}, {LineOf(1, u"Сосна"_s, 1), LineOf(2, u"Ель"_s, 2), LineOf(7, u"Дуб"_s, 3)});
    const QByteArray original = Bytes();
    TCutRows kept = Keep({1, 2});
    Cuts.ReplaceCuts(kept, TCutRows());
    EXPECT_TRUE(Cuts.IsEmpty());
    EXPECT_EQ(Cuts.DMCutsSpices().Spices().TotalCount(), 1);
    Cuts.ReplaceCuts(TCutRows(), kept);
    EXPECT_EQ(Bytes(), original);

    // Without such a line, every cut goes at once; a new cut still takes a new ID afterwards.
    Load({Cut(1, u"1"_s), Cut(2, u"2"_s)}, {LineOf(1, u"Сосна"_s, 1), LineOf(2, u"Ель"_s, 2)});
    TCutRows all = Keep({1, 2});
    Cuts.ReplaceCuts(all, TCutRows());
    EXPECT_EQ(Cuts.CutsTable().TotalCount(), 0);
    EXPECT_EQ(Cuts.DMCutsSpices().Spices().TotalCount(), 0);
    Cuts.ReplaceCuts(TCutRows(), all);
    Cuts.AddCut(CutWith());
    EXPECT_EQ(IDs(), (std::vector<std::int32_t>{1, 2, 3}));
}

TEST_F(CutRowsTest, ManyCutsPutBackInOneGoAreExactAndCostNoMoreThanTheDocumentsRows)
{
    Cuts.NewFile();
    for (int i = 0; i < 500; ++i) {
        TCut cut = CutWith(Line(u"Сосна"_s, i, i + 1, 3), Line(u"Ель"_s, 1, 2, i), Line(u"Сосна"_s, 2, 2, 2));
        cut.Location().SetCut(QString::number(i));
        cut.SetNote(u"Примечание %1"_s.arg(i));
        Cuts.AddCut(cut);
    }
    const QByteArray original = Bytes();
    const std::size_t documentBytes =
        Cuts.CutsTable().MemoryBytes() + Cuts.DMCutsSpices().Spices().MemoryBytes();
    std::vector<std::int32_t> every(500);
    std::iota(every.begin(), every.end(), 1);
    TCutRows kept = Keep(every);
    EXPECT_LE(kept.MemoryBytes(), documentBytes);

    // Every other cut: many cuts put back among those that stayed.
    std::vector<std::int32_t> odd;
    for (std::int32_t id = 1; id <= 500; id += 2)
        odd.push_back(id);
    TCutRows some = Keep(odd);
    Cuts.ReplaceCuts(some, TCutRows());
    EXPECT_EQ(Cuts.CutsTable().TotalCount(), 250);
    Cuts.ReplaceCuts(TCutRows(), some);
    EXPECT_EQ(Bytes(), original);

    Cuts.ReplaceCuts(kept, TCutRows());
    Cuts.ReplaceCuts(TCutRows(), kept);
    EXPECT_EQ(Bytes(), original);
}

} // namespace
