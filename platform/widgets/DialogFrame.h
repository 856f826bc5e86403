#pragma once

class QWidget;

namespace stumpex {

// The frame of a dialog or a message box: a title and a close button, no minimise or maximise
// button (a dialog waits for its answer; it is neither put away nor made to fill the screen).
void SetDialogFrame(QWidget* dialog);

} // namespace stumpex
