/*
 * Draws a footer strip under a QTableView and keeps one cached text per column, summing the
 * columns whose footer is a sum over the rows the proxy shows. Header and scroll-bar signals only
 * repaint. Model resets, data and layout changes and row insertions mark every sum dirty, and
 * Recalculate rebuilds them lazily on the next Text or paint. Row removal takes two steps:
 * OnRowsGoing subtracts the departing rows while the proxy can still map them, and OnRowsGone
 * refreshes the texts of the sums that stayed exact. Painting places each header section onto the
 * footer through Origin, so the cells line up with the columns.
 */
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

// Horizontal padding inside each cell, and the vertical padding that sizeHint adds on each side of
// one text line.
constexpr int TextMargin = 3;

} // namespace

GridFooter::GridFooter(QTableView* view, GridColumnsModel* columns, QAbstractProxyModel* shownRows,
                       QWidget* parent)
    : QWidget(parent), FView(view), FColumns(columns), FShownRows(shownRows)
{
    // The fixed vertical policy keeps the footer at its sizeHint height whatever room the layout
    // offers.
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    // Resizing, moving and scrolling only shift cells and leave the cached sums valid, so these
    // signals just schedule a repaint.
    const auto repaint = [this] { update(); };
    QHeaderView* header = view->horizontalHeader();
    connect(header, &QHeaderView::sectionResized, this, repaint);
    connect(header, &QHeaderView::sectionMoved, this, repaint);
    connect(header, &QHeaderView::sectionCountChanged, this, repaint);
    connect(header, &QHeaderView::geometriesChanged, this, repaint);
    connect(view->horizontalScrollBar(), &QScrollBar::valueChanged, this, repaint);

    const auto invalidate = [this] { Invalidate(); };
    // A change in either the column data or the proxy's row set can change any sum, so both models
    // throw every sum away.
    for (QAbstractItemModel* model : {static_cast<QAbstractItemModel*>(columns),
                                      static_cast<QAbstractItemModel*>(shownRows)}) {
        connect(model, &QAbstractItemModel::modelReset, this, invalidate);
        connect(model, &QAbstractItemModel::dataChanged, this, invalidate);
        connect(model, &QAbstractItemModel::layoutChanged, this, invalidate);
    }
    // Rows come and go through the shown rows: a row the filter hides changes no sum.
    connect(shownRows, &QAbstractItemModel::rowsInserted, this, invalidate);
    // Removals under a valid parent are ignored, because SumOf only counts the proxy's top-level
    // rows.
    connect(shownRows, &QAbstractItemModel::rowsAboutToBeRemoved, this,
            [this](const QModelIndex& under, int first, int last) {
                if (!under.isValid())
                    OnRowsGoing(first, last);
            });
    // Runs after the proxy has dropped the rows, when the sums adjusted in OnRowsGoing can be
    // turned into text.
    connect(shownRows, &QAbstractItemModel::rowsRemoved, this, [this] { OnRowsGone(); });
}

void GridFooter::Invalidate()
{
    // Only sets a flag. The summing waits until Text or paintEvent calls Recalculate, so a burst
    // of signals costs one pass.
    FDirty = true;
    update();
}

QString GridFooter::Text(int column) const
{
    // Text is const but may fill the mutable caches first. A column outside the cache, or one
    // without a sum footer, gives an empty string.
    Recalculate();
    if (column < 0 || column >= static_cast<int>(FTexts.size()))
        return {};
    return FTexts[static_cast<std::size_t>(column)];
}

void GridFooter::Recalculate() const
{
    const int count = FColumns->columnCount();
    // When dirty, every column restarts as stale with empty text, sized to the current column
    // count. The loop below then sums each stale column once.
    if (FDirty) {
        Sum stale;
        stale.Stale = true;
        FTexts.assign(static_cast<std::size_t>(count), QString());
        FSums.assign(static_cast<std::size_t>(count), stale);
        FDirty = false;
    }
    for (int column = 0; column < count; ++column) {
        Sum& sum = FSums[static_cast<std::size_t>(column)];
        if (!sum.Stale)
            continue;
        // A column without a sum footer gets a zeroed, non-stale Sum, so later passes skip it and
        // its text stays empty.
        sum = FColumns->Column(column).Footer == FooterKind::Sum ? SumOf(column) : Sum{};
        if (FColumns->Column(column).Footer == FooterKind::Sum)
            FTexts[static_cast<std::size_t>(column)] = SumText(column, sum);
    }
}

GridFooter::Sum GridFooter::SumOf(int column) const
{
    Sum sum;
    const int rows = FShownRows->rowCount();
    // Walks proxy rows in shown order and maps each one to its source row, because FColumns is
    // read by source row. The loop stops at the first money overflow: from then on the text no
    // longer depends on the other rows.
    for (int shown = 0; shown < rows && !sum.Overflow; ++shown) {
        const int row = FShownRows->mapToSource(FShownRows->index(shown, 0)).row();
        const QVariant value = FColumns->Value(row, column);
        // Money goes into an exact Money total, whose += throws Error on overflow. Other numbers
        // go into a double. Text, dates and other values are not counted.
        if (IsGridMoney(value)) {
            try {
                sum.MoneySum += value.value<Money>();
            } catch (const Error&) {
                sum.Overflow = true;
            }
            // The counts let SumText tell a column of money alone from a mixed one.
            ++sum.MoneyCount;
        } else if (IsGridNumber(value)) {
            sum.Real += value.toDouble();
            ++sum.OtherCount;
        }
    }
    return sum;
}

void GridFooter::OnRowsGoing(int first, int last)
{
    // While everything is dirty, the next Recalculate sums from scratch anyway, so there is
    // nothing to adjust.
    if (FDirty)
        return;
    for (std::size_t column = 0; column < FSums.size(); ++column) {
        Sum& sum = FSums[column];
        if (sum.Stale || FColumns->Column(static_cast<int>(column)).Footer != FooterKind::Sum)
            continue;
        // A sum that overflowed may fit again without the rows: only a full sum can tell.
        sum.Stale = sum.Overflow;
        // This must run before the rows leave the proxy, since index(shown, 0) only maps rows
        // still present. The loop stops once the column turns stale. Example: a money sum of
        // 150.00 over three rows loses a 50.00 row and becomes 100.00 with MoneyCount 2, without
        // reading the other rows.
        for (int shown = first; shown <= last && !sum.Stale; ++shown) {
            const int row = FShownRows->mapToSource(FShownRows->index(shown, 0)).row();
            const QVariant value = FColumns->Value(row, static_cast<int>(column));
            if (IsGridMoney(value)) {
                try {
                    sum.MoneySum -= value.value<Money>();
                } catch (const Error&) {
                    sum.Stale = true;
                }
                // The count drops even when the subtraction threw, because a stale column is
                // counted again from scratch.
                --sum.MoneyCount;
            } else if (value.typeId() == QMetaType::Double || value.typeId() == QMetaType::Float) {
                // A real number taken away leaves a sum other than adding up the rest would give.
                sum.Stale = true;
            } else if (IsGridNumber(value)) {
                sum.Real -= value.toDouble();
                --sum.OtherCount;
            }
        }
    }
}

void GridFooter::OnRowsGone()
{
    // Stale columns keep their old text here. The update below reaches paintEvent, whose
    // Recalculate sums them again.
    if (!FDirty) {
        for (std::size_t column = 0; column < FSums.size(); ++column) {
            if (!FSums[column].Stale && FColumns->Column(static_cast<int>(column)).Footer == FooterKind::Sum)
                FTexts[column] = SumText(static_cast<int>(column), FSums[column]);
        }
    }
    update();
}

QString GridFooter::SumText(int column, const Sum& sum) const
{
    // An overflowed money total shows a fixed word instead of a number.
    if (sum.Overflow)
        return QStringLiteral("переполнение");
    // Only a column holding money alone is formatted from the exact Money value. With any other
    // number present, the money is converted to double and added to Real. Example: money 10.50
    // plus an integer 2 goes through the double path as 12.5.
    const bool anyMoney = sum.MoneyCount > 0;
    const bool anyOther = sum.OtherCount > 0;
    const GridColumn& definition = FColumns->Column(column);
    // The footer format overrides the column's display format. With neither set, money falls back
    // to a fixed pattern and other totals use the general format.
    const QString& format =
        definition.FooterFormat.isEmpty() ? definition.DisplayFormat : definition.FooterFormat;
    if (anyMoney && !anyOther)
        return FormatPattern(sum.MoneySum, format.isEmpty() ? QStringLiteral("0.####") : format);
    const double total = sum.Real + sum.MoneySum.ToDouble();
    return format.isEmpty() ? FormatGeneral(total) : FormatPattern(static_cast<long double>(total), format);
}

int GridFooter::Origin() const
{
    // Maps the viewport's top-left corner through the shared top-level window into this widget's
    // coordinates, so the footer need not share a parent with the viewport. The resulting x covers
    // the frame and vertical header to the left of the rows.
    const QWidget* top = window();
    return mapFrom(top, FView->viewport()->mapTo(top, QPoint(0, 0))).x();
}

QRect GridFooter::CellRect(int column) const
{
    const QHeaderView* header = FView->horizontalHeader();
    // Takes a logical column. A hidden or out-of-range column gives an empty rect, which
    // paintEvent skips.
    if (column < 0 || column >= header->count() || header->isSectionHidden(column))
        return {};
    // sectionViewportPosition already reflects horizontal scrolling and moved sections, so adding
    // Origin puts the cell under its column.
    return QRect(Origin() + header->sectionViewportPosition(column), 0, header->sectionSize(column),
                 height());
}

QSize GridFooter::sizeHint() const
{
    // The width is only nominal, since the layout stretches the footer. The height is one line of
    // text plus both margins.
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
    // Walks logical indexes. The drawing order does not matter, because each cell has its own
    // rect.
    for (int column = 0; column < header->count(); ++column) {
        const QRect cell = CellRect(column);
        if (cell.isEmpty())
            continue;
        painter.setPen(palette().color(QPalette::Mid));
        painter.drawLine(cell.right(), 0, cell.right(), height() - 1);
        // Recalculate already ran at the top of the paint, so this call only reads the cache.
        const QString text = Text(column);
        if (text.isEmpty())
            continue;
        const QRect place = cell.adjusted(TextMargin, 0, -TextMargin, 0);
        painter.setPen(palette().color(QPalette::ButtonText));
        // Totals are right-aligned, and a text wider than the cell is cut with an ellipsis.
        painter.drawText(place, Qt::AlignRight | Qt::AlignVCenter,
                         fontMetrics().elidedText(text, Qt::ElideRight, place.width()));
    }
}

} // namespace stumpex
