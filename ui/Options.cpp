#include "ui/Options.h"

#include "config/StxOptions.h"
#include "platform/widgets/TextFromStart.h"
#include "platform/widgets/DialogFrame.h"

#include <QComboBox>
#include <QFormLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace stumpex {

TFormOptions::TFormOptions(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("FormOptions"));
    setWindowTitle(QStringLiteral("Параметры"));
    SetDialogFrame(this);

    TaxesBox = new QComboBox(this);
    TaxesBox->setObjectName(QStringLiteral("TaxesBox"));
    TaxesBox->setEditable(false);
    // Display names can be long; the list should show them whole rather than the dialog be narrow.
    TaxesBox->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    TaxesBox->setMinimumWidth(220);
    auto* taxesLabel = new QLabel(QStringLiteral("Таксы:"), this);
    taxesLabel->setBuddy(TaxesBox);

    auto* okButton = new QPushButton(QStringLiteral("ОК"), this);
    okButton->setObjectName(QStringLiteral("OkBtn"));
    okButton->setDefault(true);
    auto* cancelButton = new QPushButton(QStringLiteral("Отмена"), this);
    cancelButton->setObjectName(QStringLiteral("CancelBtn"));
    connect(okButton, &QPushButton::clicked, this, &QDialog::accept);
    connect(cancelButton, &QPushButton::clicked, this, &QDialog::reject);

    auto* form = new QFormLayout;
    form->addRow(taxesLabel, TaxesBox);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(okButton);
    buttons->addWidget(cancelButton);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addStretch();
    layout->addLayout(buttons);
    // A fixed-size dialog: the size its contents need, no resizing by the user.
    layout->setSizeConstraint(QLayout::SetFixedSize);

    ShowTextsFromStart(*this);
    TaxesBox->setFocus();
}

void TFormOptions::SetValue(const TStxOptions& AOptions)
{
    TaxesBox->clear();
    for (const QString& line : AOptions.TaxesList())
        TaxesBox->addItem(TStxOptions::DisplayName(line));
    int selected = -1;
    for (int i = 0; i < TaxesBox->count(); ++i) {
        if (QString::compare(TaxesBox->itemText(i), AOptions.TaxesSelected(), Qt::CaseInsensitive) == 0) {
            selected = i;
            break;
        }
    }
    // Adding items selects the first one; a choice that names no table must show no selection.
    TaxesBox->setCurrentIndex(selected);
}

void TFormOptions::GetValue(TStxOptions& AOptions) const
{
    AOptions.SetTaxesSelected(TaxesBox->currentIndex() >= 0 ? TaxesBox->currentText() : QString());
}

bool ShowOptions(TStxOptions& AOptions, const QString& AIniFile)
{
    TFormOptions dialog;
    dialog.SetValue(AOptions);
    if (dialog.exec() != QDialog::Accepted)
        return false;
    dialog.GetValue(AOptions);
    AOptions.SaveToFile(AIniFile);
    return true;
}

} // namespace stumpex
