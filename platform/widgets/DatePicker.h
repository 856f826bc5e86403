#pragma once

#include <QDate>
#include <QDateEdit>

namespace stumpex {

// The date box of the dialogs: the locale's short date with a four-digit year and a calendar
// that drops down. It can be given no date (a record that never had one); it then reads back
// as no date until the user picks one, so an untouched box never invents a day.
class DatePicker : public QDateEdit
{
    Q_OBJECT

public:
    explicit DatePicker(QWidget* parent = nullptr);

    void SetDate(const QDate& date);
    QDate Date() const;

protected:
    void changeEvent(QEvent* event) override;
    // Tab leaves the box, as in every other field; the day, month and year are stepped through
    // with the arrow keys or by typing.
    bool focusNextPrevChild(bool next) override;

private:
    bool FNoDate = false;
    bool FSetting = false;
};

} // namespace stumpex
