#pragma once

#include "platform/values/Money.h"

#include <QString>
#include <QWidget>

#include <vector>

class QAbstractProxyModel;
class QTableView;

namespace stumpex {

class GridColumnsModel;

// The footer row of a data grid, under the rows: one cell under each column, following the
// columns as they are resized, moved, hidden and scrolled. A column with a sum footer shows the
// sum of its values over the rows the view shows (a user reads a footer as the total of what
// is in front of him): money summed exactly, other numbers as doubles. The sums are worked out
// again when the rows or the filter change; a row taken away is taken out of the sums it was in
// (which is exact for money and whole numbers; a real number sends the column back to a full sum),
// so that deleting a row does not read every row again.
class GridFooter : public QWidget
{
    Q_OBJECT

public:
    // shownRows maps the rows the view shows onto the rows of columns (the grid's sort and filter
    // model). The footer follows the header the view has when it is made: give the view its
    // header first.
    GridFooter(QTableView* view, GridColumnsModel* columns, QAbstractProxyModel* shownRows,
               QWidget* parent = nullptr);

    // The text of a column's footer cell; empty for a column without a footer.
    QString Text(int column) const;
    // The place of a column's footer cell in this widget; empty while the column is hidden.
    QRect CellRect(int column) const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

public slots:
    // The table changed: the sums are worked out again when next shown.
    void Invalidate();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    // What a column's footer has added up so far.
    struct Sum
    {
        Money MoneySum;
        double Real = 0;
        int MoneyCount = 0; // values that were money
        int OtherCount = 0; // values that were other numbers
        bool Overflow = false;
        bool Stale = false; // to be added up again over every row
    };

    void Recalculate() const;
    Sum SumOf(int column) const;
    QString SumText(int column, const Sum& sum) const;
    // Takes rows the view shows out of the sums, before they go.
    void OnRowsGoing(int first, int last);
    void OnRowsGone();
    // Where the view's row area starts, in this widget's coordinates.
    int Origin() const;

    QTableView* FView;
    GridColumnsModel* FColumns;
    QAbstractProxyModel* FShownRows;
    mutable std::vector<QString> FTexts;
    mutable std::vector<Sum> FSums;
    mutable bool FDirty = true;
};

} // namespace stumpex
