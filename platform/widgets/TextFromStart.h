#pragma once

class QComboBox;
class QLineEdit;
class QWidget;

namespace stumpex {

// A long name in a narrow box reads by its start: a text box or an editable combo box that is not
// being edited shows its text from the first character (Qt leaves a box showing the end of a text
// put into it, the tail of a long customer's name), and any such box whose text does not fit gives
// the whole text as its tool tip; the box's own tool tip comes back once the text fits.
//
// Attach once to a box; the helper lives as a child of the box. Typing is never disturbed: the
// view goes back to the start only when the keyboard leaves the box for another control (not for
// a pop-up list or another window) or when a text is put in while the box is not being edited. A
// box reached with Tab keeps its whole text selected, as Qt selects it, but shows its start.
void ShowTextFromStart(QLineEdit& box);
// A combo box that shows a text other than its current item's sets it in this property; the tool
// tip of a text that does not fit is then that text with the box's own tip under it.
inline constexpr char ShownTextProperty[] = "stumpexShownText";
void ShowTextFromStart(QComboBox& box);
// Every text box and combo box inside a window (a dialog); numeric boxes, and the text boxes inside
// date boxes and combo boxes, aside.
void ShowTextsFromStart(QWidget& window);

} // namespace stumpex
