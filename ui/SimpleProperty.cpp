#include "SimpleProperty.h"
#include "platform/widgets/TextFromStart.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace stumpex {

TFormSimpleProperty::TFormSimpleProperty(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("FormSimpleProperty"));

    ValueEdit = new QLineEdit(this);
    ValueEdit->setObjectName(QStringLiteral("ValueEdit"));
    auto* valueLabel = new QLabel(QStringLiteral("Название:"), this);
    valueLabel->setBuddy(ValueEdit);

    auto* okButton = new QPushButton(QStringLiteral("OK"), this);
    okButton->setObjectName(QStringLiteral("OKBtn"));
    okButton->setDefault(true);
    auto* cancelButton = new QPushButton(QStringLiteral("Отмена"), this);
    cancelButton->setObjectName(QStringLiteral("CancelBtn"));
    connect(okButton, &QPushButton::clicked, this, &QDialog::accept);
    connect(cancelButton, &QPushButton::clicked, this, &QDialog::reject);

    auto* valueRow = new QHBoxLayout;
    valueRow->addWidget(valueLabel);
    valueRow->addWidget(ValueEdit, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(okButton);
    buttons->addWidget(cancelButton);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(valueRow);
    layout->addStretch();
    layout->addLayout(buttons);
    // The designed size, grown only where the system's fonts need more; never resized by the user.
    setFixedSize(sizeHint().expandedTo(QSize(400, 117)));

    ShowTextsFromStart(*this);
    ValueEdit->setFocus();
}

void TFormSimpleProperty::Setvalue(int AType, const QString& AValue)
{
    setWindowTitle(AType == 0 ? QStringLiteral("Добавить") : QStringLiteral("Свойства"));
    ValueEdit->setText(AValue);
}

void TFormSimpleProperty::GetValue(QString& AValue) const
{
    AValue = ValueEdit->text();
}

bool ShowSimpleProperty(int AType, QString& AValue, QWidget* parent)
{
    TFormSimpleProperty dialog(parent);
    dialog.Setvalue(AType, AValue);
    if (dialog.exec() != QDialog::Accepted)
        return false;
    dialog.GetValue(AValue);
    return true;
}

} // namespace stumpex
