#pragma once

#include "platform/widgets/GridSortFilterModel.h"

#include <QHeaderView>

#include <vector>

namespace stumpex {

// The title row of a data grid. It draws each column's sort marker (an arrow up for ascending,
// down for descending, with the column's place in the sort when several columns sort), keeps a
// band at its bottom for the filter row, and reports title clicks together with whether Ctrl
// was held, so that a click can add a column to the sort.
class GridHeader : public QHeaderView
{
    Q_OBJECT

public:
    explicit GridHeader(QWidget* parent = nullptr);

    void SetSortMarkers(std::vector<GridSortKey> keys);
    // The room a sort marker takes at the right of a title, and the room a title needs whole.
    int MarkerWidth(int keyIndex, int keyCount) const;
    int TitleWidth(int logicalIndex) const;
    const std::vector<GridSortKey>& SortMarkers() const { return FMarkers; }

    // Height of the band under the titles; 0 for none.
    void SetBandHeight(int height);
    int BandHeight() const { return FBandHeight; }
    int TitleHeight() const { return height() - FBandHeight; }

    QSize sizeHint() const override;

signals:
    void TitleClicked(int column, bool addToSort);

protected:
    void paintSection(QPainter* painter, const QRect& rect, int logicalIndex) const override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    void PaintMarker(QPainter* painter, const QRect& rect, int keyIndex) const;

    std::vector<GridSortKey> FMarkers;
    int FBandHeight = 0;
    Qt::KeyboardModifiers FClickModifiers;
};

} // namespace stumpex
