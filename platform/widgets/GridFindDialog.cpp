/*
 * Asks for the search settings of a grid and checks a cell against them. The dialog fills its
 * controls from a GridFindOptions and a list of column numbers with titles, and Options reads them
 * back into the same structure. "Find next" only emits FindNextRequested and leaves the dialog
 * open; Close rejects it. GridFindMatches is the test the search applies to each cell's text.
 */
#include "platform/widgets/GridFindDialog.h"

#include "platform/widgets/DialogFrame.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>

namespace stumpex {

bool GridFindMatches(const GridFindOptions& options, const QString& cellText)
{
    // Empty search text never matches, matching the disabled find button.
    if (options.Text.isEmpty())
        return false;
    const Qt::CaseSensitivity sensitivity = options.MatchCase ? Qt::CaseSensitive : Qt::CaseInsensitive;
    if (options.WholeCell)
        return cellText.compare(options.Text, sensitivity) == 0;
    // For example, "сум" matches a cell "Сумма" when case is ignored as a part of its text, but
    // not with WholeCell set, where the whole cell must compare equal.
    return cellText.contains(options.Text, sensitivity);
}

GridFindDialog::GridFindDialog(const std::vector<std::pair<int, QString>>& columns,
                               const GridFindOptions& options, QWidget* parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("GridFindDialog"));
    setWindowTitle(QStringLiteral("Поиск"));
    SetDialogFrame(this);

    TextEdit = new QLineEdit(options.Text, this);
    TextEdit->setObjectName(QStringLiteral("FindTextEdit"));
    TextEdit->setMinimumWidth(220);

    ColumnBox = new QComboBox(this);
    ColumnBox->setObjectName(QStringLiteral("FindColumnBox"));
    // The item data -1 stands for all columns; Options returns it unchanged in Column.
    ColumnBox->addItem(QStringLiteral("Все столбцы"), -1);
    for (const auto& [column, title] : columns)
        ColumnBox->addItem(title, column);
    // findData gives -1 for a column that is not in the list, and std::max turns that into index
    // 0, the "all columns" item. The direction box below uses the same fallback, which gives
    // "Down".
    ColumnBox->setCurrentIndex(std::max(ColumnBox->findData(options.Column), 0));

    DirectionBox = new QComboBox(this);
    DirectionBox->setObjectName(QStringLiteral("FindDirectionBox"));
    DirectionBox->addItem(QStringLiteral("Вниз"), static_cast<int>(FindDirection::Down));
    DirectionBox->addItem(QStringLiteral("Вверх"), static_cast<int>(FindDirection::Up));
    DirectionBox->addItem(QStringLiteral("Везде"), static_cast<int>(FindDirection::All));
    DirectionBox->setCurrentIndex(std::max(DirectionBox->findData(static_cast<int>(options.Direction)), 0));

    MatchCaseBox = new QCheckBox(QStringLiteral("Учитывать регистр"), this);
    MatchCaseBox->setObjectName(QStringLiteral("FindMatchCaseBox"));
    MatchCaseBox->setChecked(options.MatchCase);
    WholeCellBox = new QCheckBox(QStringLiteral("Ячейка целиком"), this);
    WholeCellBox->setObjectName(QStringLiteral("FindWholeCellBox"));
    WholeCellBox->setChecked(options.WholeCell);

    auto* buttons = new QDialogButtonBox(this);
    // ActionRole buttons neither accept nor reject the dialog, so it stays open between searches.
    // Because it is the default button, Enter runs the next search.
    FindButton = buttons->addButton(QStringLiteral("Найти далее"), QDialogButtonBox::ActionRole);
    FindButton->setObjectName(QStringLiteral("FindNextButton"));
    FindButton->setDefault(true);
    CloseButton = buttons->addButton(QStringLiteral("Закрыть"), QDialogButtonBox::RejectRole);
    CloseButton->setObjectName(QStringLiteral("FindCloseButton"));

    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("Найти:"), TextEdit);
    form->addRow(QStringLiteral("Столбец:"), ColumnBox);
    form->addRow(QStringLiteral("Направление:"), DirectionBox);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(MatchCaseBox);
    layout->addWidget(WholeCellBox);
    layout->addWidget(buttons);
    // A fixed-size constraint keeps the dialog at its layout's size hint, so the user cannot
    // resize it.
    layout->setSizeConstraint(QLayout::SetFixedSize);

    // The lambda runs once now, so a dialog opened with empty text starts with the button
    // disabled.
    const auto updateButton = [this] { FindButton->setEnabled(!TextEdit->text().isEmpty()); };
    connect(TextEdit, &QLineEdit::textChanged, this, updateButton);
    updateButton();
    connect(FindButton, &QPushButton::clicked, this, &GridFindDialog::FindNextRequested);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
}

GridFindOptions GridFindDialog::Options() const
{
    GridFindOptions options;
    options.Text = TextEdit->text();
    options.Column = ColumnBox->currentData().toInt();
    options.MatchCase = MatchCaseBox->isChecked();
    options.WholeCell = WholeCellBox->isChecked();
    // The direction travels as the enum's int in the item data and is cast back here.
    options.Direction = static_cast<FindDirection>(DirectionBox->currentData().toInt());
    return options;
}

} // namespace stumpex
