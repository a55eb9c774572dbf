#pragma once

#include "FrameworkUiGlobal.h"
#include "Recordset.h"
#include "GridTypes.h"
#include "TDataSource.h"

#include <QPointer>
#include <QTableView>

#include <functional>
#include <memory>
#include <vector>

class DataSet;
class Field;
class TColumnEh;
class TDBGridColumnsEh;
class DataSetGridModel;
class GridHeaderView;

enum class TDBGridOption {
    dgTitles = 0x1,
    dgIndicator = 0x2,
    dgColumnResize = 0x4,
    dgColLines = 0x8,
    dgRowLines = 0x10,
    // Several rows may be selected: Shift or Ctrl with a click, Shift with the arrows.
    dgMultiSelect = 0x20,
};
Q_DECLARE_FLAGS(TDBGridOptions, TDBGridOption)
Q_DECLARE_OPERATORS_FOR_FLAGS(TDBGridOptions)

// A grid over the data set of a data source. Its current row and the data set's cursor
// follow each other; the cells are read from the data set only when painted, by row,
// without moving the cursor. The handlers run inside Qt's event handlers: what they
// raise goes to the framework's default error display.
//
// Grid coordinates (MouseCoord, CellRect) are in the grid widget's own coordinates:
// column 0 is the indicator while it shows, then the columns in order (hidden ones
// keep their number); row 0 holds the titles while they show, then the visible data
// rows from the top one.
class FRAMEWORKUI_EXPORT TDBGridEh : public QTableView
{
    Q_OBJECT
    Q_PROPERTY(TDataSource *DataSource READ DataSource WRITE setDataSource)
    Q_PROPERTY(bool readOnly READ ReadOnly WRITE setReadOnly)

public:
    explicit TDBGridEh(QWidget *parent = nullptr);
    ~TDBGridEh() override;

    TDataSource *DataSource() const { return m_dataSource; }
    void setDataSource(TDataSource *source); // Not owned.
    // The data source's data set; null when there is none.
    DataSet *dataSet() const;

    TDBGridColumnsEh &Columns() { return *m_columns; }
    const TDBGridColumnsEh &Columns() const { return *m_columns; }

    TDBGridOptions Options() const { return m_options; }
    void setOptions(TDBGridOptions options);
    int IndicatorOffset() const;
    int TitleOffset() const;

    int FrozenCols() const { return m_frozenCols; }
    void setFrozenCols(int count);

    int RowHeight() const;
    void setRowHeight(int height);

    bool ReadOnly() const { return m_readOnly; }
    void setReadOnly(bool readOnly);

    bool Flat() const { return m_flat; }
    void setFlat(bool flat);

    void setTitleFont(const QFont &font);

    // Whether titles of columns that do not say otherwise act as buttons.
    bool DefaultTitleButton() const { return m_defaultTitleButton; }
    void setDefaultTitleButton(bool on);

    // The current column: its index, its column, its field (null when it has none).
    int SelectedIndex() const;
    void setSelectedIndex(int index);
    TColumnEh *SelectedColumn() const;
    Field *SelectedField() const;

    // The selected rows, 0-based in the data set's order, ascending; empty while
    // dgMultiSelect is off. A move of the cursor by code selects its row alone.
    std::vector<int> SelectedRows() const;

    TGridCoord MouseCoord(int x, int y) const;
    // Rectangle of a cell in grid coordinates, the lines between cells not included;
    // empty when the cell is not shown.
    QRect CellRect(int col, int row) const;
    // Screen position of the last mouse event the grid received.
    QPoint CursorPos() const { return m_cursorPos; }

    // What a data cell is painted with: row 0-based in the data set's order. Runs the
    // grid's and the column's cell-parameter handlers for that row; the cursor stays.
    TColCellParamsEh CellParams(int row, int col, TGridDrawState state = {});
    // The draw state the grid gives a data cell now.
    TGridDrawState CellState(int row, int col) const;

    // The painter of the cell being drawn; valid only inside OnDrawColumnCell.
    QPainter *Canvas() const { return m_canvas; }

    // Paints a check box (the grid's own painter, for handlers that draw cells).
    static void PaintCheckBox(QPainter &canvas, const QRect &box, Qt::CheckState state, bool enabled, bool flat,
                              const QWidget *widget = nullptr);

    // Repaints the cells, the titles and the indicator.
    void Invalidate();

    std::function<void(QObject *Sender)> OnDblClick;
    std::function<void(TColumnEh *Column)> OnTitleClick;
    std::function<void(QObject *Sender, int ACol, TColumnEh *Column)> OnTitleBtnClick;
    std::function<void(QObject *Sender, Qt::MouseButton Button, Qt::KeyboardModifiers Shift, int X, int Y)> OnMouseDown;
    // Setting Key to 0 keeps the key from the grid.
    std::function<void(QObject *Sender, int &Key, Qt::KeyboardModifiers Shift)> OnKeyDown;
    // Colours of a data cell of the row; asked for every cell the grid paints.
    std::function<void(QObject *Sender, TColumnEh *Column, const TGridRow &Row, TFont &AFont, QColor &Background,
                       TGridDrawState State)>
        OnGetCellParams;
    // After the grid drew the cell with Params; Canvas() has the cell's brush, pen and font.
    std::function<void(QObject *Sender, const QRect &Rect, int DataCol, TColumnEh *Column, TGridDrawState State,
                       const TColCellParamsEh &Params)>
        OnDrawColumnCell;

signals:
    // The user gave a column another width (when the drag ends) or another place.
    void columnsArranged();

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    void currentChanged(const QModelIndex &current, const QModelIndex &previous) override;
    void keyboardSearch(const QString &search) override;

private:
    friend class TDBGridColumnsEh;
    friend class TColumnEh;
    friend class DataSetGridDelegate;

    void bindDataSet();
    void dataSetChanged();
    void cursorMoved();
    // Puts the current row on the cursor's record, in the column given (-1: the one
    // current now, else the first visible one); `rowsChanged`: the data set's rows
    // may be others now.
    void syncCurrentRow(int column = -1, bool rowsChanged = false);
    void rebuildDefaultColumns();
    // A column's width is its cells'; the line between columns comes on top of it.
    int gridLineWidth() const;
    void applyColumnLayout(int col);
    void titleClicked(int logicalIndex);
    void mouseDownAt(const QMouseEvent *event, const QPoint &gridPos);
    void columnsInserting(int first, int last);
    void columnsInserted();
    void columnsRemoving(int first, int last);
    void columnsRemoved();
    void columnMoving(int from, int to);
    void columnMoved();
    void columnChanged(TColumnEh *column, TColumnAspect aspect);
    // A title dragged to another place: the columns move, so that the grid's order of
    // columns stays the order shown.
    void titleMoved(int from, int to);
    // The delegate's drawing of a data cell with the handlers' parameters.
    void paintCell(QPainter *painter, const QRect &rect, int col, const TColCellParamsEh &params);
    void updateRow(int row);

    QPointer<TDataSource> m_dataSource;
    QPointer<DataSet> m_dataSet;
    std::unique_ptr<TDBGridColumnsEh> m_columns;
    DataSetGridModel *m_model;   // Owned by the grid (Qt parent).
    GridHeaderView *m_titles;    // Owned by the grid (Qt parent).
    GridHeaderView *m_indicator; // Owned by the grid (Qt parent).
    TDBGridOptions m_options;
    int m_frozenCols = 0;
    bool m_readOnly = false;
    bool m_flat = false;
    bool m_defaultTitleButton = false;
    bool m_syncing = false;
    bool m_applyingLayout = false;
    bool m_forwarding = false;
    bool m_movingTitle = false;
    bool m_userResized = false; // since the last press on the titles
    QPoint m_cursorPos;
    QPainter *m_canvas = nullptr; // Not owned; set while a cell is drawn.
};
