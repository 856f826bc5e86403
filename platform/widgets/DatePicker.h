#pragma once

#include <QDate>
#include <QDateEdit>

namespace stumpex {

// The date box of the dialogs: the locale's short date with a four-digit year and a calendar
// that drops down. It can be given no date (a record that never had one); it then reads back
// as no date until the user picks one, so an untouched box never invents a day.
//
// Digits typed fill the day, the month and the year in turn from the part of the date the caret
// stands in, without selecting it first; a separator typed ends a part ("1.3.2025" is 01.03.2025)
// and never leaves the box. A date that does not exist (31.02.2024) is refused when
// the entry ends: the box keeps the date it had and says so in EntryChanged, never moving the day.
class DatePicker : public QDateEdit
{
    Q_OBJECT

public:
    explicit DatePicker(QWidget* parent = nullptr);

    void SetDate(const QDate& date);
    QDate Date() const;

signals:
    // A typed date was refused as the entry ended; the text says which and what the box kept.
    void EntryChanged(const QString& note);
    // Another date came into the box: typed, picked from the calendar or set.
    void EntryAccepted();

protected:
    void changeEvent(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    // Tab leaves the box, as in every other field; the day, month and year are stepped through
    // with the arrow keys or by typing.
    bool focusNextPrevChild(bool next) override;

private:
    // A separator typed: the part of the date at the caret ends (its digits typed so far are the
    // whole part, zeros before them) and the caret goes on to the next part.
    void TypeSeparator();
    // Ends an entry: a typed text that is no date is refused and the date the box had is shown.
    void SettleTyped();
    // The display format gives every digit a place of its own (dd.MM.yyyy).
    bool FixedWidthFormat() const;
    // Shows a text as typed, a date or not, with the caret at its place.
    void ShowTyped(const QString& text, int caret);
    // Shows a text as typed and takes it as the box's date when it is one.
    void TakeTyped(const QString& text, int caret);
    QString Title() const;

    bool FNoDate = false;
    bool FSetting = false;
    bool FTyping = false; // digits are being typed over the date
    QDate FEntryDate;     // the date the box had when they began
    QDate FShownDate;     // the date the box last told of
};

} // namespace stumpex
