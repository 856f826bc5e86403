#include "platform/widgets/GridFooter.h"

#include "platform/values/Error.h"
#include "platform/sheet/GridColumnsModel.h"
#include "platform/values/Money.h"
#include "platform/text/NumberFormat.h"

#include <QAbstractProxyModel>
#include <QHeaderView>
#include <QPainter>
#include <QScrollBar>
#include <QTableView>

namespace stumpex {

namespace {

constexpr int TextMargin = 3;

} // namespace

GridFooter::GridFooter(QTableView* view, GridColumnsModel* columns, QAbstractProxyModel* shownRows,
                       QWidget* parent)
    : QWidget(parent), FView(view), FColumns(columns), FShownRows(shownRows)
{
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    const auto repaint = [this] { update(); };
    QHeaderView* header = view->horizontalHeader();
    connect(header, &QHeaderView::sectionResized, this, repaint);
    connect(header, &QHeaderView::sectionMoved, this, repaint);
    connect(header, &QHeaderView::sectionCountChanged, this, repaint);
    connect(header, &QHeaderView::geometriesChanged, this, repaint);
    connect(view->horizontalScrollBar(), &QScrollBar::valueChanged, this, repaint);

    const auto invalidate = [this] { Invalidate(); };
    for (QAbstractItemModel* model : {static_cast<QAbstractItemModel*>(columns),
                                      static_cast<QAbstractItemModel*>(shownRows)}) {
        connect(model, &QAbstractItemModel::modelReset, this, invalidate);
        connect(model, &QAbstractItemModel::rowsInserted, this, invalidate);
        connect(model, &QAbstractItemModel::rowsRemoved, this, invalidate);
        connect(model, &QAbstractItemModel::dataChanged, this, invalidate);
        connect(model, &QAbstractItemModel::layoutChanged, this, invalidate);
    }
}

void GridFooter::Invalidate()
{
    FDirty = true;
    update();
}

QString GridFooter::Text(int column) const
{
    Recalculate();
    if (column < 0 || column >= static_cast<int>(FTexts.size()))
        return {};
    return FTexts[static_cast<std::size_t>(column)];
}

void GridFooter::Recalculate() const
{
    if (!FDirty)
        return;
    FTexts.assign(static_cast<std::size_t>(FColumns->columnCount()), QString());
    for (int column = 0; column < FColumns->columnCount(); ++column) {
        if (FColumns->Column(column).Footer == FooterKind::Sum)
            FTexts[static_cast<std::size_t>(column)] = SumText(column);
    }
    FDirty = false;
}

QString GridFooter::SumText(int column) const
{
    Money money;
    double real = 0;
    bool anyMoney = false;
    bool anyOther = false;
    const int rows = FShownRows->rowCount();
    for (int shown = 0; shown < rows; ++shown) {
        const int row = FShownRows->mapToSource(FShownRows->index(shown, 0)).row();
        const QVariant value = FColumns->Value(row, column);
        if (IsGridMoney(value)) {
            try {
                money += value.value<Money>();
            } catch (const Error&) {
                return QStringLiteral("переполнение");
            }
            anyMoney = true;
        } else if (IsGridNumber(value)) {
            real += value.toDouble();
            anyOther = true;
        }
    }

    const GridColumn& definition = FColumns->Column(column);
    const QString& format =
        definition.FooterFormat.isEmpty() ? definition.DisplayFormat : definition.FooterFormat;
    if (anyMoney && !anyOther)
        return FormatPattern(money, format.isEmpty() ? QStringLiteral("0.####") : format);
    const double sum = real + money.ToDouble();
    return format.isEmpty() ? FormatGeneral(sum) : FormatPattern(static_cast<long double>(sum), format);
}

int GridFooter::Origin() const
{
    const QWidget* top = window();
    return mapFrom(top, FView->viewport()->mapTo(top, QPoint(0, 0))).x();
}

QRect GridFooter::CellRect(int column) const
{
    const QHeaderView* header = FView->horizontalHeader();
    if (column < 0 || column >= header->count() || header->isSectionHidden(column))
        return {};
    return QRect(Origin() + header->sectionViewportPosition(column), 0, header->sectionSize(column),
                 height());
}

QSize GridFooter::sizeHint() const
{
    return QSize(100, fontMetrics().height() + 2 * TextMargin);
}

void GridFooter::paintEvent(QPaintEvent*)
{
    Recalculate();
    QPainter painter(this);
    painter.fillRect(rect(), palette().button());
    painter.setPen(palette().color(QPalette::Mid));
    painter.drawLine(0, 0, width() - 1, 0);
    painter.drawLine(0, height() - 1, width() - 1, height() - 1);

    // Cells are drawn only where the rows are, as the view clips its columns.
    const int origin = Origin();
    painter.setClipRect(QRect(origin, 0, FView->viewport()->width(), height()));
    const QHeaderView* header = FView->horizontalHeader();
    for (int column = 0; column < header->count(); ++column) {
        const QRect cell = CellRect(column);
        if (cell.isEmpty())
            continue;
        painter.setPen(palette().color(QPalette::Mid));
        painter.drawLine(cell.right(), 0, cell.right(), height() - 1);
        const QString text = Text(column);
        if (text.isEmpty())
            continue;
        const QRect place = cell.adjusted(TextMargin, 0, -TextMargin, 0);
        painter.setPen(palette().color(QPalette::ButtonText));
        painter.drawText(place, Qt::AlignRight | Qt::AlignVCenter,
                         fontMetrics().elidedText(text, Qt::ElideRight, place.width()));
    }
}

} // namespace stumpex
