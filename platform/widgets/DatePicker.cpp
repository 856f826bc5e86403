#include "platform/widgets/DatePicker.h"

#include "platform/text/DateText.h"

#include <QEvent>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QSignalBlocker>

#include <algorithm>
#include <utility>

namespace stumpex {

DatePicker::DatePicker(QWidget* parent) : QDateEdit(parent)
{
    setCalendarPopup(true);
    setDisplayFormat(ShortDateFormat(locale()));
    // Day numbers of the documents start at 30.12.1899.
    setMinimumDate(QDate(1899, 12, 30));
    setMaximumDate(QDate(9999, 12, 31));
    setDate(QDate::currentDate());
    FShownDate = date();
    connect(this, &QDateEdit::dateChanged, this, [this](const QDate& shown) {
        if (!FSetting)
            FNoDate = false;
        // Enter makes the box tell its date again, changed or not: only a change is an entry.
        if (shown != std::exchange(FShownDate, shown))
            emit EntryAccepted();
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

bool DatePicker::FixedWidthFormat() const
{
    // Two-digit days and months and four-digit years between separators: every digit has its
    // place, and typing can go over them one by one.
    QString rest = displayFormat();
    for (const char* part : {"dd", "MM", "yyyy"}) {
        if (rest.count(QLatin1String(part)) != 1)
            return false;
        rest.remove(QLatin1String(part));
    }
    for (const QChar c : rest)
        if (c.isLetterOrNumber() || c == u'\'')
            return false;
    return true;
}

void DatePicker::ShowTyped(const QString& text, int caret)
{
    // Neither the box's validator nor its reading of the text may see it: both would move a day
    // the month lacks to the month's last.
    QLineEdit* line = lineEdit();
    const QSignalBlocker quiet(line);
    const QValidator* validator = line->validator();
    line->setValidator(nullptr);
    line->setText(text);
    line->setValidator(validator);
    line->setCursorPosition(caret);
}

void DatePicker::keyPressEvent(QKeyEvent* event)
{
    const QString typed = event->text();
    const bool digit = typed.size() == 1 && typed.front().isDigit() && typed.front().unicode() < 128 &&
                       !(event->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier));
    if (digit && FixedWidthFormat()) {
        // The digit goes over the one at the caret, wherever it stands, and the caret moves on to
        // the next digit: day, month and year fill in turn. A date that does not exist yet (a day
        // typed before its month) is held as typed until the entry ends.
        QLineEdit* line = lineEdit();
        if (!FTyping) {
            FTyping = true;
            FEntryDate = Date(); // no date when the box had none
        }
        QString text = line->text();
        qsizetype at = line->hasSelectedText() ? line->selectionStart() : line->cursorPosition();
        while (at < text.size() && !text[at].isDigit())
            ++at;
        if (at < text.size()) {
            text[at] = typed.front();
            ++at;
            while (at < text.size() && !text[at].isDigit())
                ++at;
            TakeTyped(text, static_cast<int>(at));
        }
        event->accept();
        return;
    }
    const bool separator = typed.size() == 1 && typed.front().isPrint() && !typed.front().isLetterOrNumber() &&
                           !(event->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier));
    if (separator && FixedWidthFormat()) {
        // A date is written with its separators ("15.03.2025"): one typed ends the part of the
        // date being typed and goes on to the next part; it never leaves the box.
        TypeSeparator();
        event->accept();
        return;
    }
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter)
        SettleTyped();
    QDateEdit::keyPressEvent(event);
}

void DatePicker::TypeSeparator()
{
    QLineEdit* line = lineEdit();
    QString text = line->text();
    qsizetype at = line->hasSelectedText() ? line->selectionStart() : line->cursorPosition();
    at = std::clamp<qsizetype>(at, 0, text.size());
    // Right after a separator (where the caret lands once a part is typed whole) the separator
    // typed is the one standing there: nothing moves.
    if (at == 0 || !text[at - 1].isDigit())
        return;
    qsizetype start = at;
    while (start > 0 && text[start - 1].isDigit())
        --start;
    qsizetype end = at;
    while (end < text.size() && text[end].isDigit())
        ++end;
    if (end >= text.size())
        return; // the year is the last part: there is none to go on to
    if (!FTyping) {
        FTyping = true;
        FEntryDate = Date();
    }
    // The digits typed of the part so far are the whole part: "1." is the first, not the tenth.
    const QString digits = text.mid(start, at - start);
    text.replace(start, end - start, QString(end - at, u'0') + digits);
    qsizetype next = end;
    while (next < text.size() && !text[next].isDigit())
        ++next;
    TakeTyped(text, static_cast<int>(next));
}

void DatePicker::TakeTyped(const QString& text, int caret)
{
    // The box's own reading of its text would mend a date that does not exist yet (a day typed
    // before its month): the text is shown as typed, and taken only once it is a date.
    ShowTyped(text, caret);
    const QDate date = QDate::fromString(text, displayFormat());
    if (date.isValid() && date >= minimumDate() && date <= maximumDate()) {
        setDate(date);
        ShowTyped(text, caret);
    }
}

void DatePicker::focusOutEvent(QFocusEvent* event)
{
    if (event->reason() != Qt::PopupFocusReason)
        SettleTyped();
    QDateEdit::focusOutEvent(event);
}

QString DatePicker::Title() const
{
    QString title = accessibleName().trimmed();
    while (title.endsWith(u':'))
        title.chop(1);
    return title.trimmed();
}

void DatePicker::SettleTyped()
{
    const bool typing = std::exchange(FTyping, false);
    const QString typed = lineEdit()->text();
    const QDate parsed = QDate::fromString(typed, displayFormat());
    if (parsed.isValid() && parsed >= minimumDate() && parsed <= maximumDate())
        return;
    if (typed == textFromDateTime(date().startOfDay()))
        return;
    // The date the box had before the entry stays; the text typed is taken back.
    const QDate kept = typing ? FEntryDate : Date();
    SetDate(kept);
    const QString held = textFromDateTime(date().startOfDay());
    ShowTyped(held, 0);
    const QString where = Title().isEmpty() ? QStringLiteral("Даты") : QStringLiteral("В поле «%1» даты").arg(Title());
    const QString what = kept.isValid() ? QStringLiteral("оставлена %1").arg(held) : QStringLiteral("дата не введена");
    emit EntryChanged(QStringLiteral("%1 «%2» не существует: %3.").arg(where, typed, what));
}

bool DatePicker::focusNextPrevChild(bool next)
{
    return QWidget::focusNextPrevChild(next);
}

} // namespace stumpex
