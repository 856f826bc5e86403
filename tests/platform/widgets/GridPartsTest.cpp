// The non-visual parts of the data grid: the column model, the filter, the value order, the
// find match and the layout values.
#include "GridTestSupport.h"
#include "platform/table/DataSource.h"
#include "platform/sheet/GridColumnsModel.h"
#include "platform/widgets/GridFindDialog.h"
#include "platform/widgets/GridLayout.h"
#include "platform/widgets/GridSortFilterModel.h"
#include "platform/values/Money.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <QAbstractItemModelTester>
#include <QCollator>
#include <QLocale>
#include <QStandardItemModel>

#include <optional>
#include <vector>

using namespace stumpex;
using namespace Qt::StringLiterals;
using stumpex::test::M;
using stumpex::test::Ru;
using stumpex::test::TypedModel;

namespace {


// Empty title and format mean none was given; a column without a title shows its field name as the
// header.
GridColumn Column(const QString& field, const QString& title = {}, const QString& format = {})
{
    GridColumn column;
    column.FieldName = field;
    column.Title = title;
    column.DisplayFormat = format;
    return column;
}

} // namespace

// ---- the column model ----

TEST(GridColumnsModelTest, PicksFieldsByNameInTheGridsOrderAndFormatsThem)
{
    // The source cells carry only typed values and no display text, so every text shown comes from
    // the column model.
    const auto source = TypedModel({u"Name"_s, u"ToPay"_s, u"TicketDate"_s, u"Volume"_s},
                                   {{u"Сосна"_s, M(1234.5), QDate(2023, 3, 7), 12.3456}});
    GridColumnsModel model;
    model.SetSourceModel(source.get());
    // Field names are matched ignoring letter case ("volume", "TOPAY"), and the grid's order is
    // used, not the source's. "Missing" has no source field, so its column maps to -1 and shows
    // empty text.
    model.SetColumns({Column(u"volume"_s, u"Объем"_s, u"#,##0.###"_s),
                      Column(u"TOPAY"_s, u"Сумма"_s, u"#,##0.00"_s), Column(u"TicketDate"_s),
                      Column(u"Name"_s), Column(u"Missing"_s, u"Нет"_s)});

    ASSERT_EQ(model.columnCount(), 5);
    // Grid column 0 is "volume", which is the fourth source field, index 3.
    EXPECT_EQ(model.SourceColumn(0), 3);
    EXPECT_EQ(model.SourceColumn(1), 1);
    EXPECT_EQ(model.SourceColumn(4), -1);
    EXPECT_EQ(model.headerData(0, Qt::Horizontal).toString(), u"Объем"_s);
    EXPECT_EQ(model.headerData(2, Qt::Horizontal).toString(), u"TicketDate"_s); // no title: the field name

    // 12.3456 under "#,##0.###" is rounded to three decimals, 12.346, and written with a comma as
    // the decimal separator.
    EXPECT_EQ(model.Text(0, 0), u"12,346"_s);
    EXPECT_EQ(model.Text(0, 1), Ru(u"1 234,50"_s));
    EXPECT_EQ(model.Text(0, 2), u"07.03.2023"_s);
    EXPECT_EQ(model.Text(0, 3), u"Сосна"_s);
    EXPECT_EQ(model.Text(0, 4), QString());

    // Only the horizontal bits are compared, since the alignment may carry vertical flags too.
    const auto alignment = [&](int column) {
        return model.index(0, column).data(Qt::TextAlignmentRole).value<Qt::Alignment>() &
               Qt::AlignHorizontal_Mask;
    };
    // The numeric columns, a double and a money value, are right-aligned; the text column is not.
    EXPECT_EQ(alignment(0), Qt::AlignRight);
    EXPECT_EQ(alignment(1), Qt::AlignRight);
    EXPECT_NE(alignment(3), Qt::AlignRight);
    // The typed value passes through untouched.
    EXPECT_EQ(model.index(0, 1).data(DataSource::ValueRole).value<Money>(), Money::FromReal(1234.5));
}

TEST(GridColumnsModelTest, NumbersWithoutAFormatKeepTheModelsText)
{
    auto source = TypedModel({u"A"_s}, {{M(2.5)}, {0.1 + 0.2}});
    // A display text of the model's own wins over formatting the money value beneath it.
    source->item(0, 0)->setData(u"две с половиной"_s, Qt::DisplayRole);
    GridColumnsModel model;
    model.SetSourceModel(source.get());
    model.SetColumns({Column(u"A"_s)});
    EXPECT_EQ(model.Text(0, 0), u"две с половиной"_s);
    // Without a text of the model's own, a double is written in general format.
    EXPECT_EQ(model.Text(1, 0), u"0,3"_s);
}

TEST(GridColumnsModelTest, FollowsEveryChangeOfTheModel)
{
    auto source = TypedModel({u"ID"_s, u"Name"_s}, {{1, u"б"_s}, {2, u"а"_s}, {3, u"в"_s}});
    GridColumnsModel model;
    // In Fatal mode the tester aborts on any breach of the model rules during the changes below,
    // and the same holds for the proxy.
    QAbstractItemModelTester columnsTester(&model, QAbstractItemModelTester::FailureReportingMode::Fatal);
    GridSortFilterModel proxy;
    QAbstractItemModelTester proxyTester(&proxy, QAbstractItemModelTester::FailureReportingMode::Fatal);
    // The proxy is attached before the source is set, so it must follow the column model's reset.
    proxy.SetColumnsModel(&model);
    model.SetSourceModel(source.get());
    model.SetColumns({Column(u"Name"_s), Column(u"ID"_s)});
    proxy.SetSortKeys({{0, Qt::AscendingOrder}});
    // Grid column 0 is Name, sorted ascending, and grid column 1 is ID, with rows whose ID is 2
    // hidden.
    proxy.SetFilterText(1, u"<>2"_s);

    // The persistent index must survive the insert, removal and re-sort below and still point at
    // "в".
    const QPersistentModelIndex kept = model.index(2, 0); // "в"
    // Trace of the source rows: (1,б)(2,а)(3,в), then after the insert (1,б)(4,г)(2,а)(3,в), after
    // the removal (4,г)(2,а)(3,в), after renaming (4,д)(2,а)(3,в), and after the descending sort
    // д, в, а.
    source->insertRow(1, {new QStandardItem, new QStandardItem});
    source->item(1, 1)->setData(u"г"_s, DataSource::ValueRole);
    source->item(1, 0)->setData(4, DataSource::ValueRole);
    source->removeRow(0);
    source->item(0, 1)->setData(u"д"_s, DataSource::ValueRole);
    source->sort(1, Qt::DescendingOrder); // a layout change of the model
    EXPECT_EQ(model.rowCount(), 3);
    ASSERT_TRUE(kept.isValid());
    EXPECT_EQ(model.Text(kept.row(), 0), u"в"_s);

    // The view is sorted by name and without ID 2: в, д.
    ASSERT_EQ(proxy.rowCount(), 2);
    EXPECT_EQ(proxy.index(0, 0).data().toString(), u"в"_s);
    EXPECT_EQ(proxy.index(1, 0).data().toString(), u"д"_s);

    // Renaming "Name" to "Title" leaves grid column 0 without a source field.
    source->setHorizontalHeaderLabels({u"ID"_s, u"Title"_s});
    EXPECT_EQ(model.SourceColumn(0), -1);
    // Destroying the source must empty the column model, not leave rows pointing at a deleted
    // model.
    source.reset();
    EXPECT_EQ(model.rowCount(), 0);
}

TEST(GridColumnsModelTest, EditsOnlyWhenAllowed)
{
    auto source = TypedModel({u"Name"_s}, {{u"Ель"_s}});
    GridColumnsModel model;
    model.SetSourceModel(source.get());
    model.SetColumns({Column(u"Name"_s)});
    // Editing is off by default: the cell is not flagged editable and setData is refused.
    EXPECT_FALSE(model.flags(model.index(0, 0)).testFlag(Qt::ItemIsEditable));
    EXPECT_FALSE(model.setData(model.index(0, 0), u"Пихта"_s));

    model.SetEditable(true);
    EXPECT_TRUE(model.flags(model.index(0, 0)).testFlag(Qt::ItemIsEditable));
    // Once editing is allowed, setData writes through to the source cell's EditRole.
    EXPECT_TRUE(model.setData(model.index(0, 0), u"Пихта"_s));
    EXPECT_EQ(source->item(0, 0)->data(Qt::EditRole).toString(), u"Пихта"_s);
}

// ---- filter and order ----

struct FilterCase
{
    const char* filter;
    QVariant value;
    // The displayed text, with blanks standing for the locale's thousands separator through Ru.
    const char* shown;
    bool matches;
};

TEST(GridFilterTest, MatchesAsTheUserMeansIt)
{
    // Worked pairs: ">100" fails on 100,00 but ">=100" passes; "=сос" fails where "сос" passes,
    // because "=" asks for the whole value; "=" alone matches only empty cells.
    const std::vector<FilterCase> cases = {
        {"", u"Сосна"_s, "Сосна", true},
        {"сос", u"Сосна"_s, "Сосна", true}, // letter case ignored, also in Cyrillic
        {"ель", u"Сосна"_s, "Сосна", false},
        {">100", M(100.01), "100,01", true},
        {">100", M(100), "100,00", false},
        {">=100", M(100), "100,00", true},
        {"<1000", M(999.99), "999,99", true},
        {"<1000", 1500, "1500", false}, // numerically, not as text
        {"> 9", 10, "10", true},
        {"=12,5", 12.5, "12,5", true},
        {"=12.5", 12.5, "12,5", true},            // a point also reads as the decimal separator
        {"=1234,5", M(1234.5), "1 234,50", true}, // the shown thousands separator is no obstacle
        {"<>0", 0, "0", false},
        {"<>0", 3, "3", true},
        {">100", QVariant(), "", false}, // an empty cell is no number
        {"<>100", QVariant(), "", true},
        {"=", QVariant(), "", true}, // "=" alone: empty cells
        {"=", u"а"_s, "а", false},
        {"<>", u"а"_s, "а", true},
        {">", u"а"_s, "а", true}, // a comparison still being typed keeps the row
        {"=сосна", u"Сосна"_s, "Сосна", true},
        {"=сос", u"Сосна"_s, "Сосна", false},
        {">01.03.2023", QDate(2023, 3, 2), "02.03.2023", true},
        {">01.03.2023", QDate(2023, 2, 28), "28.02.2023", false},
        {"<=1.3.2023", QDate(2023, 3, 1), "01.03.2023", true},
        {">abc", u"abd"_s, "abd", true}, // texts compare as texts
    };
    for (const FilterCase& c : cases) {
        const GridFilter filter(QString::fromUtf8(c.filter));
        // Matches gets both the typed value and the displayed text, since numbers and dates
        // compare by value while texts compare by what is shown.
        EXPECT_EQ(filter.Matches(c.value, Ru(QString::fromUtf8(c.shown))), c.matches)
            << "filter \"" << c.filter << "\" on \"" << c.shown << '"';
    }
}

TEST(GridValueOrderTest, OrdersByKindThenByValue)
{
    QCollator collator;
    // CompareGridValues is a three-way compare: negative, zero or positive.
    const auto order = [&](const QVariant& a, const QVariant& b) {
        return CompareGridValues(a, b, collator);
    };
    EXPECT_LT(order(9, 10), 0); // numbers as numbers
    EXPECT_LT(order(M(9.99), M(10)), 0);
    EXPECT_LT(order(M(0.0001), M(0.0002)), 0); // exactly
    EXPECT_EQ(order(M(5), M(5)), 0);
    EXPECT_LT(order(2.5, M(3)), 0);     // money against a double
    EXPECT_LT(order(QVariant(), 0), 0); // empty first
    EXPECT_LT(order(QDate(2022, 12, 31), QDate(2023, 1, 1)), 0);
    // By character codes "ё" (U+0451) comes after "я" (U+044F); the collator places it first.
    EXPECT_LT(order(u"ёж"_s, u"яблоко"_s), 0); // as Russian sorts, not by character codes
    EXPECT_LT(order(u"ёлка"_s, u"жук"_s), 0);
    EXPECT_LT(order(u"Береза"_s, u"Сосна"_s), 0);
}

TEST(GridFindMatchTest, ContainsOrWholeCellWithOrWithoutCase)
{
    struct Case
    {
        const char* text;
        bool matchCase;
        bool wholeCell;
        const char* cell;
        bool matches;
    };
    // An empty search text matches nothing, even a non-empty cell.
    const std::vector<Case> cases = {
        {"сосн", false, false, "Сосна", true}, {"сосн", true, false, "Сосна", false},
        {"Сосн", true, false, "Сосна", true},  {"сосн", false, true, "Сосна", false},
        {"сосна", false, true, "Сосна", true}, {"сосна", true, true, "Сосна", false},
        {"", false, false, "Сосна", false},
    };
    for (const Case& c : cases) {
        GridFindOptions options;
        options.Text = QString::fromUtf8(c.text);
        options.MatchCase = c.matchCase;
        options.WholeCell = c.wholeCell;
        EXPECT_EQ(GridFindMatches(options, QString::fromUtf8(c.cell)), c.matches)
            << c.text << " case " << c.matchCase << " whole " << c.wholeCell << " in " << c.cell;
    }
}

// ---- layout values ----

TEST(ColumnLayoutTest, ReadsNineIntegersAndWritesThemBack)
{
    // The nine values, in order, are position, width, sort marker, visibility (0 = hidden), sort
    // index, drop-down rows, drop-down width, row position and row height.
    const std::optional<ColumnLayout> layout = ParseColumnLayout(u"3,120,2,0,1,7,150,-1,18");
    ASSERT_TRUE(layout);
    EXPECT_EQ(layout->Position, 3);
    EXPECT_EQ(layout->Width, 120);
    EXPECT_EQ(layout->SortMarker, 2);
    EXPECT_FALSE(layout->Visible);
    EXPECT_EQ(layout->SortIndex, 1);
    EXPECT_EQ(layout->DropDownRows, 7);
    EXPECT_EQ(layout->DropDownWidth, 150);
    EXPECT_EQ(layout->RowPosition, -1);
    EXPECT_EQ(layout->RowHeight, 18);
    // Formatting the parsed layout gives back exactly the text that was read.
    EXPECT_EQ(FormatColumnLayout(*layout), u"3,120,2,0,1,7,150,-1,18"_s);
    // The settings key joins the grid name and the field name with a dot.
    EXPECT_EQ(ColumnLayoutKey(u"MasterGrid"_s, u"ToPay"_s), u"MasterGrid.ToPay"_s);
}

TEST(ColumnLayoutTest, DamagedValuesReadAsNothing)
{
    // Rejected forms: empty, non-numeric, 3, 8 or 10 fields, a non-number in the last field, an
    // empty field, a value beyond the int range, and semicolons as separators.
    for (const QString& text : {u""_s, u"abc"_s, u"1,2,3"_s, u"1,2,3,4,5,6,7,8"_s, u"1,2,3,4,5,6,7,8,9,10"_s,
                                u"1,2,3,4,5,6,7,8,x"_s, u"1,,3,4,5,6,7,8,9"_s,
                                u"1,2,3,4,5,6,7,8,99999999999"_s, u"1;2;3;4;5;6;7;8;9"_s}) {
        EXPECT_FALSE(ParseColumnLayout(text)) << text.toStdString();
    }
}
