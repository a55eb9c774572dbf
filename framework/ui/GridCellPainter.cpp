/*
 * Places a cell's check box and text and draws the text. CellTextFits() and DrawCellText() both
 * take their room from CellTextRect(), so the test for cut text and the drawing agree; a change to
 * the margins belongs there.
 */
#include "GridCellPainter.h"

#include <QFontMetrics>
#include <QPainter>

namespace {

// Any alignment other than right or centred, an unset one included, becomes left.
int textFlags(Qt::Alignment alignment, bool wordWrap)
{
    const Qt::Alignment horizontal = alignment & Qt::AlignHorizontal_Mask;
    const int h = horizontal == Qt::AlignRight     ? Qt::AlignRight
                  : horizontal == Qt::AlignHCenter ? Qt::AlignHCenter
                                                   : Qt::AlignLeft;
    return h | (wordWrap ? Qt::AlignTop | Qt::TextWordWrap : Qt::AlignVCenter | Qt::TextSingleLine);
}

} // namespace

// Width and height are handled separately, so a 30 x 10 cell gets a 13 x 10 box. A cell with left
// 10 and width 30 puts the box at 10 + (15 - 6) = 19. The position is set before the size because
// setLeft() and setTop() keep the opposite edge and so change the size.
QRect CheckBoxRect(const QRect &cell)
{
    QRect box;
    if (cell.width() < 13) {
        box.setLeft(cell.left());
        box.setWidth(cell.width());
    } else {
        box.setLeft(cell.left() + (cell.width() / 2 - 6));
        box.setWidth(13);
    }
    if (cell.height() < 13) {
        box.setTop(cell.top());
        box.setHeight(cell.height());
    } else {
        box.setTop(cell.top() + (cell.height() / 2 - 6));
        box.setHeight(13);
    }
    return box;
}

QRect CellTextRect(const QRect &cell, bool flat)
{
    const int h = 2;
    const int v = flat ? h - 1 : 2;
    return cell.adjusted(h, v, -h, -v);
}

bool CellTextFits(const QFontMetrics &metrics, const QRect &cell, const QString &text, bool wordWrap, bool flat)
{
    const QRect room = CellTextRect(cell, flat);
    if (!wordWrap)
        return metrics.horizontalAdvance(text) <= room.width();
    // The height of 0 does not limit the result: the rectangle grows downwards to what the lines
    // need. A single word wider than the room is not broken and makes the width test fail.
    const QRect needed = metrics.boundingRect(QRect(0, 0, room.width(), 0), textFlags(Qt::AlignLeft, true), text);
    return needed.width() <= room.width() && needed.height() <= room.height();
}

void DrawCellText(QPainter &painter, const QRect &cell, const QString &text, Qt::Alignment alignment, bool wordWrap,
                  bool flat)
{
    const QRect room = CellTextRect(cell, flat);
    // What fits by whole pixels is drawn whole; a fraction of a pixel more is no cut.
    QString shown = text;
    // Only single lines are shortened with an ellipsis; wrapped text is passed on whole.
    if (!wordWrap && !CellTextFits(painter.fontMetrics(), cell, text, false, flat))
        shown = painter.fontMetrics().elidedText(text, Qt::ElideRight, room.width());
    painter.drawText(room, textFlags(alignment, wordWrap), shown);
}
