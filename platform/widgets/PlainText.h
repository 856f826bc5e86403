#pragma once

#include <QString>

namespace stumpex {

// Texts from outside the program (file and folder names, lock lines, document and catalog texts,
// settings values) shown as they are, never as markup. Qt takes a tool tip or a label for rich
// text when it looks like markup: "<b>…</b>" would show bold, and an image tag makes Qt read the
// file it names (a device: without end). Labels that show such texts are made Qt::PlainText;
// tool tips and window titles have no such switch and go through these.

// The tool tip that shows `text` as it is: unchanged when Qt would show it as plain text anyway,
// else escaped.
QString PlainToolTip(const QString& text);

// The window title that shows `text` as it is: Qt reads "[*]" in a title as the place of the
// unsaved-changes mark and leaves it out; doubled, it shows once. A title is one line: a line
// break or a tab becomes a blank.
QString PlainWindowTitle(const QString& text);

} // namespace stumpex
