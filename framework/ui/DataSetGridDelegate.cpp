#include "DataSetGridDelegate.h"

#include "TDBGridEh.h"

DataSetGridDelegate::DataSetGridDelegate(TDBGridEh *grid)
    : QStyledItemDelegate(grid)
    , m_grid(grid)
{
}

void DataSetGridDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    m_grid->paintCell(painter, option.rect, index.row(), index.column());
}
