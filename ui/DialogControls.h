#pragma once

#include <QString>

class QLabel;
class QWidget;

namespace stumpex {

class NumericEdit;

// Small helpers that the dialogs share for building their controls the same way.

// A numeric box named after its role, with a display pattern; whole numbers when `integers`.
NumericEdit* MakeNumericEdit(QWidget* parent, const char* name, const QString& pattern,
                             bool integers = false);
// The same with an enforced range.
NumericEdit* MakeRangedEdit(QWidget* parent, const char* name, const QString& pattern, double minimum,
                            double maximum, bool integers = false);
// A read-only result box (tooltip-coloured), out of the Tab chain: the user never types there.
NumericEdit* MakeResultEdit(QWidget* parent, const char* name, const QString& pattern);
// A label that gives the focus to its control (a click on it, and screen readers, find the box).
QLabel* MakeLabel(QWidget* parent, const QString& text, QWidget* buddy = nullptr);
// A status or error label; `error` shows it in the error colour.
QLabel* MakeStatusLabel(QWidget* parent, const char* name, bool error = false);

} // namespace stumpex
