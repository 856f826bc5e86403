#include "ui/DialogControls.h"

#include "platform/widgets/DatePicker.h"
#include "platform/widgets/NumericEdit.h"
#include "platform/widgets/TextEntryGuard.h"

#include <QAbstractButton>
#include <QEvent>
#include <QLabel>

#include <utility>

namespace stumpex {

NumericEdit* MakeNumericEdit(QWidget* parent, const char* name, const QString& pattern, bool integers)
{
    auto* box = new NumericEdit(parent);
    box->setObjectName(QString::fromLatin1(name));
    box->SetIntegersOnly(integers);
    box->SetDisplayFormat(pattern);
    // No figure of the program is negative: volumes, prices, rates, years, ages, coefficients.
    box->SetNegativesAllowed(false);
    box->setMinimumWidth(box->fontMetrics().horizontalAdvance(QStringLiteral("0000000000,00")));
    return box;
}

NumericEdit* MakeRangedEdit(QWidget* parent, const char* name, const QString& pattern, double minimum,
                            double maximum, bool integers)
{
    NumericEdit* box = MakeNumericEdit(parent, name, pattern, integers);
    box->SetRange(minimum, maximum);
    return box;
}

NumericEdit* MakeResultEdit(QWidget* parent, const char* name, const QString& pattern)
{
    NumericEdit* box = MakeNumericEdit(parent, name, pattern);
    box->SetResultBox();
    box->setFocusPolicy(Qt::ClickFocus);
    return box;
}

QLabel* MakeLabel(QWidget* parent, const QString& text, QWidget* buddy)
{
    auto* label = new QLabel(text, parent);
    if (buddy) {
        label->setBuddy(buddy);
        // The label names the box for screen readers and in the notes of the status line.
        if (buddy->accessibleName().isEmpty())
            buddy->setAccessibleName(FieldTitle(text));
    }
    return label;
}

QString FieldTitle(const QString& labelText)
{
    QString title = labelText;
    title.remove(u'&');
    title = title.trimmed();
    while (title.endsWith(u':'))
        title.chop(1);
    return title.trimmed();
}

QLabel* MakeStatusLabel(QWidget* parent, const char* name, bool error)
{
    auto* label = new QLabel(parent);
    label->setObjectName(QString::fromLatin1(name));
    // A status names what the user typed, a catalog's names, a rate table: shown as it is.
    label->setTextFormat(Qt::PlainText);
    if (error) {
        label->setStyleSheet(QStringLiteral("color: #b00000;"));
        label->setWordWrap(true);
    }
    return label;
}

QLabel* MakeEntryStatusLine(QWidget* parent)
{
    QLabel* line = MakeStatusLabel(parent, "EntryStatusL", true);
    line->setMinimumHeight(line->fontMetrics().lineSpacing() * 2);
    line->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    return line;
}

EntryStatus::EntryStatus(QWidget* dialog, QLabel* statusLine) : QObject(dialog), FLine(statusLine)
{
    const auto show = [this](const QString& note) {
        FLine->setText(note);
        FSubject = nullptr;
    };
    const auto change = [this](QObject* box, const QString& note) {
        FLine->setText(note);
        FSubject = box;
        FRefusedInEntry = false;
        FUnread = true;
    };
    // A note about an entry goes once that box takes an entry as typed: it is no longer true. The
    // entry in which a key was refused ends with the note still up: it tells what was left out.
    const auto corrected = [this](QObject* box) {
        if (FSubject && FSubject == box && !FRefusedInEntry)
            Clear();
    };
    // A key a box refused is told until the box takes a later entry as typed.
    const auto refused = [this](QObject* box, const QString& note) {
        FLine->setText(note);
        FSubject = box;
        FRefusedInEntry = true;
    };
    for (NumericEdit* box : dialog->findChildren<NumericEdit*>()) {
        connect(box, &NumericEdit::EntryNote, this, [box, refused](const QString& note) { refused(box, note); });
        connect(box, &NumericEdit::EntryChanged, this, [box, change](const QString& note) { change(box, note); });
        connect(box, &NumericEdit::EntryAccepted, this, [box, corrected] { corrected(box); });
    }
    for (DatePicker* box : dialog->findChildren<DatePicker*>()) {
        connect(box, &DatePicker::EntryChanged, this, [box, change](const QString& note) { change(box, note); });
        connect(box, &DatePicker::EntryAccepted, this, [box, corrected] { corrected(box); });
    }
    for (TextEntryGuard* guard : dialog->findChildren<TextEntryGuard*>())
        connect(guard, &TextEntryGuard::EntryNote, this, show);
    // Going on to another box is reading on; going to a button is not.
    for (QWidget* widget : dialog->findChildren<QWidget*>()) {
        if (widget->focusPolicy() != Qt::NoFocus && !qobject_cast<QAbstractButton*>(widget))
            widget->installEventFilter(this);
    }
}

bool EntryStatus::HoldsClosing()
{
    return std::exchange(FUnread, false);
}

void EntryStatus::Clear()
{
    FLine->clear();
    FUnread = false;
    FSubject = nullptr;
    FRefusedInEntry = false;
}

void EntryStatus::Say(QObject* subject, const QString& note)
{
    FLine->setText(note);
    FSubject = subject;
    FRefusedInEntry = false;
}

void EntryStatus::Withdraw(QObject* subject)
{
    if (FSubject && FSubject == subject)
        Clear();
}

bool EntryStatus::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::FocusIn) {
        FUnread = false;
        // A new entry in the box a note is about.
        if (FSubject && watched == FSubject)
            FRefusedInEntry = false;
    }
    return QObject::eventFilter(watched, event);
}

} // namespace stumpex
