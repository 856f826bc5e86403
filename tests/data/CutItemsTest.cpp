/*
 * Tests the cuts document module TDMCuts, which holds a cuts table and a lines table
 * (DMCutsSpices) whose cursor follows the cuts table's cursor, so the lines shown are those of the
 * current cut. The fixture gives each test a fresh module, a fixed date and a temporary folder.
 * Its helpers read cut IDs and all stored lines, and GoToCut places the cuts cursor, which GetCut,
 * EditCut and DeleteCut act on. The tests cover ID numbering, adding, editing, reading and
 * deleting cuts, the Opened/NoName/Changed/FileName states, refused and failed loads and saves,
 * and how GetCut brings stored values into range.
 */
#include "data/CutItems.h"

#include "DocumentTestSupport.h"
#include "data/DataStore.h"
#include "model/Cut.h"
#include "platform/values/Error.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <QDir>

using namespace stumpex;
using namespace stumpex::test;
using namespace Qt::StringLiterals;

namespace {

namespace C = CutsColumn;

class CutItemsTest : public ::testing::Test
{
protected:
    inline static const QDate Day{2024, 3, 15};

    // The IDs of the cuts table's rows, through the Presented helper.
    std::vector<std::int32_t> CutIDs() { return Presented<std::int32_t>(Cuts.CutsTable(), C::ID); }
    // The lines of every cut as "ID:name", in the lines table's order.
    QStringList AllLines()
    {
        // Walks every stored line, not only the current cut's, so a test can see lines that an
        // edit or delete must not touch.
        QStringList lines;
        for (const RowValues& row : AllRows(Cuts.DMCutsSpices().Spices()))
            lines.append(QStringLiteral("%1:%2")
                             .arg(std::get<std::int32_t>(row.Value(SpicesColumn::ID)))
                             .arg(std::get<QString>(row.Value(SpicesColumn::Spices))));
        return lines;
    }
    void GoToCut(std::int32_t id)
    {
        // GetCut, EditCut and DeleteCut act on the row this cursor is on, so moving it here
        // chooses the cut they work on.
        TableCursor& cursor = Cuts.CutsTable().Cursor();
        for (cursor.First(); !cursor.Eof(); cursor.Next())
            if (cursor.AsInteger(C::ID) == id)
                return;
        // FAIL() returns only from this helper: the test goes on, with the cursor past the last
        // row.
        FAIL() << "no cut " << id;
    }
    void AddCuts(int count)
    {
        // Each added cut has a single line, so later counts of lines equal counts of cuts.
        for (int i = 0; i < count; ++i)
            Cuts.AddCut(CutWith(Line(QStringLiteral("Сосна"), 1, 2, 3)));
    }

    // Members are built in declaration order, so the date and the folder exist before Cuts is
    // made, and Cuts is destroyed first.
    FixedToday FToday{Day};
    TempFolder FTemp;
    TDMCuts Cuts;
};

TEST_F(CutItemsTest, ANewModuleIsClosedAndEmpty)
{
    EXPECT_FALSE(Cuts.Opened());
    EXPECT_FALSE(Cuts.Changed());
    EXPECT_FALSE(Cuts.NoName());
    EXPECT_TRUE(Cuts.FileName().isEmpty());
    // Numbering starts at 1 even before any file is made or opened.
    EXPECT_EQ(Cuts.NewID(), 1);
    EXPECT_TRUE(Cuts.IsEmpty());
    EXPECT_FALSE(Cuts.MaxID().has_value());
    EXPECT_EQ(Cuts.CutsTable().FieldCount(), 36);
    // The lines table's master is the cuts table's cursor, which is how the lines shown follow the
    // current cut.
    EXPECT_EQ(Cuts.DMCutsSpices().Spices().Master(), &Cuts.CutsTable().Cursor());
}

TEST_F(CutItemsTest, TheCutsTableHasItsFieldsInOrderWithTheirTextSizes)
{
    const std::vector<FieldDef>& fields = Cuts.CutsTable().Fields();
    const std::vector<std::pair<int, QString>> named = {{C::ID, u"ID"_s},
                                                        {C::Compartment, u"Compartment"_s},
                                                        {C::Customer, u"Customer"_s},
                                                        {C::ToPay, u"ToPay"_s},
                                                        {C::Note, u"Note"_s},
                                                        {C::CutKind, u"ID_CUTKIND"_s},
                                                        {C::ForestCategory, u"ID_FORESTCATEGORY"_s},
                                                        {C::ForestType, u"ID_FORESTTYPE"_s},
                                                        {C::MainSpices, u"MainSpices"_s}};
    // Three ID columns are stored under names such as "ID_CUTKIND" that differ from their column
    // constants.
    for (const auto& [index, name] : named)
        EXPECT_EQ(fields[index].Name, name);
    // These sizes are the lengths to which AddCut cuts texts, as LongTextsAreCutToTheirFieldSizes
    // shows.
    const std::vector<std::pair<int, int>> sizes = {
        {C::Compartment, 10}, {C::Stand, 20},  {C::Cut, 5},       {C::TicketNumber, 10},
        {C::Customer, 120},   {C::GPLHO, 30},  {C::Forestry, 40}, {C::SubForestry, 30},
        {C::Position, 60},    {C::Person, 30}, {C::Note, 240}};
    for (const auto& [index, size] : sizes)
        EXPECT_EQ(fields[index].Size, size) << fields[index].Name.toStdString();
}

TEST_F(CutItemsTest, IdentifiersCountOnEvenAfterADelete)
{
    Cuts.NewFile();
    EXPECT_EQ(Cuts.NewID(), 1);
    AddCuts(3);
    EXPECT_EQ(CutIDs(), (std::vector<std::int32_t>{1, 2, 3}));
    GoToCut(3);
    // Cut 3 is the last one, yet its ID is not given out again: the next cut gets 4.
    Cuts.DeleteCut();
    AddCuts(1);
    EXPECT_EQ(CutIDs(), (std::vector<std::int32_t>{1, 2, 4}));
    EXPECT_EQ(Cuts.MaxID(), 4);
}

TEST_F(CutItemsTest, AnAddedCutComesWithItsLinesAndTotals)
{
    Cuts.NewFile();
    AddCuts(1);
    // Totals of the two lines: Allowed 110 = 100 + 10 and Actual 125 = 120 + 5. Over is 20, from
    // the pine's 120 − 100, because the spruce's shortfall of 5 does not lower it.
    Cuts.AddCut(
        CutWith(Line(QStringLiteral("Сосна"), 100, 120, 5000), Line(QStringLiteral("Ель"), 10, 5, 70)));

    EXPECT_TRUE(Cuts.Changed());
    const TableCursor& row = Cuts.CutsTable().Cursor();
    EXPECT_EQ(row.AsInteger(C::ID), 2);
    EXPECT_EQ(row.AsDouble(C::Allowed), 110.0);
    EXPECT_EQ(row.AsDouble(C::Actual), 125.0);
    EXPECT_EQ(row.AsDouble(C::Over), 20.0);
    EXPECT_EQ(row.AsMoney(C::ToPay), Money::FromReal(1000.0));
    EXPECT_EQ(row.AsMoney(C::Cost), Money::Zero());
    EXPECT_EQ(row.AsMoney(C::AverageCost), Money::Zero());

    EXPECT_FALSE(Cuts.DMCutsSpices().IsEmpty());
    // Only the current cut's lines are presented. They come out as Ель before Сосна, though they
    // were given in the other order.
    EXPECT_EQ(Presented<QString>(Cuts.DMCutsSpices().Spices(), SpicesColumn::Spices),
              (std::vector<QString>{u"Ель"_s, u"Сосна"_s}));
    // The stored lines keep cut 1's single line ahead of cut 2's pair.
    EXPECT_EQ(AllLines(), (QStringList{u"1:Сосна"_s, u"2:Ель"_s, u"2:Сосна"_s}));
}

TEST_F(CutItemsTest, EditRewritesTheCurrentCutAndOnlyItsLines)
{
    Cuts.NewFile();
    Cuts.AddCut(CutWith(Line(QStringLiteral("Ольха"), 1, 1, 1)));
    Cuts.AddCut(CutWith(Line(QStringLiteral("Бук"), 1, 1, 1), Line(QStringLiteral("Вяз"), 1, 1, 1)));
    Cuts.AddCut(CutWith(Line(QStringLiteral("Ясень"), 1, 1, 1)));
    // Saving clears Changed, so the edit below is seen to set it again.
    Cuts.SaveToFile(FTemp.Path(u"a.stx"_s));
    ASSERT_FALSE(Cuts.Changed());

    GoToCut(2);
    TCut edited = CutWith(Line(QStringLiteral("Вяз"), 1, 1, 1), Line(QStringLiteral("Граб"), 2, 4, 8));
    edited.Location().SetCompartment(u"99"_s);
    edited.SetID(50); // the record's own ID does not matter
    // Cut 2's lines Бук and Вяз are replaced by Вяз and Граб, while cut 1's and cut 3's lines stay
    // untouched.
    Cuts.EditCut(edited);

    EXPECT_TRUE(Cuts.Changed());
    // The edit leaves the set of IDs as it was: 1, 2, 3.
    EXPECT_EQ(CutIDs(), (std::vector<std::int32_t>{1, 2, 3}));
    const TableCursor& row = Cuts.CutsTable().Cursor();
    EXPECT_EQ(row.AsInteger(C::ID), 2);
    EXPECT_EQ(row.AsText(C::Compartment), u"99");
    EXPECT_EQ(row.AsMoney(C::ToPay), Money::FromReal(8.0)); // "Граб": 2 m3 over at 4.0000
    EXPECT_EQ(row.AsMoney(C::Cost), Money::Zero());
    EXPECT_EQ(AllLines(), (QStringList{u"1:Ольха"_s, u"2:Вяз"_s, u"2:Граб"_s, u"3:Ясень"_s}));
}

TEST_F(CutItemsTest, GetCutGivesBackEveryFieldOfTheRecord)
{
    TCut cut = CutWith(Line(QStringLiteral("Сосна"), 100, 120, 5000), Line(QStringLiteral("Граб"), 3, 6, 10));
    cut.SetCalcDate(QDate(2024, 2, 1));
    cut.SetNote(u"Две\nстроки"_s);
    TLocation& location = cut.Location();
    location.SetGPLHOID(7);
    location.SetForestryID(8);
    location.SetSubForestryID(9);
    location.SetStand(u"5а"_s);
    location.SetCut(u"3"_s);
    TTicket& ticket = cut.Ticket();
    ticket.SetNumber(u"АБ-17"_s);
    ticket.SetIssueDate(QDate(2023, 12, 5));
    ticket.SetYear(2023);
    TInfo& info = cut.Info();
    info.SetAge(95);
    info.SetBuilding(true);
    info.SetCutKind(12);
    info.SetDiscount(12.5);
    info.SetForestCategory(2);
    info.SetForestType(17);
    info.SetHardAccessed(true);
    info.SetInspectionDate(QDate(2024, 1, 20));
    info.SetMainSpices(101400);
    info.SetPolluted(true);
    info.SetTaxesRank(4);
    info.SetUserCoefficient(1.35);

    Cuts.NewFile();
    Cuts.AddCut(cut);
    TCut back;
    // Set on the record before reading, so the check below shows that GetCut leaves this flag
    // alone.
    back.Info().SetAutoDiscount(false);
    ASSERT_TRUE(Cuts.GetCut(back));

    EXPECT_EQ(back.ID(), 1);
    EXPECT_EQ(back.CalcDate(), QDate(2024, 2, 1));
    EXPECT_EQ(back.Note(), u"Две\nстроки");
    EXPECT_EQ(back.PersonName(), u"Петров");
    EXPECT_EQ(back.PersonPosition(), u"Инженер");
    EXPECT_EQ(back.Location().GPLHOID(), 7);
    EXPECT_EQ(back.Location().GPLHO(), u"Гомельское");
    EXPECT_EQ(back.Location().ForestryID(), 8);
    EXPECT_EQ(back.Location().Forestry(), u"Речицкий");
    EXPECT_EQ(back.Location().SubForestryID(), 9);
    EXPECT_EQ(back.Location().SubForestry(), u"Бабчинское");
    EXPECT_EQ(back.Location().Compartment(), u"12");
    EXPECT_EQ(back.Location().Stand(), u"5а");
    EXPECT_EQ(back.Location().Cut(), u"3");
    EXPECT_EQ(back.Ticket().Customer(), u"ООО «Лес»");
    EXPECT_EQ(back.Ticket().Number(), u"АБ-17");
    EXPECT_EQ(back.Ticket().IssueDate(), QDate(2023, 12, 5));
    EXPECT_EQ(back.Ticket().Year(), 2023);
    EXPECT_EQ(back.Info().Age(), 95);
    EXPECT_TRUE(back.Info().Building());
    EXPECT_EQ(back.Info().CutKind(), 12);
    EXPECT_EQ(back.Info().Discount(), 12.5);
    EXPECT_EQ(back.Info().ForestCategory(), 2);
    EXPECT_EQ(back.Info().ForestType(), 17);
    EXPECT_TRUE(back.Info().HardAccessed());
    EXPECT_EQ(back.Info().InspectionDate(), QDate(2024, 1, 20));
    EXPECT_EQ(back.Info().MainSpices(), 101400);
    EXPECT_TRUE(back.Info().Polluted());
    EXPECT_EQ(back.Info().TaxesRank(), 4);
    EXPECT_EQ(back.Info().UserCoefficient(), 1.35);
    EXPECT_FALSE(back.Info().AutoDiscount()); // not kept in the table
    ASSERT_EQ(back.Count(), 2);
    // "Граб" comes back first, although it was given second: lines come back in the table's order.
    EXPECT_EQ(back.Items(0).Spices(), u"Граб");
    EXPECT_EQ(back.ToPay(), cut.ToPay());
}

TEST_F(CutItemsTest, LongTextsAreCutToTheirFieldSizes)
{
    TCut cut;
    // Seven characters into the five the Cut field holds give "12345". The note is cut from 300 to
    // 240 characters and the customer from 130 to 120.
    cut.Location().SetCut(u"1234567"_s);
    cut.SetNote(QString(300, u'ж'));
    cut.Ticket().SetCustomer(QString(130, u'к'));
    Cuts.NewFile();
    Cuts.AddCut(cut);
    TCut back;
    ASSERT_TRUE(Cuts.GetCut(back));
    EXPECT_EQ(back.Location().Cut(), u"12345");
    EXPECT_EQ(back.Note(), QString(240, u'ж'));
    EXPECT_EQ(back.Ticket().Customer(), QString(120, u'к'));
}

TEST_F(CutItemsTest, WithoutACutGetAndEditDoNothing)
{
    Cuts.NewFile();
    TCut cut = CutWith(Line(QStringLiteral("Сосна"), 1, 1, 1));
    cut.SetID(42);
    // After NewFile there is no current cut: GetCut returns false and leaves the record's ID and
    // lines as given.
    EXPECT_FALSE(Cuts.GetCut(cut));
    EXPECT_EQ(cut.ID(), 42);
    EXPECT_EQ(cut.Count(), 1);
    // Editing and deleting without a current cut neither add a row nor set Changed.
    Cuts.EditCut(cut);
    EXPECT_FALSE(Cuts.Changed());
    EXPECT_TRUE(Cuts.IsEmpty());
    Cuts.DeleteCut();
    EXPECT_FALSE(Cuts.Changed());
}

TEST_F(CutItemsTest, DeleteTakesTheCutsLinesWithIt)
{
    Cuts.NewFile();
    Cuts.AddCut(CutWith(Line(QStringLiteral("Ольха"), 1, 1, 1)));
    Cuts.AddCut(CutWith(Line(QStringLiteral("Бук"), 1, 1, 1), Line(QStringLiteral("Вяз"), 1, 1, 1)));
    Cuts.SaveToFile(FTemp.Path(u"a.stx"_s));
    GoToCut(2);
    // Deleting cut 2 takes both of its lines, Бук and Вяз, while cut 1's line stays.
    Cuts.DeleteCut();
    EXPECT_TRUE(Cuts.Changed());
    EXPECT_EQ(CutIDs(), std::vector<std::int32_t>{1});
    EXPECT_EQ(AllLines(), QStringList{u"1:Ольха"_s});
}

TEST_F(CutItemsTest, NewFileEmptiesTheDocumentAndStartsTheIdentifiersAgain)
{
    Cuts.NewFile();
    AddCuts(2);
    // NewFile over a filled document: it is opened and unnamed, nothing is marked changed, and
    // numbering starts again at 1.
    Cuts.NewFile();
    EXPECT_TRUE(Cuts.Opened());
    EXPECT_TRUE(Cuts.NoName());
    EXPECT_FALSE(Cuts.Changed());
    EXPECT_TRUE(Cuts.FileName().isEmpty());
    EXPECT_TRUE(Cuts.IsEmpty());
    EXPECT_EQ(Cuts.DMCutsSpices().Spices().TotalCount(), 0);
    EXPECT_EQ(Cuts.NewID(), 1);
}

TEST_F(CutItemsTest, SetOpenedFalseForgetsTheNameButKeepsTheRows)
{
    const QString file = FTemp.Path(u"a.stx"_s);
    Cuts.NewFile();
    AddCuts(1);
    Cuts.SaveToFile(file);
    AddCuts(1);
    // Closing drops the file name but keeps both rows, the second of them unsaved, and keeps
    // Changed set.
    Cuts.SetOpened(false);
    EXPECT_FALSE(Cuts.Opened());
    EXPECT_TRUE(Cuts.FileName().isEmpty());
    EXPECT_TRUE(Cuts.NoName());
    EXPECT_TRUE(Cuts.Changed());
    EXPECT_EQ(CutIDs().size(), 2u);

    // Opening again does not bring the name back.
    Cuts.SetOpened(true);
    EXPECT_TRUE(Cuts.Opened());
    EXPECT_TRUE(Cuts.NoName());
    EXPECT_TRUE(Cuts.Changed());
}

TEST_F(CutItemsTest, SavingNamesTheDocumentAndLoadingContinuesAfterTheLargestID)
{
    const QString file = FTemp.Path(u"a.stx"_s);
    Cuts.NewFile();
    AddCuts(9);
    // After these deletes, cuts 2, 5 and 9 remain.
    for (std::int32_t id : {1, 3, 4, 6, 7, 8}) {
        GoToCut(id);
        Cuts.DeleteCut();
    }
    Cuts.SetOpened(false);
    // A closed document can still be saved; it takes the name but stays closed.
    Cuts.SaveToFile(file);
    EXPECT_EQ(Cuts.FileName(), file);
    EXPECT_FALSE(Cuts.NoName());
    EXPECT_FALSE(Cuts.Changed());
    EXPECT_FALSE(Cuts.Opened()); // saving does not open

    TDMCuts other;
    other.LoadFromFile(file);
    EXPECT_TRUE(other.Opened());
    EXPECT_FALSE(other.NoName());
    EXPECT_FALSE(other.Changed());
    EXPECT_EQ(other.FileName(), file);
    EXPECT_EQ(Presented<std::int32_t>(other.CutsTable(), C::ID), (std::vector<std::int32_t>{2, 5, 9}));
    // The first cut is current and its lines are presented.
    EXPECT_EQ(other.CutsTable().Cursor().AsInteger(C::ID), 2);
    // Only cut 2's line is presented, because each cut from AddCuts has one line.
    EXPECT_EQ(other.DMCutsSpices().Spices().Cursor().RecordCount(), 1);
    // The next ID is the largest loaded, 9, plus 1, giving 10, not the row count plus 1.
    EXPECT_EQ(other.NewID(), 10);
}

// A file of another kind opened as an empty document under its own name would be replaced by
// the next save: it is refused, and the open document is not given up for it.
TEST_F(CutItemsTest, AFileThatIsNoDocumentIsRefusedAndTheOpenDocumentStays)
{
    const std::pair<const char*, QByteArray> foreign[] = {
        {"text", "hello, this is not a document"},
        {"a workbook", QByteArray::fromHex("504b0304140000000800")},
        {"shorter than the magic", "STX"},
        {"another magic", "STX2 and the rest"},
    };
    for (const auto& [name, bytes] : foreign) {
        SCOPED_TRACE(name);
        Cuts.NewFile();
        AddCuts(2);
        // A named, saved document with a third cut added unsaved, so it is plain whether the
        // refusal gave anything up.
        const QString kept = FTemp.Path(u"kept.stx"_s);
        Cuts.SaveToFile(kept);
        AddCuts(1);
        const QString file = FTemp.Write(u"чужой/данные.stx"_s, bytes);
        try {
            Cuts.LoadFromFile(file);
            ADD_FAILURE() << "a file of another kind was opened";
        } catch (const Error& error) {
            // The message shows the path with native separators.
            EXPECT_EQ(error.Message(), u"Файл «%1» не является документом Таксомера."_s.arg(QDir::toNativeSeparators(file)));
        }
        EXPECT_EQ(Cuts.FileName(), kept);
        EXPECT_FALSE(Cuts.NoName());
        EXPECT_TRUE(Cuts.Changed()) << "the unsaved third cut is still there";
        EXPECT_EQ(CutIDs(), (std::vector<std::int32_t>{1, 2, 3}));
        // The refused file is left byte for byte as it was.
        EXPECT_EQ(FTemp.Read(u"чужой/данные.stx"_s), bytes);
    }
}

// Users make empty files on purpose, to fill them: such a file opens as an empty document under
// its name.
TEST_F(CutItemsTest, AnEmptyFileOpensAsAnEmptyDocumentUnderItsName)
{
    const QString file = FTemp.Write(u"новый.stx"_s, QByteArray());
    Cuts.NewFile();
    AddCuts(2);
    Cuts.LoadFromFile(file);
    EXPECT_TRUE(Cuts.Opened());
    EXPECT_EQ(Cuts.FileName(), file);
    EXPECT_FALSE(Cuts.NoName());
    EXPECT_FALSE(Cuts.Changed());
    EXPECT_TRUE(Cuts.IsEmpty());
    EXPECT_EQ(Cuts.NewID(), 1);
    Cuts.AddCut(CutWith());
    Cuts.SaveToFile(file);
    // Saving writes the document's "STX1" header into the file that was empty.
    EXPECT_TRUE(FTemp.Read(u"новый.stx"_s).startsWith("STX1"));
}

TEST_F(CutItemsTest, AFileThatCantBeOpenedIsRefusedBeforeTheOpenDocumentIsGivenUp)
{
    Cuts.NewFile();
    AddCuts(2);
    // Both a file that does not exist and the temporary folder itself fail as files that cannot be
    // opened.
    for (const QString& file : {FTemp.Path(u"нет такого.stx"_s), FTemp.Path()}) {
        try {
            Cuts.LoadFromFile(file);
            ADD_FAILURE() << "no error for " << file.toStdString();
        } catch (const Error& error) {
            EXPECT_TRUE(error.Message().startsWith(u"Не удается открыть файл «"_s)) << error.Message().toStdString();
        }
        EXPECT_EQ(CutIDs(), (std::vector<std::int32_t>{1, 2}));
        EXPECT_TRUE(Cuts.Changed());
    }
}

TEST_F(CutItemsTest, AFailedLoadLeavesAnUnnamedDocumentWithWhatWasRead)
{
    // Two complete cuts of five announced, and lines of a cut that the file never got to.
    std::vector<CutRecord> cuts(2);
    // IDs 4 and 6, with a gap, so the NewID below shows it follows the largest ID read.
    cuts[0].ID = 4;
    cuts[1].ID = 6;
    StxBytes bytes;
    bytes.Raw(Document(2, cuts, {}).chopped(8)); // without the species section
    QByteArray damaged = bytes.Bytes();
    // The four bytes at offset 36 become 5 as a little-endian integer, so the file announces more
    // cuts than it holds.
    damaged.replace(36, 4, QByteArray("\x05\x00\x00\x00", 4));
    const QString file = FTemp.Write(u"damaged.stx"_s, damaged);

    Cuts.NewFile();
    AddCuts(1);
    Cuts.SaveToFile(FTemp.Path(u"good.stx"_s));
    try {
        Cuts.LoadFromFile(file);
        FAIL() << "a damaged file was read without an error";
    } catch (const Error& error) {
        EXPECT_TRUE(error.Message().contains(u"damaged.stx")) << error.Message().toStdString();
        EXPECT_TRUE(error.Message().contains(u"повреждён")) << error.Message().toStdString();
    }
    // After the failure the document is open, unnamed and unchanged, so a save cannot overwrite
    // the damaged file unasked.
    EXPECT_TRUE(Cuts.Opened());
    EXPECT_TRUE(Cuts.NoName());
    EXPECT_TRUE(Cuts.FileName().isEmpty());
    EXPECT_FALSE(Cuts.Changed());
    EXPECT_EQ(CutIDs(), (std::vector<std::int32_t>{4, 6}));
    // Numbering goes on after the largest ID read, 6, giving 7.
    EXPECT_EQ(Cuts.NewID(), 7);
}

TEST_F(CutItemsTest, AfterALoadNewCutsNeverTakeOverStrayLines)
{
    // Lines of cut 8, which the file does not have.
    std::vector<LineRecord> lines(1);
    lines[0].ID = 8;
    // Lines with cut ID 8 stand next to a single default cut record.
    const QString file = FTemp.Write(u"stray.stx"_s, Document(2, {CutRecord{}}, lines));
    Cuts.LoadFromFile(file);
    // The next ID counts past the stray lines' ID 8 as well, giving 9. The new cut therefore does
    // not pick up those lines, as the check below shows.
    EXPECT_EQ(Cuts.NewID(), 9);
    Cuts.AddCut(CutWith());
    EXPECT_TRUE(Cuts.DMCutsSpices().IsEmpty());
}

TEST_F(CutItemsTest, AFileThatCannotBeOpenedIsReportedByName)
{
    Cuts.NewFile();
    AddCuts(1);
    const QString missing = FTemp.Path(u"нет такого.stx"_s);
    try {
        Cuts.LoadFromFile(missing);
        FAIL() << "a missing file was read";
    } catch (const Error& error) {
        EXPECT_EQ(error.Message(),
                  QStringLiteral("Не удается открыть файл «%1»: файл не найден.").arg(missing));
    }
    // Refused before the open document was given up for it.
    EXPECT_TRUE(Cuts.Opened());
    EXPECT_TRUE(Cuts.NoName());
    EXPECT_EQ(CutIDs(), (std::vector<std::int32_t>{1}));
}

TEST_F(CutItemsTest, AFailedSaveChangesNothing)
{
    const QString file = FTemp.Path(u"a.stx"_s);
    Cuts.NewFile();
    AddCuts(1);
    Cuts.SaveToFile(file);
    AddCuts(1);

    // The target's parent is a plain file, so the save cannot be written.
    const QString blocked = FTemp.Write(u"blocker"_s, "a file, not a folder") + u"/b.stx"_s;
    try {
        Cuts.SaveToFile(blocked);
        FAIL() << "a document was saved into a file";
    } catch (const Error& error) {
        EXPECT_TRUE(
            error.Message().startsWith(QStringLiteral("Не удается сохранить файл «%1»: ").arg(blocked)))
            << error.Message().toStdString();
    }
    // A failed save keeps the old name, the changed flag and the opened state.
    EXPECT_EQ(Cuts.FileName(), file);
    EXPECT_FALSE(Cuts.NoName());
    EXPECT_TRUE(Cuts.Changed());
    EXPECT_TRUE(Cuts.Opened());
}

TEST_F(CutItemsTest, GetCutKeepsTheValuesOfAFileWithinTheirRanges)
{
    CutRecord record;
    // Each of these values lies outside what the model allows.
    record.CutKind = 200;
    record.ForestCategory = 9;
    record.ForestType = 40;
    record.Age = 5000;
    record.TaxesRank = 0;
    record.Year = 1990;
    record.Discount = 80.0;
    record.UserCoefficient = -2.0;
    record.MainSpices = 5;
    Cuts.LoadFromFile(FTemp.Write(u"wide.stx"_s, Document(2, {record}, {})));
    // The table keeps what the file says...
    EXPECT_EQ(Cuts.CutsTable().Cursor().AsInteger(C::CutKind), 200);
    // ...the record what the model allows.
    TCut cut;
    // Values out of range come back at a bound the model allows: CutKind 200 becomes 38,
    // ForestCategory 9 becomes 3, ForestType 40 becomes 31, Age 5000 becomes 1000, TaxesRank 0
    // becomes 1, Year 1990 becomes 2010, Discount 80 becomes 49.9 and the coefficient −2 becomes
    // 0. MainSpices 5 comes back as 100100.
    ASSERT_TRUE(Cuts.GetCut(cut));
    EXPECT_EQ(cut.Info().CutKind(), 38);
    EXPECT_EQ(cut.Info().ForestCategory(), 3);
    EXPECT_EQ(cut.Info().ForestType(), 31);
    EXPECT_EQ(cut.Info().Age(), 1000);
    EXPECT_EQ(cut.Info().TaxesRank(), 1);
    EXPECT_EQ(cut.Ticket().Year(), 2010);
    EXPECT_EQ(cut.Info().Discount(), 49.9);
    EXPECT_EQ(cut.Info().UserCoefficient(), 0.0);
    EXPECT_EQ(cut.Info().MainSpices(), 100100);
}

} // namespace
