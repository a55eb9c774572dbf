#pragma once

#include "Recordset.h"

#include <QAbstractTableModel>

class TDBGridEh;

// The grid's cells as a model: a row per record of the data set in its current order,
// a column per grid column. Nothing is copied; data() reads only the cells asked for.
class DataSetGridModel : public QAbstractTableModel
{
    Q_OBJECT

public:
    static constexpr int SortMarkerRole = Qt::UserRole + 1;
    // A data cell's TColCellParamsEh: text, colours and check state as the grid's and
    // the column's handlers answer them for the cell's row.
    static constexpr int CellParamsRole = Qt::UserRole + 2;

    explicit DataSetGridModel(TDBGridEh *grid);

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;

    // Bookmark of a row; -1 when the data set no longer has it.
    Bookmark bookmarkAt(int row) const;

    // The data set changed: a reset when the number of rows changed, otherwise only
    // the cells on screen are read again.
    void refresh();

    void beginInsertCols(int first, int last) { beginInsertColumns({}, first, last); }
    void endInsertCols() { endInsertColumns(); }
    void beginRemoveCols(int first, int last) { beginRemoveColumns({}, first, last); }
    void endRemoveCols() { endRemoveColumns(); }
    bool beginMoveCol(int from, int to);
    void endMoveCol() { endMoveColumns(); }
    void titleChanged(int col) { emit headerDataChanged(Qt::Horizontal, col, col); }
    void contentChanged(int col);

private:
    int currentRecordCount() const;

    TDBGridEh *m_grid; // Not owned.
    int m_rows = 0;
};
