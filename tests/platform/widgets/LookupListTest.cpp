/*
 * Tests LookupList, a combo box bound to a DataSource through a key field and a display field,
 * used here as a master and detail pair. The detail table follows the master cursor on GPLHOID, so
 * a key set on the master box moves that cursor and narrows the detail rows. When the rows narrow,
 * the detail box keeps a key the new rows still hold. It clears a key they do not hold and emits
 * KeyChanged once. Activating a row sets the key and emits Picked.
 */
#include "platform/widgets/LookupList.h"

#include "platform/table/DataSource.h"
#include "platform/table/DataTable.h"
#include "support/TestSupport.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

#include <memory>

using namespace stumpex;
using namespace Qt::StringLiterals;

namespace {

// Associations above enterprises, linked as the catalogs are.
class LookupListTest : public ::testing::Test
{
protected:
    LookupListTest()
        : FMaster({{u"GPLHOID"_s, FieldType::Integer}, {u"Name"_s, FieldType::Text, 30}}),
          FDetail({{u"GPLHOID"_s, FieldType::Integer},
                   {u"ForestryID"_s, FieldType::Integer},
                   {u"Name"_s, FieldType::Text, 30}}),
          FMasterSource(FMaster.Cursor()), FDetailSource(FDetail.Cursor())
    {
        AddMaster(4, u"Гомельское"_s);
        AddMaster(7, u"Минское"_s);
        AddMaster(9, u"Пустое"_s);
        AddDetail(4, 1, u"Гомельский"_s);
        AddDetail(4, 2, u"Речицкий"_s);
        AddDetail(4, 3, u"Мозырский"_s);
        AddDetail(7, 1, u"Борисовский"_s);
        AddDetail(7, 3, u"Вилейский"_s);
        // Detail rows are ordered by association, then by enterprise ID.
        FDetail.SetIndexFieldNames(u"GPLHOID;ForestryID"_s);
        // The detail rows follow the master cursor's GPLHOID, which is what narrows them.
        FDetail.SetMaster(&FMaster.Cursor(), u"GPLHOID"_s);
        // Field names are given in other letter cases to show that the match ignores case.
        FMasterBox.SetSource(&FMasterSource, u"gplhoid"_s, u"NAME"_s);
        FDetailBox.SetSource(&FDetailSource, u"ForestryID"_s, u"Name"_s);
    }

    void AddMaster(int id, const QString& name)
    {
        RowValues row = FMaster.NewRow();
        row.Set(0, id);
        row.Set(1, name);
        FMaster.Append(row);
    }
    void AddDetail(int master, int id, const QString& name)
    {
        RowValues row = FDetail.NewRow();
        row.Set(0, master);
        row.Set(1, id);
        row.Set(2, name);
        FDetail.Append(row);
    }

    DataTable FMaster;
    DataTable FDetail;
    DataSource FMasterSource;
    DataSource FDetailSource;
    LookupList FMasterBox;
    LookupList FDetailBox;
};

} // namespace

TEST_F(LookupListTest, KeySetShowsItsRowAndNarrowsTheCatalogsBelow)
{
    FMasterBox.SetKey(7);
    EXPECT_EQ(FMasterBox.Key(), 7);
    EXPECT_EQ(FMasterBox.currentText(), u"Минское"_s);
    EXPECT_EQ(FMasterBox.ShownText(), u"Минское"_s);
    EXPECT_EQ(FMaster.Cursor().AsInteger(0), 7);
    // Association 7 has two enterprises, so only those two rows remain.
    EXPECT_EQ(FDetailSource.rowCount(), 2);

    FDetailBox.SetKey(3);
    EXPECT_EQ(FDetailBox.currentText(), u"Вилейский"_s);
    FDetailBox.SetKey(2); // association 7 has no enterprise 2
    EXPECT_FALSE(FDetailBox.HasKey());
    EXPECT_EQ(FDetailBox.currentIndex(), -1);
    EXPECT_EQ(FDetailBox.ShownText(), QString());
}

TEST_F(LookupListTest, NoKeyShowsNothing)
{
    FMasterBox.SetKey(4);
    QSignalSpy changed(&FMasterBox, &LookupList::KeyChanged);
    FMasterBox.SetKey(std::nullopt);
    EXPECT_FALSE(FMasterBox.HasKey());
    EXPECT_EQ(FMasterBox.currentText(), QString());
    EXPECT_EQ(changed.count(), 1);
    // An unknown key leaves the box empty, and because it already had no key, no second KeyChanged
    // is emitted.
    FMasterBox.SetKey(12345);
    EXPECT_FALSE(FMasterBox.HasKey());
    EXPECT_EQ(changed.count(), 1);
}

TEST_F(LookupListTest, NarrowingKeepsAKeyTheNewRowsHoldAndDropsOneTheyDoNot)
{
    FMasterBox.SetKey(4);
    FDetailBox.SetKey(3);

    // Enterprise 3 exists under both 4 and 7, so the key survives the change and the detail cursor
    // moves to the new row.
    FMasterBox.SetKey(7);
    EXPECT_EQ(FDetailBox.Key(), 3);
    EXPECT_EQ(FDetailBox.currentText(), u"Вилейский"_s);
    EXPECT_EQ(FDetail.Cursor().AsText(2), u"Вилейский"_s) << "the catalog follows the key held";

    FMasterBox.SetKey(4);
    FDetailBox.SetKey(2);
    QSignalSpy changed(&FDetailBox, &LookupList::KeyChanged);
    // Enterprise 2 exists only under 4, so the key is dropped with a single KeyChanged.
    FMasterBox.SetKey(7);
    EXPECT_FALSE(FDetailBox.HasKey());
    EXPECT_EQ(FDetailBox.currentIndex(), -1);
    EXPECT_EQ(changed.count(), 1);

    FMasterBox.SetKey(9);
    // Association 9 has no enterprises, so the detail list becomes empty.
    EXPECT_EQ(FDetailBox.count(), 0);
}

TEST_F(LookupListTest, PickingARowSetsTheKeyMovesTheCatalogAndTellsTheOwner)
{
    FMasterBox.SetKey(4);
    QSignalSpy picked(&FMasterBox, &LookupList::Picked);
    FMasterBox.setCurrentIndex(1);
    // setCurrentIndex does not emit activated, so the test emits it to act as a user's pick. Row 1
    // is association 7, the second one appended.
    emit FMasterBox.activated(1);
    EXPECT_EQ(FMasterBox.Key(), 7);
    EXPECT_EQ(picked.count(), 1);
    EXPECT_EQ(FDetailSource.rowCount(), 2);
}
