/*
 * Asks for the name of a rate table file and refuses to close on a name it cannot accept. accept
 * asks TaxesNameProblem about the typed name: a non-empty complaint goes to the status line and
 * focus returns to the box, while an empty one closes the dialog as accepted. AskTaxesName runs
 * the dialog modally and turns a cancel into an empty string.
 */
#include "ui/TaxesNameDialog.h"

#include "config/PathFinder.h"
#include "config/TaxesTables.h"
#include "ui/DialogControls.h"
#include "platform/widgets/DialogFrame.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace stumpex {

// FOptions is kept as a reference, so the options must outlive the dialog; AskTaxesName meets this
// by keeping the dialog on its own stack.
TFormTaxesName::TFormTaxesName(const TStxOptions& AOptions, const QString& AFileName, QWidget* parent)
    : QDialog(parent), FOptions(AOptions), FFileName(AFileName)
{
    setObjectName(QStringLiteral("FormTaxesName"));
    setWindowTitle(QStringLiteral("Название таблицы такс"));
    SetDialogFrame(this);

    auto* fileL = new QLabel(this);
    fileL->setTextFormat(Qt::PlainText);
    fileL->setText(QStringLiteral("Файл: %1").arg(AFileName));
    NameEdit = new QLineEdit(SuggestTaxesName(AFileName), this);
    NameEdit->setObjectName(QStringLiteral("NameEdit"));
    NameEdit->setMinimumWidth(260);
    // The suggested name is selected, so typing replaces it at once.
    NameEdit->selectAll();
    StatusL = MakeStatusLabel(this, "NameStatusL", true);
    StatusL->setTextFormat(Qt::PlainText);
    // Room for a complaint of two lines from the start, so that one never squeezes the name box.
    StatusL->setMinimumHeight(StatusL->fontMetrics().lineSpacing() * 2);
    StatusL->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    // A corrected name takes the complaint away.
    connect(NameEdit, &QLineEdit::textEdited, StatusL, &QLabel::clear);

    auto* okButton = new QPushButton(QStringLiteral("ОК"), this);
    okButton->setObjectName(QStringLiteral("OkBtn"));
    okButton->setDefault(true);
    auto* cancelButton = new QPushButton(QStringLiteral("Отмена"), this);
    cancelButton->setObjectName(QStringLiteral("CancelBtn"));
    // OK goes to the accept override, so every way of accepting, including Enter on the default
    // button, is checked; Cancel skips the check.
    connect(okButton, &QPushButton::clicked, this, &TFormTaxesName::accept);
    connect(cancelButton, &QPushButton::clicked, this, &QDialog::reject);

    auto* form = new QFormLayout;
    form->addRow(fileL);
    form->addRow(MakeLabel(this, QStringLiteral("&Название:"), NameEdit), NameEdit);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(okButton);
    buttons->addWidget(cancelButton);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(StatusL);
    layout->addLayout(buttons);
    // The size its contents need: a longer complaint makes the dialog taller, never the box smaller.
    layout->setSizeConstraint(QLayout::SetFixedSize);
    NameEdit->setFocus();
}

QString TFormTaxesName::Name() const
{
    return NameEdit->text();
}

void TFormTaxesName::accept()
{
    const QString problem = TaxesNameProblem(FOptions, PathFinder, Name(), FFileName);
    if (!problem.isEmpty()) {
        StatusL->setText(problem);
        NameEdit->setFocus();
        return;
    }
    QDialog::accept();
}

QString AskTaxesName(const TStxOptions& AOptions, const QString& AFileName, QWidget* parent)
{
    TFormTaxesName dialog(AOptions, AFileName, parent);
    // Cancel, Escape and closing the window all give an empty result.
    if (dialog.exec() != QDialog::Accepted)
        return {};
    return dialog.Name();
}

} // namespace stumpex
