/*
 * Runs a one-line text dialog: the constructor lays out a labelled edit, a status line and OK and
 * Cancel, and ShowSimpleProperty drives it in a fixed order of limit, caption and text, modal run,
 * then read-back. SetMaxLength swaps the entry guard on the edit and sends that guard's notes to
 * the status line.
 */
#include "SimpleProperty.h"
#include "platform/widgets/TextFromStart.h"

#include "platform/widgets/DialogFrame.h"
#include "platform/widgets/TextEntryGuard.h"
#include "ui/DialogControls.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace stumpex {

TFormSimpleProperty::TFormSimpleProperty(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("FormSimpleProperty"));
    SetDialogFrame(this);

    ValueEdit = new QLineEdit(this);
    ValueEdit->setObjectName(QStringLiteral("ValueEdit"));
    auto* valueLabel = MakeLabel(this, QStringLiteral("Название:"), ValueEdit);
    EntryStatusL = MakeEntryStatusLine(this);
    // The edit is guarded from the start with no length limit, so a dialog used without
    // ShowSimpleProperty still reports refused entries on its status line.
    SetMaxLength(0);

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
    layout->addWidget(EntryStatusL);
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

void TFormSimpleProperty::SetMaxLength(int maxLength)
{
    // One guard per edit: the old one is deleted before the new one is attached, so a second call
    // replaces the limit instead of stacking guards, and Qt drops the old guard's connection to
    // the status line with it.
    if (TextEntryGuard* old = TextEntryGuard::Of(ValueEdit))
        delete old;
    TextEntryGuard* guard = TextEntryGuard::Guard(ValueEdit, maxLength);
    connect(guard, &TextEntryGuard::EntryNote, EntryStatusL, &QLabel::setText);
}

bool ShowSimpleProperty(int AType, QString& AValue, QWidget* parent, int maxLength)
{
    TFormSimpleProperty dialog(parent);
    // The limit goes in before Setvalue puts the proposed text into the edit, the order the header
    // asks for.
    dialog.SetMaxLength(maxLength);
    dialog.Setvalue(AType, AValue);
    // Cancel, Escape or closing the window all end without Accepted, so AValue keeps the caller's
    // text.
    if (dialog.exec() != QDialog::Accepted)
        return false;
    dialog.GetValue(AValue);
    return true;
}

} // namespace stumpex
