#pragma once

#include <QStyledItemDelegate>

class TDBGridEh;

// Paints a data cell with the parameters the model's cell role gives (the grid's and
// its handlers' answer for that row), and shows the whole text of a cell whose text
// does not fit as its tool tip.
class DataSetGridDelegate : public QStyledItemDelegate
{
    Q_OBJECT

public:
    explicit DataSetGridDelegate(TDBGridEh *grid);

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    bool helpEvent(QHelpEvent *event, QAbstractItemView *view, const QStyleOptionViewItem &option,
                   const QModelIndex &index) override;

private:
    TDBGridEh *m_grid; // Not owned.
};
