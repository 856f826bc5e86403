#pragma once

#include <QString>

class QWidget;

namespace stumpex {

// Shows the program's help (an HTML file with its pages beside it) in a window of the program, beside
// the owner's window and not blocking it. There is one help window: asking again brings it forward.
// A missing help file is reported in an error box.
void ShowHelp(QWidget* owner, const QString& helpFile);

} // namespace stumpex
