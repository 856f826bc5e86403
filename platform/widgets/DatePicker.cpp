#include "platform/widgets/DatePicker.h"

#include "platform/text/DateText.h"

#include <QEvent>

namespace stumpex {

DatePicker::DatePicker(QWidget* parent) : QDateEdit(parent)
{
    setCalendarPopup(true);
    setDisplayFormat(ShortDateFormat(locale()));
    // Day numbers of the documents start at 30.12.1899.
    setMinimumDate(QDate(1899, 12, 30));
    setMaximumDate(QDate(9999, 12, 31));
    setDate(QDate::currentDate());
    connect(this, &QDateEdit::dateChanged, this, [this] {
        if (!FSetting)
            FNoDate = false;
    });
}

void DatePicker::SetDate(const QDate& date)
{
    FSetting = true;
    FNoDate = !date.isValid();
    setDate(date.isValid() ? date : QDate::currentDate());
    FSetting = false;
}

QDate DatePicker::Date() const
{
    return FNoDate ? QDate() : date();
}

void DatePicker::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::LocaleChange)
        setDisplayFormat(ShortDateFormat(locale()));
    QDateEdit::changeEvent(event);
}

bool DatePicker::focusNextPrevChild(bool next)
{
    return QWidget::focusNextPrevChild(next);
}

} // namespace stumpex
