/*
 * Draws the normal header section and puts a small triangle over it: an arrow beside the current
 * row in the vertical header, a sort marker in the horizontal one. The row is read from the grid
 * and the marker from the model at each painting, so a change shows only once the section is
 * repainted.
 */
#include "GridHeaderView.h"

#include "DataSetGridModel.h"
#include "GridTypes.h"
#include "TDBGridEh.h"

#include <QPainter>
#include <QPolygon>

GridHeaderView::GridHeaderView(Qt::Orientation orientation, TDBGridEh *grid)
    : QHeaderView(orientation, grid)
    , m_grid(grid)
{
    // A QHeaderView created directly is not clickable by default and would not emit
    // sectionClicked().
    setSectionsClickable(true);
    setHighlightSections(false);
}

void GridHeaderView::paintSection(QPainter *painter, const QRect &rect, int logicalIndex) const
{
    // Comes first, since the section's background would otherwise cover the triangle.
    QHeaderView::paintSection(painter, rect, logicalIndex);
    painter->save();
    // The style leaves the clip of the section's text behind.
    painter->setClipRect(rect);
    painter->setRenderHint(QPainter::Antialiasing);
    painter->setPen(Qt::NoPen);
    painter->setBrush(palette().color(QPalette::ButtonText));
    if (orientation() == Qt::Vertical) {
        // Around a centre of (10, 12) the points are (8, 8), (12, 12) and (8, 16): a triangle
        // pointing right.
        if (logicalIndex == m_grid->currentIndex().row()) {
            const QPoint c = rect.center();
            painter->drawPolygon(
                QPolygon({QPoint(c.x() - 2, c.y() - 4), QPoint(c.x() + 2, c.y()), QPoint(c.x() - 2, c.y() + 4)}));
        }
    } else {
        const auto marker =
            TSortMarkerEh(model()->headerData(logicalIndex, Qt::Horizontal, DataSetGridModel::SortMarkerRole).toInt());
        // The marker reaches from right - 12 to right - 4, so 13 pixels is the narrowest section
        // that holds it. A missing value reads as 0, which is smNoneEh.
        if (marker != TSortMarkerEh::smNoneEh && rect.width() > 12) {
            const int x = rect.right() - 8;
            const int y = rect.center().y();
            if (marker == TSortMarkerEh::smUpEh)
                painter->drawPolygon(QPolygon({QPoint(x - 4, y + 2), QPoint(x + 4, y + 2), QPoint(x, y - 3)}));
            else
                painter->drawPolygon(QPolygon({QPoint(x - 4, y - 2), QPoint(x + 4, y - 2), QPoint(x, y + 3)}));
        }
    }
    painter->restore();
}
