/*
 * Keeps one line edit per header section, indexed by logical column, in the band at the bottom of
 * the header. Column resizes, moves, geometry changes and header resizes all lead to Relayout; a
 * change in the section count first adds or drops edits through SyncEditors. The row filters key
 * presses on the header and on each edit, which gives the Escape, Tab and Enter handling.
 */
#include "platform/widgets/GridFilterRow.h"

#include "platform/widgets/GridHeader.h"

#include <QEvent>
#include <QKeyEvent>
#include <QLineEdit>

#include <algorithm>

namespace stumpex {

GridFilterRow::GridFilterRow(GridHeader* header) : QWidget(header), FHeader(header)
{
    setAutoFillBackground(true);
    // The row gets no geometry here; it is first placed when one of these signals or the header's
    // Resize event calls Relayout.
    connect(header, &QHeaderView::sectionResized, this, &GridFilterRow::Relayout);
    connect(header, &QHeaderView::sectionMoved, this, &GridFilterRow::Relayout);
    connect(header, &QHeaderView::geometriesChanged, this, &GridFilterRow::Relayout);
    // Edits are added or removed before the layout runs, so Relayout also places the new edits.
    connect(header, &QHeaderView::sectionCountChanged, this, [this] {
        SyncEditors();
        Relayout();
    });
    header->installEventFilter(this);
    SyncEditors();
}

int GridFilterRow::PreferredHeight() const
{
    // A throwaway edit with the row's font gives the height of one line edit, including its frame.
    QLineEdit probe;
    probe.setFont(font());
    return probe.sizeHint().height();
}

QString GridFilterRow::Text(int column) const
{
    const QLineEdit* editor = Editor(column);
    return editor ? editor->text() : QString();
}

void GridFilterRow::SetText(int column, const QString& text)
{
    if (QLineEdit* editor = Editor(column))
        editor->setText(text);
}

void GridFilterRow::Clear()
{
    for (QLineEdit* editor : FEditors)
        editor->clear();
}

QLineEdit* GridFilterRow::Editor(int column) const
{
    // Out-of-range columns give null, for example -1 or a column equal to the edit count, so Text
    // returns an empty string and SetText does nothing.
    if (column < 0 || column >= static_cast<int>(FEditors.size()))
        return nullptr;
    return FEditors[static_cast<std::size_t>(column)];
}

void GridFilterRow::SyncEditors()
{
    // Edits are only ever removed from and added at the back, so the edit at index i always
    // belongs to logical column i. Shrinking from 5 to 3 sections deletes the edits of columns 4
    // and 3, along with their text.
    const auto count = static_cast<std::size_t>(FHeader->count());
    while (FEditors.size() > count) {
        delete FEditors.back();
        FEditors.pop_back();
    }
    while (FEditors.size() < count) {
        const int column = static_cast<int>(FEditors.size());
        auto* editor = new QLineEdit(this);
        editor->setObjectName(QStringLiteral("FilterEdit%1").arg(column));
        editor->setToolTip(
            QStringLiteral("Отбор строк: часть текста ячейки или сравнение (>100, <=5, =0, <>0)"));
        // Tab goes from grid to grid, not through every filter cell: the row is reached with its
        // own key (DataGrid::FocusFilterRow) or a click.
        editor->setFocusPolicy(Qt::ClickFocus);
        editor->installEventFilter(this);
        // The column is captured by value. This stays correct because an edit's index never
        // changes while it lives.
        connect(editor, &QLineEdit::textChanged, this,
                [this, column](const QString& text) { emit FilterChanged(column, text); });
        editor->show();
        FEditors.push_back(editor);
    }
}

void GridFilterRow::FocusFirst()
{
    // The walk goes in visual order, so after columns are moved the focus lands in the leftmost
    // shown cell, not in logical column 0.
    for (int visual = 0; visual < FHeader->count(); ++visual) {
        const int column = FHeader->logicalIndex(visual);
        if (!FHeader->isSectionHidden(column) && column < static_cast<int>(FEditors.size())) {
            FEditors[static_cast<std::size_t>(column)]->setFocus(Qt::ShortcutFocusReason);
            return;
        }
    }
}

void GridFilterRow::StepFrom(QLineEdit* editor, int step)
{
    const auto found = std::find(FEditors.begin(), FEditors.end(), editor);
    if (found == FEditors.end())
        return;
    const int count = FHeader->count();
    int visual = FHeader->visualIndex(static_cast<int>(found - FEditors.begin()));
    for (int tried = 0; tried < count; ++tried) {
        // Adding count keeps the index non-negative while it wraps. With 5 sections, Tab from
        // visual 4 gives (4+1+5)%5=0 and Shift+Tab from visual 0 gives 4. After count tries the
        // walk is back at the starting cell.
        visual = (visual + step + count) % count;
        const int column = FHeader->logicalIndex(visual);
        if (!FHeader->isSectionHidden(column) && column < static_cast<int>(FEditors.size())) {
            FEditors[static_cast<std::size_t>(column)]->setFocus(Qt::TabFocusReason);
            return;
        }
    }
}

void GridFilterRow::Relayout()
{
    const int band = FHeader->BandHeight();
    setGeometry(0, FHeader->height() - band, FHeader->width(), band);
    // The viewport's x adds the header's left margin. sectionViewportPosition already subtracts
    // the scroll offset, so columns scrolled out of view get positions off the left edge.
    const int left = FHeader->viewport()->x();
    for (std::size_t i = 0; i < FEditors.size(); ++i) {
        QLineEdit* editor = FEditors[i];
        const int column = static_cast<int>(i);
        if (FHeader->isSectionHidden(column)) {
            editor->hide();
            continue;
        }
        editor->setGeometry(left + FHeader->sectionViewportPosition(column), 0, FHeader->sectionSize(column),
                            band);
        editor->show();
    }
}

bool GridFilterRow::eventFilter(QObject* watched, QEvent* event)
{
    // The Resize event is not consumed; it still reaches the header.
    if (watched == FHeader && event->type() == QEvent::Resize) {
        Relayout();
    } else if (event->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape) {
        // Escape empties a filled filter cell; on an empty one it goes on to the dialog, if any.
        auto* editor = qobject_cast<QLineEdit*>(watched);
        // Escape is checked before the general key branch, so an Escape in an empty cell falls
        // through to QWidget and is not taken as a row key.
        if (editor && !editor->text().isEmpty()) {
            editor->clear();
            return true;
        }
    } else if (event->type() == QEvent::KeyPress) {
        // Within the row, Tab and Shift+Tab step from cell to cell; Enter goes back to the rows.
        auto* editor = qobject_cast<QLineEdit*>(watched);
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (editor && (key == Qt::Key_Tab || key == Qt::Key_Backtab)) {
            StepFrom(editor, key == Qt::Key_Tab ? 1 : -1);
            // Tab is consumed so that the focus does not leave the row for the next widget.
            return true;
        }
        if (editor && (key == Qt::Key_Return || key == Qt::Key_Enter)) {
            emit LeaveRequested();
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

} // namespace stumpex
