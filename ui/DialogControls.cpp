#include "ui/DialogControls.h"

#include "platform/widgets/DatePicker.h"
#include "platform/widgets/NumericEdit.h"
#include "platform/widgets/TextEntryGuard.h"

#include <QLabel>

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
    line->setTextFormat(Qt::PlainText);
    return line;
}

void ShowEntryNotes(QWidget* dialog, QLabel* statusLine)
{
    const auto show = [statusLine](const QString& note) { statusLine->setText(note); };
    for (NumericEdit* box : dialog->findChildren<NumericEdit*>())
        QObject::connect(box, &NumericEdit::EntryNote, statusLine, show);
    for (DatePicker* box : dialog->findChildren<DatePicker*>())
        QObject::connect(box, &DatePicker::EntryNote, statusLine, show);
    for (TextEntryGuard* guard : dialog->findChildren<TextEntryGuard*>())
        QObject::connect(guard, &TextEntryGuard::EntryNote, statusLine, show);
}

} // namespace stumpex
