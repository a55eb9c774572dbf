#pragma once

#include <QStyledItemDelegate>

class TDBGridEh;

// Paints a data cell with the parameters the grid and its handlers give it.
class DataSetGridDelegate : public QStyledItemDelegate
{
    Q_OBJECT

public:
    explicit DataSetGridDelegate(TDBGridEh *grid);

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;

private:
    TDBGridEh *m_grid; // Not owned.
};
