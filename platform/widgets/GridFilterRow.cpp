#include "platform/widgets/GridFilterRow.h"

#include "platform/widgets/GridHeader.h"

#include <QEvent>
#include <QKeyEvent>
#include <QLineEdit>

namespace stumpex {

GridFilterRow::GridFilterRow(GridHeader* header) : QWidget(header), FHeader(header)
{
    setAutoFillBackground(true);
    connect(header, &QHeaderView::sectionResized, this, &GridFilterRow::Relayout);
    connect(header, &QHeaderView::sectionMoved, this, &GridFilterRow::Relayout);
    connect(header, &QHeaderView::geometriesChanged, this, &GridFilterRow::Relayout);
    connect(header, &QHeaderView::sectionCountChanged, this, [this] {
        SyncEditors();
        Relayout();
    });
    header->installEventFilter(this);
    SyncEditors();
}

int GridFilterRow::PreferredHeight() const
{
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
    if (column < 0 || column >= static_cast<int>(FEditors.size()))
        return nullptr;
    return FEditors[static_cast<std::size_t>(column)];
}

void GridFilterRow::SyncEditors()
{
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
        editor->installEventFilter(this);
        connect(editor, &QLineEdit::textChanged, this,
                [this, column](const QString& text) { emit FilterChanged(column, text); });
        editor->show();
        FEditors.push_back(editor);
    }
}

void GridFilterRow::Relayout()
{
    const int band = FHeader->BandHeight();
    setGeometry(0, FHeader->height() - band, FHeader->width(), band);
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
    if (watched == FHeader && event->type() == QEvent::Resize) {
        Relayout();
    } else if (event->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape) {
        // Escape empties a filled filter cell; on an empty one it goes on to the dialog, if any.
        auto* editor = qobject_cast<QLineEdit*>(watched);
        if (editor && !editor->text().isEmpty()) {
            editor->clear();
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

} // namespace stumpex
