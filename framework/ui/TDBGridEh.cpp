/*
 * Shows the rows of a data set in a Qt table view and keeps the view's current row and the data
 * set's cursor on the same record. bindDataSet() follows the data source, dataSetChanged()
 * refreshes columns and model, and syncCurrentRow() and currentChanged() carry the position one
 * way and the other, with m_syncing marking a move already under way. The column list calls the
 * begin and end pairs around its changes, after which the layout is applied to the header again.
 * Host handlers for mouse, key and title events run through RunHandler().
 */
#include "TDBGridEh.h"

#include "DataSet.h"
#include "DataSetGridDelegate.h"
#include "DataSetGridModel.h"
#include "GridCellPainter.h"
#include "GridHeaderView.h"
#include "HandleException.h"
#include "TColumnEh.h"
#include "TDBGridColumnsEh.h"
#include "TDataSource.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QStyleOptionButton>

#include <algorithm>
#include <utility>

TDBGridEh::TDBGridEh(QWidget *parent)
    : QTableView(parent)
    , m_columns(std::make_unique<TDBGridColumnsEh>(this))
    , m_model(new DataSetGridModel(this))
    , m_titles(new GridHeaderView(Qt::Horizontal, this))
    , m_indicator(new GridHeaderView(Qt::Vertical, this))
{
    setHorizontalHeader(m_titles);
    setVerticalHeader(m_indicator);
    setModel(m_model);
    setItemDelegate(new DataSetGridDelegate(this));
    setSelectionMode(QAbstractItemView::NoSelection);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setTabKeyNavigation(true);
    // Rows scroll whole, so that the top row is always a full one.
    setVerticalScrollMode(QAbstractItemView::ScrollPerItem);

    // A title click is a title click: it must not move the current row.
    disconnect(m_titles, &QHeaderView::sectionPressed, this, nullptr);
    // Both disconnects have to follow setHorizontalHeader(), since that call is what connects the
    // header's signals to the view.
    disconnect(m_titles, &QHeaderView::sectionEntered, this, nullptr);
    m_titles->setStretchLastSection(false);
    m_titles->setMinimumSectionSize(1);
    m_titles->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    m_indicator->setSectionResizeMode(QHeaderView::Fixed);
    m_indicator->setMinimumSectionSize(1);
    m_indicator->setFixedWidth(12);
    // The default section size of the vertical header is the row height, which RowHeight() and
    // setRowHeight() read and write: a font 16 pixels high gives rows of 20.
    m_indicator->setDefaultSectionSize(fontMetrics().height() + 4);

    connect(m_titles, &QHeaderView::sectionClicked, this, &TDBGridEh::titleClicked);
    connect(m_titles, &QHeaderView::sectionResized, this, [this](int logical, int, int size) {
        TColumnEh *column = m_columns->Items(logical);
        // Only the user's drags set the width; a stretched column keeps its own.
        if (!m_applyingLayout && column && column->Visible() && !column->AutoFitColWidth() && size > gridLineWidth()) {
            // The section includes the grid line, the column's width does not: with lines shown, a
            // section dragged to 101 stores 100. The test on size above keeps the stored width at
            // 1 or more.
            column->m_width = size - gridLineWidth();
            // Only noted here, because a drag resizes many times; eventFilter() emits
            // columnsArranged() once, when the button is released.
            m_userResized = true;
        }
    });
    connect(m_titles, &QHeaderView::sectionMoved, this, [this](int, int from, int to) { titleMoved(from, to); });
    m_titles->viewport()->installEventFilter(this);
    m_indicator->viewport()->installEventFilter(this);

    // Comes last because setOptions() works on both headers, the column list and the selection
    // mode, which must all be in place by now.
    setOptions(TDBGridOption::dgTitles | TDBGridOption::dgIndicator | TDBGridOption::dgColumnResize
               | TDBGridOption::dgColLines | TDBGridOption::dgRowLines);
}

TDBGridEh::~TDBGridEh()
{
    // Columns call back into the grid while they go.
    setModel(nullptr);
    m_columns.reset();
}

void TDBGridEh::setDataSource(TDataSource *source)
{
    if (m_dataSource == source)
        return;
    // Drops just the connections from the old source to this grid; without it, a source no longer
    // in use would still rebind the grid.
    if (m_dataSource)
        disconnect(m_dataSource, nullptr, this, nullptr);
    m_dataSource = source;
    if (m_dataSource)
        connect(m_dataSource, &TDataSource::dataSetChanged, this, &TDBGridEh::bindDataSet);
    // The new source may already have a data set, or there may be no source at all, so the binding
    // is brought up to date at once instead of waiting for a signal.
    bindDataSet();
}

DataSet *TDBGridEh::dataSet() const
{
    return m_dataSet;
}

void TDBGridEh::bindDataSet()
{
    // The source can announce a change while the data set is still the same one; disconnecting
    // first keeps the slots from being connected twice.
    if (m_dataSet)
        disconnect(m_dataSet, nullptr, this, nullptr);
    m_dataSet = m_dataSource ? m_dataSource->dataSet() : nullptr;
    if (m_dataSet) {
        connect(m_dataSet, &DataSet::dataChanged, this, &TDBGridEh::dataSetChanged);
        connect(m_dataSet, &DataSet::currentChanged, this, &TDBGridEh::cursorMoved);
    }
    dataSetChanged();
}

void TDBGridEh::dataSetChanged()
{
    // A reload with another number of rows resets the model, which forgets the
    // current cell: the user's column stays current.
    const int column = currentIndex().isValid() ? currentIndex().column() : -1;
    // The columns are settled before the model refreshes. Columns added by the host are left
    // alone, whatever fields the data set has.
    if (m_columns->IsDefault())
        rebuildDefaultColumns();
    m_model->refresh();
    // The rebuild may have left fewer columns than before, so the remembered index is checked
    // again; -1 lets syncCurrentRow() choose a column.
    syncCurrentRow(column < m_columns->Count() && !isColumnHidden(column) ? column : -1, true);
    Invalidate();
}

void TDBGridEh::cursorMoved()
{
    syncCurrentRow();
}

void TDBGridEh::rebuildDefaultColumns()
{
    DataSet *ds = dataSet();
    QStringList names;
    // A missing or closed data set leaves the list of names empty, so the default columns go away
    // below.
    if (ds && ds->active()) {
        for (int i = 0; i < ds->fieldCount(); ++i)
            names.append(ds->field(i)->fieldName());
    }
    QStringList shown;
    for (int i = 0; i < m_columns->Count(); ++i)
        shown.append(m_columns->Items(i)->FieldName());
    // With the same fields in the same order the columns are kept, and with them the widths the
    // user has set; a reload would otherwise lose them.
    if (names == shown)
        return;
    m_columns->clearColumns();
    for (const QString &name : std::as_const(names)) {
        // Uses append() and not Add(), which would clear the columns made so far and end the
        // default state.
        TColumnEh *column = m_columns->append();
        column->m_default = true;
        column->m_fieldName = name;
    }
}

void TDBGridEh::syncCurrentRow(int column, bool rowsChanged)
{
    DataSet *ds = dataSet();
    if (!ds || !ds->active() || m_model->rowCount() == 0)
        return;
    // recNo() counts from 1 and model rows from 0, so record 5 is row 4. A recNo() of 0 gives -1
    // and leaves the current cell where it is.
    const int row = int(ds->recNo()) - 1;
    if (row < 0 || row >= m_model->rowCount())
        return;
    const QModelIndex current = currentIndex();
    // The column is picked in this order: the one asked for, the current one if it is visible, the
    // first visible one, and at last 0 when all are hidden.
    int col = column >= 0 ? column : current.isValid() && !isColumnHidden(current.column()) ? current.column() : -1;
    for (int i = 0; col < 0 && i < m_columns->Count(); ++i) {
        if (!isColumnHidden(i))
            col = i;
    }
    if (col < 0)
        col = 0;
    // The cursor moved by code (a find, a sort) or the rows are others (a reload): the
    // cursor's row alone is selected.
    const QItemSelectionModel::SelectionFlags select = m_options.testFlag(TDBGridOption::dgMultiSelect)
                                                           ? QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows
                                                           : QItemSelectionModel::NoUpdate;
    // Already on the right cell, so there is no move and no scrolling. After a reload the
    // selection is still set again, as it may cover rows that now hold other records.
    if (current.row() == row && current.column() == col) {
        if (rowsChanged && select != QItemSelectionModel::NoUpdate)
            selectionModel()->select(current, select);
        return;
    }
    const QModelIndex target = m_model->index(row, col);
    // setCurrentIndex() leads to currentChanged(), which would otherwise write the row back to the
    // data set the position has just come from.
    m_syncing = true;
    selectionModel()->setCurrentIndex(target, select);
    m_syncing = false;
    scrollTo(target);
}

void TDBGridEh::currentChanged(const QModelIndex &current, const QModelIndex &previous)
{
    QTableView::currentChanged(current, previous);
    // CellState() marks the entire current row as selected, so both the row left and the row
    // entered are repainted over their full width. A move within one row needs none of this.
    if (previous.row() != current.row()) {
        updateRow(previous.row());
        updateRow(current.row());
        m_indicator->viewport()->update();
    }
    if (m_syncing || !current.isValid())
        return;
    DataSet *ds = dataSet();
    // The view has moved first, by mouse, keyboard or setSelectedIndex(), and the data set
    // follows. Nothing is sent when the cursor is there already, as after a change of column
    // alone.
    if (ds && ds->active() && ds->recNo() != current.row() + 1) {
        m_syncing = true;
        ds->setRecNo(current.row() + 1);
        m_syncing = false;
    }
}

void TDBGridEh::updateRow(int row)
{
    // An invalid index has row -1, as when there was no current cell before.
    if (row < 0)
        return;
    viewport()->update(QRect(0, rowViewportPosition(row), viewport()->width(), rowHeight(row)));
}

void TDBGridEh::keyboardSearch(const QString &)
{
    // Typing does not search the rows.
}

void TDBGridEh::setOptions(TDBGridOptions options)
{
    m_options = options;
    m_titles->setVisible(options.testFlag(TDBGridOption::dgTitles));
    m_indicator->setVisible(options.testFlag(TDBGridOption::dgIndicator));
    // Either line option turns on the view's grid, and with it the extra pixel that
    // gridLineWidth() adds to each section.
    setShowGrid(options.testAnyFlags(TDBGridOption::dgColLines | TDBGridOption::dgRowLines));
    // As in the framework's grid, titles that resize also move.
    m_titles->setSectionsMovable(options.testFlag(TDBGridOption::dgColumnResize));
    const SelectionMode mode = options.testFlag(TDBGridOption::dgMultiSelect) ? ExtendedSelection : NoSelection;
    if (mode != selectionMode()) {
        setSelectionMode(mode);
        // A selection made under the other mode is not kept. When multiple selection is turned on,
        // the current row is selected below, so that SelectedRows() starts with the row the user
        // sees as current.
        clearSelection();
        const QModelIndex current = currentIndex();
        if (mode == ExtendedSelection && current.isValid())
            selectionModel()->select(current, QItemSelectionModel::Select | QItemSelectionModel::Rows);
    }
    // The resize mode and the line width both depend on the options, so each section is laid out
    // again.
    for (int i = 0; i < m_columns->Count(); ++i)
        applyColumnLayout(i);
}

int TDBGridEh::gridLineWidth() const
{
    return showGrid() ? 1 : 0;
}

int TDBGridEh::IndicatorOffset() const
{
    return m_options.testFlag(TDBGridOption::dgIndicator) ? 1 : 0;
}

int TDBGridEh::TitleOffset() const
{
    return m_options.testFlag(TDBGridOption::dgTitles) ? 1 : 0;
}

void TDBGridEh::setFrozenCols(int count)
{
    m_frozenCols = qMax(0, count);
}

int TDBGridEh::RowHeight() const
{
    return m_indicator->defaultSectionSize();
}

void TDBGridEh::setRowHeight(int height)
{
    m_indicator->setDefaultSectionSize(qMax(1, height));
}

void TDBGridEh::setReadOnly(bool readOnly)
{
    m_readOnly = readOnly;
}

void TDBGridEh::setFlat(bool flat)
{
    m_flat = flat;
    viewport()->update();
}

void TDBGridEh::setTitleFont(const QFont &font)
{
    m_titles->setFont(font);
}

void TDBGridEh::setDefaultTitleButton(bool on)
{
    m_defaultTitleButton = on;
}

int TDBGridEh::SelectedIndex() const
{
    const QModelIndex current = currentIndex();
    if (current.isValid())
        return current.column();
    // With no current cell, as in an empty data set, the first column counts as selected. Without
    // columns the result is -1, for which SelectedColumn() returns null.
    return m_columns->Count() > 0 ? 0 : -1;
}

void TDBGridEh::setSelectedIndex(int index)
{
    if (index < 0 || index >= m_columns->Count())
        return;
    const QModelIndex current = currentIndex();
    // Changes the column only: the row stays, so the data set's cursor does not move, and NoUpdate
    // leaves the selected rows as they are. Without a current cell there is no row to stay on and
    // the call does nothing.
    if (current.isValid())
        selectionModel()->setCurrentIndex(m_model->index(current.row(), index), QItemSelectionModel::NoUpdate);
}

TColumnEh *TDBGridEh::SelectedColumn() const
{
    return m_columns->Items(SelectedIndex());
}

Field *TDBGridEh::SelectedField() const
{
    TColumnEh *column = SelectedColumn();
    return column ? column->field() : nullptr;
}

std::vector<int> TDBGridEh::SelectedRows() const
{
    std::vector<int> rows;
    if (!m_options.testFlag(TDBGridOption::dgMultiSelect))
        return rows;
    for (const QItemSelectionRange &range : selectionModel()->selection()) {
        for (int row = range.top(); row <= range.bottom(); ++row)
            rows.push_back(row);
    }
    // A row's cells may lie in several ranges.
    std::sort(rows.begin(), rows.end());
    // unique() drops only equal neighbours, hence the sort first: ranges 2 to 4 and 4 to 5 give 2
    // 3 4 4 5, then 2 3 4 5.
    rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
    return rows;
}

TGridCoord TDBGridEh::MouseCoord(int x, int y) const
{
    TGridCoord cell;
    // The viewport's geometry is in the grid's coordinates, as x and y are, while columnAt() and
    // rowAt() expect viewport coordinates; that is why its left and top are subtracted below.
    const QRect cells = viewport()->geometry();
    if (m_indicator->isVisible() && x >= m_indicator->x() && x < m_indicator->x() + m_indicator->width()) {
        cell.X = 0;
    } else if (x >= cells.left() && x <= cells.right()) {
        const int col = columnAt(x - cells.left());
        cell.X = col < 0 ? -1 : col + IndicatorOffset();
    }
    if (m_titles->isVisible() && y >= m_titles->y() && y < m_titles->y() + m_titles->height()) {
        cell.Y = 0;
    } else if (y >= cells.top() && y <= cells.bottom()) {
        const int row = rowAt(y - cells.top());
        // Rows are counted from the top visible one: with titles shown and row 10 on top, a point
        // on row 12 gives 12 - 10 + 1 = 3. Below the last row the result is -1.
        cell.Y = row < 0 ? -1 : row - rowAt(0) + TitleOffset();
    }
    return cell;
}

QRect TDBGridEh::CellRect(int col, int row) const
{
    const QRect cells = viewport()->geometry();
    int left = 0;
    int width = 0;
    // Column 0 is the indicator only while that option is on; otherwise it is the first data
    // column and is handled below.
    if (col == 0 && IndicatorOffset() == 1) {
        left = m_indicator->x();
        width = m_indicator->width();
    } else {
        const int logical = col - IndicatorOffset();
        if (logical < 0 || logical >= m_columns->Count() || isColumnHidden(logical))
            return {};
        left = cells.left() + columnViewportPosition(logical);
        width = columnWidth(logical) - gridLineWidth();
    }
    int top = 0;
    int height = 0;
    if (row == 0 && TitleOffset() == 1) {
        top = m_titles->y();
        height = m_titles->height();
    } else {
        const int first = rowAt(0);
        // The reverse of MouseCoord(): with titles shown and row 10 on top, grid row 3 is model
        // row 10 + 3 - 1 = 12. With no rows on view, first is -1 and the rectangle is empty.
        const int logical = first + row - TitleOffset();
        if (first < 0 || logical < 0 || logical >= m_model->rowCount())
            return {};
        top = cells.top() + rowViewportPosition(logical);
        height = rowHeight(logical) - gridLineWidth();
    }
    return QRect(left, top, width, height);
}

TGridDrawState TDBGridEh::CellState(int row, int col) const
{
    TGridDrawState state;
    const QModelIndex current = currentIndex();
    // The current row counts as selected even without dgMultiSelect, where the view itself selects
    // nothing. The focus flag goes to the current cell alone, and only while the grid has the
    // focus.
    if (current.isValid() && current.row() == row) {
        state |= TGridDrawStateFlag::gdSelected;
        if (current.column() == col && hasFocus())
            state |= TGridDrawStateFlag::gdFocused;
    } else if (m_options.testFlag(TDBGridOption::dgMultiSelect) && selectionModel()->rowIntersectsSelection(row)) {
        state |= TGridDrawStateFlag::gdSelected;
    }
    return state;
}

TColCellParamsEh TDBGridEh::CellParams(int row, int col, TGridDrawState state)
{
    TColumnEh *column = m_columns->Items(col);
    // The bookmark lets the text and check state be read for this row without moving the data
    // set's cursor. A negative one means there is no such row, and the result is then a default
    // set of parameters.
    const Bookmark bookmark = m_model->bookmarkAt(row);
    if (!column || !dataSet() || bookmark < 0)
        return {};
    TColCellParamsEh params;
    // Handlers see the row counted from 1, while this method takes it from 0.
    params.Row = row + 1;
    params.Col = column->Index();
    params.RowMark = bookmark;
    params.State = state;
    const QPalette &colors = palette();
    if (state.testFlag(TGridDrawStateFlag::gdSelected)) {
        params.Background = colors.color(QPalette::Highlight);
        params.Font = TFont(font(), colors.color(QPalette::HighlightedText));
    } else {
        params.Background = colors.color(QPalette::Base);
        params.Font = TFont(font(), colors.color(QPalette::Text));
    }
    params.Text = column->DisplayTextAt(bookmark);
    params.Alignment = column->Alignment();
    if (column->Checkboxes())
        params.CheckboxState = column->FieldCheckState(bookmark);
    // Both handlers work on the values set above, the grid's first and the column's after it, so
    // the column has the last word. The grid's handler can change font and background; the
    // column's receives the whole set and can change the text too.
    if (OnGetCellParams)
        OnGetCellParams(this, column, TGridRow{params.Row, bookmark}, params.Font, params.Background, params.State);
    if (column->OnGetCellParams)
        column->OnGetCellParams(column, false, params);
    return params;
}

void TDBGridEh::paintCell(QPainter *painter, const QRect &rect, int col, const TColCellParamsEh &params)
{
    TColumnEh *column = m_columns->Items(col);
    if (!column)
        return;
    painter->save();
    // Keeps long text and the host's drawing inside this cell. The save() and restore() pair ends
    // the clip and the pen, brush and font changes before the next cell.
    painter->setClipRect(rect);
    painter->fillRect(rect, params.Background);
    if (column->Checkboxes()) {
        PaintCheckBox(*painter, CheckBoxRect(rect), params.CheckboxState, true, m_flat, this);
    } else {
        painter->setFont(params.Font);
        painter->setPen(params.Font.Color);
        DrawCellText(*painter, rect, params.Text, params.Alignment, column->WordWrap(), m_flat);
    }
    if (OnDrawColumnCell) {
        // Set again because the grid's own drawing may have left another pen, brush or font; the
        // handler can rely on the cell's.
        painter->setBrush(params.Background);
        painter->setPen(params.Font.Color);
        painter->setFont(params.Font);
        m_canvas = painter;
        RunHandler([&] { OnDrawColumnCell(this, rect, col, column, params.State, params); });
        // The painter belongs to the caller and is lent for this one call, so Canvas() is null
        // again afterwards.
        m_canvas = nullptr;
    }
    painter->restore();
}

void TDBGridEh::PaintCheckBox(QPainter &canvas, const QRect &box, Qt::CheckState state, bool enabled, bool flat,
                              const QWidget *widget)
{
    QStyleOptionButton option;
    option.rect = box;
    option.state = enabled ? QStyle::State_Enabled : QStyle::State_None;
    // Checked, partly checked and unchecked each map to one style flag; NoChange is how Qt styles
    // show the partial state.
    option.state |= state == Qt::Checked            ? QStyle::State_On
                    : state == Qt::PartiallyChecked ? QStyle::State_NoChange
                                                    : QStyle::State_Off;
    if (!flat)
        option.state |= QStyle::State_Raised;
    if (widget)
        option.palette = widget->palette();
    // The widget is optional: without one, the application's style draws the box with the option's
    // default palette.
    QStyle *style = widget ? widget->style() : QApplication::style();
    style->drawPrimitive(QStyle::PE_IndicatorCheckBox, &option, &canvas, widget);
}

void TDBGridEh::Invalidate()
{
    viewport()->update();
    m_titles->viewport()->update();
    m_indicator->viewport()->update();
}

void TDBGridEh::titleClicked(int logicalIndex)
{
    TColumnEh *column = m_columns->Items(logicalIndex);
    if (!column)
        return;
    RunHandler([&] {
        if (OnTitleClick)
            OnTitleClick(column);
        // OnTitleClick may have removed or moved the column. Its pointer is compared with the one
        // now at this index before it is used, so a freed column is not touched.
        if (m_columns->Items(logicalIndex) == column && column->Title()->TitleButton() && OnTitleBtnClick)
            OnTitleBtnClick(this, logicalIndex, column);
    });
}

void TDBGridEh::mouseDownAt(const QMouseEvent *event, const QPoint &gridPos)
{
    if (OnMouseDown)
        RunHandler([&] { OnMouseDown(this, event->button(), event->modifiers(), gridPos.x(), gridPos.y()); });
}

void TDBGridEh::mousePressEvent(QMouseEvent *event)
{
    m_cursorPos = event->globalPosition().toPoint();
    QTableView::mousePressEvent(event);
    // The base class goes first, so the clicked row is already current when OnMouseDown runs.
    // Adding the viewport's position turns the point into the grid's coordinates, which
    // MouseCoord() takes.
    mouseDownAt(event, event->position().toPoint() + viewport()->pos());
}

void TDBGridEh::mouseDoubleClickEvent(QMouseEvent *event)
{
    m_cursorPos = event->globalPosition().toPoint();
    QTableView::mouseDoubleClickEvent(event);
    if (OnDblClick)
        RunHandler([this] { OnDblClick(this); });
}

bool TDBGridEh::eventFilter(QObject *watched, QEvent *event)
{
    const bool header = watched == m_titles->viewport() || watched == m_indicator->viewport();
    // An event sent again from below passes through this filter a second time; m_forwarding lets
    // it through to the header and prevents endless recursion.
    if (!header || m_forwarding)
        return QTableView::eventFilter(watched, event);
    if (event->type() == QEvent::MouseButtonRelease && watched == m_titles->viewport()) {
        // A drag of a column's edge ends here: the width is the user's.
        m_forwarding = true;
        QCoreApplication::sendEvent(watched, event);
        m_forwarding = false;
        // Reads and clears the mark in one step, so one drag gives one signal and a plain click on
        // a title gives none.
        if (std::exchange(m_userResized, false))
            emit columnsArranged();
        // The header has already had the event through sendEvent(); returning true keeps it from
        // being delivered twice.
        return true;
    }
    if (event->type() != QEvent::MouseButtonPress && event->type() != QEvent::MouseButtonDblClick)
        return QTableView::eventFilter(watched, event);
    auto *mouse = static_cast<QMouseEvent *>(event);
    m_cursorPos = mouse->globalPosition().toPoint();
    // The header handles the press first (a press on the indicator moves the row),
    // then the grid's handlers see it, as for a press on the cells.
    m_forwarding = true;
    QCoreApplication::sendEvent(watched, event);
    m_forwarding = false;
    if (event->type() == QEvent::MouseButtonPress) {
        // The position is relative to the header's viewport and is mapped to the grid, so
        // OnMouseDown gets the same coordinates as for a press on a cell.
        mouseDownAt(mouse, static_cast<QWidget *>(watched)->mapTo(this, mouse->position().toPoint()));
    } else if (OnDblClick) {
        RunHandler([this] { OnDblClick(this); });
    }
    return true;
}

void TDBGridEh::keyPressEvent(QKeyEvent *event)
{
    int key = event->key();
    if (OnKeyDown)
        RunHandler([&] { OnKeyDown(this, key, event->modifiers()); });
    // Only 0 has an effect here. If the handler puts another key in its place, the base class
    // still receives the event with the key that was pressed.
    if (key == 0) {
        event->accept();
        return;
    }
    // The grid itself copies nothing; hosts decide what Ctrl+C means.
    if (event->matches(QKeySequence::Copy)) {
        // An ignored key event goes on to the parent widget, where the host can handle the copy.
        event->ignore();
        return;
    }
    QTableView::keyPressEvent(event);
}

void TDBGridEh::applyColumnLayout(int col)
{
    TColumnEh *column = m_columns->Items(col);
    if (!column)
        return;
    // Resizing and hiding both make the header emit sectionResized; the flag keeps those sizes
    // from being stored as widths the user chose.
    m_applyingLayout = true;
    const QHeaderView::ResizeMode mode = column->AutoFitColWidth()                           ? QHeaderView::Stretch
                                         : m_options.testFlag(TDBGridOption::dgColumnResize) ? QHeaderView::Interactive
                                                                                             : QHeaderView::Fixed;
    m_titles->setSectionResizeMode(col, mode);
    // A stretched section gets its size from the space left in the header. Others take the
    // column's width plus the line, so 80 becomes 81 while lines are shown.
    if (!column->AutoFitColWidth())
        m_titles->resizeSection(col, column->Width() + gridLineWidth());
    setColumnHidden(col, !column->Visible());
    m_applyingLayout = false;
}

void TDBGridEh::columnsInserting(int first, int last)
{
    m_model->beginInsertCols(first, last);
}

void TDBGridEh::columnsInserted()
{
    m_model->endInsertCols();
    // Sections are addressed by index, so a change in the list can put a column on a section with
    // another's width, mode or visibility. Each one is set again from its column, here and after a
    // removal or a move.
    for (int i = 0; i < m_columns->Count(); ++i)
        applyColumnLayout(i);
}

void TDBGridEh::columnsRemoving(int first, int last)
{
    m_model->beginRemoveCols(first, last);
}

void TDBGridEh::columnsRemoved()
{
    m_model->endRemoveCols();
    for (int i = 0; i < m_columns->Count(); ++i)
        applyColumnLayout(i);
}

void TDBGridEh::columnMoving(int from, int to)
{
    m_model->beginMoveCol(from, to);
}

void TDBGridEh::columnMoved()
{
    m_model->endMoveCol();
    for (int i = 0; i < m_columns->Count(); ++i)
        applyColumnLayout(i);
}

void TDBGridEh::titleMoved(int from, int to)
{
    // Moving the section back emits sectionMoved again, and this test ends that nested call.
    if (m_movingTitle)
        return;
    // The header's own move is taken back; the columns' move makes it again, in order.
    m_movingTitle = true;
    // Puts the header back in step with the column list, where a section's place equals its index.
    // After a drag from 1 to 3 the section goes from 3 back to 1, and then Move(1, 3) changes the
    // list itself.
    m_titles->moveSection(to, from);
    m_movingTitle = false;
    RunHandler([&] { m_columns->Move(from, to); });
    emit columnsArranged();
}

void TDBGridEh::columnChanged(TColumnEh *column, TColumnAspect aspect)
{
    const int col = m_columns->IndexOf(column);
    // A column may report a change while it is not in the list, and then there is no section or
    // cell to update.
    if (col < 0)
        return;
    // Each aspect updates only what it affects: the header section, the title or the cells.
    switch (aspect) {
    case TColumnAspect::Layout: applyColumnLayout(col); break;
    case TColumnAspect::Title: m_model->titleChanged(col); break;
    case TColumnAspect::Content: m_model->contentChanged(col); break;
    }
}
