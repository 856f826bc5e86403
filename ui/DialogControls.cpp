#include "ui/DialogControls.h"

#include "platform/widgets/NumericEdit.h"

#include <QLabel>

namespace stumpex {

NumericEdit* MakeNumericEdit(QWidget* parent, const char* name, const QString& pattern, bool integers)
{
    auto* box = new NumericEdit(parent);
    box->setObjectName(QString::fromLatin1(name));
    box->SetIntegersOnly(integers);
    box->SetDisplayFormat(pattern);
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
    if (buddy)
        label->setBuddy(buddy);
    return label;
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

} // namespace stumpex
