/*
 * Drives multi-selection, row painting and the verification columns of a list frame through its
 * grid, mostly by simulated clicks, and checks the keys, anchor, columns and colours that result.
 * The tests share the rows, data set, grid and frame of the ListFrameTest fixture; those that
 * change rows reopen or refresh afterwards. The selection lists keys in the order they were added,
 * while the anchor is a 1-based shown row, or -1 for none. Mind the index order: clickCell and
 * CellRect take the column first, CellParams and CellState the row.
 */
#include "ListFrameFixture.h"

#include "Variant.h"
#include "TAction.h"
#include "TVariantList.h"

#include <QImage>
#include <QPainter>

using namespace Qt::StringLiterals;

namespace {

const QColor kWhite(0xFF, 0xFF, 0xFF);
const QColor kLightBlue(0xDF, 0xE8, 0xF6);
const QColor kLightGreen(0xF5, 0xFF, 0xF0);
const QColor kBlack(0, 0, 0);
const QColor kRed(0xFF, 0, 0);

} // namespace

// --- switching -------------------------------------------------------------------------

TEST_F(ListFrameTest, multiSelectAddsTheSelectColumnAndTheCurrentKey)
{
    // The select column goes in front of the frozen ones and has to be frozen with them, so 2
    // becomes 3 and returns to 2 when switched off.
    grid->setFrozenCols(2);
    gotoId(3);
    frame->setMultiSelect(true);
    ASSERT_TRUE(frame->MultiSelect());
    EXPECT_EQ(selectedIds(), std::vector<int>{3});
    TColumnEh *select = grid->Columns()[0];
    EXPECT_EQ(select->FieldName(), u"_Select"_s);
    EXPECT_EQ(select->Title()->Caption(), u"选择"_s);
    EXPECT_TRUE(select->Checkboxes());
    EXPECT_EQ(grid->FrozenCols(), 3);

    frame->setMultiSelect(false);
    EXPECT_EQ(frame->Selection(), nullptr);
    EXPECT_EQ(frame->FindColumn(u"_Select"_s, false), nullptr);
    EXPECT_EQ(grid->Columns().Count(), 4);
    EXPECT_EQ(grid->FrozenCols(), 2);
    // The handlers must go together with the selection; left in place, they would work on a
    // Selection() that is now null.
    EXPECT_FALSE(bool(grid->OnMouseDown));
    EXPECT_FALSE(bool(grid->OnTitleClick));

    // Without frozen columns none appear; over a closed data set nothing is selected.
    grid->setFrozenCols(0);
    data.close();
    frame->setMultiSelect(true);
    EXPECT_EQ(grid->FrozenCols(), 0);
    EXPECT_EQ(selectedIds(), std::vector<int>{});
}

TEST_F(ListFrameTest, switchingOffKeepsForeignGridHandlers)
{
    frame->setMultiSelect(true);
    int foreign = 0;
    // This assignment replaces the handler the frame had put in. Switching off may clear only the
    // frame's own handler, so the click below must still be counted.
    grid->OnMouseDown = [&](QObject *, Qt::MouseButton, Qt::KeyboardModifiers, int, int) { ++foreign; };
    frame->setMultiSelect(false);
    ASSERT_TRUE(bool(grid->OnMouseDown));
    clickCell(0, 0);
    EXPECT_EQ(foreign, 1);
}

// --- the mouse -------------------------------------------------------------------------

TEST_F(ListFrameTest, plainCtrlAndSelectColumnClicks)
{
    frame->setMultiSelect(true);
    clickCell(1, 1);
    EXPECT_EQ(selectedIds(), std::vector<int>{2});
    EXPECT_EQ(frame->AnchorRow(), 2);
    clickCell(2, 3, Qt::ControlModifier);
    EXPECT_EQ(selectedIds(), (std::vector<int>{2, 4}));
    EXPECT_EQ(frame->AnchorRow(), 4);
    // Ctrl on a selected row takes it out, yet moves the anchor there all the same, here from 4 to
    // 2.
    clickCell(1, 1, Qt::ControlModifier);
    EXPECT_EQ(selectedIds(), std::vector<int>{4});
    // The check-box column toggles with any button and leaves the anchor.
    clickCell(0, 0);
    clickCell(0, 2, {}, Qt::RightButton);
    EXPECT_EQ(selectedIds(), (std::vector<int>{4, 1, 3}));
    EXPECT_EQ(frame->AnchorRow(), 2);
    // Another button elsewhere only drops the anchor.
    clickCell(2, 0, {}, Qt::RightButton);
    EXPECT_EQ(selectedIds(), (std::vector<int>{4, 1, 3}));
    EXPECT_EQ(frame->AnchorRow(), -1);
    // Ctrl with Alt is no toggle: a plain click.
    clickCell(1, 4, Qt::ControlModifier | Qt::AltModifier);
    EXPECT_EQ(selectedIds(), std::vector<int>{5});

    // Plain clicks now toggle: {5} gains 1 with the first click and loses 5 with the second.
    frame->setMultiSelectEx(true);
    clickCell(1, 0);
    clickCell(1, 4);
    EXPECT_EQ(selectedIds(), std::vector<int>{1});
}

TEST_F(ListFrameTest, ctrlClickOnTheIndicatorTogglesAndAnchors)
{
    frame->setMultiSelect(true);
    clickCell(1, 0);
    // CellRect counts the indicator as column 0 and the title as row 0, so (0, 3) is the indicator
    // of the third data row. The vertical header draws it, so the click has to go to the header's
    // viewport, at a point mapped there from grid coordinates.
    const QRect indicator = grid->CellRect(0, 3);
    QWidget *bar = grid->verticalHeader()->viewport();
    QTest::mouseClick(bar, Qt::LeftButton, Qt::ControlModifier, bar->mapFrom(grid, indicator.center()));
    EXPECT_EQ(selectedIds(), (std::vector<int>{1, 3}));
    EXPECT_EQ(frame->AnchorRow(), 3);
}

TEST_F(ListFrameTest, shiftSelectsARangeInTheShownOrder)
{
    data.setSort(u"en_je DESC"_s); // ids in order: 1, 4, 2, 3, 5
    frame->setMultiSelect(true);
    clickCell(1, 3, Qt::ShiftModifier); // no anchor yet: only anchors
    EXPECT_EQ(frame->AnchorRow(), 4);
    const std::vector<int> unchanged = selectedIds();
    EXPECT_EQ(unchanged.size(), 1u);
    // The anchor is row 4 and the click is on row 2, so shown rows 2 to 4 replace the selection:
    // ids 4, 2 and 3.
    clickCell(1, 1, Qt::ShiftModifier);
    EXPECT_EQ(selectedIds(), (std::vector<int>{4, 2, 3}));
    clickCell(1, 4, Qt::ShiftModifier); // extends from the same anchor
    EXPECT_EQ(selectedIds(), (std::vector<int>{3, 5}));
    EXPECT_EQ(frame->AnchorRow(), 4);

    frame->OnCanSelect = [](const QVariant &NodeID, bool &CanSelect) { CanSelect = NodeID.toInt() != 2; };
    // Rows 1 to 4 hold ids 1, 4, 2 and 3. The veto takes out 2 without cutting the range short.
    clickCell(1, 0, Qt::ShiftModifier);
    EXPECT_EQ(selectedIds(), (std::vector<int>{1, 4, 3}));
}

TEST_F(ListFrameTest, titleSelectsAllOrNone)
{
    frame->setMultiSelect(true);
    clickCell(1, 2);
    // A row is selected, so this click clears the list and the anchor. The later click on the same
    // title finds nothing selected and takes the rows that OnCanSelect allows.
    clickTitle(0);
    EXPECT_EQ(selectedIds(), std::vector<int>{});
    EXPECT_EQ(frame->AnchorRow(), -1);
    frame->OnCanSelect = [](const QVariant &NodeID, bool &CanSelect) { CanSelect = NodeID.toInt() % 2 == 1; };
    data.setSort(u"L_ID DESC"_s);
    clickTitle(0);
    EXPECT_EQ(selectedIds(), (std::vector<int>{1, 3, 5})); // data order, not the shown one
    clickTitle(1);                                         // another title: no change
    EXPECT_EQ(selectedIds(), (std::vector<int>{1, 3, 5}));
}

TEST_F(ListFrameTest, vetoedRowsCannotBeSelectedAndDropAtReload)
{
    frame->setMultiSelect(true);
    frame->OnCanSelect = [](const QVariant &NodeID, bool &CanSelect) { CanSelect = NodeID.toInt() != 3; };
    // A plain click normally replaces the selection. On a vetoed row it must leave the old one
    // alone, or the list would end up empty.
    clickCell(1, 2);
    EXPECT_EQ(selectedIds(), std::vector<int>{1}); // the first row, chosen at switching on
    clickCell(1, 2, Qt::ControlModifier);
    clickCell(0, 2);
    EXPECT_EQ(selectedIds(), std::vector<int>{1});

    clickCell(1, 1);
    clickCell(1, 3, Qt::ControlModifier);
    clickCell(1, 4, Qt::ControlModifier);
    ASSERT_EQ(selectedIds(), (std::vector<int>{2, 4, 5}));
    // Row 4 disappears and row 5 becomes vetoed.
    rows.erase(rows.begin() + 3);
    frame->OnCanSelect = [](const QVariant &NodeID, bool &CanSelect) { CanSelect = NodeID.toInt() < 5; };
    // The cursor is put on a row outside the selection, so that a cleaning which forgot to restore
    // it would show. Of {2, 4, 5}, key 4 has no row any more and key 5 is refused.
    gotoId(1);
    frame->RefreshList();
    EXPECT_EQ(selectedIds(), std::vector<int>{2});
    EXPECT_EQ(currentId(), 1); // the cleaning's locate does not move the cursor for good

    // A plain refresh that finds nothing selected takes the current row, unasked.
    frame->OnCanSelect = [](const QVariant &, bool &CanSelect) { CanSelect = false; };
    // Key 2 is refused now too, which empties the list; the current row then comes in although
    // this same handler would refuse it.
    frame->RefreshList();
    EXPECT_EQ(selectedIds(), std::vector<int>{1});
}

// --- painting ----------------------------------------------------------------------------

TEST_F(ListFrameTest, rowColoursFollowRowNumberAndCurrentRow)
{
    gotoId(3);
    struct Expected
    {
        int row;
        QColor background;
    };
    // Rows count from 0 here, while the colours go by the 1-based record number: row 1 is record 2
    // and therefore light green.
    const Expected table[] = {{0, kWhite}, {1, kLightGreen}, {2, kLightBlue}, {3, kLightGreen}, {4, kWhite}};
    for (const Expected &e : table) {
        for (int col = 0; col < 4; ++col) {
            const TColCellParamsEh params = grid->CellParams(e.row, col, grid->CellState(e.row, col));
            EXPECT_EQ(params.Background, e.background) << "row " << e.row << " col " << col;
            EXPECT_EQ(params.Font.Color, kBlack) << "row " << e.row;
        }
    }
    EXPECT_EQ(currentId(), 3);
}

TEST_F(ListFrameTest, highlightFollowsTheSelectionWhileMultiSelecting)
{
    frame->setMultiSelect(true);
    clickCell(1, 0);
    clickCell(1, 3, Qt::ControlModifier);
    // Moves the cursor outside the selection {1, 4}: record 2 must keep its even-row green and not
    // turn light blue for being current.
    gotoId(2);
    const QColor expected[] = {kLightBlue, kLightGreen, kWhite, kLightBlue, kWhite};
    for (int row = 0; row < 5; ++row)
        EXPECT_EQ(grid->CellParams(row, 1, grid->CellState(row, 1)).Background, expected[row]) << row;
    const Qt::CheckState checks[] = {Qt::Checked, Qt::Unchecked, Qt::Unchecked, Qt::Checked, Qt::Unchecked};
    for (int row = 0; row < 5; ++row)
        EXPECT_EQ(grid->CellParams(row, 0).CheckboxState, checks[row]) << row;
}

TEST_F(ListFrameTest, paintedImageShowsTheRowColours)
{
    gotoId(1);
    grid->setFocus();
    const QImage image = grid->viewport()->grab().toImage();
    // Sample near the right edge of the name column, clear of the text.
    const auto sample = [&](int row) {
        // CellRect works in grid coordinates, but the image starts at the viewport's corner, so
        // the viewport's position is subtracted. Column 2 is the name column after the indicator,
        // and row + 1 skips the title.
        const QRect cell = grid->CellRect(2, row + 1).translated(-grid->viewport()->pos());
        return QColor(image.pixel(cell.right() - 3, cell.center().y()));
    };
    EXPECT_EQ(sample(0), kLightBlue);
    EXPECT_EQ(sample(1), kLightGreen);
    EXPECT_EQ(sample(2), kWhite);
}

TEST_F(ListFrameTest, verificationColumnsActionsAndRedText)
{
    rows[1].status = 2;
    reopen();
    common->dictionaryKeys = {u"u01"_s, u"u02"_s};
    common->dictionaryLabels = {u"张三"_s, u"李四"_s};
    grid->setFrozenCols(1);
    frame->setVerifyModes({});
    frame->setVerifyEnabled(true); // no modes: nothing happens
    EXPECT_FALSE(frame->VerifyEnabled());
    EXPECT_EQ(grid->Columns().Count(), 4);
    frame->setVerifyModes(TVerifyMode::vmUndo | TVerifyMode::vmUnVerify);

    // The order of the two calls shows in the frozen count: it starts at 1, becomes 2 with the
    // select column and 3 with the status column placed right behind it.
    frame->setMultiSelect(true);
    frame->setVerifyEnabled(true);
    ASSERT_TRUE(frame->VerifyEnabled());
    EXPECT_EQ(grid->Columns()[1]->FieldName(), u"L_XGBZ"_s);
    EXPECT_EQ(grid->Columns()[1]->Title()->Caption(), u"状态"_s);
    EXPECT_EQ(grid->Columns()[1]->PickList(), (QStringList{u"新增"_s, u"修改"_s, u"删除"_s}));
    EXPECT_EQ(grid->Columns()[1]->DisplayTextAt(data.recordset()->rowAt(1)), u"修改"_s);
    const int count = grid->Columns().Count();
    EXPECT_EQ(grid->Columns()[count - 2]->FieldName(), u"VC_MAKER"_s);
    EXPECT_EQ(grid->Columns()[count - 2]->Title()->Caption(), u"修改人"_s);
    EXPECT_EQ(grid->Columns()[count - 1]->FieldName(), u"VC_FHR"_s);
    EXPECT_EQ(grid->Columns()[count - 1]->Title()->Caption(), u"复核人"_s);
    EXPECT_EQ(common->dictionaryAsked, u"用户列表"_s);
    for (int col : {count - 2, count - 1}) {
        EXPECT_EQ(grid->Columns()[col]->KeyList(), (QStringList{u"u01"_s, u"u02"_s}));
        EXPECT_EQ(grid->Columns()[col]->PickList(), (QStringList{u"张三"_s, u"李四"_s}));
    }
    EXPECT_EQ(grid->FrozenCols(), 3);
    EXPECT_TRUE(frame->acVerify->Visible());
    EXPECT_TRUE(frame->acUndo->Visible());
    EXPECT_TRUE(frame->acUnVerify->Visible());
    EXPECT_FALSE(frame->acVerify->Enabled());

    for (int col = 0; col < count; ++col) {
        EXPECT_EQ(grid->CellParams(1, col).Font.Color, kRed) << col;
        EXPECT_EQ(grid->CellParams(2, col).Font.Color, kBlack) << col;
    }

    // Changing the modes while verification is on must update the actions at once, without
    // switching off and on again.
    frame->setVerifyModes(TVerifyMode::vmUnVerify);
    EXPECT_FALSE(frame->acUndo->Visible());
    EXPECT_TRUE(frame->acUnVerify->Visible());
    frame->setVerifyModes({}); // switches verification off
    EXPECT_FALSE(frame->VerifyEnabled());
    EXPECT_EQ(frame->FindColumn(u"L_XGBZ"_s, false), nullptr);
    EXPECT_EQ(frame->FindColumn(u"VC_MAKER"_s, false), nullptr);
    EXPECT_EQ(frame->FindColumn(u"VC_FHR"_s, false), nullptr);
    // Back to the 1 set at the start plus the select column, which is still there.
    EXPECT_EQ(grid->FrozenCols(), 2);
    EXPECT_FALSE(frame->acVerify->Visible());
    EXPECT_FALSE(frame->acUnVerify->Visible());
    EXPECT_EQ(grid->CellParams(1, 1).Font.Color, kBlack);

    // Without the selection column the status column goes first.
    frame->setMultiSelect(false);
    frame->setVerifyModes(TVerifyMode::vmUndo);
    frame->setVerifyEnabled(true);
    EXPECT_EQ(grid->Columns()[0]->FieldName(), u"L_XGBZ"_s);
    EXPECT_TRUE(frame->acUndo->Visible());
    EXPECT_FALSE(frame->acUnVerify->Visible());
}

TEST_F(ListFrameTest, vetoedRowPaintsADisabledUncheckedBox)
{
    frame->setMultiSelect(true);
    clickCell(1, 1);
    // The box as the grid's painter draws it, alone on the row's background.
    const auto expectedBox = [&](Qt::CheckState state, bool enabled) {
        // The box is filled with light blue because the row is in the selection. Drawing with the
        // grid's own painter function keeps the comparison valid for whatever style is in use.
        QImage box(13, 13, QImage::Format_ARGB32_Premultiplied);
        box.fill(kLightBlue);
        QPainter painter(&box);
        TDBGridEh::PaintCheckBox(painter, QRect(0, 0, 13, 13), state, enabled, grid->Flat(), grid);
        return box;
    };
    const auto shownBox = [&] {
        // QImage compares formats as well as pixels, so the grab is brought to the format used by
        // expectedBox.
        const QImage image = grid->viewport()->grab().toImage().convertToFormat(QImage::Format_ARGB32_Premultiplied);
        const QRect cell = grid->CellRect(1, 2).translated(-grid->viewport()->pos());
        // Centres 13 by 13 pixels in the cell: at a width of 40 the box starts at 40 / 2 - 6 = 14
        // and covers 14 to 26.
        const QRect box(cell.left() + (cell.width() / 2 - 6), cell.top() + (cell.height() / 2 - 6), 13, 13);
        return image.copy(box);
    };
    // If the two states looked alike, the comparisons below could not tell one from the other.
    ASSERT_NE(expectedBox(Qt::Checked, true), expectedBox(Qt::Unchecked, false));
    EXPECT_EQ(shownBox(), expectedBox(Qt::Checked, true));
    // Selected, but vetoed now.
    frame->OnCanSelect = [](const QVariant &NodeID, bool &CanSelect) { CanSelect = NodeID.toInt() != 2; };
    // No refresh lies in between, so the veto has to be asked while painting. The expected
    // background is still the light blue of a selected row.
    EXPECT_EQ(shownBox(), expectedBox(Qt::Unchecked, false));
}
