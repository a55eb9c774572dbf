/*
 * Covers selecting several rows in the list grid and copying them to the clipboard. Mouse and
 * keyboard input builds the grid's own selection, the cursor follows the last row touched, and
 * Ctrl+C turns the selected rows into tab-separated text under the titles. Moves made by code,
 * such as a sort or a reload, reduce the selection to the current row. While the frame's selection
 * column is on, it supplies the copied rows instead. The tests share the rows, data set and grid
 * of the ListFrameTest fixture.
 */
#include "ListFrameFixture.h"

#include "ExternalReaders.h"
#include "TVariantList.h"

#include <QClipboard>
#include <QGuiApplication>

using namespace Qt::StringLiterals;

namespace {

// Heads a copy of several rows; a copy with one selected row takes a single cell and has no
// titles.
const QString kTitles = u"编号\t名称\t业务类型\t金额\n"_s;

QString clipboardText()
{
    return QGuiApplication::clipboard()->text();
}

} // namespace

TEST_F(ListFrameTest, shiftClickSelectsRowsThatCtrlCCopiesUnderTheTitles)
{
    grid->setFocus();
    // Arguments are column and row, both counted from 0. In the fixture's order row 1 holds id 2,
    // so the Shift click on row 3 ends on id 4.
    clickCell(1, 1);
    clickCell(2, 3, Qt::ShiftModifier);
    EXPECT_EQ(grid->SelectedRows(), (std::vector<int>{1, 2, 3}));
    EXPECT_EQ(currentId(), 4); // the current row is the one clicked last

    // A known text beforehand, so that a key press that copies nothing cannot pass on the result
    // of an earlier copy.
    QGuiApplication::clipboard()->setText(u"before"_s);
    QTest::keyClick(grid, Qt::Key_C, Qt::ControlModifier);
    const QString expected = kTitles + u"2\t乙方 beta\t分销卖出\t250.50\n"_s + u"3\t丙方 Gamma\t承销手续费到账\t99.00\n"_s
                             + u"4\t丁方 delta\t分销手续费支付\t1,200.75\n"_s;
    EXPECT_EQ(clipboardText(), expected);
    // The shown texts, as Ctrl+Shift+C takes them of one cell.
    QGuiApplication::clipboard()->setText(u"before"_s);
    QTest::keyClick(grid, Qt::Key_C, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(clipboardText(), expected);
    EXPECT_EQ(messages.calls().size(), 0);
}

TEST_F(ListFrameTest, shiftArrowsAndCtrlClicksExtendTheSelectionAndTheCursorFollows)
{
    grid->setFocus();
    clickCell(1, 0);
    QTest::keyClick(grid, Qt::Key_Down, Qt::ShiftModifier);
    QTest::keyClick(grid, Qt::Key_Down, Qt::ShiftModifier);
    EXPECT_EQ(grid->SelectedRows(), (std::vector<int>{0, 1, 2}));
    EXPECT_EQ(currentId(), 3);
    clickCell(1, 4, Qt::ControlModifier);
    EXPECT_EQ(currentId(), 5);
    // The click takes row 1 out of the selection but still moves the cursor there, so the current
    // row need not be a selected one.
    clickCell(1, 1, Qt::ControlModifier); // out again
    EXPECT_EQ(grid->SelectedRows(), (std::vector<int>{0, 2, 4}));
    EXPECT_EQ(currentId(), 2);

    QTest::keyClick(grid, Qt::Key_C, Qt::ControlModifier);
    // The rows between the selected ones are left out, and the cursor's own row, id 2, is not
    // copied either.
    EXPECT_EQ(clipboardText(), kTitles + u"1\t甲方 Alpha\t承销缴款\t1,500,000.00\n"_s
                                   + u"3\t丙方 Gamma\t承销手续费到账\t99.00\n"_s + u"5\t戊方 Epsilon\t确认承销收益\t7.25\n"_s);

    // An arrow alone selects its row alone; one row copies one cell, as before.
    QTest::keyClick(grid, Qt::Key_Down);
    // The cursor stood on row 1 outside the selection, and Down moves on from there to row 2 and
    // drops the other rows.
    EXPECT_EQ(grid->SelectedRows(), std::vector<int>{2});
    EXPECT_EQ(currentId(), 3);
    grid->setSelectedIndex(1);
    QTest::keyClick(grid, Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(clipboardText(), u"丙方 Gamma"_s);
}

TEST_F(ListFrameTest, selectedRowsArePaintedAsTheCurrentRow)
{
    clickCell(1, 1);
    clickCell(1, 3, Qt::ShiftModifier);
    for (int row = 0; row < 5; ++row) {
        const bool selected = row >= 1 && row <= 3;
        // The state is asked for column 1, the clicked one. The selection colour takes the place
        // of the stripes: rows 1 and 3 would otherwise have the colour of odd rows, while rows 0
        // and 4 keep the even one.
        EXPECT_EQ(grid->CellState(row, 1).testFlag(TGridDrawStateFlag::gdSelected), selected) << row;
        EXPECT_EQ(grid->CellParams(row, 1, grid->CellState(row, 1)).Background,
                  selected ? QColor(0xDF, 0xE8, 0xF6) : row % 2 ? QColor(0xF5, 0xFF, 0xF0) : QColor(0xFF, 0xFF, 0xFF))
            << row;
    }
}

TEST_F(ListFrameTest, aMoveOfTheCursorByCodeSelectsItsRowAlone)
{
    frame->setSortEnabled(true);
    clickCell(1, 0);
    clickCell(1, 2, Qt::ShiftModifier);
    ASSERT_EQ(grid->SelectedRows().size(), 3u);

    // A sort keeps the cursor on its entry, now elsewhere: that row alone is selected.
    clickTitle(3); // en_je ascending: ids 5, 3, 2, 4, 1
    EXPECT_EQ(currentId(), 3);
    // Id 3 is second in the new order, hence row 1.
    EXPECT_EQ(grid->SelectedRows(), std::vector<int>{1});

    clickCell(1, 0);
    clickCell(1, 4, Qt::ShiftModifier);
    ASSERT_EQ(grid->SelectedRows().size(), 5u);
    frame->RefreshList(); // a reload keeps the key, as a find moves the cursor
    EXPECT_EQ(currentId(), 1);
    // Under the ascending sort id 1 is last, so the reload finds it again at row 4 and the other
    // four rows lose their selection.
    EXPECT_EQ(grid->SelectedRows(), std::vector<int>{4});

    gotoId(2);
    EXPECT_EQ(grid->SelectedRows(), std::vector<int>{2});
}

TEST_F(ListFrameTest, copiedRowsFollowTheSortAndTheShownColumnsAndKeepTabsAndLineBreaksInTheirCells)
{
    // The three values hold a tab, a line feed and straight quotes, which would break a
    // tab-separated text if copied as they are.
    rows[1].name = u"乙方\t“二”"_s;
    rows[2].name = u"丙方\n第二行"_s;
    rows[3].name = u"丁方 \"引号\""_s;
    frame->setSortEnabled(true);
    frame->RefreshList();
    clickTitle(3);
    clickTitle(3); // en_je descending: ids 1, 4, 2, 3, 5
    // A hidden column drops out of both the titles and the rows, so the copied text starts with
    // the name.
    grid->Columns()[0]->setVisible(false);
    grid->setFocus();
    QTest::keyClick(grid, Qt::Key_A, Qt::ControlModifier);
    EXPECT_EQ(grid->SelectedRows().size(), 5u);
    QTest::keyClick(grid, Qt::Key_C, Qt::ControlModifier);

    const QString text = clipboardText();
    // A cell with a tab, a line feed or a straight quote is put in quotes, and quotes inside it
    // are doubled. The curly quotes need nothing; their cell is quoted for its tab.
    EXPECT_EQ(text, u"名称\t业务类型\t金额\n"_s + u"甲方 Alpha\t承销缴款\t1,500,000.00\n"_s
                        + u"\"丁方 \"\"引号\"\"\"\t分销手续费支付\t1,200.75\n"_s + u"\"乙方\t“二”\"\t分销卖出\t250.50\n"_s
                        + u"\"丙方\n第二行\"\t承销手续费到账\t99.00\n"_s + u"戊方 Epsilon\t确认承销收益\t7.25\n"_s);
    const QList<QStringList> expected = {
        {u"名称"_s, u"业务类型"_s, u"金额"_s},
        {u"甲方 Alpha"_s, u"承销缴款"_s, u"1,500,000.00"_s},
        {u"丁方 \"引号\""_s, u"分销手续费支付"_s, u"1,200.75"_s},
        {u"乙方\t“二”"_s, u"分销卖出"_s, u"250.50"_s},
        {u"丙方\n第二行"_s, u"承销手续费到账"_s, u"99.00"_s},
        {u"戊方 Epsilon"_s, u"确认承销收益"_s, u"7.25"_s},
    };
    // Reading the text back with the tab as separator has to return the original values, including
    // the embedded tab and line feed.
    EXPECT_EQ(CsvRecords(text, u'\t'), expected);

    // A spreadsheet puts each value in its own cell.
    QList<QStringList> pasted;
    const QString missing = PasteWithLibreOffice(text, pasted);
    // The message is non-empty when the spreadsheet check cannot be done here. The test is then
    // skipped at this point, after the checks on the text itself have run.
    if (!missing.isEmpty())
        GTEST_SKIP() << missing.toStdString();
    ASSERT_EQ(pasted.size(), expected.size());
    EXPECT_EQ(pasted[0], expected[0]);
    for (qsizetype r = 1; r < expected.size(); ++r) {
        ASSERT_EQ(pasted[r].size(), 3) << r;
        EXPECT_EQ(pasted[r][0], expected[r][0]) << r;
        EXPECT_EQ(pasted[r][1], expected[r][1]) << r;
        // Calc takes the amounts for numbers (and shows them in its own format).
        bool number = false;
        EXPECT_EQ(pasted[r][2].toDouble(&number), QString(expected[r][2]).remove(u',').toDouble()) << r;
        EXPECT_TRUE(number) << pasted[r][2].toStdString();
    }
}

TEST_F(ListFrameTest, whileTheSelectionColumnSelectsCtrlCCopiesItsRows)
{
    frame->setMultiSelect(true);
    data.setSort(u"en_je DESC"_s); // ids in order: 1, 4, 2, 3, 5
    clickCell(1, 3);
    clickCell(1, 0, Qt::ControlModifier);
    clickCell(1, 4, Qt::ControlModifier);
    // The keys stand in the order of the clicks: rows 3, 0 and 4 hold ids 3, 1 and 5 under this
    // sort.
    EXPECT_EQ(selectedIds(), (std::vector<int>{3, 1, 5}));
    // The grid's own selection stays out of the selection column's way.
    EXPECT_EQ(grid->SelectedRows(), std::vector<int>{});

    grid->setFocus();
    QTest::keyClick(grid, Qt::Key_C, Qt::ControlModifier);
    // The copy follows the order shown in the grid, 1, 3, 5, and not the order of the clicks.
    EXPECT_EQ(clipboardText(), kTitles + u"1\t甲方 Alpha\t承销缴款\t1,500,000.00\n"_s
                                   + u"3\t丙方 Gamma\t承销手续费到账\t99.00\n"_s + u"5\t戊方 Epsilon\t确认承销收益\t7.25\n"_s);

    // Once the selection column is off, a Shift click extends the grid's own selection again.
    frame->setMultiSelect(false);
    clickCell(1, 0);
    clickCell(1, 1, Qt::ShiftModifier);
    EXPECT_EQ(grid->SelectedRows(), (std::vector<int>{0, 1}));
}
