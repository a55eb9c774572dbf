/*
 * Exercises sorting by title clicks, the menu that shows and hides columns, and the find window of
 * a list frame. The find tests mostly go through runFind, which executes the find action while a
 * ScopedModalRun plays the user: a FindScript carries in what to type, choose and press, and
 * carries out what the window showed on opening. The frame remembers text and range between
 * openings, so the order of runs within a test matters. Sorting is judged by the data set's sort
 * string, the title markers and the current record together.
 */
#include "ListFrameFixture.h"

#include "DataError.h"
#include "TPopupMenu.h"
#include "TbwComboBoxValue.h"
#include "bwExecModal.h"
#include "CaseName.h"

#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include <string>

using namespace Qt::StringLiterals;

namespace {

TSortMarkerEh marker(TDBGridEh *grid, int col)
{
    return grid->Columns()[col]->Title()->SortMarker();
}

// Scripts one opening of the find window: what it shows, then presses of its button.
struct FindScript
{
    // Only a null string leaves the edit alone; an empty one that is not null is typed and clears
    // it.
    QString text;  // typed before pressing; null: leave what the window shows
    QString range; // value to choose; null: leave the chosen one
    int presses = 1;
    std::function<void(int press)> afterPress;

    // Filled by runFind before it types or chooses, so these are the window's opening values.
    QStringList shownCaptions;
    QStringList shownValues;
    QString shownText;
    QString shownRange;
};

void runFind(TBaseListFrame *frame, FindScript &script)
{
    const ScopedModalRun run([&](QDialog &dialog) {
        auto *edit = dialog.findChild<QLineEdit *>(u"FFindEdit"_s);
        auto *range = dialog.findChild<TbwComboBoxValue *>(u"FRangeBox"_s);
        auto *find = dialog.findChild<QPushButton *>(u"btnFind"_s);
        // ASSERT macros need a function that returns void, and this lambda returns the dialog's
        // result. So the checks only record the failure, and the test after them keeps a missing
        // widget from being used.
        EXPECT_NE(edit, nullptr);
        EXPECT_NE(range, nullptr);
        EXPECT_NE(find, nullptr);
        if (!edit || !range || !find)
            return int(QDialog::Rejected);
        script.shownCaptions = range->Items();
        script.shownValues = range->Values();
        script.shownText = edit->text();
        script.shownRange = range->Value();
        if (!script.text.isNull())
            edit->setText(script.text);
        if (!script.range.isNull())
            range->setValue(script.range);
        for (int i = 0; i < script.presses; ++i) {
            QTest::mouseClick(find, Qt::LeftButton);
            if (script.afterPress)
                script.afterPress(i);
        }
        return int(QDialog::Rejected);
    });
    frame->acFind->Execute();
    EXPECT_EQ(run.runs(), 1);
}

} // namespace

// --- sorting ---------------------------------------------------------------------------

TEST_F(ListFrameTest, titleClicksCycleTheOrderAndTheMarkers)
{
    frame->setSortEnabled(true);
    gotoId(2);
    // The first click sorts upwards and brings id 5, the smallest amount, to the top. The cursor
    // must stay on id 2, so it has to follow the record and not the row position.
    clickTitle(3);
    EXPECT_EQ(data.sort(), u"en_je ASC"_s);
    EXPECT_EQ(marker(grid, 3), TSortMarkerEh::smUpEh);
    EXPECT_EQ(idAt(1), 5);
    EXPECT_EQ(currentId(), 2);
    clickTitle(3);
    EXPECT_EQ(data.sort(), u"en_je DESC"_s);
    EXPECT_EQ(marker(grid, 3), TSortMarkerEh::smDownEh);
    EXPECT_EQ(idAt(1), 1);
    EXPECT_EQ(currentId(), 2);
    clickTitle(3);
    EXPECT_EQ(data.sort(), u"en_je ASC"_s);

    // Another column takes the order of the one sorted before.
    clickTitle(3);
    // The click before this one turned en_je to DESC, which is why vc_name starts with DESC and
    // not ASC.
    clickTitle(1);
    EXPECT_EQ(data.sort(), u"vc_name DESC"_s);
    EXPECT_EQ(marker(grid, 1), TSortMarkerEh::smDownEh);
    EXPECT_EQ(marker(grid, 3), TSortMarkerEh::smNoneEh);
    EXPECT_EQ(currentId(), 2);

    // A reload keeps order and markers.
    handlerSort = u"L_ID"_s;
    frame->RefreshList();
    EXPECT_EQ(data.sort(), u"vc_name DESC"_s);
    EXPECT_EQ(marker(grid, 1), TSortMarkerEh::smDownEh);
    EXPECT_EQ(currentId(), 2);
}

TEST_F(ListFrameTest, titlesDoNotSortWithoutSortEnabledNorOnTheSelectColumn)
{
    clickTitle(3);
    EXPECT_EQ(data.sort(), QString());
    frame->setSortEnabled(true);
    frame->setMultiSelect(true);
    clickTitle(0);
    EXPECT_EQ(data.sort(), QString());
    EXPECT_EQ(marker(grid, 0), TSortMarkerEh::smNoneEh);
    // With the select column in front, vc_name has moved from position 1 to 2.
    clickTitle(2);
    EXPECT_EQ(data.sort(), u"vc_name ASC"_s);
    frame->setSortEnabled(false);
    // Switching sorting off keeps the present order. Were the title still active, this second
    // click would have turned it to DESC.
    clickTitle(2);
    EXPECT_EQ(data.sort(), u"vc_name ASC"_s);
}

TEST_F(ListFrameTest, sortByFieldNeedsAnOpenDataSet)
{
    SortByField(grid, QString());
    EXPECT_EQ(data.sort(), QString());
    data.close();
    SortByField(grid, u"en_je"_s);
    EXPECT_EQ(marker(grid, 3), TSortMarkerEh::smNoneEh);
    reopen();
    // The marker is found whatever the case of the name, while the sort string keeps the caller's
    // spelling.
    SortByField(grid, u"EN_JE"_s);
    EXPECT_EQ(data.sort(), u"EN_JE ASC"_s);
    EXPECT_EQ(marker(grid, 3), TSortMarkerEh::smUpEh);
}

TEST_F(ListFrameTest, failingTitleClickReleasesTheMouse)
{
    frame->setSortEnabled(true);
    frame->setLookField(u"no_such"_s); // reading the key raises the data layer's error
    bool held = false;
    frame->OnRefresh = nullptr;
    // Called directly, since an exception must not leave a Qt event handler, which is where a
    // simulated click would raise it. The mouse has to be released on this path too, or the frame
    // would go on catching input meant for other widgets.
    EXPECT_THROW(frame->GridTitleBtnClick(grid, 3, grid->Columns()[3]), DataError);
    EXPECT_EQ(QWidget::mouseGrabber(), nullptr);

    frame->setLookField(u"L_ID"_s);
    // The signal comes while the sort is running, which allows a look at the mouse grabber in the
    // middle of the click.
    QObject::connect(&data, &DataSet::dataChanged, frame, [&] { held = QWidget::mouseGrabber() == frame; });
    clickTitle(3);
    EXPECT_TRUE(held); // the frame holds the mouse while it sorts
    EXPECT_EQ(QWidget::mouseGrabber(), nullptr);
    EXPECT_EQ(data.sort(), u"en_je ASC"_s);
}

// --- column visibility -----------------------------------------------------------------

TEST_F(ListFrameTest, columnVisibilityMenu)
{
    int before = 0;
    frame->PopupMenu1->OnPopup = [&](QObject *) { ++before; };
    frame->setColVisibility(true);
    frame->PopupMenu1->setPopupComponent(grid);
    frame->PopupMenu1->DoPopup();
    EXPECT_EQ(before, 1);
    QAction *show = FindMenuPath(frame->PopupMenu1, u"显示"_s, false, {});
    ASSERT_NE(show, nullptr);
    const QList<QAction *> level = frame->PopupMenu1->actions();
    ASSERT_EQ(level.last(), show);
    QAction *separator = level.at(level.size() - 2);
    EXPECT_TRUE(separator->isSeparator());
    ASSERT_NE(show->menu(), nullptr);
    const QList<QAction *> items = show->menu()->actions();
    ASSERT_EQ(items.size(), 4);
    EXPECT_EQ(items[3]->text(), u"金额"_s);
    EXPECT_EQ(items[3]->data().toInt(), 3);
    EXPECT_TRUE(items[3]->isChecked());

    // Hiding one by one stops at the last visible column.
    for (QAction *item : items)
        item->trigger();
    // Items 0 to 2 hide their columns. At item 3 only its own column is left, so the trigger must
    // not hide it.
    EXPECT_FALSE(grid->Columns()[0]->Visible());
    EXPECT_FALSE(grid->Columns()[2]->Visible());
    EXPECT_TRUE(grid->Columns()[3]->Visible());
    frame->PopupMenu1->DoPopup();
    // Triggering a checkable action flips its mark by itself, so item 3 needs the mark put back,
    // as its column stayed visible.
    EXPECT_TRUE(items[3]->isChecked());
    EXPECT_FALSE(items[0]->isChecked());
    items[0]->trigger();
    EXPECT_TRUE(grid->Columns()[0]->Visible());
    EXPECT_EQ(frame->PopupMenu1->actions().size(), level.size()); // nothing added twice

    frame->setColVisibility(false);
    // Entry and separator are hidden, not removed, so the pointers taken above stay valid and the
    // same actions come back later.
    EXPECT_FALSE(show->isVisible());
    EXPECT_FALSE(separator->isVisible());
    frame->PopupMenu1->DoPopup();
    EXPECT_EQ(before, 3);
    EXPECT_FALSE(show->isVisible());
    frame->setColVisibility(true);
    frame->PopupMenu1->DoPopup();
    EXPECT_TRUE(show->isVisible());
    EXPECT_TRUE(separator->isVisible());
}

TEST_F(ListFrameTest, findMenuPathFindsCreatesAndRefuses)
{
    QMenu menu;
    EXPECT_EQ(FindMenuPath(&menu, u"  "_s, true, {}), nullptr);
    EXPECT_EQ(FindMenuPath(nullptr, u"a"_s, true, {}), nullptr);
    EXPECT_EQ(FindMenuPath(&menu, u"文件|打开"_s, false, {}), nullptr);
    EXPECT_TRUE(menu.actions().isEmpty());

    QObject *clicked = nullptr;
    QAction *open = FindMenuPath(&menu, u" 文件|打开 "_s, true, [&](QObject *sender) { clicked = sender; });
    ASSERT_NE(open, nullptr);
    ASSERT_EQ(menu.actions().size(), 1);
    EXPECT_EQ(menu.actions()[0]->text(), u"文件"_s);
    EXPECT_EQ(open->text(), u"打开"_s);
    open->trigger();
    EXPECT_EQ(clicked, open);

    // Found again ignoring case and accelerator marks; an empty handler replaces the old one.
    clicked = nullptr;
    // The handler is set even when the action already exists and even when it is empty. A caller
    // that only looks an action up therefore also takes away its handler.
    EXPECT_EQ(FindMenuPath(&menu, u"&文件|打开"_s, false, nullptr), open);
    open->trigger();
    EXPECT_EQ(clicked, nullptr);
    QAction *amount = FindMenuPath(&menu, u"Show|Amount"_s, true, {});
    EXPECT_EQ(FindMenuPath(&menu, u"SHOW|&amount"_s, false, {}), amount);
    // An empty level, between two bars or at the end, spoils the whole path even with creating
    // allowed. The two top entries counted below are 文件 and Show.
    EXPECT_EQ(FindMenuPath(&menu, u"文件||打开"_s, true, {}), nullptr);
    EXPECT_EQ(FindMenuPath(&menu, u"文件|打开|"_s, true, {}), nullptr);
    EXPECT_EQ(menu.actions().size(), 2);
}

// --- find ----------------------------------------------------------------------------

TEST_F(ListFrameTest, findOffersTheSearchableColumns)
{
    TColumnEh *hidden = grid->Columns().Add();
    hidden->setFieldName(u"l_xgbz"_s);
    frame->setMultiSelect(true);
    grid->Columns()[2]->setVisible(false);
    FindScript script;
    script.presses = 0;
    runFind(frame, script);
    // Positions are now 0 select, 1 编号, 2 name, 3 业务类型, 4 金额 and 5 l_xgbz. The name column is
    // hidden, and the select and status columns are not offered although they are visible, which
    // leaves 1, 3 and 4. A value is the position in the grid, not in this list.
    EXPECT_EQ(script.shownCaptions, (QStringList{u"<全部>"_s, u"编号"_s, u"业务类型"_s, u"金额"_s}));
    EXPECT_EQ(script.shownValues, (QStringList{u"All"_s, u"1"_s, u"3"_s, u"4"_s}));
    EXPECT_EQ(script.shownRange, u"All"_s);
    EXPECT_EQ(script.shownText, QString());

    // One column only: no "<全部>".
    for (int i : {1, 3})
        grid->Columns()[i]->setVisible(false);
    FindScript single;
    single.presses = 0;
    runFind(frame, single);
    EXPECT_EQ(single.shownCaptions, QStringList{u"金额"_s});
    EXPECT_EQ(single.shownValues, QStringList{u"4"_s});
}

TEST_F(ListFrameTest, findWrapsAroundAndNeverTestsTheCurrentRow)
{
    rows[4].name = u"尾 Alpha"_s; // "Alpha" in rows 1 and 5
    reopen();
    gotoId(2);
    std::vector<int> found;
    FindScript script;
    script.text = u"  Alpha "_s;
    // Each press starts from the row the last one reached: from 2 to 5, past the end to 1, then 5
    // and 1 again.
    script.presses = 4;
    script.afterPress = [&](int) { found.push_back(currentId()); };
    runFind(frame, script);
    EXPECT_EQ(found, (std::vector<int>{5, 1, 5, 1}));
    EXPECT_EQ(frame->FindText(), u"Alpha"_s);

    // The only match is the current row: not found, the cursor stays.
    gotoId(3);
    found.clear();
    script.text = u"Gamma"_s;
    script.presses = 2;
    runFind(frame, script);
    EXPECT_EQ(found, (std::vector<int>{3, 3}));
    // A find without a match must not leave the controls disabled, or the grid would stop
    // following the data set.
    EXPECT_FALSE(data.controlsDisabled());
}

namespace {

struct FindCase
{
    const char *name;
    QString text;
    QString range;
    int from;
    int expected; // id of the row found; the start row when none
};

// ListFrameTest takes no parameter of its own, so WithParamInterface adds it.
class FindMatching : public ListFrameTest, public ::testing::WithParamInterface<FindCase>
{};

} // namespace

TEST_P(FindMatching, findsWhatTheGridShowsAndPlainNumbers)
{
    // The start row is not looked at, so a case that expects a match has to start on another row.
    gotoId(GetParam().from);
    std::vector<int> found;
    FindScript script;
    script.text = GetParam().text;
    script.range = GetParam().range;
    script.afterPress = [&](int) { found.push_back(currentId()); };
    runFind(frame, script);
    EXPECT_EQ(found, std::vector<int>{GetParam().expected});
}

// There is no select column here, so ranges 1, 2 and 3 are name, type and amount. 1500000 is found
// through the amount's plain value, under All as well as 3, but not under 2, where the cursor
// stays on 2. 4103 is not found because that column shows a label instead of its code.
INSTANTIATE_TEST_SUITE_P(Texts, FindMatching,
                         ::testing::Values(FindCase{"labelOfACodedColumn", u"手续费支付"_s, u"All"_s, 1, 4},
                                           FindCase{"storedCodeIsNotShown", u"4103"_s, u"All"_s, 1, 1},
                                           FindCase{"displayFormatSeparators", u"1,500,000"_s, u"All"_s, 2, 1},
                                           FindCase{"plainNumber", u"1500000"_s, u"All"_s, 2, 1},
                                           FindCase{"plainNumberInTheAmountColumn", u"1500000"_s, u"3"_s, 2, 1},
                                           FindCase{"notInTheTypeColumn", u"1500000"_s, u"2"_s, 2, 2},
                                           FindCase{"twoDecimals", u"250.50"_s, u"All"_s, 1, 2},
                                           FindCase{"upperCaseDoesNotFindLower", u"Delta"_s, u"All"_s, 1, 1},
                                           FindCase{"sameCase", u"delta"_s, u"All"_s, 1, 4},
                                           FindCase{"nameColumnAlone", u"丙方"_s, u"1"_s, 1, 3}),
                         caseName);

TEST_F(ListFrameTest, findRemembersTextAndRange)
{
    FindScript first;
    first.text = u"beta"_s;
    first.range = u"1"_s;
    runFind(frame, first);
    EXPECT_EQ(frame->FindColumnValue(), u"1"_s);
    EXPECT_EQ(currentId(), 2);

    FindScript second;
    second.presses = 0;
    runFind(frame, second);
    EXPECT_EQ(second.shownText, u"beta"_s);
    EXPECT_EQ(second.shownRange, u"1"_s);

    // An empty text changes nothing but is remembered.
    FindScript empty;
    // Not null, so runFind does type it; trimming then leaves nothing to look for.
    empty.text = u"   "_s;
    runFind(frame, empty);
    EXPECT_EQ(currentId(), 2);
    EXPECT_EQ(frame->FindText(), QString());
    EXPECT_EQ(frame->FindColumnValue(), u"1"_s);

    // The remembered column is hidden meanwhile: first entry, empty text.
    first.text = u"beta"_s;
    // Puts beta and column 1 back into the frame's memory. The only match is the current row, so
    // the cursor does not move.
    runFind(frame, first);
    grid->Columns()[1]->setVisible(false);
    FindScript third;
    third.presses = 0;
    runFind(frame, third);
    EXPECT_EQ(third.shownRange, u"All"_s);
    EXPECT_EQ(third.shownText, QString());
}

TEST_F(ListFrameTest, findDoesNothingOnAnEmptyListAndOneRowStays)
{
    rows.resize(1);
    reopen();
    FindScript script;
    script.text = u"甲"_s;
    runFind(frame, script);
    EXPECT_EQ(data.recNo(), 1);

    rows.clear();
    reopen();
    const ScopedModalRun run([](QDialog &) { return int(QDialog::Rejected); });
    // Calls the handler itself, so that its own check for an empty list keeps the window closed,
    // not the state of the action.
    frame->acFindExecute(frame->acFind);
    EXPECT_EQ(run.runs(), 0);
}

TEST_F(ListFrameTest, findWindowIsLaidOutInDialogUnits)
{
    TbwFindDialog dialog;
    QDialog *form = dialog.Form();
    const QSize unit = AverageCharSize(QFontMetrics(form->font()));
    const int X = unit.width();
    const int Y = unit.height();
    // Turns dialog units into pixels, horizontally by X / 4 and vertically by Y / 8, rounded to
    // the nearest whole: with X = 6, 63 units are 94.5 and become 95. The bare offsets 4, 12, 15
    // and 13 below are pixels and do not grow with the font.
    const auto mulDiv = [](int a, int b, int c) { return int(std::lround(double(a) * b / c)); };
    EXPECT_EQ(form->windowTitle(), u"查找"_s);
    EXPECT_EQ(form->width(), mulDiv(180, X, 4));
    EXPECT_EQ(dialog.FindEdit()->geometry().topLeft(), QPoint(mulDiv(48, X, 4), mulDiv(12, Y, 8) - 4));
    EXPECT_EQ(dialog.FindEdit()->width(), mulDiv(124, X, 4));
    EXPECT_EQ(dialog.FindEdit()->maxLength(), 255);
    // QRect::bottom() is the last row inside the rectangle, so + 1 gives the edge below it and the
    // gap is exactly 12 pixels.
    EXPECT_EQ(dialog.RangeBox()->y(), dialog.FindEdit()->geometry().bottom() + 1 + 12);
    EXPECT_EQ(dialog.RangeBox()->ComboStyle(), TbwComboBoxValue::csDropDownList);
    EXPECT_EQ(dialog.FindButton()->geometry(), QRect(mulDiv(63, X, 4), dialog.RangeBox()->geometry().bottom() + 1 + 15,
                                                     mulDiv(50, X, 4), mulDiv(14, Y, 8)));
    EXPECT_EQ(dialog.CancelButton()->x(), mulDiv(117, X, 4));
    EXPECT_EQ(form->height(), dialog.CancelButton()->geometry().bottom() + 1 + 13);
    EXPECT_TRUE(dialog.FindButton()->isDefault());
    EXPECT_EQ(dialog.FindButton()->text(), u"查找"_s);
    EXPECT_EQ(dialog.CancelButton()->text(), u"取消"_s);
    const QList<QLabel *> labels = form->findChildren<QLabel *>();
    ASSERT_EQ(labels.size(), 2);
    EXPECT_EQ(labels[0]->text(), u"查找内容"_s);
    EXPECT_EQ(labels[1]->text(), u"查找范围"_s);
    for (const QLabel *label : labels)
        EXPECT_LE(label->geometry().right(), dialog.FindEdit()->x()) << label->text().toStdString();

    // The find button raises OnFind and leaves the window open; cancel ends it.
    int finds = 0;
    dialog.OnFind = [&](QObject *sender) {
        EXPECT_EQ(sender, &dialog);
        ++finds;
    };
    const ScopedModalRun run([&](QDialog &shown) {
        shown.show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&shown));
        // Return in the edit presses the default button, and the click presses it once more: these
        // are the two finds counted below.
        QTest::keyClick(dialog.FindEdit(), Qt::Key_Return);
        QTest::mouseClick(dialog.FindButton(), Qt::LeftButton);
        EXPECT_TRUE(shown.isVisible());
        QTest::mouseClick(dialog.CancelButton(), Qt::LeftButton);
        EXPECT_FALSE(shown.isVisible());
        return shown.result();
    });
    dialog.Execute();
    EXPECT_EQ(finds, 2);
    EXPECT_EQ(form->result(), int(QDialog::Rejected));

    // AverageCharSize: the mean of the 52 letters, and the text height.
    const QFontMetrics metrics(form->font());
    // Integer division drops the fraction: 390 pixels for the 52 letters give 7, not 7.5.
    EXPECT_EQ(X, metrics.horizontalAdvance(u"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz"_s) / 52);
    EXPECT_EQ(Y, metrics.height());
}
