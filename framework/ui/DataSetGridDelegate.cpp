/*
 * Draws data cells and answers tool tip requests, taking what it needs from the model by role.
 * Painting hands the cell's finished parameters to the grid's paintCell(), while the tip measures
 * the display text against the cell and appears only when it would be cut.
 */
#include "DataSetGridDelegate.h"

#include "DataSetGridModel.h"
#include "GridCellPainter.h"
#include "TColumnEh.h"
#include "TDBGridColumnsEh.h"
#include "TDBGridEh.h"

#include <QHelpEvent>
#include <QToolTip>

DataSetGridDelegate::DataSetGridDelegate(TDBGridEh *grid)
    : QStyledItemDelegate(grid)
    , m_grid(grid)
{
}

void DataSetGridDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    const QVariant cell = index.data(DataSetGridModel::CellParamsRole);
    // No value comes back when the row is gone or working out its parameters raised an error; the
    // cell is then left undrawn.
    if (!cell.isValid())
        return;
    m_grid->paintCell(painter, option.rect, index.column(), cell.value<TColCellParamsEh>());
}

bool DataSetGridDelegate::helpEvent(QHelpEvent *event, QAbstractItemView *view, const QStyleOptionViewItem &option,
                                    const QModelIndex &index)
{
    if (event->type() != QEvent::ToolTip)
        return QStyledItemDelegate::helpEvent(event, view, option, index);
    const TColumnEh *column = m_grid->Columns().Items(index.column());
    const QString text = index.data(Qt::DisplayRole).toString();
    // The null test must come first, as the later terms read the column. Hiding here also removes
    // a tip left from the cell hovered before.
    if (!column || column->Checkboxes() || text.isEmpty()
        || CellTextFits(QFontMetrics(m_grid->font()), option.rect, text, column->WordWrap(), m_grid->Flat())) {
        QToolTip::hideText();
        event->ignore();
        return false;
    }
    QToolTip::showText(event->globalPos(), text, view->viewport(), option.rect);
    return true;
}
