/*
 * Extends the horizontal header to paint its own multi-key sort markers in place of the style's
 * indicator, to reserve a band under the titles, and to emit TitleClicked with a Ctrl flag.
 * Keyboard modifiers are captured on mouse press and release and then read by the sectionClicked
 * handler, which the base class emits while handling those events. SetSortMarkers stores the keys
 * in sort order. A key's index in that vector is both the number painted beside its arrow and the
 * basis of the room its title gives up. paintSection draws the section and the label only in the
 * title area, then the marker.
 */
#include "platform/widgets/GridHeader.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QStyleOptionHeader>

#include <algorithm>

namespace stumpex {

namespace {

// Marker geometry in pixels: the size of the arrow triangle, the gap beside the arrow and the
// number, and the margin from the section's right edge.
constexpr int ArrowWidth = 8;
constexpr int ArrowHeight = 5;
constexpr int MarkerGap = 2;
constexpr int MarkerMargin = 4;

} // namespace

GridHeader::GridHeader(QWidget* parent) : QHeaderView(Qt::Horizontal, parent)
{
    // Movable sections let the user reorder columns. The built-in sort indicator is off because
    // paintSection draws its own markers.
    setSectionsClickable(true);
    setSectionsMovable(true);
    setHighlightSections(false);
    setSortIndicatorShown(false);
    setDefaultAlignment(Qt::AlignCenter);
    // Ctrl held at the click asks to add the column to the sort instead of replacing it.
    connect(this, &QHeaderView::sectionClicked, this, [this](int logicalIndex) {
        emit TitleClicked(logicalIndex, FClickModifiers.testFlag(Qt::ControlModifier));
    });
}

void GridHeader::SetSortMarkers(std::vector<GridSortKey> keys)
{
    FMarkers = std::move(keys);
    // Repaints the viewport, where the sections are drawn.
    viewport()->update();
}

int GridHeader::MarkerWidth(int keyIndex, int keyCount) const
{
    // Adds up the arrow, the right margin and a gap. With several keys it adds the width of the
    // key's 1-based number and another gap; key index 1 of 2 adds the width of "2".
    int width = ArrowWidth + MarkerMargin + MarkerGap;
    if (keyCount > 1)
        width += fontMetrics().horizontalAdvance(QString::number(keyIndex + 1)) + MarkerGap;
    return width;
}

int GridHeader::TitleWidth(int logicalIndex) const
{
    const QString title = model() ? model()->headerData(logicalIndex, orientation()).toString() : QString();
    // The title's text width plus the style's header margin on both sides, and two spare pixels.
    return fontMetrics().horizontalAdvance(title) + 2 * style()->pixelMetric(QStyle::PM_HeaderMargin, nullptr, this) + 2;
}

void GridHeader::SetBandHeight(int height)
{
    // Negative heights are clamped to 0. An unchanged height returns early, so no layout pass is
    // triggered.
    height = std::max(height, 0);
    if (height == FBandHeight)
        return;
    FBandHeight = height;
    updateGeometry();
    // The table view lays out its header and rows again on this signal.
    emit geometriesChanged();
    viewport()->update();
}

QSize GridHeader::sizeHint() const
{
    QSize hint = QHeaderView::sizeHint();
    // The band is added on top of the height the base class wants, so the titles keep their usual
    // height above it.
    hint.rheight() += FBandHeight;
    return hint;
}

void GridHeader::paintSection(QPainter* painter, const QRect& rect, int logicalIndex) const
{
    // The section rect minus the band at its bottom. Nothing is painted in the band here; it is
    // left for the filter row.
    const QRect title(rect.left(), rect.top(), rect.width(), std::max(rect.height() - FBandHeight, 0));
    const auto marker =
        std::find_if(FMarkers.begin(), FMarkers.end(),
                     [logicalIndex](const GridSortKey& key) { return key.Column == logicalIndex; });
    // A column's place in FMarkers is its place in the sort, or -1 when it does not sort.
    const int keyIndex = marker == FMarkers.end() ? -1 : static_cast<int>(marker - FMarkers.begin());

    QStyleOptionHeader option;
    initStyleOptionForIndex(&option, logicalIndex);
    option.rect = title;
    // Clears the style's sort indicator, so only the custom marker shows.
    option.sortIndicator = QStyleOptionHeader::None;

    // save and restore keep the antialiasing hint and pen that PaintMarker sets from leaking into
    // later sections.
    painter->save();
    style()->drawControl(QStyle::CE_HeaderSection, &option, painter, this);
    QStyleOptionHeader label = option;
    label.rect = style()->subElementRect(QStyle::SE_HeaderLabel, &option, this);
    if (keyIndex >= 0) {
        // The title gives way to the marker at the right edge.
        const int markerWidth = MarkerWidth(keyIndex, static_cast<int>(FMarkers.size()));
        // Clamped at the label's left edge, so the rect never inverts when the column is thinner
        // than the marker.
        label.rect.setRight(std::max(label.rect.left(), title.right() - markerWidth));
    }
    // A title too long for its column ends in an ellipsis, as the cells do.
    label.text = fontMetrics().elidedText(label.text, Qt::ElideRight, label.rect.width());
    style()->drawControl(QStyle::CE_HeaderLabel, &label, painter, this);
    if (keyIndex >= 0)
        PaintMarker(painter, title, keyIndex);
    painter->restore();
}

void GridHeader::PaintMarker(QPainter* painter, const QRect& rect, int keyIndex) const
{
    // Any order other than ascending is drawn as descending.
    const bool ascending = FMarkers[static_cast<std::size_t>(keyIndex)].Order == Qt::AscendingOrder;
    const int right = rect.right() - MarkerMargin;
    const int middle = rect.center().y();
    // The arrow box is centred vertically in the title area, with its right edge MarkerMargin in
    // from the section edge.
    const QRectF arrow(right - ArrowWidth, middle - ArrowHeight / 2.0, ArrowWidth, ArrowHeight);

    QPainterPath path;
    if (ascending) {
        path.moveTo(arrow.left(), arrow.bottom());
        path.lineTo(arrow.right(), arrow.bottom());
        path.lineTo(arrow.center().x(), arrow.top());
    } else {
        path.moveTo(arrow.left(), arrow.top());
        path.lineTo(arrow.right(), arrow.top());
        path.lineTo(arrow.center().x(), arrow.bottom());
    }
    path.closeSubpath();
    painter->setRenderHint(QPainter::Antialiasing, true);
    painter->fillPath(path, palette().color(QPalette::ButtonText));

    // The number shows only when more than one column sorts. It is right-aligned just left of the
    // arrow, in the room MarkerWidth reserves for it.
    if (FMarkers.size() > 1) {
        const QString number = QString::number(keyIndex + 1);
        const int width = fontMetrics().horizontalAdvance(number);
        const QRect place(static_cast<int>(arrow.left()) - MarkerGap - width, rect.top(), width,
                          rect.height());
        painter->setPen(palette().color(QPalette::ButtonText));
        painter->drawText(place, Qt::AlignVCenter | Qt::AlignRight, number);
    }
}

void GridHeader::mousePressEvent(QMouseEvent* event)
{
    // Stored before the base handler runs, so the sectionClicked lambda sees this click's
    // modifiers.
    FClickModifiers = event->modifiers();
    QHeaderView::mousePressEvent(event);
}

void GridHeader::mouseReleaseEvent(QMouseEvent* event)
{
    FClickModifiers = event->modifiers();
    QHeaderView::mouseReleaseEvent(event);
}

} // namespace stumpex
