/*
 * Drives a visible TDBGridEh over a DataSet and checks that each follows the other: moving,
 * sorting or reloading the data changes the grid, and clicks and keys in the grid move the data
 * set's cursor. The fixture builds the rows, columns and window, and its helpers turn grid cells
 * into mouse events. Results are read from the data set, the grid's model, the cell parameters or
 * the pixels of a grabbed image. Grid coordinates count the indicator column and the title row, so
 * with both shown and nothing scrolled, model row r and column c are the cell (c + 1, r + 1).
 */
#include "CaseName.h"

#include "DataSet.h"
#include "GridCellPainter.h"
#include "Variant.h"
#include "TColumnEh.h"
#include "TDBGridColumnsEh.h"
#include "TDBGridEh.h"
#include "TDataSource.h"

#include <QHeaderView>
#include <QPainter>
#include <QImage>
#include <QScrollBar>
#include <QTest>
#include <QToolTip>
#include <QHelpEvent>

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

using namespace Qt::StringLiterals;

namespace {

// Rows: L_ID 1..n, vc_name "名称i", l_ywlb a code of 4100..4103 and one unknown code,
// en_je i * 1000.5, b_flag true on odd ids.
RecordsetPtr entries(int rows)
{
    RecordsetBuilder b({
        {u"L_ID"_s, FieldType::Integer},
        {u"vc_name"_s, FieldType::Text, 40},
        {u"l_ywlb"_s, FieldType::Text, 10},
        {u"en_je"_s, FieldType::Numeric, 19, 18, 2},
        {u"b_flag"_s, FieldType::Boolean},
    });
    for (int i = 1; i <= rows; ++i) {
        b.addRow();
        // The first argument is the field's position in the list above, so reordering that list
        // means changing these numbers too.
        b.setInt(0, i);
        b.setText(1, QString(u"名称"_s + QString::number(i)));
        b.setText(2, i == 5 ? u"9999"_s : QString::number(4100 + i % 4));
        b.setDouble(3, i * 1000.5);
        b.setBool(4, i % 2 == 1);
    }
    return b.build();
}

class GridTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The data set gets its rows before the grid is connected, and the columns are then added
        // by hand, so that the tests know their order, captions and widths.
        data.setRecordset(entries(40));
        source.setDataSet(&data);
        grid.setDataSource(&source);
        const char16_t *fields[] = {u"L_ID", u"vc_name", u"l_ywlb", u"en_je", u"b_flag"};
        const char16_t *titles[] = {u"编号", u"名称", u"业务类型", u"金额", u"标志"};
        for (int i = 0; i < 5; ++i) {
            TColumnEh *column = grid.Columns().Add();
            column->setFieldName(QString::fromUtf16(fields[i]));
            column->Title()->setCaption(QString::fromUtf16(titles[i]));
            column->setWidth(90);
        }
        // Codes and labels pair up by position: 4101 is second in the keys and shows the second
        // label.
        grid.Columns()[2]->setKeyList({u"4100"_s, u"4101"_s, u"4102"_s, u"4103"_s});
        grid.Columns()[2]->setPickList({u"承销缴款"_s, u"分销卖出"_s, u"承销手续费到账"_s, u"分销手续费支付"_s});
        grid.Columns()[4]->setCheckboxes(true);
        grid.setRowHeight(18);
        grid.resize(600, 300);
        grid.show();
        // Cell positions and mouse events need a window that is really on screen. A fatal failure
        // in SetUp keeps the test body from running.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&grid));
    }

    // Takes model indexes, counted from 0 and with the row first; at() and click() below take grid
    // coordinates with the column first.
    QString shown(int row, int col) const { return grid.model()->index(row, col).data().toString(); }
    // Centre of a cell given in grid coordinates, in the coordinates of the child
    // widget that receives the mouse there.
    std::pair<QWidget *, QPoint> at(int col, int row)
    {
        const QRect cell = grid.CellRect(col, row);
        const QPoint p = cell.center();
        QWidget *target = grid.viewport();
        // Titles and indicator are header views with viewports of their own, so a mouse event for
        // them must go there. The offsets are asked as well because without titles row 0 is a data
        // row, and without the indicator column 0 is a data column.
        if (row == 0 && grid.TitleOffset() == 1)
            target = grid.horizontalHeader()->viewport();
        else if (col == 0 && grid.IndicatorOffset() == 1)
            target = grid.verticalHeader()->viewport();
        // CellRect speaks in the grid's coordinates, while the event needs those of the receiving
        // widget.
        return {target, target->mapFrom(&grid, p)};
    }
    void click(int col, int row, Qt::KeyboardModifiers keys = {}, Qt::MouseButton button = Qt::LeftButton)
    {
        auto [target, p] = at(col, row);
        QTest::mouseClick(target, button, keys, p);
    }

    // Members are destroyed in reverse order, so the grid goes first, then the source, then the
    // data set they refer to.
    DataSet data;
    TDataSource source;
    TDBGridEh grid;
};

} // namespace

TEST_F(GridTest, currentRowFollowsTheCursorAndTheCursorFollowsTheGrid)
{
    EXPECT_EQ(grid.currentIndex().row(), 0);
    data.setRecNo(25);
    // Records count from 1 and view rows from 0.
    EXPECT_EQ(grid.currentIndex().row(), 24);
    // The grid scrolled to show it.
    EXPECT_GE(grid.rowAt(grid.viewport()->height() - 1), 24);

    data.first();
    click(2, 3); // third data row, column vc_name
    EXPECT_EQ(data.recNo(), 3);
    // SelectedIndex leaves the indicator out, so grid column 2 is index 1.
    EXPECT_EQ(grid.SelectedIndex(), 1);
    EXPECT_EQ(grid.SelectedField()->fieldName(), u"vc_name"_s);
    EXPECT_EQ(grid.SelectedColumn(), grid.Columns()[1]);

    QTest::keyClick(grid.viewport(), Qt::Key_Down);
    EXPECT_EQ(data.recNo(), 4);
    QTest::keyClick(&grid, Qt::Key_End, Qt::ControlModifier);
    EXPECT_EQ(data.recNo(), 40);
}

TEST_F(GridTest, cursorStaysOnItsRowThroughASortAndFollowsARefresh)
{
    data.setRecNo(3);
    // In descending order the record with id 3 stands at position 38. The cursor has to stay with
    // the record and not with position 3, and the grid's current row has to move along.
    data.setSort(u"L_ID DESC"_s);
    EXPECT_EQ(shown(0, 0), u"40"_s);
    EXPECT_EQ(data.fieldByName(u"L_ID")->asInteger(), 3);
    EXPECT_EQ(grid.currentIndex().row(), int(data.recNo()) - 1);

    // Unlike a sort, a new recordset does not keep the place: the grid is back on the first row.
    data.setRecordset(entries(7));
    EXPECT_EQ(grid.model()->rowCount(), 7);
    EXPECT_EQ(grid.currentIndex().row(), 0);
    data.close();
    EXPECT_EQ(grid.model()->rowCount(), 0);
}

namespace {

struct MouseCoordCase
{
    const char *name;
    TDBGridOptions removed; // from the grid's default options
    int indicator;
    int titles;
};

// Inherits the filled grid from GridTest and adds the parameter, so the same measurements run with
// the indicator or the titles switched off.
class GridMouseCoord : public GridTest, public ::testing::WithParamInterface<MouseCoordCase>
{};

} // namespace

TEST_P(GridMouseCoord, countsTheIndicatorAndTheTitleRow)
{
    const MouseCoordCase &c = GetParam();
    // An empty set of removed options leaves the defaults as they are.
    grid.setOptions(grid.Options() & ~c.removed);
    QApplication::processEvents();
    EXPECT_EQ(grid.IndicatorOffset(), c.indicator);
    EXPECT_EQ(grid.TitleOffset(), c.titles);
    // The view's positions are relative to its viewport, while MouseCoord and CellRect work in the
    // coordinates of the whole grid; the viewport's top left corner makes up the difference.
    const QRect cells = grid.viewport()->geometry();
    // Second column, third visible row, measured on the view itself.
    const QPoint p = cells.topLeft() + QPoint(grid.columnViewportPosition(1) + 3, grid.rowViewportPosition(2) + 3);
    // The column at index 1 and the row at index 2 move up by one for the indicator and the
    // titles: (2, 3) with both, (1, 3) without the indicator, (2, 2) without the titles.
    EXPECT_EQ(grid.MouseCoord(p.x(), p.y()), (TGridCoord{1 + c.indicator, 2 + c.titles}));
    // The cell without the grid lines on its right and bottom.
    EXPECT_EQ(grid.CellRect(1 + c.indicator, 2 + c.titles),
              QRect(cells.topLeft() + QPoint(grid.columnViewportPosition(1), grid.rowViewportPosition(2)),
                    QSize(grid.columnWidth(1) - 1, grid.rowHeight(2) - 1)));
    // Right of the last column and below the last row there is no cell.
    const QPoint outside = cells.topLeft() + QPoint(grid.columnViewportPosition(4) + grid.columnWidth(4) + 5, 3);
    EXPECT_EQ(grid.MouseCoord(outside.x(), outside.y()).X, -1);
    if (c.indicator) {
        const QPoint ind = grid.verticalHeader()->geometry().center();
        EXPECT_EQ(grid.MouseCoord(ind.x(), ind.y()).X, 0);
    }
    if (c.titles) {
        const QPoint title =
            grid.horizontalHeader()->geometry().topLeft() + QPoint(grid.columnViewportPosition(0) + 3, 3);
        // The title row is 0, and the first column's number is the indicator offset itself.
        EXPECT_EQ(grid.MouseCoord(title.x(), title.y()), (TGridCoord{c.indicator, 0}));
    }
}

INSTANTIATE_TEST_SUITE_P(Options, GridMouseCoord,
                         ::testing::ValuesIn(std::vector<MouseCoordCase>{
                             {"indicatorAndTitles", TDBGridOptions(), 1, 1},
                             {"noIndicator", TDBGridOptions(TDBGridOption::dgIndicator), 0, 1},
                             {"noTitles", TDBGridOptions(TDBGridOption::dgTitles), 1, 0},
                         }),
                         caseName);

TEST_F(GridTest, mouseCoordCountsRowsFromTheTopVisibleRow)
{
    data.setRecNo(40);
    QApplication::processEvents();
    const int top = grid.rowAt(0);
    // The test needs a scrolled grid; at the top, screen rows and records would give the same
    // numbers.
    ASSERT_GT(top, 0);
    const QPoint p = grid.viewport()->geometry().topLeft() + QPoint(3, grid.rowViewportPosition(top + 1) + 3);
    // One row below the top is 1, plus 1 for the titles. The result is a place on the screen,
    // whichever record is shown there.
    EXPECT_EQ(grid.MouseCoord(p.x(), p.y()).Y, 2);

    data.setRecordset(entries(2));
    QApplication::processEvents();
    // Rows are 18 high, so 40 below the top of the second and last row is empty space.
    const QPoint below = grid.viewport()->geometry().topLeft() + QPoint(3, grid.rowViewportPosition(1) + 40);
    EXPECT_EQ(grid.MouseCoord(below.x(), below.y()).Y, -1);
}

TEST_F(GridTest, hiddenColumnsKeepTheirNumberInGridCoordinates)
{
    grid.Columns()[1]->setVisible(false);
    EXPECT_TRUE(grid.isColumnHidden(1));
    EXPECT_TRUE(grid.CellRect(2, 1).isEmpty());
    const QPoint p = grid.CellRect(3, 1).center();
    // The column after the hidden one is still number 3, so handlers can go on using column
    // numbers as indexes.
    EXPECT_EQ(grid.MouseCoord(p.x(), p.y()), (TGridCoord{3, 1}));
    grid.Columns()[1]->setVisible(true);
    // A column's width is that of its cells; the grid line comes on top.
    EXPECT_EQ(grid.columnWidth(1), 91);
    EXPECT_EQ(grid.CellRect(2, 1).width(), 90);

    // An automatic-width column takes the spare width of the grid.
    grid.Columns()[4]->setAutoFitColWidth(true);
    QApplication::processEvents();
    // The last column then ends flush with the viewport.
    EXPECT_EQ(grid.columnViewportPosition(4) + grid.columnWidth(4), grid.viewport()->width());
    grid.Columns()[4]->setAutoFitColWidth(false);
    // Switching the fitting off brings back the width set before, not the stretched one.
    EXPECT_EQ(grid.Columns()[4]->Width(), 90);
    EXPECT_EQ(grid.columnWidth(4), 91);
}

TEST_F(GridTest, codedColumnsShowTheirLabelsAndUnknownCodesAsStored)
{
    // Row i has code 4100 + i % 4; row 5 carries a code without label.
    EXPECT_EQ(shown(0, 2), u"分销卖出"_s);
    // Model row 2 has id 3: 4100 + 3 is 4103, the fourth label.
    EXPECT_EQ(shown(2, 2), u"分销手续费支付"_s);
    EXPECT_EQ(shown(3, 2), u"承销缴款"_s);
    EXPECT_EQ(shown(4, 2), u"9999"_s);
    data.setRecNo(2);
    // DisplayText speaks for the current record. Id 2 has code 4102, the third label.
    EXPECT_EQ(grid.Columns()[2]->DisplayText(), u"承销手续费到账"_s);
    EXPECT_EQ(grid.Columns()[2]->GetColumnType(), TColumnEhType::ctKeyPickList);
    // New lists show at once.
    grid.Columns()[2]->setPickList({u"甲"_s, u"乙"_s, u"丙"_s, u"丁"_s});
    // Id 1 has code 4101, so it takes the second label of the new list.
    EXPECT_EQ(shown(0, 2), u"乙"_s);
}

TEST_F(GridTest, numbersShowWithTheFieldsDisplayFormatAndAlignRight)
{
    EXPECT_EQ(shown(0, 3), u"1000.5"_s);
    // The format is set on the field, not on the grid, and the cells must show it without a
    // reload.
    data.fieldByName(u"en_je")->setDisplayFormat(u"#####,0.00"_s);
    EXPECT_EQ(shown(0, 3), u"1,000.50"_s);
    EXPECT_EQ(shown(39, 3), u"40,020.00"_s);
    EXPECT_EQ(grid.Columns()[3]->Alignment(), Qt::AlignRight);
    EXPECT_EQ(grid.Columns()[1]->Alignment(), Qt::AlignLeft);
    grid.Columns()[3]->setAlignment(Qt::AlignHCenter);
    // The model adds vertical centring to the column's horizontal alignment.
    EXPECT_EQ(grid.model()->index(0, 3).data(Qt::TextAlignmentRole).toInt(), int(Qt::AlignHCenter | Qt::AlignVCenter));
}

TEST_F(GridTest, titleClickNamesTheColumnAndTitleButtonsAddTheirEvent)
{
    std::vector<TColumnEh *> titleClicks;
    std::vector<int> buttonClicks;
    grid.OnTitleClick = [&](TColumnEh *column) { titleClicks.push_back(column); };
    grid.OnTitleBtnClick = [&](QObject *sender, int col, TColumnEh *column) {
        EXPECT_EQ(sender, &grid);
        EXPECT_EQ(grid.Columns()[col], column);
        buttonClicks.push_back(col);
    };
    // Starts away from the first row, so that a title click that moved the cursor would be
    // noticed.
    data.setRecNo(7);
    click(3, 0);
    EXPECT_EQ(titleClicks, std::vector<TColumnEh *>{grid.Columns()[2]});
    EXPECT_TRUE(buttonClicks.empty());
    EXPECT_EQ(data.recNo(), 7); // a title click does not move the row

    grid.setDefaultTitleButton(true);
    // The column's own setting wins over the grid's default for title buttons.
    grid.Columns()[1]->Title()->setTitleButton(false);
    click(4, 0);
    click(2, 0);
    // Grid column 4 is index 3 and raises both events; grid column 2 is index 1, has its button
    // off and raises the title click alone. With the first click that makes three title clicks and
    // one button click.
    EXPECT_EQ(titleClicks.size(), 3u);
    EXPECT_EQ(buttonClicks, std::vector<int>{3});
}

TEST_F(GridTest, doubleClickReachesTheHandlerWithTheCellUnderTheCursor)
{
    std::vector<TGridCoord> cells;
    grid.OnDblClick = [&](QObject *sender) {
        EXPECT_EQ(sender, &grid);
        // The event carries no position, so a handler works out the cell from the cursor position,
        // which is global and must be mapped to the grid first.
        const QPoint p = grid.mapFromGlobal(grid.CursorPos());
        cells.push_back(grid.MouseCoord(p.x(), p.y()));
    };
    auto [title, tp] = at(2, 0);
    QTest::mouseDClick(title, Qt::LeftButton, {}, tp);
    auto [cell, cp] = at(2, 4);
    QTest::mouseDClick(cell, Qt::LeftButton, {}, cp);
    EXPECT_EQ(cells, (std::vector<TGridCoord>{{2, 0}, {2, 4}}));
    // The double click in the data area has also moved the cursor to the fourth record.
    EXPECT_EQ(data.recNo(), 4);
}

TEST_F(GridTest, mousePressReportsButtonKeysAndPointAfterTheRowMoved)
{
    struct Press
    {
        Qt::MouseButton button;
        Qt::KeyboardModifiers keys;
        TGridCoord cell;
        qsizetype recNo;
    };
    std::vector<Press> presses;
    grid.OnMouseDown = [&](QObject *, Qt::MouseButton button, Qt::KeyboardModifiers keys, int x, int y) {
        // Cell and record number are taken inside the handler, since the point is what a handler
        // sees: the cursor must already be on the pressed row by then.
        presses.push_back({button, keys, grid.MouseCoord(x, y), data.recNo()});
    };
    click(1, 2, Qt::ControlModifier);
    click(0, 5, Qt::ShiftModifier); // the indicator moves the row too
    click(3, 0);                    // titles report the press as well
    click(2, 3, {}, Qt::RightButton);
    ASSERT_EQ(presses.size(), 4u);
    EXPECT_EQ(presses[0].cell, (TGridCoord{1, 2}));
    EXPECT_EQ(presses[0].keys, Qt::ControlModifier);
    EXPECT_EQ(presses[0].recNo, 2);
    EXPECT_EQ(presses[1].cell, (TGridCoord{0, 5}));
    EXPECT_EQ(presses[1].keys, Qt::ShiftModifier);
    EXPECT_EQ(presses[1].recNo, 5);
    EXPECT_EQ(presses[2].cell, (TGridCoord{3, 0}));
    // Still 5 from the press before: pressing a title reports the event but leaves the cursor
    // alone.
    EXPECT_EQ(presses[2].recNo, 5);
    EXPECT_EQ(presses[3].button, Qt::RightButton);
    // The right button moves the row as the left one does, so a context menu acts on the row under
    // the mouse.
    EXPECT_EQ(presses[3].recNo, 3);
}

TEST_F(GridTest, keyDownSeesTheKeyAndCanKeepItFromTheGrid)
{
    std::vector<std::pair<int, Qt::KeyboardModifiers>> keys;
    bool swallow = false;
    // The key comes by reference, and a handler that sets it to 0 keeps it from the grid.
    grid.OnKeyDown = [&](QObject *, int &key, Qt::KeyboardModifiers shift) {
        // QTest sends presses for the modifier keys themselves too; leaving them out makes the
        // list hold one entry for each key click.
        if (key == Qt::Key_Control || key == Qt::Key_Shift)
            return;
        keys.emplace_back(key, shift);
        if (swallow)
            key = 0;
    };
    QTest::keyClick(&grid, Qt::Key_C, Qt::ControlModifier | Qt::ShiftModifier);
    QTest::keyClick(&grid, Qt::Key_Down);
    EXPECT_EQ(data.recNo(), 2);
    swallow = true;
    QTest::keyClick(&grid, Qt::Key_Down);
    EXPECT_EQ(data.recNo(), 2);
    // The swallowed key was still reported: three keys seen, though the cursor moved once.
    ASSERT_EQ(keys.size(), 3u);
    EXPECT_EQ(keys[0].first, int(Qt::Key_C));
    EXPECT_EQ(keys[0].second, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(keys[2].first, int(Qt::Key_Down));
}

TEST_F(GridTest, checkBoxColumnsPaintTheFieldOrWhatTheColumnHandlerSays)
{
    EXPECT_EQ(grid.CellParams(0, 4).CheckboxState, Qt::Checked);
    EXPECT_EQ(grid.CellParams(1, 4).CheckboxState, Qt::Unchecked);
    EXPECT_EQ(grid.model()->index(0, 4).data(Qt::CheckStateRole).toInt(), int(Qt::Checked));

    // A handler decides from the row it is given; the cursor stays where it is.
    TColumnEh *flag = grid.Columns()[4];
    std::vector<qsizetype> cursorSeen;
    flag->OnGetCellParams = [&](TColumnEh *sender, bool, TColCellParamsEh &params) {
        EXPECT_EQ(sender, flag);
        cursorSeen.push_back(data.recNo());
        // RowMark finds the row in the recordset without moving the cursor. The rows are unsorted
        // here, so the id in field 0 equals Row, which counts from 1.
        const int id = Variant::toInt(data.recordset()->valueAt(params.RowMark, 0));
        EXPECT_EQ(id, params.Row);
        params.CheckboxState = id == 2 ? Qt::Checked : Qt::Unchecked;
    };
    EXPECT_EQ(grid.CellParams(0, 4).CheckboxState, Qt::Unchecked);
    EXPECT_EQ(grid.CellParams(1, 4).CheckboxState, Qt::Checked);
    // Two different rows were asked for while the cursor stood on record 1 both times, with one
    // handler call for each request.
    EXPECT_EQ(cursorSeen, (std::vector<qsizetype>{1, 1}));
    data.setRecNo(2);
    // Asked without a row, the column answers for the current record, now the second.
    EXPECT_EQ(flag->CheckboxState(), Qt::Checked);

    // Painted: the checked box of row 2 differs from the unchecked one of row 1.
    const QImage image = grid.grab().toImage();
    const QRect first = grid.CellRect(5, 1);
    const QRect second = grid.CellRect(5, 2);
    EXPECT_NE(image.copy(first.adjusted(1, 1, -1, -1)), image.copy(second.adjusted(1, 1, -1, -1)));
}

TEST_F(GridTest, cellParameterHandlerSetsTheColoursTheGridPaints)
{
    const QColor green(0xF5, 0xFF, 0xF0);
    const QColor blue(0xDF, 0xE8, 0xF6);
    std::vector<qsizetype> paintedRows;
    grid.OnGetCellParams = [&](QObject *, TColumnEh *, const TGridRow &row, TFont &font, QColor &background,
                               TGridDrawState state) {
        // The data set's cursor does not wander off while cells are painted.
        EXPECT_EQ(data.recNo(), 4);
        paintedRows.push_back(row.RecNo);
        // The selection is tested first because the current record, 4, is even as well and would
        // otherwise turn green.
        background = state.testFlag(TGridDrawStateFlag::gdSelected) ? blue
                     : row.RecNo % 2 == 0                           ? green
                                                                    : QColor(Qt::white);
        font.Color =
            Variant::toInt(data.recordset()->valueAt(row.RowMark, 0)) == 3 ? QColor(Qt::red) : QColor(Qt::black);
    };
    data.setRecNo(4);
    // The state is passed in, and through it the handler learns whether the cell is selected.
    const TColCellParamsEh second = grid.CellParams(1, 1, grid.CellState(1, 1));
    EXPECT_EQ(second.Background, green);
    EXPECT_EQ(second.Font.Color, QColor(Qt::black));
    EXPECT_EQ(second.Text, u"名称2"_s);
    EXPECT_EQ(grid.CellParams(2, 1).Font.Color, QColor(Qt::red));
    const TColCellParamsEh current = grid.CellParams(3, 1, grid.CellState(3, 1));
    EXPECT_TRUE(current.State.testFlag(TGridDrawStateFlag::gdSelected));
    EXPECT_EQ(current.Background, blue);
    EXPECT_EQ(data.recNo(), 4);

    // The same colours on screen: left of the short, right-aligned text of column L_ID.
    paintedRows.clear();
    const QImage image = grid.grab().toImage();
    EXPECT_FALSE(paintedRows.empty());
    // Takes a grid row. With the title as row 0 and nothing scrolled, that number is also the
    // record's.
    const auto pixel = [&](int row) {
        const QRect cell = grid.CellRect(1, row);
        return image.pixelColor(cell.left() + 3, cell.center().y());
    };
    EXPECT_EQ(pixel(1), QColor(Qt::white));
    EXPECT_EQ(pixel(2), green);
    EXPECT_EQ(pixel(4), blue);
    // Text of row 3 is red somewhere in its cell.
    const QRect third = grid.CellRect(2, 3);
    bool red = false;
    for (int x = third.left(); x < third.right() && !red; ++x) {
        for (int y = third.top(); y < third.bottom() && !red; ++y) {
            const QColor c = image.pixelColor(x, y);
            // Limits instead of an exact colour, because smoothed glyph edges blend the red with
            // the background.
            red = c.red() > 200 && c.green() < 80 && c.blue() < 80;
        }
    }
    EXPECT_TRUE(red);
    EXPECT_EQ(data.recNo(), 4);
}

TEST_F(GridTest, drawColumnCellRunsAfterTheGridWithTheCellBrushOnTheRow)
{
    grid.OnGetCellParams = [](QObject *, TColumnEh *, const TGridRow &, TFont &, QColor &background, TGridDrawState) {
        background = QColor(0x12, 0x34, 0x56);
    };
    std::vector<int> ids;
    grid.OnDrawColumnCell = [&](QObject *, const QRect &rect, int col, TColumnEh *column, TGridDrawState,
                                const TColCellParamsEh &params) {
        // The canvas exists while the grid paints and is null again afterwards, as the end of the
        // test checks. Handlers must not keep the pointer.
        ASSERT_NE(grid.Canvas(), nullptr);
        EXPECT_EQ(grid.Canvas()->brush().color(), QColor(0x12, 0x34, 0x56));
        EXPECT_EQ(grid.Columns()[col], column);
        EXPECT_EQ(params.Text, column->DisplayTextAt(params.RowMark));
        if (col == 0) {
            ids.push_back(Variant::toInt(data.recordset()->valueAt(params.RowMark, 0)));
            // Paints over a whole cell. If the grid drew its own content after the handler, the
            // green would not survive in the grabbed image.
            grid.Canvas()->fillRect(rect, QColor(0, 0xFF, 0));
        }
    };
    const QImage image = grid.grab().toImage();
    ASSERT_GE(ids.size(), 3u);
    EXPECT_EQ(std::vector<int>(ids.begin(), ids.begin() + 3), (std::vector<int>{1, 2, 3}));
    EXPECT_EQ(image.pixelColor(grid.CellRect(1, 2).center()), QColor(0, 0xFF, 0));
    // Column index 1 is left-aligned with a short text, so near its right edge the plain
    // background shows.
    EXPECT_EQ(image.pixelColor(grid.CellRect(2, 2).right() - 2, grid.CellRect(2, 2).center().y()),
              QColor(0x12, 0x34, 0x56));
    EXPECT_EQ(grid.Canvas(), nullptr);
}

TEST_F(GridTest, nestedDisabledControlsRepaintOnceAtTheLastEnable)
{
    struct PaintCounter : QObject
    {
        int paints = 0;
        bool eventFilter(QObject *, QEvent *e) override
        {
            // The comparison adds 1 for a paint event and 0 for others; returning false lets the
            // event go on to the viewport.
            paints += e->type() == QEvent::Paint;
            return false;
        }
    } counter;
    // Paints still pending from SetUp are worked off before counting starts.
    QApplication::processEvents();
    grid.viewport()->installEventFilter(&counter);
    data.disableControls();
    data.disableControls();
    data.setRecNo(12);
    data.setSort(u"vc_name DESC"_s);
    data.setRecNo(3);
    data.enableControls();
    QApplication::processEvents();
    // One of the two disables is still in force, so the grid has neither repainted nor moved its
    // current row, though the data set has been sorted and moved.
    EXPECT_EQ(counter.paints, 0);
    EXPECT_EQ(grid.currentIndex().row(), 0);
    data.enableControls();
    QApplication::processEvents();
    EXPECT_EQ(counter.paints, 1);
    EXPECT_EQ(grid.currentIndex().row(), 2);
    // The names sort as texts: 9 is greater than the 4 of 名称40, so 名称9 leads in descending order.
    EXPECT_EQ(shown(0, 1), u"名称9"_s);
}

TEST_F(GridTest, columnsMoveAndGoAndDefaultColumnsFollowTheFields)
{
    grid.Columns()[3]->setIndex(0);
    EXPECT_EQ(grid.Columns()[0]->FieldName(), u"en_je"_s);
    EXPECT_EQ(shown(0, 0), u"1000.5"_s);
    EXPECT_EQ(grid.model()->headerData(0, Qt::Horizontal).toString(), u"金额"_s);
    grid.Columns()[0]->setIndex(9); // out of range: stays
    EXPECT_EQ(grid.Columns()[0]->FieldName(), u"en_je"_s);
    grid.Columns().Remove(grid.Columns()[0]);
    EXPECT_EQ(grid.model()->columnCount(), 4);
    // With the moved column removed, L_ID is first again, and its first value is 1.
    EXPECT_EQ(shown(0, 0), u"1"_s);

    TDBGridEh plain;
    plain.setDataSource(&source);
    EXPECT_TRUE(plain.Columns().IsDefault());
    // Without columns of its own the grid makes one for each field of the data set, titled with
    // the field name.
    ASSERT_EQ(plain.Columns().Count(), 5);
    EXPECT_EQ(plain.Columns()[1]->Title()->Caption(), u"vc_name"_s);
    // The first column a host adds replaces the default ones.
    plain.Columns().Add()->setFieldName(u"L_ID"_s);
    EXPECT_EQ(plain.Columns().Count(), 1);
    EXPECT_FALSE(plain.Columns().IsDefault());
}

TEST_F(GridTest, sortMarkersShowInTheTitles)
{
    grid.Columns()[1]->Title()->setSortMarker(TSortMarkerEh::smUpEh);
    grid.Columns()[1]->Title()->setAlignment(Qt::AlignHCenter);
    EXPECT_EQ(grid.model()->headerData(1, Qt::Horizontal, Qt::TextAlignmentRole).toInt(),
              int(Qt::AlignHCenter | Qt::AlignVCenter));
    const QImage image = grid.grab().toImage();
    // Up and down markers differ on screen.
    const QRect title = grid.CellRect(2, 0);
    const QImage up = image.copy(title);
    grid.Columns()[1]->Title()->setSortMarker(TSortMarkerEh::smDownEh);
    // The cell is grabbed again at the same rectangle, with nothing but the marker changed in
    // between.
    const QImage down = grid.grab().toImage().copy(title);
    EXPECT_NE(up, down);
}

TEST_F(GridTest, cutTextEndsInAnEllipsisAndShowsWholeAsToolTip)
{
    TColumnEh *name = grid.Columns()[1];
    name->setWidth(30);
    QApplication::processEvents();
    // A row other than the current one: dark text on a light background.
    const QRect cut = grid.CellRect(2, 2);
    const QString text = shown(1, 1);
    // Makes sure the text really is too long at this width; otherwise there would be no ellipsis
    // to look for.
    ASSERT_FALSE(CellTextFits(grid.fontMetrics(), cut, text, false, grid.Flat()));

    // The text's right end holds the three dots of "…": ink only in a thin band of rows,
    // where a cut glyph would fill the height of the text.
    const QImage image = grid.grab().toImage();
    const QRect room = CellTextRect(cut, grid.Flat());
    int right = -1;
    // Goes from the right edge leftwards to the first pixel column with ink, meaning a grey value
    // below 160.
    for (int x = room.right(); x >= room.left() && right < 0; --x) {
        for (int y = room.top(); y <= room.bottom() && right < 0; ++y) {
            if (qGray(image.pixel(x, y)) < 160)
                right = x;
        }
    }
    // Without ink the search leaves -1, and the scan below would have nothing to measure.
    ASSERT_GE(right, room.left());
    // The bounds start crossed over, so that the first inked pixel sets both.
    int top = room.bottom();
    int bottom = room.top();
    for (int x = right - 2; x <= right; ++x) {
        for (int y = room.top(); y <= room.bottom(); ++y) {
            if (qGray(image.pixel(x, y)) < 160) {
                top = std::min(top, y);
                bottom = std::max(bottom, y);
            }
        }
    }
    // At most four pixel rows of ink, which fits dots.
    EXPECT_LE(bottom - top, 3);

    const auto toolTipAt = [&](const QRect &cell) {
        QToolTip::hideText();
        // A hidden tip may take a moment to vanish. Without the wait, the text of the previous
        // cell's tip could be taken for this one's.
        EXPECT_TRUE(QTest::qWaitFor([] { return !QToolTip::isVisible(); }, 60000));
        const QPoint at = grid.viewport()->mapFrom(&grid, cell.center());
        // The event carries the point twice, in viewport and in screen coordinates, as a real
        // hover would.
        QHelpEvent hover(QEvent::ToolTip, at, grid.viewport()->mapToGlobal(at));
        QApplication::sendEvent(grid.viewport(), &hover);
        return QToolTip::isVisible() ? QToolTip::text() : QString();
    };
    EXPECT_EQ(toolTipAt(cut), text);
    EXPECT_EQ(toolTipAt(grid.CellRect(1, 2)), QString()); // "2" fits its column
    // Leaves no tip open for the tests that follow.
    QToolTip::hideText();
}

TEST_F(GridTest, aReloadWithOtherRowsKeepsTheSelectedColumn)
{
    // Index 3 is not where a fresh grid starts, so a selection lost in the reload would show.
    // Fewer rows and then more rows are both tried.
    grid.setSelectedIndex(3);
    ASSERT_EQ(grid.SelectedIndex(), 3);
    data.setRecordset(entries(12));
    EXPECT_EQ(grid.model()->rowCount(), 12);
    EXPECT_EQ(grid.SelectedIndex(), 3);
    data.setRecordset(entries(40));
    EXPECT_EQ(grid.SelectedIndex(), 3);
    // A column hidden meanwhile gives way to the first one that shows.
    grid.Columns()[0]->setVisible(false);
    grid.Columns()[3]->setVisible(false);
    data.setRecordset(entries(5));
    // Indexes 0 and 3 are hidden, so the first visible column is index 1.
    EXPECT_EQ(grid.SelectedIndex(), 1);
}
