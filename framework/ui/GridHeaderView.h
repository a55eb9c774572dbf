#pragma once

#include <QHeaderView>

class TDBGridEh;

// Titles (horizontal, with sort markers) or the indicator column (vertical, with the
// current-row arrow) of a TDBGridEh.
class GridHeaderView : public QHeaderView
{
    Q_OBJECT

public:
    GridHeaderView(Qt::Orientation orientation, TDBGridEh *grid);

protected:
    void paintSection(QPainter *painter, const QRect &rect, int logicalIndex) const override;

private:
    TDBGridEh *m_grid; // Not owned.
};
