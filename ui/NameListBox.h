#pragma once

class QComboBox;

namespace stumpex {

class TStringTable;

// Replaces the items of a combo box by the entries of a name list, in list order; the text typed
// into an editable box is kept.
void AssignTo(const TStringTable& list, QComboBox& target);

} // namespace stumpex
