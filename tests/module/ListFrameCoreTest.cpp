/*
 * Tests the list frame's core: its design-time state, the key that identifies a row, the refresh
 * cycle, the commands with their shortcuts, and the column specifications. Most tests run on the
 * fixture's frame, whose refresh handler reloads the data set from a vector of rows and counts its
 * runs. A command reads the key of the selected row and passes it to an event handler; where the
 * command changes data, an answer of true leads to a refresh. The refresh remembers the key, holds
 * the controls still, calls the handler and then puts the cursor back on that key. The tests also
 * build frames of their own where they need untouched defaults or another data set.
 */
#include "ListFrameFixture.h"

#include "DataError.h"
#include "ListFrameImages.h"
#include "TImageList.h"
#include "Variant.h"
#include "TAction.h"
#include "TActionList.h"
#include "TFormActionLists.h"
#include "TPopupMenu.h"
#include "bwExecModal.h"
#include "CaseName.h"

#include <QApplication>
#include <QClipboard>
#include <QDialog>
#include <QGuiApplication>
#include <QScreen>
#include <QVBoxLayout>

#include <cmath>
#include <set>
#include <string>
#include <functional>

using namespace Qt::StringLiterals;

namespace {

// Sizes are designed for 96 dots per inch, and the tests scale them by this value.
int screenPpi()
{
    return int(std::lround(QGuiApplication::primaryScreen()->logicalDotsPerInchY()));
}

} // namespace

// --- construction -----------------------------------------------------------------

TEST_F(ListFrameTest, constructionSetsActionsAndMenuAsDesigned)
{
    struct Expected
    {
        TAction *action;
        const char16_t *caption;
        int image;
        QKeySequence key;
        bool visible;
        bool enabled;
    };
    const Expected table[] = {
        {frame->acAdd, u"新建", 2, QKeySequence(Qt::Key_Insert), true, true},
        {frame->acOpen, u"查看", 19, QKeySequence(Qt::Key_Return), false, true},
        {frame->acEdit, u"编辑", 3, QKeySequence(), true, true},
        {frame->acDel, u"删除", 4, QKeySequence(Qt::Key_Delete), true, true},
        {frame->acUndo, u"撤销", 6, QKeySequence(), false, false},
        {frame->acVerify, u"复核", 25, QKeySequence(), false, false},
        {frame->acUnVerify, u"取消复核", 29, QKeySequence(), false, false},
        {frame->acRefresh, u"刷新", 11, QKeySequence(Qt::Key_F5), true, true},
        {frame->acFind, u"查找", 21, QKeySequence(Qt::CTRL | Qt::Key_F), true, true},
        {frame->acClose, u"关闭", 12, QKeySequence(), true, true},
    };
    // The idle updates change the enabled state; read the design-time state on a new frame.
    TBaseListFrame fresh;
    // Has to keep the order of the table above, because rows and actions are matched by index.
    const TAction *freshActions[] = {fresh.acAdd,    fresh.acOpen,     fresh.acEdit,    fresh.acDel,  fresh.acUndo,
                                     fresh.acVerify, fresh.acUnVerify, fresh.acRefresh, fresh.acFind, fresh.acClose};
    for (int i = 0; i < 10; ++i) {
        const Expected &e = table[i];
        const TAction *a = freshActions[i];
        EXPECT_EQ(a->Caption(), QString::fromUtf16(e.caption));
        EXPECT_EQ(a->Hint(), QString::fromUtf16(e.caption));
        EXPECT_EQ(a->ImageIndex(), e.image) << a->Caption().toStdString();
        EXPECT_EQ(a->ShortCut(), e.key) << a->Caption().toStdString();
        EXPECT_EQ(a->Visible(), e.visible) << a->Caption().toStdString();
        EXPECT_EQ(a->Enabled(), e.enabled) << a->Caption().toStdString();
        EXPECT_EQ(a->ActionList(), fresh.ActionList1);
    }
    EXPECT_EQ(fresh.ActionList1->Count(), 10);
    EXPECT_EQ(fresh.ImageList->Count(), 30);

    const QList<QAction *> menu = fresh.PopupMenu1->actions();
    const QList<QAction *> expected = {fresh.NacOpen,  fresh.NacVerify,  fresh.NacUnVerify, fresh.Nac_Sep1,
                                       fresh.NacAdd,   fresh.NacEdit,    fresh.NacDel,      fresh.NacUndo,
                                       fresh.Nac_Sep2, fresh.NacRefresh, fresh.NacFind};
    EXPECT_EQ(menu, expected);
    // Editing is the default until a handler for viewing is set, which moves the default to
    // NacOpen.
    EXPECT_EQ(fresh.PopupMenu1->defaultAction(), fresh.NacEdit);
    // The entries above this separator, view, verify and its reversal, are hidden at the start, so
    // a visible line would head the menu with nothing above it.
    EXPECT_FALSE(fresh.Nac_Sep1->isVisible());
    EXPECT_TRUE(fresh.Nac_Sep2->isVisible());
    EXPECT_EQ(fresh.NacFind->text(), u"查找"_s);
    EXPECT_EQ(fresh.NacOpen->isVisible(), false);

    // Integer arithmetic cuts the fraction off: 18 at 120 dots per inch gives 22, not 22.5. The
    // expected values have to multiply before they divide, or the result changes.
    EXPECT_EQ(fresh.DBGridEh1->RowHeight(), screenPpi() * 18 / 96);
    EXPECT_TRUE(fresh.DBGridEh1->ReadOnly());
    EXPECT_EQ(fresh.DBGridEh1->DataSource(), fresh.dsData);
    EXPECT_EQ(fresh.size(), QSize(557 * screenPpi() / 96, 343 * screenPpi() / 96));
    EXPECT_FALSE(fresh.MultiSelect());
    EXPECT_FALSE(fresh.SortEnabled());
    EXPECT_TRUE(fresh.FindEnabled());
    EXPECT_FALSE(fresh.VerifyEnabled());
    EXPECT_EQ(fresh.VerifyModes(), TVerifyModes(TVerifyMode::vmUndo));
    // No row has been remembered yet; rows count from 0, so -1 cannot be mistaken for one.
    EXPECT_EQ(fresh.AnchorRow(), -1);
}

// --- LookField ----------------------------------------------------------------------

namespace {

struct LookFieldCase
{
    const char *name;
    QString input;
    QString stored;
};

class LookFieldNormalising : public ::testing::TestWithParam<LookFieldCase>
{};

} // namespace

TEST_P(LookFieldNormalising, storesTheNamesSeparatedByCommas)
{
    TBaseListFrame f;
    f.setLookField(GetParam().input);
    EXPECT_EQ(f.LookField(), GetParam().stored);
}

// Semicolons and bars become commas, blanks and separators at the ends are dropped, and blanks
// inside stay: "  a_1; b_2 |c_3  " turns into "a_1, b_2 ,c_3". An empty name in the middle is
// kept, so a||b gives a,,b, whereas a text of separators alone becomes empty.
INSTANTIATE_TEST_SUITE_P(
    LookFields, LookFieldNormalising,
    ::testing::Values(LookFieldCase{"oneName", u"L_ID"_s, u"L_ID"_s},
                      LookFieldCase{"blanksAndSeparators", u"  a_1; b_2 |c_3  "_s, u"a_1, b_2 ,c_3"_s},
                      LookFieldCase{"separatorsAtTheEnds", u";a|b;"_s, u"a,b"_s},
                      LookFieldCase{"separatorsOnly", u";|"_s, u""_s}, LookFieldCase{"blanksOnly", u"   "_s, u""_s},
                      LookFieldCase{"emptyNameInside", u"a||b"_s, u"a,,b"_s}),
    caseName);

TEST_F(ListFrameTest, severalKeyFieldsGiveAnArrayInLookFieldOrder)
{
    // Names the fields against the order of the columns, with separators and blanks to be cleaned
    // away, so the array below shows that the order of LookField counts.
    frame->setLookField(u" vc_name;L_ID| "_s);
    gotoId(3);
    QVariant key;
    frame->GetNodeID(key);
    ASSERT_TRUE(Variant::isArray(key));
    EXPECT_EQ(key.toList(), (QVariantList{u"丙方 Gamma"_s, 3}));
    // Pushes id 3 one row down, so the refresh can only find it again by comparing both key
    // values.
    rows.insert(rows.begin(), ListRow{9, u"新"_s, u"4100"_s, 1});
    frame->RefreshList();
    EXPECT_EQ(currentId(), 3);
}

// --- refresh cycle --------------------------------------------------------------------

TEST_F(ListFrameTest, refreshWithoutHandlerChangesNothing)
{
    frame->OnRefresh = nullptr;
    gotoId(3);
    // Without a handler there is nothing to reload, so neither refresh may move the cursor or
    // leave a wait cursor behind.
    frame->RefreshList();
    frame->RefreshNode(5);
    EXPECT_EQ(currentId(), 3);
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
}

TEST_F(ListFrameTest, plainRefreshKeepsTheCursorOnTheSameKey)
{
    gotoId(4);
    // The ids now run 5, 4, 3, 2, 1. Id 4 is then record 2 for the data set, which counts from 1,
    // and row 1 for the grid, which counts from 0.
    std::reverse(rows.begin(), rows.end());
    frame->RefreshList();
    EXPECT_EQ(refreshes, 1);
    EXPECT_EQ(currentId(), 4);
    EXPECT_EQ(data.recNo(), 2);
    EXPECT_EQ(grid->currentIndex().row(), 1);
}

TEST_F(ListFrameTest, plainRefreshDoesNotFallBackToTheRowNumber)
{
    gotoId(4);
    // Removes the row the cursor stands on, so the remembered key can no longer be found.
    rows.erase(rows.begin() + 3);
    frame->RefreshList();
    EXPECT_EQ(data.recNo(), 1); // where the reloaded data set opened
}

TEST_F(ListFrameTest, deleteFallsBackToTheOldRowNumber)
{
    frame->OnDelNode = [this](const QVariant &NodeID) {
        std::erase_if(rows, [&](const ListRow &r) { return r.id == NodeID.toInt(); });
        // Answering true reports the deletion as done and makes the frame refresh.
        return true;
    };
    gotoId(3); // middle row
    frame->acDelExecute(frame->acDel);
    // The deleted row was record 3, and the next one, id 4, has moved up into its place.
    EXPECT_EQ(data.recNo(), 3);
    EXPECT_EQ(currentId(), 4);

    data.last();
    frame->acDelExecute(frame->acDel);
    EXPECT_EQ(data.recordCount(), 3);
    // The old number 4 is beyond the three rows left, so the cursor goes to the last one.
    EXPECT_EQ(data.recNo(), 3);
    EXPECT_EQ(currentId(), 4);
}

TEST_F(ListFrameTest, firstRefreshWithoutLookFieldTakesTheFirstField)
{
    // A frame of its own, because the name of the key field must still be unset at the first
    // refresh.
    TBaseListFrame f;
    DataSet other;
    other.setRecordset(recordsetOf(rows));
    other.setRecNo(2);
    f.dsData->setDataSet(&other);
    f.OnRefresh = [&](DataSet *&ADataSet) {
        ADataSet->setRecordset(recordsetOf(rows));
        // The handler moves the cursor itself. Record 4 afterwards shows that the frame did not go
        // back to record 2, although it filled in LookField during the same refresh.
        ADataSet->setRecNo(4);
    };
    f.RefreshList();
    EXPECT_EQ(f.LookField(), u"L_ID"_s);
    EXPECT_EQ(other.recNo(), 4); // no locate: the cursor stays where the handler put it
}

TEST_F(ListFrameTest, handlerCanHandOverAnotherDataSet)
{
    DataSet other;
    frame->OnRefresh = [&](DataSet *&ADataSet) {
        other.setRecordset(recordsetOf(rows));
        // The parameter is a reference to the pointer, so assigning it replaces the data set for
        // the frame as well.
        ADataSet = &other;
    };
    gotoId(2);
    frame->RefreshList();
    EXPECT_EQ(frame->dsData->dataSet(), &other);
    EXPECT_EQ(other.fieldByName(u"L_ID")->asInteger(), 2);
    // Controls were disabled on the old set before the handler ran. Both sets have to end up
    // enabled, or the one left out would stop updating its views.
    EXPECT_FALSE(data.controlsDisabled());
    EXPECT_FALSE(other.controlsDisabled());
}

TEST_F(ListFrameTest, sortOrderIsGivenBackAfterTheHandler)
{
    frame->setSortEnabled(true);
    // The sort that the fixture's handler applies when it reloads, standing for a query that comes
    // with an order of its own.
    handlerSort = u"L_ID"_s;
    // First load: no sort before, the handler's order stays.
    data.setSort(QString());
    frame->RefreshList();
    EXPECT_EQ(data.sort(), u"L_ID"_s);

    data.setSort(u"en_je DESC"_s);
    gotoId(2);
    frame->RefreshList();
    EXPECT_EQ(data.sort(), u"en_je DESC"_s);
    // Records count from 1: by falling amount id 1 is first and id 5 last, so the user's order has
    // replaced the handler's.
    EXPECT_EQ(idAt(1), 1);
    EXPECT_EQ(idAt(5), 5);
    EXPECT_EQ(currentId(), 2);

    frame->setSortEnabled(false);
    frame->RefreshList();
    // With sorting switched off the earlier order is not given back, and the handler's stays.
    EXPECT_EQ(data.sort(), u"L_ID"_s);
}

TEST_F(ListFrameTest, throwingHandlerRestoresCursorAndControls)
{
    frame->OnRefresh = [](DataSet *&) { throw DataError(u"查询失败"_s); };
    // The exception passes through to the caller, but the wait cursor and the disabled controls
    // have to be undone on the way out.
    EXPECT_THROW(frame->RefreshList(), DataError);
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
    EXPECT_FALSE(data.controlsDisabled());

    // The hourglass shows while the handler runs and the grid is held still.
    bool waited = false;
    bool held = false;
    frame->OnRefresh = [&](DataSet *&ADataSet) {
        // Both states exist only during the call, so the handler has to record them for the checks
        // afterwards.
        waited = QGuiApplication::overrideCursor() && QGuiApplication::overrideCursor()->shape() == Qt::WaitCursor;
        held = ADataSet->controlsDisabled();
        // Even a data set that the handler leaves closed must have its controls released.
        ADataSet->close();
    };
    frame->RefreshList();
    EXPECT_TRUE(waited);
    EXPECT_TRUE(held);
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
    EXPECT_FALSE(data.controlsDisabled());
}

// --- node commands and enabling --------------------------------------------------------

namespace {

struct NodeCommand
{
    const char *name;
    // A plain function pointer; the lambdas in the table capture nothing and therefore convert to
    // it.
    void (*execute)(TBaseListFrame &);
    TEditNodeEvent TBaseListFrame::*event; // null: OnOpenNode through its setter
    // Whether the command reloads the list after a true answer; false for viewing, which changes
    // no data.
    bool refreshes;
    bool answer; // what the event's handler answers
};

class NodeCommands : public ListFrameTest, public ::testing::WithParamInterface<NodeCommand>
{};

} // namespace

TEST_P(NodeCommands, raiseTheirEventWithTheSelectedKey)
{
    const NodeCommand &c = GetParam();
    // Unassigned: nothing.
    c.execute(*frame);
    // A command without a handler must not refresh either.
    EXPECT_EQ(refreshes, 0);

    QVariantList seen;
    TEditNodeEvent handler = [&](const QVariant &NodeID) {
        seen.append(NodeID);
        return c.answer;
    };
    if (c.event)
        frame->*c.event = handler;
    else
        frame->setOnOpenNode(handler);
    gotoId(3);
    c.execute(*frame);
    EXPECT_EQ(seen, QVariantList{3});
    // Needs both a command that refreshes and a true answer: editDone gives 1, editNotDone 0, and
    // openAnswered 0 despite its true answer.
    EXPECT_EQ(refreshes, c.refreshes && c.answer ? 1 : 0);
    EXPECT_EQ(currentId(), 3);

    // An empty list has no key: nothing is raised.
    rows.clear();
    reopen();
    seen.clear();
    c.execute(*frame);
    EXPECT_TRUE(seen.isEmpty());
}

// The handlers of the actions are called directly with a null sender, so this table leaves out the
// enabled state and the shortcuts.
INSTANTIATE_TEST_SUITE_P(
    Commands, NodeCommands,
    ::testing::Values(
        NodeCommand{"editDone", [](TBaseListFrame &f) { f.acEditExecute(nullptr); }, &TBaseListFrame::OnEditNode, true,
                    true},
        NodeCommand{"editNotDone", [](TBaseListFrame &f) { f.acEditExecute(nullptr); }, &TBaseListFrame::OnEditNode,
                    true, false},
        NodeCommand{"deleteDone", [](TBaseListFrame &f) { f.acDelExecute(nullptr); }, &TBaseListFrame::OnDelNode, true,
                    true},
        NodeCommand{"deleteNotDone", [](TBaseListFrame &f) { f.acDelExecute(nullptr); }, &TBaseListFrame::OnDelNode,
                    true, false},
        NodeCommand{"verifyDone", [](TBaseListFrame &f) { f.acVerifyExecute(nullptr); }, &TBaseListFrame::OnVerifyNode,
                    true, true},
        NodeCommand{"verifyNotDone", [](TBaseListFrame &f) { f.acVerifyExecute(nullptr); },
                    &TBaseListFrame::OnVerifyNode, true, false},
        NodeCommand{"undoDone", [](TBaseListFrame &f) { f.acUndoExecute(nullptr); }, &TBaseListFrame::OnUndoNode, true,
                    true},
        NodeCommand{"undoNotDone", [](TBaseListFrame &f) { f.acUndoExecute(nullptr); }, &TBaseListFrame::OnUndoNode,
                    true, false},
        NodeCommand{"unverifyDone", [](TBaseListFrame &f) { f.acUnVerifyExecute(nullptr); },
                    &TBaseListFrame::OnUnVerifyNode, true, true},
        NodeCommand{"unverifyNotDone", [](TBaseListFrame &f) { f.acUnVerifyExecute(nullptr); },
                    &TBaseListFrame::OnUnVerifyNode, true, false},
        NodeCommand{"openAnswered", [](TBaseListFrame &f) { f.acOpenExecute(nullptr); }, nullptr, false, true},
        NodeCommand{"openNotAnswered", [](TBaseListFrame &f) { f.acOpenExecute(nullptr); }, nullptr, false, false}),
    caseName);

TEST_F(ListFrameTest, addPutsTheCursorOnTheNewRow)
{
    // The key goes both ways: it is null on entry, and the handler stores the key of the new row,
    // which the frame looks for after the refresh.
    frame->OnAddNode = [this](QVariant &NodeID) {
        EXPECT_TRUE(Variant::isNull(NodeID));
        rows.push_back({6, u"新行"_s, u"4100"_s, 1});
        NodeID = 6;
        return true;
    };
    gotoId(2);
    frame->acAdd->Execute();
    EXPECT_EQ(refreshes, 1);
    EXPECT_EQ(currentId(), 6);

    // A false answer means that nothing was added, so the count of refreshes stays at 1.
    frame->OnAddNode = [](QVariant &) { return false; };
    frame->acAdd->Execute();
    EXPECT_EQ(refreshes, 1);
}

TEST_F(ListFrameTest, selectActionsFollowDataSetAndSelection)
{
    frame->OnEditNode = [](const QVariant &) { return false; };
    TAction *actions[] = {frame->acOpen, frame->acEdit, frame->acDel};
    // Works the state out at once through the update handler, so the result does not depend on
    // when the idle updates run.
    const auto enabled = [&](TAction *a) {
        frame->acSelectUpdate(a);
        return a->Enabled();
    };
    for (TAction *a : actions)
        EXPECT_TRUE(enabled(a)) << a->Caption().toStdString();

    // An action without a handler to execute is disabled even though a row is selected.
    frame->acEdit->OnExecute = nullptr;
    EXPECT_FALSE(enabled(frame->acEdit));
    frame->acEdit->OnExecute = [this](QObject *s) { frame->acEditExecute(s); };

    frame->setMultiSelect(true);
    // Switching to multiple selection leaves the action enabled at first; only taking the last row
    // out of the selection below disables it.
    EXPECT_TRUE(enabled(frame->acEdit));
    clickCell(1, 0);                      // plain click: just the first row
    clickCell(1, 0, Qt::ControlModifier); // and off again
    ASSERT_EQ(selectedIds(), std::vector<int>{});
    for (TAction *a : actions)
        EXPECT_FALSE(enabled(a)) << a->Caption().toStdString();
    int raised = 0;
    // Counts its calls, and would ask for a refresh if it were raised.
    frame->OnEditNode = [&](const QVariant &) { return ++raised > 0; };
    frame->acEdit->Execute();
    // The second call bypasses the disabled action, so the command itself also has to stop when no
    // key is selected.
    frame->acEditExecute(nullptr);
    EXPECT_EQ(raised, 0);
    frame->setMultiSelect(false);

    data.close();
    for (TAction *a : actions)
        EXPECT_FALSE(enabled(a)) << a->Caption().toStdString();
    // Finding needs both an open data set and FindEnabled; the steps below take away one at a
    // time.
    frame->acFindUpdate(frame->acFind);
    EXPECT_FALSE(frame->acFind->Enabled());
    reopen();
    frame->acFindUpdate(frame->acFind);
    EXPECT_TRUE(frame->acFind->Enabled());
    frame->setFindEnabled(false);
    frame->acFindUpdate(frame->acFind);
    EXPECT_FALSE(frame->acFind->Enabled());
    EXPECT_FALSE(frame->FindEnabled());
    frame->setFindEnabled(true);
    EXPECT_TRUE(frame->FindEnabled());
}

TEST_F(ListFrameTest, onlyTheFirstSelectedKeyReachesTheEvent)
{
    frame->setMultiSelect(true);
    clickCell(1, 3);
    clickCell(1, 1, Qt::ControlModifier);
    // The keys keep the order of the clicks, so the first is id 4 and not id 2, which stands
    // higher in the list.
    ASSERT_EQ(selectedIds(), (std::vector<int>{4, 2}));
    QVariantList seen;
    frame->OnEditNode = [&](const QVariant &NodeID) {
        seen.append(NodeID);
        return false;
    };
    frame->acEdit->Execute();
    EXPECT_EQ(seen, QVariantList{4});
}

// --- double click and keys ------------------------------------------------------------

TEST_F(ListFrameTest, doubleClickEditsOrViewsADataRow)
{
    QVariantList edited;
    QVariantList viewed;
    frame->OnEditNode = [&](const QVariant &NodeID) {
        edited.append(NodeID);
        return false;
    };
    // Aims at a title, where a double click has no row to edit.
    QTest::mouseDClick(grid->horizontalHeader()->viewport(), Qt::LeftButton, {}, titlePoint(1));
    EXPECT_TRUE(edited.isEmpty());

    QTest::mouseDClick(grid->viewport(), Qt::LeftButton, {}, cellPoint(1, 2));
    EXPECT_EQ(edited, QVariantList{3});

    frame->setOnOpenNode([&](const QVariant &NodeID) {
        viewed.append(NodeID);
        return true;
    });
    // Setting the handler also shows the view command, its menu entry and the separator, and makes
    // it the default in place of editing.
    EXPECT_TRUE(frame->acOpen->Visible());
    EXPECT_TRUE(frame->NacOpen->isVisible());
    EXPECT_TRUE(frame->Nac_Sep1->isVisible());
    EXPECT_EQ(frame->PopupMenu1->defaultAction(), frame->NacOpen);
    QTest::mouseDClick(grid->viewport(), Qt::LeftButton, {}, cellPoint(0, 4));
    // Column 0 of row 4 belongs to id 5. The list of edited keys stays as it was, since a double
    // click now views instead of editing.
    EXPECT_EQ(viewed, QVariantList{5});
    EXPECT_EQ(edited, QVariantList{3});
    EXPECT_EQ(refreshes, 0);

    // A disabled action does nothing.
    frame->acOpen->OnUpdate = [](QObject *s) { static_cast<TAction *>(s)->setEnabled(false); };
    QTest::mouseDClick(grid->viewport(), Qt::LeftButton, {}, cellPoint(0, 1));
    EXPECT_EQ(viewed, QVariantList{5});

    // Clearing the event leaves the view command in place.
    frame->setOnOpenNode(nullptr);
    EXPECT_TRUE(frame->acOpen->Visible());
    EXPECT_EQ(frame->PopupMenu1->defaultAction(), frame->NacOpen);
}

TEST_F(ListFrameTest, shortcutsOfTheFrameRunItsActions)
{
    QVariantList viewed;
    frame->setOnOpenNode([&](const QVariant &NodeID) {
        viewed.append(NodeID);
        return false;
    });
    int added = 0;
    // Counts the call and answers false, so adding causes no refresh and the later count of 1
    // belongs to F5 alone.
    frame->OnAddNode = [&](QVariant &) { return ++added < 0; };
    frame->activateWindow();
    // Qt delivers shortcuts only in the active window, so the keys have to wait until the frame is
    // active.
    ASSERT_TRUE(QTest::qWaitForWindowActive(frame));
    grid->setFocus();
    gotoId(2);
    QTest::keyClick(grid, Qt::Key_Return);
    // The Enter key of the number pad is a different key from Return in Qt, but has to run the
    // same command.
    QTest::keyClick(grid, Qt::Key_Enter, Qt::KeypadModifier);
    EXPECT_EQ(viewed, (QVariantList{2, 2}));
    QTest::keyClick(grid, Qt::Key_Insert);
    EXPECT_EQ(added, 1);
    QTest::keyClick(grid, Qt::Key_F5);
    EXPECT_EQ(refreshes, 1);

    int finds = 0;
    // Turns each find dialog away at once, so the number of openings can be counted without a
    // user.
    ScopedModalRun run([&](QDialog &) {
        ++finds;
        return int(QDialog::Rejected);
    });
    QTest::keyClick(grid, Qt::Key_F, Qt::ControlModifier);
    EXPECT_EQ(finds, 1);
    frame->setFindEnabled(false);
    QTest::keyClick(grid, Qt::Key_F, Qt::ControlModifier);
    EXPECT_EQ(finds, 1);
}

TEST_F(ListFrameTest, ctrlCCopiesTheFieldTextAndCtrlShiftCTheShownText)
{
    QClipboard *clipboard = QGuiApplication::clipboard();
    grid->setFocus();
    gotoId(1);
    // Picks the column to copy from, counted from 0; gotoId() has chosen the row.
    grid->setSelectedIndex(3);
    clipboard->setText(u"before"_s);
    QTest::keyClick(grid, Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(clipboard->text(), u"1,500,000.00"_s);

    grid->setSelectedIndex(2);
    QTest::keyClick(grid, Qt::Key_C, Qt::ControlModifier);
    // Plain Ctrl+C takes the text of the field, here the stored code, while adding Shift takes the
    // description the grid shows for it. The amount above comes out formatted because that is its
    // field text.
    EXPECT_EQ(clipboard->text(), u"4100"_s);
    QTest::keyClick(grid, Qt::Key_C, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(clipboard->text(), u"承销缴款"_s);

    // A column without a field copies nothing.
    TColumnEh *loose = grid->Columns().Add();
    loose->setFieldName(u"no_such"_s);
    // The new column is the fifth, so its index is 4.
    grid->setSelectedIndex(4);
    clipboard->setText(u"kept"_s);
    QTest::keyClick(grid, Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(clipboard->text(), u"kept"_s);
}

TEST_F(ListFrameTest, setZOrderPutsTheFramesShortcutsFirst)
{
    QWidget form;
    auto *layout = new QVBoxLayout(&form);
    auto *first = new TBaseListFrame(&form);
    auto *second = new TBaseListFrame(&form);
    layout->addWidget(first);
    layout->addWidget(second);
    // Created last and so listed behind the lists of the two frames; it shows below that lists of
    // other owners keep their place.
    auto *own = new TActionList(&form);
    form.show();
    form.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&form));
    TFormActionLists *lists = TFormActionLists::of(&form);
    ASSERT_EQ(lists->Count(), 3);
    EXPECT_EQ(lists->Items(0), first->ActionList1);

    second->SetZOrder(true);
    // The list moves to the front and the others keep their order among themselves. The front list
    // gets a key press first, which settles which frame answers a shortcut that both have.
    EXPECT_EQ(lists->Items(0), second->ActionList1);
    EXPECT_EQ(lists->Items(1), first->ActionList1);
    EXPECT_EQ(lists->Items(2), own);
    EXPECT_EQ(QApplication::focusWidget(), second->DBGridEh1);

    // A second call must leave the order as it is and not add the list again.
    second->SetZOrder(true);
    EXPECT_EQ(lists->Items(0), second->ActionList1);
    // The argument false does not bring the frame to the front.
    first->SetZOrder(false);
    EXPECT_EQ(lists->Items(0), second->ActionList1);
}

TEST_F(ListFrameTest, closeClosesTheContainingForm)
{
    QWidget form;
    auto *inner = new TBaseListFrame(&form);
    form.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
    inner->acClose->Execute();
    EXPECT_FALSE(form.isVisible());
    frame->acClose->Execute(); // a frame on its own has no form to close
    EXPECT_TRUE(frame->isVisible());
}

// --- column specification ------------------------------------------------------------

namespace {

struct ColumnSpecCase
{
    const char *name;
    QString spec;
    int width;        // at 96 dots per inch
    // False where the width has to remain the 100 set before the specification was applied.
    bool widthScaled; // the spec's width is scaled to the screen
    QString title;
    Qt::Alignment alignment;
    bool wordWrap;
    bool checkboxes;
    bool autoWidth;
    // The column's position afterwards; it starts at 1 and stays there if the specification gives
    // no usable index.
    int index;
};

class ColumnSpecification : public ListFrameTest, public ::testing::WithParamInterface<ColumnSpecCase>
{};

} // namespace

TEST_P(ColumnSpecification, setsTheColumn)
{
    // Start: width 100, title "T", left, no wrap, no boxes, position 1 of 4.
    const ColumnSpecCase &c = GetParam();
    TColumnEh *column = grid->Columns()[1];
    // Known starting values, so that an ignored item can be told from one that was applied.
    column->setWidth(100);
    column->Title()->setCaption(u"T"_s);
    column->setAlignment(Qt::AlignLeft);
    frame->ApplyColumnSpec(column, c.spec);
    // Scaled by integer arithmetic: a width of 30 at 120 dots per inch becomes 37.
    EXPECT_EQ(column->Width(), c.widthScaled ? c.width * screenPpi() / 96 : c.width);
    EXPECT_EQ(column->Title()->Caption(), c.title);
    EXPECT_EQ(column->Alignment() & Qt::AlignHorizontal_Mask, c.alignment);
    EXPECT_EQ(column->WordWrap(), c.wordWrap);
    EXPECT_EQ(column->Checkboxes(), c.checkboxes);
    EXPECT_EQ(column->AutoFitColWidth(), c.autoWidth);
    EXPECT_EQ(column->Index(), c.index);
}

// Commas separate the items only when the text has no semicolon, so Title=a,b;Width=x keeps its
// comma and becomes A,B in capitals. That row's width is no number and falls back to 100, scaled
// to the screen. For the yes-or-no values 1, 2 and TRUE count as true, yes and maybe as false. An
// index beyond the four columns or below 0 is ignored. Key names ignore case but not blanks, so "
// Width " is not recognised.
INSTANTIATE_TEST_SUITE_P(
    Specs, ColumnSpecification,
    ::testing::Values(ColumnSpecCase{"selectColumn", u"Width=30;Title=选择;Checkbox=true;Index=0"_s, 30, true,
                                     u"选择"_s, Qt::AlignLeft, false, true, false, 0},
                      ColumnSpecCase{"commasAndSmallLetters", u"width=50,title=abc,align=right"_s, 50, true, u"ABC"_s,
                                     Qt::AlignRight, false, false, false, 1},
                      ColumnSpecCase{"semicolonWinsAndAWidthThatIsNoNumber", u"Title=a,b;Width=x"_s, 100, true,
                                     u"A,B"_s, Qt::AlignLeft, false, false, false, 1},
                      ColumnSpecCase{"centreWrapAndAnUnreadBoolean", u"ALIGNMENT=taCenter;WordWrap=1;AutoWidth=yes"_s,
                                     100, false, u"T"_s, Qt::AlignHCenter, true, false, false, 1},
                      ColumnSpecCase{"indexOutOfRangeAndNumbersAsBooleans", u"Index=9;Checkboxs=2;AUTOWIDTH=TRUE"_s,
                                     100, false, u"T"_s, Qt::AlignLeft, false, true, true, 1},
                      ColumnSpecCase{"itemsWithoutValue", u"Index=-1;Title;Width=;Title=  状态 "_s, 100, false,
                                     u"状态"_s, Qt::AlignLeft, false, false, false, 1},
                      ColumnSpecCase{"valuesThatMeanNothing", u"Index=x;align=nowhere;WordWrap=false;Checkbox=maybe"_s,
                                     100, false, u"T"_s, Qt::AlignLeft, false, false, false, 1},
                      ColumnSpecCase{"keysAreNotTrimmed", u"Index=3; Width = 40"_s, 100, false, u"T"_s, Qt::AlignLeft,
                                     false, false, false, 3}),
    caseName);

TEST_F(ListFrameTest, columnSpecificationNeedsAColumnAndAText)
{
    // With a null column the call must simply return; the empty specification below must leave the
    // width alone.
    frame->ApplyColumnSpec(nullptr, u"Width=1"_s);
    grid->Columns()[1]->setWidth(100);
    frame->ApplyColumnSpec(grid->Columns()[1], QString());
    EXPECT_EQ(grid->Columns()[1]->Width(), 100);
}

TEST_F(ListFrameTest, findColumnIgnoresCaseAndCreatesWithACentredTitle)
{
    // The field name is matched without regard to case, which also keeps the later call with
    // VC_MEMO from creating a second column.
    EXPECT_EQ(frame->FindColumn(u"EN_JE"_s, false), grid->Columns()[3]);
    EXPECT_EQ(frame->FindColumn(u"vc_memo"_s, false), nullptr);
    TColumnEh *made = frame->FindColumn(u"vc_memo"_s, true);
    ASSERT_NE(made, nullptr);
    // A created column is appended behind the four existing ones.
    EXPECT_EQ(made->Index(), 4);
    EXPECT_EQ(made->FieldName(), u"vc_memo"_s);
    EXPECT_EQ(made->Title()->Alignment() & Qt::AlignHorizontal_Mask, Qt::AlignHCenter);
    EXPECT_EQ(frame->FindColumn(u"VC_MEMO"_s, true), made);
    EXPECT_EQ(grid->Columns().Count(), 5);
}

// --- keys read from the record set -------------------------------------------------

TEST_F(ListFrameTest, hiddenOrFineDecimalKeysAreReadFromTheRecordset)
{
    // A hidden key column is no field of the data set; the key still comes through.
    const auto withKey = [](const FieldDef &key) {
        RecordsetBuilder b({key, {u"vc_name"_s, FieldType::Text}});
        for (int i = 1; i <= 4; ++i) {
            b.addRow();
            b.setDouble(0, i + 0.123456);
            b.setText(1, QString(u"行"_s + QString::number(i)));
        }
        return b.build();
    };
    DataSet other;
    TBaseListFrame f;
    f.dsData->setDataSet(&other);
    FieldDef hidden{u"K_ID"_s, FieldType::Double};
    // The column stays in the record set but is left out of the fields, as the null result of
    // findField() below confirms.
    hidden.hidden = true;
    f.OnRefresh = [&](DataSet *&ADataSet) { ADataSet->setRecordset(withKey(hidden)); };
    other.setRecordset(withKey(hidden));
    f.setLookField(u"K_ID"_s);
    other.setSort(u"vc_name DESC"_s);
    // Sorted by falling name, the second record is the third row built, and its key is 3.123456.
    // The refresh therefore has to read the key from the sorted position and not from the order of
    // building.
    other.setRecNo(2); // 行3
    f.RefreshList();
    EXPECT_TRUE(f.KeyFromRecordset());
    EXPECT_EQ(other.findField(u"K_ID"), nullptr);
    QVariant key;
    f.GetNodeID(key);
    EXPECT_EQ(key, QVariant(3.123456));

    // A BCD first field with more than 4 decimals, no LookField yet.
    FieldDef fine{u"N_ID"_s, FieldType::Numeric, 19, 18, 6};
    TBaseListFrame g;
    DataSet third;
    third.setRecordset(withKey(fine));
    g.dsData->setDataSet(&third);
    g.OnRefresh = [&](DataSet *&ADataSet) { ADataSet->setRecordset(withKey(fine)); };
    g.RefreshList();
    EXPECT_TRUE(g.KeyFromRecordset());
    EXPECT_EQ(g.LookField(), u"N_ID"_s);
    // The handler captures the definition by reference, so the next refresh builds its record set
    // with 4 decimals. The key then fits the ordinary field, and the frame has to drop its earlier
    // decision.
    fine.scale = 4;
    g.RefreshList();
    EXPECT_FALSE(g.KeyFromRecordset());

    // A key name that the data set lacks is the data layer's error.
    g.setLookField(u"no_such"_s);
    EXPECT_THROW(g.RefreshList(), DataError);
    // The error must not leave the data set with its controls disabled.
    EXPECT_FALSE(third.controlsDisabled());
}

// --- images ---------------------------------------------------------------------------

TEST(ListFrameImages, thirtyDistinctSixteenPixelIcons)
{
    TImageList images;
    LoadListFrameImages(images);
    ASSERT_EQ(images.Count(), ListFrameImage::Count);
    EXPECT_EQ(images.size(), QSize(16, 16));
    std::set<QByteArray> seen;
    for (int i = 0; i < images.Count(); ++i) {
        // Brought to one size and pixel format, so that equal pictures have equal bytes. A pixel
        // then takes four bytes and a row has no padding.
        const QImage image = images.icon(i).pixmap(16, 16).toImage().convertToFormat(QImage::Format_ARGB32);
        ASSERT_FALSE(image.isNull()) << i;
        EXPECT_EQ(image.size(), QSize(16, 16)) << i;
        seen.insert(QByteArray(reinterpret_cast<const char *>(image.constBits()), image.sizeInBytes()));
    }
    // A set keeps equal pictures once, so a smaller number would mean that two icons are the same.
    EXPECT_EQ(seen.size(), 30u);
    // The indexes run from 0 to 29; the first one beyond gives a null icon.
    EXPECT_TRUE(images.icon(30).isNull());
}

// --- the default error display -------------------------------------------------------

TEST_F(ListFrameTest, anErrorInAGridHandlerIsShownAndTheFrameGoesOn)
{
    frame->setSortEnabled(true);
    frame->setMultiSelect(true);
    frame->setLookField(u"no_such"_s); // reading a key raises the data layer's error
    // The same box is expected from the title click and from the press on a row, because both fail
    // while reading the key.
    const MsgBoxCall expected{u"字段“no_such”不存在"_s, QApplication::applicationDisplayName(), 16};

    clickTitle(4); // a title click remembers the current key
    EXPECT_EQ(messages.calls(), QList<MsgBoxCall>{expected});
    // Emptied after each step, so that a box can only come from the action that follows.
    messages.clear();
    clickCell(1, 2); // a press on a row selects its key
    EXPECT_EQ(messages.calls(), QList<MsgBoxCall>{expected});
    messages.clear();
    // A valid key field again, so the next message comes from the refresh handler and not from
    // reading the key.
    frame->setLookField(u"L_ID"_s);
    frame->OnRefresh = [](DataSet *&) { throw DataError(u"列表无法读取"_s); };
    QTest::keyClick(grid, Qt::Key_F5);
    EXPECT_EQ(messages.calls(), (QList<MsgBoxCall>{{u"列表无法读取"_s, QApplication::applicationDisplayName(), 16}}));
    messages.clear();

    // The frame goes on as before.
    frame->OnRefresh = [this](DataSet *&) { reopen(); };
    QTest::keyClick(grid, Qt::Key_F5);
    clickTitle(4);
    // With the selection column in front the amount is title 4 here, where it is title 3 without
    // that column.
    EXPECT_EQ(data.sort(), u"en_je ASC"_s);
    EXPECT_TRUE(messages.calls().isEmpty());
}
