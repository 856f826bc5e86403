/*
 * Tests the species-line table TDMSpices in two setups: as a scratch table with no master, whose
 * rows keep the order they were added, and linked to a cuts table, where only the current cut's
 * lines are presented, ordered by name. TSpicesItem objects go in through AddSpices and EditSpices
 * and come back through GetSpices or GetSpicesSet, and the tests check each column in between.
 * GetSpices, EditSpices and DeleteSpices act on the table's current row, so each test places the
 * cursor with First, Next or Last before calling them.
 */
#include "data/SpicesItems.h"

#include "DocumentTestSupport.h"
#include "model/Cut.h"
#include "platform/values/Error.h"

#include <gtest/gtest.h>

using namespace stumpex;
using namespace stumpex::test;
using namespace Qt::StringLiterals;

namespace {

namespace C = SpicesColumn;

// Collects the Spices column of the rows the table presents, in the order it presents them, so one
// list comparison checks both filtering and ordering.
QStringList Names(DataTable& table)
{
    QStringList names;
    for (const QString& name : Presented<QString>(table, C::Spices))
        names.append(name);
    return names;
}

// A line with every value set and a valuation by assortments.
std::unique_ptr<TSpicesItem> ValuedLine()
{
    // Line takes name, allowed, actual, price and species code, as the GetSpices checks show:
    // allowed 3 and actual 6 give an over-volume of 3, and the stored CostToPay of 99999 units is
    // 3 × the 33333 of CostAverage.
    auto line = Line(QStringLiteral("Дуб"), 3.0, 6.0, 10.0, 101400);
    Value(*line, 1.5, 2.25, 3.125, 4.0, 0.5);
    return line;
}

// The scratch table of the cut dialog: no master, rows in the order they were added.
class ScratchSpicesTest : public ::testing::Test
{
protected:
    // Built without a master table, so every added row is presented whatever ID it carries.
    TDMSpices Lines;
};

TEST_F(ScratchSpicesTest, TheTableHasTheTwentyFieldsInOrder)
{
    const QStringList expected = {
        u"ID"_s,         u"Spices"_s,    u"SpicesID"_s,       u"VolumeAllowed"_s, u"VolumeActual"_s,
        u"VolumeOver"_s, u"Cost"_s,      u"CostAverage"_s,    u"CostToPay"_s,     u"VolumeBig"_s,
        u"VolumeMed"_s,  u"VolumeSml"_s, u"VolumeFireWood"_s, u"VolumeCrown"_s,   u"TaxesBig"_s,
        u"TaxesMed"_s,   u"TaxesSml"_s,  u"TaxesFireWood"_s,  u"TaxesCrown"_s,    u"HasValue"_s};
    QStringList names;
    for (const FieldDef& field : Lines.Spices().Fields())
        names.append(field.Name);
    EXPECT_EQ(names, expected);
    // The Spices text column holds 20 characters, the limit the truncation test relies on.
    EXPECT_EQ(Lines.Spices().Fields()[C::Spices].Size, 20);
    EXPECT_TRUE(Lines.IsEmpty());
}

TEST_F(ScratchSpicesTest, AddThenGetGivesTheLineBackAndStoresWhatTheLineComputes)
{
    const auto line = ValuedLine();
    // The 0 passed here becomes the row's ID column, not the item's own ID.
    Lines.AddSpices(0, *line);

    const TableCursor& row = Lines.Spices().Cursor();
    EXPECT_EQ(row.AsInteger(C::ID), 0);
    // VolumeOver, CostAverage and CostToPay are written from what the line computes: over 6 − 3 =
    // 3 and to pay 3 × 33333 = 99999 units.
    EXPECT_EQ(row.AsDouble(C::VolumeOver), 3.0);
    EXPECT_EQ(row.AsMoney(C::CostAverage), Money::FromUnits(33333));
    EXPECT_EQ(row.AsMoney(C::CostToPay), Money::FromUnits(99999));
    EXPECT_TRUE(row.AsBoolean(C::HasValue));

    TSpicesItem back;
    // ID and coefficient are preset to values the table never stores, so the last two checks show
    // that GetSpices leaves them alone.
    back.SetID(77);
    back.Cost().SetTaxesCoef(1.7);
    Lines.GetSpices(back);
    EXPECT_EQ(back.Spices(), u"Дуб");
    EXPECT_EQ(back.SpicesID(), 101400);
    EXPECT_EQ(back.Allowed(), 3.0);
    EXPECT_EQ(back.Actual(), 6.0);
    EXPECT_EQ(back.Price(), Money::FromReal(10.0));
    EXPECT_EQ(back.Over(), 3.0);
    EXPECT_EQ(back.ToPay(), Money::FromUnits(99999));
    EXPECT_TRUE(back.Cost().HasValue());
    EXPECT_TRUE(back.Cost().Volume().HasValue());
    EXPECT_TRUE(back.Cost().Taxes().HasValue());
    EXPECT_EQ(back.Cost().Volume().Big(), 1.5);
    EXPECT_EQ(back.Cost().Volume().Med(), 2.25);
    EXPECT_EQ(back.Cost().Volume().Sml(), 3.125);
    EXPECT_EQ(back.Cost().Volume().FireWood(), 4.0);
    EXPECT_EQ(back.Cost().Volume().Crown(), 0.5);
    EXPECT_EQ(back.Cost().Taxes().Big(), Money::FromReal(15.11));
    EXPECT_EQ(back.Cost().Taxes().Med(), Money::FromReal(12.22));
    EXPECT_EQ(back.Cost().Taxes().Sml(), Money::FromReal(9.33));
    EXPECT_EQ(back.Cost().Taxes().FireWood(), Money::FromReal(2.44));
    EXPECT_EQ(back.Cost().Taxes().Crown(), Money::FromReal(1.55));
    // Neither the line's own ID nor its coefficient comes from the table.
    EXPECT_EQ(back.ID(), 77);
    EXPECT_EQ(back.Cost().TaxesCoef(), 1.7);
}

TEST_F(ScratchSpicesTest, ALineWhoseValuationWasRemovedStoresZerosAndReadsBackWithout)
{
    auto line = ValuedLine();
    // Clearing the flag after the volumes were set makes AddSpices write zeros for every volume
    // and tax, even though the item still carries its numbers.
    line->Cost().SetHasValue(false);
    Lines.AddSpices(5, *line);

    const TableCursor& row = Lines.Spices().Cursor();
    // These loops rely on VolumeBig…VolumeCrown and TaxesBig…TaxesCrown being runs of adjacent
    // column indices, as the field-order test lists them.
    for (int field = C::VolumeBig; field <= C::VolumeCrown; ++field)
        EXPECT_EQ(row.AsDouble(field), 0.0) << field;
    for (int field = C::TaxesBig; field <= C::TaxesCrown; ++field)
        EXPECT_EQ(row.AsMoney(field), Money::Zero()) << field;
    EXPECT_FALSE(row.AsBoolean(C::HasValue));

    TSpicesItem back;
    // The target starts with 9s everywhere, so the zero checks show that GetSpices overwrites an
    // old valuation instead of skipping it.
    Value(back, 9, 9, 9, 9, 9);
    Lines.GetSpices(back);
    EXPECT_FALSE(back.Cost().HasValue());
    EXPECT_EQ(back.Cost().Volume().Big(), 0.0);
    EXPECT_EQ(back.Cost().Volume().Total(), 0.0);
    EXPECT_EQ(back.Cost().Taxes().Crown(), Money::Zero());
}

TEST_F(ScratchSpicesTest, AValuationFlagOnlyOnTheItemStillCountsAsNone)
{
    // The parts of a new valuation report their numbers, but the line has no valuation yet.
    auto line = Line(QStringLiteral("Ель"), 1, 1, 1);
    line->Cost().Volume().SetBig(7.0);
    line->Cost().Taxes().SetBig(Money::FromReal(3.0));
    Lines.AddSpices(0, *line);
    // Zeros are stored because the cost's own HasValue was never set, whatever its parts report.
    EXPECT_EQ(Lines.Spices().Cursor().AsDouble(C::VolumeBig), 0.0);
    EXPECT_EQ(Lines.Spices().Cursor().AsMoney(C::TaxesBig), Money::Zero());
}

TEST_F(ScratchSpicesTest, TextsAreCutToTwentyCharactersAndKeptInTheDocumentCodePage)
{
    // The 28-character name comes back as its first 20 characters, the Size of the Spices column.
    Lines.AddSpices(0, *Line(QStringLiteral("Берёза повислая бородавчатая"), 1, 1, 1));
    // The last character has no form in the document's code page and comes back as '?'.
    Lines.AddSpices(0, *Line(QStringLiteral("Пихта 杉"), 1, 1, 1));
    TSpicesItem back;
    Lines.First();
    Lines.GetSpices(back);
    EXPECT_EQ(back.Spices(), u"Берёза повислая боро");
    Lines.Spices().Cursor().Next();
    Lines.GetSpices(back);
    EXPECT_EQ(back.Spices(), u"Пихта ?");
}

TEST_F(ScratchSpicesTest, NegativeNumbersInARowReadBackThroughTheSetters)
{
    // The row is filled directly through NewRow and Append, not through a TSpicesItem, so negative
    // numbers reach the table; the checks show that GetSpices turns each of them into zero.
    RowValues row = Lines.Spices().NewRow();
    row.Set(C::Spices, u"Ольха"_s);
    row.Set(C::VolumeAllowed, -5.0);
    row.Set(C::VolumeActual, -1.0);
    row.Set(C::Cost, Money::FromUnits(-100));
    row.Set(C::VolumeMed, -2.0);
    row.Set(C::TaxesSml, Money::FromUnits(-3));
    // With HasValue true the valuation columns are read back at all, so the zero Med and Sml come
    // from the negatives and not from a missing valuation.
    row.Set(C::HasValue, true);
    Lines.Spices().Append(row);

    TSpicesItem back;
    Lines.GetSpices(back);
    EXPECT_EQ(back.Allowed(), 0.0);
    EXPECT_EQ(back.Actual(), 0.0);
    EXPECT_EQ(back.Price(), Money::Zero());
    EXPECT_EQ(back.Cost().Volume().Med(), 0.0);
    EXPECT_EQ(back.Cost().Taxes().Sml(), Money::Zero());
}

TEST_F(ScratchSpicesTest, RowsStayInTheOrderTheyWereAdded)
{
    // Each line gets ID 0; with no master the ID filters nothing, so all three stay visible.
    for (const char16_t* name : {u"Сосна", u"Граб", u"Ель"})
        Lines.AddSpices(0, *Line(QString::fromUtf16(name), 1, 1, 1));
    // Insertion order, unlike the name order of the linked table.
    EXPECT_EQ(Names(Lines.Spices()), (QStringList{u"Сосна"_s, u"Граб"_s, u"Ель"_s}));
}

TEST_F(ScratchSpicesTest, EditOverwritesTheCurrentRowButKeepsItsID)
{
    // The two IDs differ so the check below can show that the edited row kept 3 and took no ID
    // from the item.
    Lines.AddSpices(3, *Line(QStringLiteral("Сосна"), 1, 1, 1));
    Lines.AddSpices(4, *Line(QStringLiteral("Ель"), 1, 1, 1));
    Lines.First();
    Lines.EditSpices(*ValuedLine());

    const TableCursor& row = Lines.Spices().Cursor();
    EXPECT_EQ(row.AsInteger(C::ID), 3);
    EXPECT_EQ(row.AsText(C::Spices), u"Дуб");
    EXPECT_EQ(row.AsMoney(C::CostToPay), Money::FromUnits(99999));
    EXPECT_TRUE(row.AsBoolean(C::HasValue));
    // Editing replaces the current row rather than adding one: still two rows.
    EXPECT_EQ(Lines.Spices().TotalCount(), 2);
}

TEST_F(ScratchSpicesTest, EditAndDeleteOnAnEmptyTableDoNothing)
{
    // With no current row, edit and delete are silent no-ops, while reading throws Error.
    EXPECT_NO_THROW(Lines.EditSpices(*ValuedLine()));
    EXPECT_NO_THROW(Lines.DeleteSpices());
    EXPECT_TRUE(Lines.IsEmpty());
    TSpicesItem back;
    EXPECT_THROW(Lines.GetSpices(back), Error);
}

TEST_F(ScratchSpicesTest, DeleteRemovesOnlyTheCurrentRowAndClearRemovesAll)
{
    for (const char16_t* name : {u"Сосна", u"Граб", u"Ель"})
        Lines.AddSpices(0, *Line(QString::fromUtf16(name), 1, 1, 1));
    Lines.First();
    Lines.Spices().Cursor().Next();
    // The cursor is on the second row (Граб), so only that row goes.
    Lines.DeleteSpices();
    EXPECT_EQ(Names(Lines.Spices()), (QStringList{u"Сосна"_s, u"Ель"_s}));
    Lines.ClearSpices();
    EXPECT_TRUE(Lines.IsEmpty());
    EXPECT_EQ(Lines.Spices().TotalCount(), 0);
}

TEST_F(ScratchSpicesTest, GetSpicesSetReplacesTheLinesOfTheCutAndLeavesTheCursor)
{
    for (const char16_t* name : {u"Сосна", u"Граб", u"Ель"})
        Lines.AddSpices(0, *Line(QString::fromUtf16(name), 1, 2, 3));
    Lines.First();
    Lines.Spices().Cursor().Next();

    // The cut starts with one old line, which must be dropped and not kept beside the three.
    TCut cut = CutWith(Line(QStringLiteral("Старая"), 1, 1, 1));
    Lines.GetSpicesSet(cut);
    ASSERT_EQ(cut.Count(), 3);
    EXPECT_EQ(cut.Items(0).Spices(), u"Сосна");
    EXPECT_EQ(cut.Items(1).Spices(), u"Граб");
    EXPECT_EQ(cut.Items(2).Spices(), u"Ель");
    EXPECT_EQ(cut.Items(2).Actual(), 2.0);
    // GetSpicesSet goes through all rows yet leaves the cursor on row 1, where it was, and leaves
    // controls enabled.
    EXPECT_EQ(Lines.Spices().Cursor().RecNo(), 1);
    EXPECT_FALSE(Lines.Spices().ControlsDisabled());
}

TEST_F(ScratchSpicesTest, GetSpicesSetOnAnEmptyTableLeavesTheCutWithoutLines)
{
    TCut cut = CutWith(Line(QStringLiteral("Старая"), 1, 1, 1));
    Lines.GetSpicesSet(cut);
    EXPECT_EQ(cut.Count(), 0);
    EXPECT_FALSE(Lines.Spices().ControlsDisabled());
}

TEST_F(ScratchSpicesTest, RestoreCursorGoesBackToTheRememberedRowWhileItExists)
{
    for (const char16_t* name : {u"Сосна", u"Граб", u"Ель"})
        Lines.AddSpices(0, *Line(QString::fromUtf16(name), 1, 1, 1));
    TableCursor& cursor = Lines.Spices().Cursor();
    Lines.First();
    cursor.Next();
    // Граб is remembered; the cursor then moves to Ель before the restore.
    Lines.SaveCursor();
    cursor.Last();
    Lines.RestoreCursor();
    EXPECT_EQ(cursor.AsText(C::Spices), u"Граб");

    // Once the remembered row is gone the cursor stays where it is.
    Lines.DeleteSpices();
    cursor.Last();
    Lines.RestoreCursor();
    EXPECT_EQ(cursor.AsText(C::Spices), u"Ель");
}

TEST_F(ScratchSpicesTest, TheSecondCursorSeesEveryRowAndMovesOnItsOwn)
{
    // No second cursor exists until CloneSpices; a second call keeps the same one instead of
    // making another.
    EXPECT_EQ(Lines.SpicesClone(), nullptr);
    Lines.CloneSpices();
    TableCursor* clone = Lines.SpicesClone();
    ASSERT_NE(clone, nullptr);
    ASSERT_NE(Lines.DSSpicesClone(), nullptr);
    Lines.CloneSpices();
    EXPECT_EQ(Lines.SpicesClone(), clone);

    for (const char16_t* name : {u"Сосна", u"Граб"})
        Lines.AddSpices(0, *Line(QString::fromUtf16(name), 1, 1, 1));
    // Rows added after the clone was made still show through it.
    EXPECT_EQ(clone->RecordCount(), 2);
    Lines.First();
    // Moving the clone to the last row leaves the main cursor on the first.
    clone->Last();
    EXPECT_EQ(clone->AsText(C::Spices), u"Граб");
    EXPECT_EQ(Lines.Spices().Cursor().AsText(C::Spices), u"Сосна");
    EXPECT_EQ(Lines.DSSpicesClone()->rowCount(), 2);
}

// The document's lines, linked to a cuts table by ID.
class LinkedSpicesTest : public ::testing::Test
{
protected:
    // Members are built in declaration order: Cuts, then DSCuts over Cuts' cursor, then Lines.
    // Reordering them would hand DSCuts the cursor of a table not yet built.
    LinkedSpicesTest() : Cuts({FieldDef{u"ID"_s, FieldType::Integer, 0}}), DSCuts(Cuts.Cursor())
    {
        // From here on, the row the cuts cursor stands on decides which lines Lines presents.
        Lines.SetMasterTable(DSCuts);
    }

    void AddCutRow(std::int32_t id)
    {
        RowValues row = Cuts.NewRow();
        row.Set(0, id);
        Cuts.Append(row);
    }
    void GoToCut(std::int32_t id)
    {
        TableCursor& cursor = Cuts.Cursor();
        // The loop stops with the cursor on the match, and that position is what switches the
        // presented lines; FAIL marks the test failed but returns only from this helper.
        for (cursor.First(); !cursor.Eof(); cursor.Next())
            if (cursor.AsInteger(0) == id)
                return;
        FAIL() << "no cut " << id;
    }
    // Cut 1 with "Сосна" and "Граб" (added in that order), cut 2 with "Сосна".
    void TwoCuts()
    {
        AddCutRow(1);
        // The first argument is the ID of the cut the line belongs to.
        Lines.AddSpices(1, *Line(QStringLiteral("Сосна"), 1, 1, 1));
        Lines.AddSpices(1, *Line(QStringLiteral("Граб"), 1, 1, 1));
        AddCutRow(2);
        Lines.AddSpices(2, *Line(QStringLiteral("Сосна"), 5, 5, 5));
    }

    DataTable Cuts;
    DataSource DSCuts;
    TDMSpices Lines;
};

TEST_F(LinkedSpicesTest, PresentsTheLinesOfTheCurrentCutByName)
{
    TwoCuts();
    GoToCut(1);
    EXPECT_FALSE(Lines.IsEmpty());
    // Added as Сосна then Граб but presented as Граб, Сосна: the linked table orders by name.
    EXPECT_EQ(Names(Lines.Spices()), (QStringList{u"Граб"_s, u"Сосна"_s}));
    GoToCut(2);
    EXPECT_EQ(Names(Lines.Spices()), QStringList{u"Сосна"_s});
    // Allowed 5 shows that this Сосна is cut 2's line, not cut 1's.
    EXPECT_EQ(Lines.Spices().Cursor().AsDouble(C::VolumeAllowed), 5.0);
}

TEST_F(LinkedSpicesTest, DeletingByIDRemovesTheLinesOfThatCutOnly)
{
    TwoCuts();
    GoToCut(1);
    // Removes the lines with this cut ID, whatever row the cursor is on.
    Lines.DeleteSpices(1);
    EXPECT_TRUE(Lines.IsEmpty());
    // IsEmpty looks at the presented rows and TotalCount at all of them, so cut 2's line still
    // counts here.
    EXPECT_EQ(Lines.Spices().TotalCount(), 1);
    EXPECT_FALSE(Lines.Spices().ControlsDisabled());
    GoToCut(2);
    EXPECT_EQ(Names(Lines.Spices()), QStringList{u"Сосна"_s});
}

TEST_F(LinkedSpicesTest, DeletingAnIDNoRowHasChangesNothing)
{
    TwoCuts();
    GoToCut(1);
    // No line has ID 7, so all three remain.
    Lines.DeleteSpices(7);
    EXPECT_EQ(Lines.Spices().TotalCount(), 3);
    EXPECT_EQ(Names(Lines.Spices()), (QStringList{u"Граб"_s, u"Сосна"_s}));
}

TEST_F(LinkedSpicesTest, GetSpicesSetTakesTheLinesOfTheCurrentCutOnly)
{
    TwoCuts();
    GoToCut(1);
    TCut cut;
    Lines.GetSpicesSet(cut);
    ASSERT_EQ(cut.Count(), 2);
    EXPECT_EQ(cut.Items(0).Spices(), u"Граб");
    EXPECT_EQ(cut.Items(1).Spices(), u"Сосна");
}

TEST_F(LinkedSpicesTest, EmptyTableRemovesTheLinesOfEveryCutAndKeepsTheLink)
{
    TwoCuts();
    GoToCut(1);
    // Clears the lines of every cut, not only the presented ones, and keeps the master link, so
    // lines added later are filtered again.
    Lines.EmptyTable();
    EXPECT_EQ(Lines.Spices().TotalCount(), 0);
    EXPECT_EQ(Lines.Spices().Master(), &Cuts.Cursor());

    Lines.AddSpices(2, *Line(QStringLiteral("Ель"), 1, 1, 1));
    GoToCut(1);
    EXPECT_TRUE(Lines.IsEmpty());
    GoToCut(2);
    EXPECT_EQ(Names(Lines.Spices()), QStringList{u"Ель"_s});
}

TEST_F(LinkedSpicesTest, TheSecondCursorFollowsTheSameLink)
{
    // The clone is made before any rows exist or the cuts cursor moves, and it still follows the
    // master link afterwards.
    Lines.CloneSpices();
    TwoCuts();
    GoToCut(1);
    TableCursor& clone = *Lines.SpicesClone();
    EXPECT_EQ(clone.RecordCount(), 2);
    clone.First();
    EXPECT_EQ(clone.AsText(C::Spices), u"Граб");
    GoToCut(2);
    EXPECT_EQ(clone.RecordCount(), 1);
}

} // namespace
