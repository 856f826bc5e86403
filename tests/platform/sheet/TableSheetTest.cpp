// The rows of a table read straight for an export: every cell typed and shown as the grid's columns
// model shows it, and the files written from them the very bytes of the files written from a sheet
// of those cells.
#include "platform/sheet/CsvWriter.h"
#include "platform/sheet/GridColumnsModel.h"
#include "platform/sheet/GridSheet.h"
#include "platform/sheet/SheetRows.h"
#include "platform/sheet/TableSheet.h"
#include "platform/sheet/XlsWriter.h"
#include "platform/table/DataSource.h"
#include "platform/table/DataTable.h"

#include <gtest/gtest.h>

#include <QBuffer>

#include <bit>
#include <cmath>
#include <limits>
#include <numeric>
#include <vector>

using namespace stumpex;
using namespace Qt::StringLiterals;

namespace {

// Six fields, one of each type the rows below fill: text 30 wide, integer, double, money, date and
// boolean. Fill and the extra rows in the second test set values by position 0 to 5, so this order
// is what they rely on.
std::vector<FieldDef> Fields()
{
    return {{u"Name"_s, FieldType::Text, 30}, {u"Count"_s, FieldType::Integer}, {u"Rate"_s, FieldType::Double},
            {u"Cost"_s, FieldType::Money},    {u"Day"_s, FieldType::Date},       {u"Flag"_s, FieldType::Boolean}};
}

// Every field with and without a pattern, a column titled by its field, one whose field is missing.
std::vector<GridColumn> Columns()
{
    // Every column is 70 wide with no footer, so only field, title and format vary between them;
    // title and format are left empty when not given.
    const auto column = [](const char16_t* field, const QString& title, const QString& format = {}) {
        return GridColumn{QString::fromUtf16(field), title, 70, format, FooterKind::None, {}};
    };
    // Ten columns. The first names its field in lowercase and has no title. Count, Rate and Cost
    // each come with and without a pattern. The last names a field the table lacks, so whatever
    // the columns model shows for a missing field is what the rows must match.
    return {column(u"name", {}),
            column(u"Count", u"Число"_s),
            column(u"Count", u"Число с разрядами"_s, u"#,##0"_s),
            column(u"Rate", u"Доля"_s),
            column(u"Rate", u"Доля 0.000"_s, u"0.000"_s),
            column(u"Cost", u"Цена"_s),
            column(u"Cost", u"Доначислено"_s, u"#,##0.00"_s),
            column(u"Day", u"Дата"_s),
            column(u"Flag", u"Признак"_s),
            column(u"Nope", u"Нет такого поля"_s, u"#,##0.00"_s)};
}

void Fill(DataTable& table)
{
    // A NaN goes into the Rate field. SameNumber is what lets it compare equal to itself later.
    const double nan = std::numeric_limits<double>::quiet_NaN();
    using V = std::vector<FieldValue>;
    // Edge rows: one all empty, one of zeros and an empty name, one with negatives, one with the
    // largest int and Money::Max and an empty flag, and one with NaN and a date in 1850. The last
    // two rows share a name and have Count 7 and 1000, which the linked-detail test picks between.
    const std::vector<V> rows{
        V(6, FieldValue{}),
        V{u""_s, 0, 0.0, Money(), QDate(1899, 12, 30), false},
        V{u"ООО \"Лес\"; филиал"_s, -1234567, -0.5, Money::FromUnits(-12345678901), QDate(1900, 2, 28), true},
        V{u"ИП Дубов"_s, 2147483647, 1e20, Money::Max(), QDate(2024, 3, 15), FieldValue{}},
        V{u"Артель"_s, 7, nan, Money::FromUnits(5), QDate(1850, 1, 1), true},
        V{u"Артель"_s, 1000, 2.125, Money::FromUnits(15000), QDate(2024, 3, 15), false},
    };
    // Each value is set by its position, so a row vector must list the fields in the order Fields
    // gives.
    for (const V& values : rows) {
        RowValues row = table.NewRow();
        for (std::size_t field = 0; field < values.size(); ++field)
            row.Set(static_cast<int>(field), values[field]);
        table.Append(row);
    }
}

// The sheet the grid's columns model gives for the table: what every export was built from.
Sheet ModelSheet(DataSource& source, const std::vector<GridColumn>& columns)
{
    // The columns model sits over the data source, and GridSheet reads every column index 0..n-1
    // in order, so the expected sheet has exactly the columns the rows under test carry.
    GridColumnsModel model;
    model.SetColumns(columns);
    model.SetSourceModel(&source);
    std::vector<int> all(columns.size());
    std::iota(all.begin(), all.end(), 0);
    return GridSheet(model, all);
}

// Compares bit patterns rather than values. NaN then equals NaN, and -0.0 differs from 0.0, where
// == would fail the NaN cell and let a sign change of zero pass.
bool SameNumber(double a, double b)
{
    return std::bit_cast<std::uint64_t>(a) == std::bit_cast<std::uint64_t>(b);
}

} // namespace

TEST(TableSheetRows, EveryCellIsTypedAndShownAsTheGridsColumnsModelShowsIt)
{
    DataTable table(Fields());
    Fill(table);
    DataSource source(table.Cursor());
    const Sheet expected = ModelSheet(source, Columns());
    // The rows read the table's cursor directly and take the model sheet's name, so only columns,
    // count and cells remain to be compared.
    const TableSheetRows rows(table.Cursor(), Columns(), expected.Name);

    ASSERT_EQ(rows.Columns().size(), expected.Columns.size());
    for (std::size_t c = 0; c < expected.Columns.size(); ++c) {
        EXPECT_EQ(rows.Columns()[c].Title, expected.Columns[c].Title) << c;
        EXPECT_EQ(rows.Columns()[c].Format, expected.Columns[c].Format) << c;
        EXPECT_EQ(rows.Columns()[c].Width, expected.Columns[c].Width) << c;
    }
    EXPECT_EQ(rows.RowCount(), expected.Rows.size());
    std::size_t r = 0;
    // The callback gets one cell view per column. r counts the calls, pairing each call with the
    // same row of the model sheet, and the total is checked once the loop is done.
    rows.ForEachRow([&](const SheetCellView* cells) {
        ASSERT_LT(r, expected.Rows.size());
        for (std::size_t c = 0; c < expected.Columns.size(); ++c) {
            const SheetCell& want = expected.Rows[r][c];
            const SheetCellView& got = cells[c];
            const std::string where = "row " + std::to_string(r) + ", column " + std::to_string(c);
            EXPECT_EQ(got.Shown, want.Text) << where;
            // The expected cell's variant decides the kind: double means Number, QDate means Date,
            // QString means Text, and anything else (monostate) means Empty.
            if (const auto* number = std::get_if<double>(&want.Value)) {
                EXPECT_EQ(got.Kind, SheetCellKind::Number) << where;
                EXPECT_TRUE(SameNumber(got.Number, *number)) << where << ": " << got.Number << " for " << *number;
            } else if (const auto* date = std::get_if<QDate>(&want.Value)) {
                EXPECT_EQ(got.Kind, SheetCellKind::Date) << where;
                EXPECT_EQ(got.Date, *date) << where;
            } else if (const auto* text = std::get_if<QString>(&want.Value)) {
                EXPECT_EQ(got.Kind, SheetCellKind::Text) << where;
                EXPECT_EQ(got.Text, *text) << where;
            } else {
                EXPECT_EQ(got.Kind, SheetCellKind::Empty) << where;
            }
        }
        ++r;
    });
    EXPECT_EQ(r, expected.Rows.size());
}

TEST(TableSheetRows, FilesWrittenAsTheRowsComeAreTheBytesOfTheSheetOfCells)
{
    DataTable table(Fields());
    Fill(table);
    // Enough rows for several pieces of output and strings shared between cells.
    for (int i = 0; i < 30000; ++i) {
        // 30000 more rows. Names repeat every 700 rows so cells share strings, dates cycle over
        // 1500 days, and every third row's flag is true.
        RowValues row = table.NewRow();
        row.Set(0, u"Лесопользователь %1"_s.arg(i % 700));
        row.Set(1, i);
        row.Set(2, i / 7.0);
        row.Set(3, Money::FromUnits(i * 12345LL));
        row.Set(4, QDate(2020, 1, 1).addDays(i % 1500));
        row.Set(5, i % 3 == 0);
        table.Append(row);
    }
    DataSource source(table.Cursor());
    const Sheet sheet = ModelSheet(source, Columns());
    const TableSheetRows rows(table.Cursor(), Columns());

    // Runs a writer into an in-memory buffer and returns its bytes, so writing from the rows and
    // writing from the sheet can be compared byte for byte.
    const auto written = [](const auto& write) {
        QByteArray bytes;
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        write(buffer);
        return bytes;
    };
    const QByteArray csv = written([&](QIODevice& device) { WriteCsv(rows, device); });
    EXPECT_EQ(csv, CsvBytes(sheet));
    const QByteArray xls = written([&](QIODevice& device) { WriteXls(rows, device); });
    // The sizes are compared first, and then the bytes through EXPECT_TRUE, so a mismatch is
    // reported as two sizes rather than as both byte arrays printed in full.
    EXPECT_EQ(xls.size(), XlsBytes(sheet).size());
    EXPECT_TRUE(xls == XlsBytes(sheet));
}

TEST(TableSheetRows, AListOfALinkedDetailHasThePresentedRowsOnly)
{
    DataTable cuts({{u"Count"_s, FieldType::Integer}});
    DataTable lines(Fields());
    // The master holds Count 7 and 1000, and First puts it on 7. Linked on Count, the detail then
    // presents only the one filled row whose Count is 7.
    for (const int id : {7, 1000}) {
        RowValues cut = cuts.NewRow();
        cut.Set(0, id);
        cuts.Append(cut);
    }
    Fill(lines);
    lines.SetMaster(&cuts.Cursor(), u"Count"_s);
    cuts.Cursor().First();
    const TableSheetRows rows(lines.Cursor(), Columns());
    EXPECT_EQ(rows.RowCount(), 1u);
    std::vector<QString> names;
    // The first column maps the name field, so its text identifies the row.
    rows.ForEachRow([&](const SheetCellView* cells) { names.push_back(cells[0].Text.toString()); });
    EXPECT_EQ(names, std::vector<QString>{u"Артель"_s});
}
