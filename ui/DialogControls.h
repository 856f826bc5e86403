#pragma once

#include <QObject>
#include <QPointer>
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
// The box takes the label's text as its accessible name, which also names it in the status line.
QLabel* MakeLabel(QWidget* parent, const QString& text, QWidget* buddy = nullptr);
// A label's text as the name of its field: without access marks and the closing colon.
QString FieldTitle(const QString& labelText);
// A status or error label; `error` shows it in the error colour.
QLabel* MakeStatusLabel(QWidget* parent, const char* name, bool error = false);

// The status line of a dialog: says what was done with an entry that the dialog could not take as
// it was (a character refused, a text cut to its field, a number brought to a limit, a date that
// does not exist). It keeps room for two lines when empty, so the dialog never changes its height.
QLabel* MakeEntryStatusLine(QWidget* parent);
// What a dialog's status line says, and when it must be read before the dialog closes. Every note
// of the dialog's boxes found when it is made (numeric boxes, date boxes, guarded text boxes) is
// shown in the line. A box that replaces an entry as the focus leaves it (a number brought to a
// limit, a date that does not exist) may do so because OK was pressed: the change would go unseen
// as the dialog closes. Until the user goes on to another box, OK then keeps the dialog open once.
// A note about a replaced entry goes once that box takes an entry as typed: it is no longer true.
class EntryStatus : public QObject
{
public:
    EntryStatus(QWidget* dialog, QLabel* statusLine);

    // For the dialog's accept(), first: true (once) while a change of an entry is unread.
    bool HoldsClosing();
    // A new showing: the line is empty, nothing is held.
    void Clear();
    // A note of the dialog's own about what it will store (not a replaced entry): shown until the
    // dialog withdraws it or another note takes the line.
    void Say(QObject* subject, const QString& note);
    void Withdraw(QObject* subject);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QLabel* FLine;
    bool FUnread = false;
    // The box whose replaced entry the line speaks of; the line goes when it takes a good one.
    QPointer<QObject> FSubject;
    // A key the subject refused in the entry being typed: the entry's end leaves that note up.
    bool FRefusedInEntry = false;
};

} // namespace stumpex
