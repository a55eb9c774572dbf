/*
 * Presents the grid's data set to Qt's views and fetches each value when it is asked for. The row
 * count is the exception: refresh() stores it in m_rows, and rowCount() reports that stored figure
 * until the next refresh, so views never meet rows that were not announced. In between,
 * bookmarkAt() checks a row against both the stored count and the live data set before a cell is
 * read.
 */
#include "DataSetGridModel.h"

#include "DataSet.h"
#include "TColumnEh.h"
#include "TDBGridColumnsEh.h"
#include "TDBGridEh.h"

#include <exception>

DataSetGridModel::DataSetGridModel(TDBGridEh *grid)
    : QAbstractTableModel(grid)
    , m_grid(grid)
{
}

int DataSetGridModel::currentRecordCount() const
{
    DataSet *ds = m_grid->dataSet();
    return ds && ds->active() ? int(ds->recordCount()) : 0;
}

// Rows exist only under the invalid root index; a valid parent is a cell, which has no children in
// a table.
int DataSetGridModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : m_rows;
}

int DataSetGridModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : m_grid->Columns().Count();
}

// With m_rows at 10 and a data set meanwhile cut to 7, the view can still ask for rows 7 to 9;
// they get -1 here and data() answers them with an empty value.
Bookmark DataSetGridModel::bookmarkAt(int row) const
{
    DataSet *ds = m_grid->dataSet();
    // The data set may have changed behind disabled controls: read only what it has.
    if (!ds || !ds->active() || row < 0 || row >= m_rows || row >= ds->recordCount())
        return -1;
    return ds->recordset()->rowAt(row);
}

QVariant DataSetGridModel::data(const QModelIndex &index, int role) const
{
    TColumnEh *column = m_grid->Columns().Items(index.column());
    if (!column)
        return {};
    switch (role) {
    case Qt::DisplayRole: {
        const Bookmark row = bookmarkAt(index.row());
        return row < 0 ? QVariant() : QVariant(column->DisplayTextAt(row));
    }
    case Qt::TextAlignmentRole: return int(column->Alignment() | Qt::AlignVCenter);
    case Qt::CheckStateRole: {
        // An invalid value tells Qt's views that the cell has no check box at all, which differs
        // from an unchecked one.
        if (!column->Checkboxes())
            return {};
        const Bookmark row = bookmarkAt(index.row());
        return row < 0 ? QVariant() : QVariant(int(column->FieldCheckState(row)));
    }
    case CellParamsRole:
    case Qt::BackgroundRole:
    case Qt::ForegroundRole: {
        // Tested before CellParams() so that it is not asked about a record that no longer exists.
        // The parameters are worked out anew for each request of these three roles; nothing is
        // kept between calls.
        if (bookmarkAt(index.row()) < 0)
            return {};
        TColCellParamsEh params;
        try {
            params = m_grid->CellParams(index.row(), index.column(), m_grid->CellState(index.row(), index.column()));
        } catch (const std::exception &e) {
            // Painting has nobody to report to; the cell is left as the view has it.
            qWarning("TDBGridEh: the parameters of a cell failed: %s", e.what());
            return {};
        }
        if (role == Qt::BackgroundRole)
            return params.Background;
        if (role == Qt::ForegroundRole)
            return params.Font.Color;
        return QVariant::fromValue(params);
    }
    default: return {};
    }
}

QVariant DataSetGridModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    // Replaces the row numbers that QAbstractTableModel would supply by default with an empty
    // text.
    if (orientation == Qt::Vertical)
        return role == Qt::DisplayRole ? QVariant(QString()) : QVariant();
    TColumnEh *column = m_grid->Columns().Items(section);
    if (!column)
        return {};
    switch (role) {
    case Qt::DisplayRole: return column->Title()->Caption();
    case Qt::TextAlignmentRole: return int(column->Title()->Alignment() | Qt::AlignVCenter);
    // Passed as a plain int; GridHeaderView reads it with toInt() and casts it back to
    // TSortMarkerEh.
    case SortMarkerRole: return int(column->Title()->SortMarker());
    default: return {};
    }
}

Qt::ItemFlags DataSetGridModel::flags(const QModelIndex &index) const
{
    return index.isValid() ? Qt::ItemIsEnabled | Qt::ItemIsSelectable : Qt::NoItemFlags;
}

void DataSetGridModel::refresh()
{
    const int rows = currentRecordCount();
    if (rows != m_rows) {
        // m_rows may change only between these two calls, as views drop their state at the reset.
        // Going from 5 rows to 8 therefore loses the view's selection and current cell, while 5
        // rows with new contents take the dataChanged path and keep them.
        beginResetModel();
        m_rows = rows;
        endResetModel();
        return;
    }
    // Without rows or columns the last index would be invalid, so nothing is emitted.
    if (m_rows > 0 && columnCount() > 0)
        emit dataChanged(index(0, 0), index(m_rows - 1, columnCount() - 1));
}

// Moving column 1 to place 3 passes 4, the gap behind the old column 3; moving 3 to 1 passes 1. Qt
// refuses a move onto the same place with false, and endMoveCol() must not follow then.
bool DataSetGridModel::beginMoveCol(int from, int to)
{
    // Qt counts the destination before the move.
    return beginMoveColumns({}, from, from, {}, to > from ? to + 1 : to);
}

void DataSetGridModel::contentChanged(int col)
{
    if (m_rows > 0)
        emit dataChanged(index(0, col), index(m_rows - 1, col));
}
