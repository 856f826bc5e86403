/*
 * Checks that AssignTo fills an editable combo box from a string table: the old items are dropped,
 * the values come in the order they were added rather than sorted, and the typed text stays.
 */
#include "ui/NameListBox.h"

#include "config/StringTable.h"

#include <QComboBox>

#include <gtest/gtest.h>

namespace {

using namespace stumpex;

TEST(NameListBox, AssignToReplacesTheItemsAndKeepsWhatWasTyped)
{
    TStringTable table;
    table.AddValue(QStringLiteral("Б"));
    table.AddValue(QStringLiteral("А"));

    QComboBox box;
    box.setEditable(true);
    box.addItem(QStringLiteral("старое"));
    box.setEditText(QStringLiteral("набрано"));
    AssignTo(table, box);
    ASSERT_EQ(box.count(), 2);
    EXPECT_EQ(box.itemText(0), QStringLiteral("Б"));
    EXPECT_EQ(box.itemText(1), QStringLiteral("А"));
    EXPECT_EQ(box.currentText(), QStringLiteral("набрано"));
}

} // namespace
