/*
 * Refills a combo box from a TStringTable's Values, reading the typed text before clear() and
 * restoring it afterwards.
 */
#include "ui/NameListBox.h"

#include "config/StringTable.h"

#include <QComboBox>

namespace stumpex {

void AssignTo(const TStringTable& list, QComboBox& target)
{
    const QString typed = target.currentText();
    target.clear();
    target.addItems(list.Values());
    if (target.isEditable())
        target.setEditText(typed);
}

} // namespace stumpex
