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

// Every value of every row a kept table holds, for comparing two keepings.
std::vector<std::vector<FieldValue>> Values(DataTable* table)
{
    std::vector<std::vector<FieldValue>> values;
    if (!table)
        return values;
    for (const RowValues& row : AllRows(*table)) {
        std::vector<FieldValue>& fields = values.emplace_back();
        for (int field = 0; field < table->FieldCount(); ++field)
            fields.push_back(row.Value(field));
    }
    return values;
}

// Many cuts are taken in one pass over each table; what is kept must be what taking the cuts one
// after another keeps, in every kind of document, and must put the document back to the byte.
TEST_F(CutRowsTest, ManyCutsTakenAtOnceAreKeptAsTakingThemOneByOneKeepsThem)
{
    const auto document = [](const std::vector<std::int32_t>& ids) {
        std::vector<CutRecord> cuts;
        std::vector<LineRecord> lines;
        lines.push_back(LineOf(9999, u"Граб"_s, 1)); // a line of no cut
        for (std::size_t i = 0; i < ids.size(); ++i) {
            CutRecord cut = Cut(ids[i], QString::number(i));
            cut.Note = u"Примечание %1"_s.arg(i);
            cuts.push_back(cut);
            // Lines not in the order of their species (they keep the order they are kept in),
            // and every seventh cut without lines.
            const std::size_t count = i % 7 == 0 ? 0 : 1 + i % 3;
            for (std::size_t line = 0; line < count; ++line)
                lines.push_back(LineOf(ids[i], line % 2 ? u"Ель"_s : u"Сосна"_s, static_cast<double>(i * 10 + line)));
        }
        return std::make_pair(cuts, lines);
    };
    std::vector<std::int32_t> rising(150);
    std::iota(rising.begin(), rising.end(), 1);
    std::vector<std::int32_t> shuffled = rising;
    std::reverse(shuffled.begin() + 40, shuffled.end());
    std::vector<std::int32_t> twice = rising;
    twice[100] = twice[99]; // a damaged document: two cuts under one ID

    std::vector<int> all(150);
    std::iota(all.begin(), all.end(), 0);
    std::vector<int> everyThird;
    for (int position = 2; position < 150; position += 3)
        everyThird.push_back(position);
    std::vector<int> firstSeventy(all.begin(), all.begin() + 70);
    std::vector<int> messy = {149, 3, 3, -1, 150, 7};
    for (int position = 20; position < 100; ++position)
        messy.push_back(position);

    const struct
    {
        const char* name;
        const std::vector<std::int32_t>& ids;
    } documents[] = {{"in the order of the IDs", rising}, {"in another order", shuffled}, {"one ID twice", twice}};
    const struct
    {
        const char* name;
        const std::vector<int>& positions;
    } takings[] = {{"all", all},
                   {"every third", everyThird},
                   {"the first seventy", firstSeventy},
                   {"a few", std::vector<int>{0, 77, 149}},
                   {"out of order, twice and out of range", messy}};
    for (const auto& d : documents) {
        const auto [cutRecords, lineRecords] = document(d.ids);
        Load(cutRecords, lineRecords);
        const QByteArray original = Bytes();
        for (const auto& t : takings) {
            SCOPED_TRACE(std::string(d.name) + ", " + t.name);
            std::vector<int> positions = t.positions;
            std::sort(positions.begin(), positions.end());
            positions.erase(std::unique(positions.begin(), positions.end()), positions.end());
            TCutRows oneByOne;
            TableCursor& cursor = Cuts.CutsTable().Cursor();
            for (const int position : positions)
                if (position >= 0 && cursor.MoveTo(position) && cursor.RecNo() == position)
                    oneByOne.TakeCurrent(Cuts);
            TCutRows atOnce;
            atOnce.TakeCuts(Cuts, t.positions);
            ASSERT_GT(atOnce.Count(), 0);
            EXPECT_EQ(atOnce.Count(), oneByOne.Count());
            EXPECT_EQ(atOnce.LineCount(), oneByOne.LineCount());
            EXPECT_EQ(Values(atOnce.Cuts()), Values(oneByOne.Cuts()));
            EXPECT_EQ(Values(atOnce.Lines()), Values(oneByOne.Lines()));

            // Undone, the document is itself again (in another order the cuts come back at the
            // end, as they always have).
            if (&d.ids != &rising)
                continue;
            Cuts.ReplaceCuts(atOnce, TCutRows());
            EXPECT_EQ(Cuts.CutsTable().TotalCount(), 150 - atOnce.Count());
            Cuts.ReplaceCuts(TCutRows(), atOnce);
            EXPECT_EQ(Bytes(), original);
        }
    }
}

// A damaged document may hold two cuts under one ID; both show the lines filed under it. The cut
// picked is the one that goes or changes, never its twin, and every step taken back and again
// gives each cut back with those lines, once.
TEST_F(CutRowsTest, OfTwoCutsUnderOneIDThePickedOneGoesOrChangesAndComesBackWithoutTouchingTheOther)
{
    const std::vector<CutRecord> cuts = {Cut(5, u"А"_s), Cut(5, u"Б"_s), Cut(7, u"В"_s)};
    const std::vector<LineRecord> lines = {LineOf(5, u"Сосна"_s, 1), LineOf(5, u"Ель"_s, 2),
                                           LineOf(7, u"Дуб"_s, 3)};
    const auto sorted = [](std::vector<QString> values) {
        std::sort(values.begin(), values.end());
        return values;
    };
    // The species each cut of the list shows, one string a cut.
    const auto shown = [this] {
        std::vector<QString> species;
        TableCursor& cursor = Cuts.CutsTable().Cursor();
        for (int position = 0; position < cursor.RecordCount(); ++position) {
            cursor.MoveTo(position);
            QStringList names;
            for (const QString& name : Presented<QString>(Cuts.DMCutsSpices().Spices(), SpicesColumn::Spices))
                names << name;
            species.push_back(cursor.AsText(C::Cut) + u": "_s + names.join(u", "_s));
        }
        return species;
    };
    const std::vector<QString> whole = {u"А: Ель, Сосна"_s, u"Б: Ель, Сосна"_s, u"В: Дуб"_s};

    const struct
    {
        const char* name;
        std::vector<int> positions;
        std::vector<QString> left;
        bool sameBytes; // put back where it stood: a twin put back follows the one that stayed
    } deletes[] = {{"the second of the two", {1}, {u"А: Ель, Сосна"_s, u"В: Дуб"_s}, true},
                   {"the first of the two", {0}, {u"Б: Ель, Сосна"_s, u"В: Дуб"_s}, false},
                   {"both", {0, 1}, {u"В: Дуб"_s}, true},
                   {"one of the two and another cut", {1, 2}, {u"А: Ель, Сосна"_s}, true},
                   {"every cut", {0, 1, 2}, {}, true}};
    for (const auto& d : deletes) {
        SCOPED_TRACE(d.name);
        Load(cuts, lines);
        const QByteArray original = Bytes();
        ASSERT_EQ(shown(), whole);
        TCutRows kept;
        kept.TakeCuts(Cuts, d.positions);
        ASSERT_EQ(kept.Count(), static_cast<int>(d.positions.size()));
        Cuts.ReplaceCuts(kept, TCutRows());
        EXPECT_EQ(shown(), d.left);
        const int linesLeft = Cuts.DMCutsSpices().Spices().TotalCount();
        for (int round = 0; round < 2; ++round) {
            Cuts.ReplaceCuts(TCutRows(), kept);
            EXPECT_EQ(sorted(shown()), whole);
            EXPECT_EQ(Cuts.DMCutsSpices().Spices().TotalCount(), 3);
            if (d.sameBytes) {
                EXPECT_EQ(Bytes(), original);
            }
            Cuts.ReplaceCuts(kept, TCutRows());
            EXPECT_EQ(sorted(shown()), sorted(d.left));
            EXPECT_EQ(Cuts.DMCutsSpices().Spices().TotalCount(), linesLeft);
        }
    }

    // The second twin changed in place, its lines (the ones both show) with it; undone, both are
    // as they were, in their places.
    Load(cuts, lines);
    const QByteArray original = Bytes();
    TableCursor& cursor = Cuts.CutsTable().Cursor();
    ASSERT_TRUE(cursor.MoveTo(1));
    TCutRows before;
    before.TakeCurrent(Cuts);
    TCut changed = CutWith(Line(u"Липа"_s, 7, 8, 9));
    changed.Location().SetCut(u"Б2"_s);
    Cuts.EditCut(changed);
    TCutRows after;
    after.TakeCurrent(Cuts);
    const std::vector<QString> edited = {u"А: Липа"_s, u"Б2: Липа"_s, u"В: Дуб"_s};
    ASSERT_EQ(shown(), edited);
    const QByteArray editedBytes = Bytes();
    Cuts.ReplaceCuts(after, before);
    EXPECT_EQ(cursor.AsText(C::Cut), u"Б"_s) << "the cut put back is current";
    EXPECT_EQ(shown(), whole);
    EXPECT_EQ(Bytes(), original);
    Cuts.ReplaceCuts(before, after);
    EXPECT_EQ(shown(), edited);
    EXPECT_EQ(Bytes(), editedBytes);
}

} // namespace
