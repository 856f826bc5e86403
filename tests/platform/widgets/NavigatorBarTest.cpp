// The navigator bar: which buttons a state of the table allows, what each does, and that delete
// asks first.
#include "platform/table/DataSource.h"
#include "platform/table/DataTable.h"
#include "platform/widgets/NavigatorBar.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QPixmap>
#include <QToolButton>

#include <string>
#include <vector>

using stumpex::DataSource;
using stumpex::DataTable;
using stumpex::FieldType;
using stumpex::MessageButton;
using stumpex::MessageIcon;
using stumpex::NavigatorBar;
using stumpex::RowValues;
using stumpex::TableCursor;
using stumpex::TableState;
using stumpex::test::MessageRecorder;
using Button = stumpex::NavigatorBar::Button;
using namespace Qt::StringLiterals;

namespace {

// The enabled buttons, as letters in bar order: F P N L I D E S C R (S for post, save).
std::string Enabled(const NavigatorBar& bar)
{
    // One letter per button, in the order of the Button values. A disabled button is written as
    // '.', so "..NLIDE..R" is read position by position against these letters.
    const char letters[] = "FPNLIDESCR";
    std::string on;
    for (int i = 0; i < NavigatorBar::ButtonCount; ++i)
        on += bar.ButtonOf(static_cast<Button>(i))->isEnabled() ? letters[i] : '.';
    return on;
}

// Fixture: a table with one text field and three rows, its cursor on the first row. The bar is
// bound to a source over that table's own cursor.
class NavigatorBarTest : public ::testing::Test
{
protected:
    NavigatorBarTest()
    {
        for (const QString& name : {u"Бук"_s, u"Дуб"_s, u"Ель"_s}) {
            RowValues row = FTable.NewRow();
            row.Set(0, name);
            FTable.Append(row);
        }
        // Puts the cursor on record 0 before the bar is bound, so the first check sees First and
        // Prior disabled.
        FTable.Cursor().First();
        FBar.SetDataSource(&FSource);
    }

    QStringList Names()
    {
        // Reads through a separate cursor so that listing the names does not move the table's
        // cursor, which the bar drives.
        TableCursor reader(FTable);
        QStringList names;
        for (int i = 0; i < reader.RecordCount(); ++i)
            names.append(std::get<QString>(reader.ValueAt(i, 0)));
        return names;
    }

    DataTable FTable{{{u"Name"_s, FieldType::Text, 10}}};
    // Declared after FTable because members are built in declaration order and this one takes
    // FTable.Cursor().
    DataSource FSource{FTable.Cursor()};
    NavigatorBar FBar;
};

TEST_F(NavigatorBarTest, ButtonsFollowThePlaceAndTheStateOfTheTable)
{
    // At record 0 of 3 in browse state, First and Prior are off, and Post and Cancel are off
    // because nothing is being edited.
    EXPECT_EQ(Enabled(FBar), "..NLIDE..R");
    FBar.Click(Button::Next);
    EXPECT_EQ(FTable.Cursor().RecNo(), 1);
    EXPECT_EQ(Enabled(FBar), "FPNLIDE..R");
    FBar.Click(Button::Last);
    EXPECT_EQ(FTable.Cursor().RecNo(), 2);
    // At the last record (2), Next and Last go off as well.
    EXPECT_EQ(Enabled(FBar), "FP..IDE..R");

    FBar.Click(Button::Edit);
    EXPECT_EQ(FTable.State(), TableState::Edit);
    // In Edit state, Insert, Edit and Refresh are off and Post and Cancel are on. Delete stays on.
    EXPECT_EQ(Enabled(FBar), "FP..ID.SC.");
    FBar.Click(Button::Cancel);
    EXPECT_EQ(FTable.State(), TableState::Browse);

    FBar.Click(Button::Insert);
    EXPECT_EQ(FTable.State(), TableState::Insert);
    // Insert adds the new row after the three existing ones, at row 3 of the source.
    EXPECT_EQ(FSource.CurrentRow(), 3);
    EXPECT_EQ(Enabled(FBar), "FP.....SC.");
    // Going back from an untouched new row drops it.
    FBar.Click(Button::Prior);
    EXPECT_EQ(FTable.State(), TableState::Browse);
    // The untouched new row is gone again: 3 rows, and the cursor is back on record 2.
    EXPECT_EQ(FSource.rowCount(), 3);
    EXPECT_EQ(FTable.Cursor().RecNo(), 2);
    FBar.Click(Button::First);
    EXPECT_EQ(FTable.Cursor().RecNo(), 0);

    FTable.RemoveAll();
    // With no rows left, only Insert and Refresh stay enabled.
    EXPECT_EQ(Enabled(FBar), "....I....R");
    FBar.SetDataSource(nullptr);
    // Without a source, every button is disabled.
    EXPECT_EQ(Enabled(FBar), "..........");
}

TEST_F(NavigatorBarTest, InsertThenPostAddsTheRowAndCancelDropsIt)
{
    FBar.Click(Button::Insert);
    // Row 3 is the row just inserted. Its only column is the name.
    ASSERT_TRUE(FSource.setData(FSource.index(3, 0), u"Ива"_s));
    FBar.Click(Button::Post);
    EXPECT_EQ(Names(), QStringList({u"Бук"_s, u"Дуб"_s, u"Ель"_s, u"Ива"_s}));
    EXPECT_EQ(FTable.State(), TableState::Browse);

    FBar.Click(Button::Insert);
    ASSERT_TRUE(FSource.setData(FSource.index(4, 0), u"Клен"_s));
    FBar.Click(Button::Cancel);
    // Cancel drops the second inserted row, so both the table and the source still hold 4 rows.
    EXPECT_EQ(Names().size(), 4);
    EXPECT_EQ(FSource.rowCount(), 4);
}

TEST_F(NavigatorBarTest, DeleteAsksAndDeletesOnlyTheCurrentRowOnYes)
{
    // Record 1 is "Дуб", so the Yes answer below has to remove only the middle row.
    FTable.Cursor().MoveTo(1);
    {
        // The recorder answers No and keeps the request. Its scope ends before the Yes recorder is
        // made.
        MessageRecorder no(MessageButton::No);
        FBar.Click(Button::Delete);
        ASSERT_EQ(no.Requests().size(), 1u);
        EXPECT_EQ(no.Requests()[0].text, u"Удалить запись?"_s);
        EXPECT_EQ(no.Requests()[0].caption, u"Подтверждение"_s);
        EXPECT_EQ(no.Requests()[0].icon, MessageIcon::Question);
        EXPECT_EQ(Names().size(), 3);
    }
    // Replaces the default question with one built from the current row's first field, which is
    // "Дуб" here.
    FBar.SetDeleteQuestion([this] { return u"Удалить «%1»?"_s.arg(FTable.Cursor().AsText(0)); });
    MessageRecorder yes(MessageButton::Yes);
    FBar.Click(Button::Delete);
    ASSERT_EQ(yes.Requests().size(), 1u);
    EXPECT_EQ(yes.Requests()[0].text, u"Удалить «Дуб»?"_s);
    EXPECT_EQ(Names(), QStringList({u"Бук"_s, u"Ель"_s}));
}

TEST_F(NavigatorBarTest, AReadOnlySourceOnlyMoves)
{
    // A second cursor over the same table. Through a source built on it, the bar only allows
    // moving and Refresh.
    TableCursor clone(FTable);
    DataSource source(clone);
    FBar.SetDataSource(&source);
    EXPECT_EQ(Enabled(FBar), "..NL.....R");
}

TEST_F(NavigatorBarTest, EveryButtonHasItsIconAndARussianTip)
{
    for (int i = 0; i < NavigatorBar::ButtonCount; ++i) {
        const QToolButton* button = FBar.ButtonOf(static_cast<Button>(i));
        EXPECT_FALSE(button->toolTip().isEmpty()) << i;
        EXPECT_TRUE(button->toolTip().front().script() == QChar::Script_Cyrillic) << i;
        // Draws each icon at 20×20 and counts the pixels with non-zero alpha. More than 20 means
        // the icon is not blank.
        const QImage image = button->icon().pixmap(20, 20).toImage();
        ASSERT_FALSE(image.isNull()) << i;
        int painted = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                painted += qAlpha(image.pixel(x, y)) > 0 ? 1 : 0;
        EXPECT_GT(painted, 20) << i;
    }
}

} // namespace
