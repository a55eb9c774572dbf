// The list's commands on single entries, through the frame's actions, keys and
// mouse, on the demo database: new, edit and view open the editor, delete asks and
// deletes; the list reloads after a success with the cursor where it belongs.

#include "EditorFixture.h"

#include "DataError.h"
#include "DataSet.h"
#include "Variant.h"
#include "HandleException.h"
#include "TAction.h"
#include "TCurrencyEdit.h"
#include "TMemo.h"
#include "TDBGridEh.h"
#include "TPopupMenu.h"
#include "BussinessMethod.h"
#include "GatewayScript.h"
#include "TbwComboBook.h"
#include "TbwComboBoxValue.h"
#include "TbwvDateTimePicker.h"
#include "bwMsgBox.h"
#include "Base_ListFrame.h"
#include "ziVoduzuzazaDaradEditForm.h"
#include "ziVoduzuzazaDaradForm.h"

#include "CaseName.h"

#include <QApplication>
#include <QFile>
#include <QFileInfo>
#include <QPushButton>
#include <QTest>

#include <cstdio>

using namespace Qt::StringLiterals;

namespace {

// Text, title and flags of the delete question as MsgBoxRecorder reports them. The delete tests
// expect it ahead of any box that tells the outcome.
const MsgBoxCall kConfirmDelete{u"请确认是否删除承分销业务条目?"_s, u"确认删除"_s, 289};

class EntryCommands : public EditorFixture
{
protected:
    void SetUp() override
    {
        EditorFixture::SetUp();
        // The demo's entries end at the database date; the list shows the last month.
    }

    static DataSet &list(TUnderwriteTradeForm &form) { return *form.adoUnderwriteTrade(); }
    // Reads the key from the row under the cursor, so the list must have a current row. The tests
    // compare keys because row numbers shift when a reload adds or removes entries.
    static int currentKey(TUnderwriteTradeForm &form) { return list(form).fieldByName(u"L_ID")->asInteger(); }
    static bool enabled(TAction *action)
    {
        // Enabled() alone would give the state left by the last update; running the update first
        // makes the answer fit the present book and row.
        action->Update();
        return action->Enabled();
    }
    // Puts the cursor on a row in the middle of the list and answers its key.
    static int pickRow(TUnderwriteTradeForm &form, qsizetype recNo)
    {
        list(form).setRecNo(recNo);
        return currentKey(form);
    }
    // Answers the names of the recorded services in the order they were called. The date query is
    // left out, so last() and the counts speak about the calls that the tests are concerned with.
    static QStringList servicesAfter(const GatewayScript &script)
    {
        QStringList names;
        for (const GatewayCall &call : script.calls()) {
            if (call.service != u"GetDatabaseDate"_s)
                names.append(call.service);
        }
        return names;
    }
};

TEST_F(EntryCommands, areWiredToTheFrameWithTheViewCommandShown)
{
    TUnderwriteTradeForm form;
    TBaseListFrame *frame = form.ListFrameUnderwriteTrade();
    // The handlers are converted to bool to ask whether one is assigned at all; what they do is
    // left to the tests below.
    EXPECT_TRUE(bool(frame->OnAddNode));
    EXPECT_TRUE(bool(frame->OnEditNode));
    EXPECT_TRUE(bool(frame->OnDelNode));
    EXPECT_TRUE(bool(frame->OnOpenNode()));
    EXPECT_TRUE(frame->acOpen->Visible());
    // The menu's default item is the view command, in line with the double click, which also opens
    // the view.
    EXPECT_EQ(frame->PopupMenu1->defaultAction(), frame->NacOpen);
    EXPECT_TRUE(enabled(frame->acAdd));
    EXPECT_TRUE(enabled(frame->acEdit));
    EXPECT_TRUE(enabled(frame->acDel));
    EXPECT_TRUE(enabled(frame->acOpen));
}

TEST_F(EntryCommands, aNewEntryStartsInTheListsBookAndTheCursorLandsOnIt)
{
    TUnderwriteTradeForm form;
    ASSERT_TRUE(form.cbZT()->SelectBook(u"1002"_s));
    // Created after the form, so the calls of the form's first load stay out of the record.
    GatewayScript script;
    QString shownBook;
    // The callback runs inside Execute() while the editor is open, so it has to end with a click
    // that closes it. What it learns is kept in variables outside for the checks that follow.
    EditorRun run([&](TUnderwriteTradeEditForm &editor) {
        EXPECT_EQ(editor.windowTitle(), u"新建－承分销业务"_s);
        shownBook = editor.cbZT->Value();
        // The own accounts offered must be those of book 1002, which shows that the editor has
        // loaded its lists for the book it was given.
        EXPECT_EQ(editor.cbBfzh->Values().value(2), u"B881002001"_s);
        chooseSecurity(editor.cbZqdm, u"600005"_s);
        editor.edtJE->setText(u"4321.5"_s);
        click(editor.BBtnOK);
    });
    ASSERT_TRUE(form.ListFrameUnderwriteTrade()->acAdd->Execute());
    EXPECT_EQ(run.editors(), 1);
    EXPECT_EQ(shownBook, u"1002"_s);
    const QStringList services = servicesAfter(script);
    ASSERT_TRUE(services.contains(u"UnderwriteTrade_Add"_s));
    // The reload has to come after the add, or the new row would not be there for the cursor to
    // land on.
    EXPECT_EQ(services.last(), u"UnderwriteTrade_List"_s);
    const int key = currentKey(form);
    EXPECT_TRUE(storedEntry(key).startsWith(u"1002|"_s)) << storedEntry(key).toStdString();
    EXPECT_EQ(list(form).fieldByName(u"en_je")->asFloat(), 4321.5);
    EXPECT_EQ(list(form).fieldByName(u"vc_zqmc")->asString(), securityName(u"600005"_s));
}

TEST_F(EntryCommands, aNewEntryInABookNoLongerWritableIsRefusedAndNothingStartsElsewhere)
{
    // Signing in comes before the form is created, because the form takes its books and grants for
    // the user of that moment.
    signInAs(u"clerk"_s);
    TUnderwriteTradeForm form;
    ASSERT_EQ(form.cbZT()->Value(), u"1001"_s);
    TAction *add = form.ListFrameUnderwriteTrade()->acAdd;
    ASSERT_TRUE(enabled(add));
    // Another desk takes the write grant on 1001 while the list is open.
    execSql(u"UPDATE book_grants SET l_grant = 0 WHERE vc_user = 'clerk' AND l_ztbh = 1001"_s);
    // Still enabled although the grant is gone: the form goes by the grants it loaded. The test
    // needs this outdated state, as otherwise the command could not be run at all.
    ASSERT_TRUE(enabled(add));
    const int before = entryCount();
    GatewayScript script;
    MsgBoxRecorder boxes;
    // No editor should open here. Should one do so, the callback records the failure and cancels,
    // so that the test ends instead of waiting on an open window.
    EditorRun run([&](TUnderwriteTradeEditForm &editor) {
        ADD_FAILURE() << "opened in book " << editor.cbZT->Value().toStdString();
        click(editor.BBtnCancel);
    });
    add->Execute();
    EXPECT_EQ(run.editors(), 0);
    EXPECT_EQ(boxes.calls(),
              (QList<MsgBoxCall>{{u"没有账套1001的写入权限，不能在该账套新建承分销业务条目；请刷新后选择可以写入的账套"_s,
                                  u"提示"_s, 48}}));
    EXPECT_EQ(entryCount(), before);
    EXPECT_EQ(servicesAfter(script).count(u"UnderwriteTrade_Add"_s), 0);
    // The list now knows: 新建 is off for 1001, the list still shows 1001.
    EXPECT_EQ(form.cbZT()->Value(), u"1001"_s);
    // The refusal has also renewed the form's knowledge of the grant, and that is what switches
    // the command off below.
    EXPECT_EQ(form.SelectedBookGrant(), 0);
    EXPECT_FALSE(enabled(add));
}

TEST_F(EntryCommands, aSeriesOfNewEntriesReloadsOnceWithTheCursorOnTheLastSaved)
{
    TUnderwriteTradeForm form;
    const qsizetype before = list(form).recordCount();
    GatewayScript script;
    QList<int> saved;
    EditorRun run([&](TUnderwriteTradeEditForm &editor) {
        for (const QString &code : {u"600005"_s, u"600006"_s, u"600007"_s}) {
            chooseSecurity(editor.cbZqdm, code);
            editor.edtJE->setText(u"100"_s);
            // Saves and leaves the same editor open for the next entry, hence a single editor and
            // three adds at the end.
            click(editor.BBtnSaveNew);
            // After such a save ID() still gives the key of the entry just stored.
            saved.append(editor.ID().toInt());
        }
        // The series reloads nothing until it ends.
        EXPECT_EQ(servicesAfter(script).count(u"UnderwriteTrade_List"_s), 0);
        // Cancel ends the series but not its effect: the entries are already stored, so the list
        // must still reload.
        click(editor.BBtnCancel);
    });
    ASSERT_TRUE(form.ListFrameUnderwriteTrade()->acAdd->Execute());
    EXPECT_EQ(run.editors(), 1);
    ASSERT_EQ(saved.size(), 3);
    EXPECT_EQ(servicesAfter(script).count(u"UnderwriteTrade_Add"_s), 3);
    EXPECT_EQ(servicesAfter(script).count(u"UnderwriteTrade_List"_s), 1);
    EXPECT_EQ(servicesAfter(script).last(), u"UnderwriteTrade_List"_s);
    EXPECT_EQ(list(form).recordCount(), before + 3);
    // Of the three new keys, the last one decides where the cursor goes.
    EXPECT_EQ(currentKey(form), saved[2]);
}

TEST_F(EntryCommands, theEditorsShareTheScreensSecuritiesUntilTheSecuritiesChange)
{
    TUnderwriteTradeForm form;
    TBaseListFrame *frame = form.ListFrameUnderwriteTrade();
    // Edit needs a current row; which one does not matter here.
    pickRow(form, 2);
    GatewayScript script;
    QStringList offered;
    EditorRun run([&](TUnderwriteTradeEditForm &editor) {
        // Overwritten at each opening, so the checks always look at the editor opened last.
        offered = editor.cbZqdm->Items();
        click(editor.BBtnCancel);
    });
    frame->acAdd->Execute();
    frame->acEdit->Execute();
    EXPECT_EQ(run.editors(), 2);
    // Each opening asks only whether the securities changed.
    EXPECT_EQ(servicesAfter(script).count(u"Stock_Version"_s), 2);
    // As long as the version is unchanged, the editor takes the list the form already has, which
    // the next check confirms item by item.
    EXPECT_EQ(servicesAfter(script).count(u"Stock_List"_s), 0);
    EXPECT_EQ(offered, form.cbZqdm()->Items());
    EXPECT_FALSE(offered.isEmpty());

    // A security added at another desk is offered at the next opening.
    execSql(u"INSERT INTO securities (l_zqnm, vc_zqdm, vc_zqmc, l_sclb, l_zqlb, vc_isin, vc_creator, d_created, "
            "vc_changer, d_changed) VALUES (990001, '688991', '新挂牌科技', 1, 1, '688991', 'admin', "
            "'2027-01-04 09:00:00', 'admin', '2027-01-04 09:00:00')"_s);
    script.clear();
    frame->acAdd->Execute();
    EXPECT_EQ(servicesAfter(script).count(u"Stock_List"_s), 1);
    // The form's own box keeps its old items when an editor fetches newer ones, hence the
    // difference of one.
    EXPECT_EQ(offered.size(), form.cbZqdm()->Items().size() + 1);
    EXPECT_TRUE(offered.contains(u"688991  新挂牌科技(SH)"_s)) << offered.last().toStdString();

    // And a renamed one shows its new name.
    execSql(u"UPDATE securities SET vc_zqmc = '新挂牌科技股份' WHERE l_zqnm = 990001"_s);
    frame->acAdd->Execute();
    EXPECT_TRUE(offered.contains(u"688991  新挂牌科技股份(SH)"_s));
    execSql(u"DELETE FROM securities WHERE l_zqnm = 990001"_s);
    // A deletion counts as a change as well: the next editor offers the form's original items
    // again.
    frame->acAdd->Execute();
    EXPECT_EQ(offered, form.cbZqdm()->Items());
}

TEST_F(EntryCommands, theTotalsLineCountsAndSumsWhatTheListShowsAfterEveryReload)
{
    TUnderwriteTradeForm form;
    // Checked against the record count, so the test does not depend on how many entries the demo
    // data holds.
    EXPECT_TRUE(form.TotalsText().startsWith(u"合计：%1条　金额："_s.arg(list(form).recordCount())))
        << form.TotalsText().toStdString();

    // A range of its own: nothing in it yet.
    form.dtpBegin()->setDate(DateTime::fromDate(QDate(2020, 6, 1)));
    form.dtpEnd()->setDate(DateTime::fromDate(QDate(2020, 6, 30)));
    // Called directly to reload the list with the new dates.
    form.cbZTChange(&form);
    // With no rows the line still shows zeros with two decimals instead of staying empty.
    EXPECT_EQ(form.TotalsText(), u"合计：0条　金额：0.00　费用：0.00"_s);

    // The placeholders are the day, the security, the fee and the amount. Everything else is the
    // same in the three entries added.
    const QString entry = u"<Param ywlb=\"4100\" ztbh=\"1001\" date=\"2020-06-%1\" zqnm=\"%2\" fy=\"%3\" sl=\"0\" "
                          "je=\"%4\" cxs=\"1\" tj=\"3\" jsfs=\"\" bfzh=\"\" jyds=\"-1\" memo=\"\"/>"_s;
    const QString security = securityNumber(u"600005"_s);
    addEntry(entry.arg(u"02"_s, security, u"0.0001"_s, u"0.1"_s));
    addEntry(entry.arg(u"03"_s, security, u"0"_s, u"0.2"_s));
    addEntry(entry.arg(u"04"_s, security, u"12.5"_s, u"1234567.89"_s));
    form.ListFrameUnderwriteTrade()->acRefresh->Execute();
    // 0.1 + 0.2 + 1234567.89 gives 1,234,568.19, and 0.0001 + 0 + 12.5 gives 12.5001. Two decimals
    // are the minimum shown; further digits appear when the sum has them.
    EXPECT_EQ(form.TotalsText(), u"合计：3条　金额：1,234,568.19　费用：12.5001"_s);

    // The filters decide what is counted.
    form.dtpEnd()->setDate(DateTime::fromDate(QDate(2020, 6, 3)));
    form.cbZTChange(&form);
    // The entry of the 3rd is still counted, so the end date belongs to the range: 0.1 + 0.2 gives
    // 0.30, and the fee of 0.0001 remains.
    EXPECT_EQ(form.TotalsText(), u"合计：2条　金额：0.30　费用：0.0001"_s);
}

TEST_F(EntryCommands, everyCancelSendsNothingAndReloadsNothing)
{
    TUnderwriteTradeForm form;
    TBaseListFrame *frame = form.ListFrameUnderwriteTrade();
    const int key = pickRow(form, 3);
    const int before = entryCount();
    GatewayScript script;
    // Answers the delete question with Cancel, which makes the delete the fourth cancelled command
    // besides the three editors.
    MsgBoxRecorder boxes(MsgBoxAnswer::Cancel);
    EditorRun run([&](TUnderwriteTradeEditForm &editor) {
        // An unsaved change is made on purpose. Closing must neither send it nor ask about it, as
        // the box check below allows the delete question alone.
        editor.edtJE->setText(u"77"_s);
        click(editor.BBtnCancel);
    });
    frame->acAdd->Execute();
    frame->acEdit->Execute();
    frame->acOpen->Execute();
    frame->acDel->Execute();
    EXPECT_EQ(run.editors(), 3);
    EXPECT_EQ(boxes.calls(), QList<MsgBoxCall>{kConfirmDelete});
    // Services that only read, such as fetching the entry, are permitted, so the four that write
    // or reload are ruled out by name.
    for (const QString &service : servicesAfter(script)) {
        EXPECT_NE(service, u"UnderwriteTrade_Add"_s);
        EXPECT_NE(service, u"UnderwriteTrade_Edit"_s);
        EXPECT_NE(service, u"UnderwriteTrade_Del"_s);
        EXPECT_NE(service, u"UnderwriteTrade_List"_s);
    }
    EXPECT_EQ(entryCount(), before);
    EXPECT_EQ(currentKey(form), key);
}

TEST_F(EntryCommands, editingSavesAndReloadsOnTheSameEntry)
{
    TUnderwriteTradeForm form;
    const int key = pickRow(form, 5);
    const QString stored = storedEntry(key);
    GatewayScript script;
    EditorRun run([&](TUnderwriteTradeEditForm &editor) {
        EXPECT_EQ(editor.windowTitle(), u"编辑－承分销业务"_s);
        EXPECT_EQ(editor.ID(), QVariant(key));
        editor.edtJE->setText(u"98765.43"_s);
        editor.memNote->setText(u"改过"_s);
        click(editor.BBtnOK);
    });
    ASSERT_TRUE(form.ListFrameUnderwriteTrade()->acEdit->Execute());
    // The editor fetches the entry afresh by its key instead of copying the values from the list
    // row.
    EXPECT_EQ(script.paramsOf(u"UnderwriteTrade_Item"_s), QList<QString>{u"<Param id=\"%1\"/>"_s.arg(key)});
    ASSERT_EQ(script.paramsOf(u"UnderwriteTrade_Edit"_s).size(), 1);
    EXPECT_TRUE(script.paramsOf(u"UnderwriteTrade_Edit"_s)[0].startsWith(u"<Param id=\"%1\" ywlb="_s.arg(key)));
    EXPECT_EQ(servicesAfter(script).last(), u"UnderwriteTrade_List"_s);
    // The reload finds the row again by its key, so the cursor stays with the entry.
    EXPECT_EQ(currentKey(form), key);
    EXPECT_EQ(list(form).fieldByName(u"en_je")->asFloat(), 98765.43);
    EXPECT_EQ(list(form).fieldByName(u"vc_memo")->asString(), u"改过"_s);
    EXPECT_NE(storedEntry(key), stored);
}

TEST_F(EntryCommands, viewingOpensReadOnlyAndReloadsNothing)
{
    TUnderwriteTradeForm form;
    const int key = pickRow(form, 2);
    GatewayScript script;
    EditorRun run([&](TUnderwriteTradeEditForm &editor) {
        EXPECT_EQ(editor.windowTitle(), u"查看－承分销业务"_s);
        EXPECT_EQ(editor.ID(), QVariant(key));
        // With no OK button there is no way to save from this window; Cancel is the way out.
        EXPECT_FALSE(editor.BBtnOK->isVisible());
        click(editor.BBtnCancel);
    });
    form.ListFrameUnderwriteTrade()->acOpen->Execute();
    EXPECT_EQ(run.editors(), 1);
    EXPECT_FALSE(servicesAfter(script).contains(u"UnderwriteTrade_List"_s));
}

TEST_F(EntryCommands, enterAndADoubleClickViewAndInsertAddsFromTheKeyboard)
{
    TUnderwriteTradeForm form;
    form.resize(962, 566);
    form.show();
    form.activateWindow();
    // Key events reach the grid only while its window is active, and the system may take a moment
    // to activate it.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&form));
    TDBGridEh *grid = form.ListFrameUnderwriteTrade()->DBGridEh1;
    grid->setFocus();
    const int key = pickRow(form, 1);
    QStringList captions;
    QVariantList keys;
    EditorRun run([&](TUnderwriteTradeEditForm &editor) {
        captions.append(editor.windowTitle());
        keys.append(editor.ID());
        // Sent to whatever has the focus at that moment, as a real key press would be, so Escape
        // must work from the field in which each mode starts.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    });
    QTest::keyClick(grid, Qt::Key_Return);
    // The first data row is the current one (record 1).
    const QRect cell = grid->CellRect(2 + grid->IndicatorOffset(), grid->TitleOffset());
    // The cell's rectangle is in the grid's coordinates, but the mouse event goes to the viewport,
    // so the point has to be translated first.
    QTest::mouseDClick(grid->viewport(), Qt::LeftButton, {}, grid->viewport()->mapFrom(grid, cell.center()));
    QTest::keyClick(grid, Qt::Key_Insert);
    EXPECT_EQ(captions, (QStringList{u"查看－承分销业务"_s, u"查看－承分销业务"_s, u"新建－承分销业务"_s}));
    EXPECT_EQ(keys.value(0), QVariant(key));
    EXPECT_EQ(keys.value(1), QVariant(key));
    // A new entry has no key yet, so ID() is an invalid QVariant, not 0.
    EXPECT_FALSE(keys.value(2).isValid());
}

TEST_F(EntryCommands, deleteAsksThenDeletesAndPutsTheCursorOnTheNextRow)
{
    TUnderwriteTradeForm form;
    const qsizetype row = 4;
    const int key = pickRow(form, row);
    // Steps to the following row just to read its key, then goes back, so the delete starts from
    // row 4.
    list(form).setRecNo(row + 1);
    const int next = currentKey(form);
    list(form).setRecNo(row);
    const qsizetype rows = list(form).recordCount();
    GatewayScript script;
    MsgBoxRecorder boxes(MsgBoxAnswer::Ok);
    ASSERT_TRUE(form.ListFrameUnderwriteTrade()->acDel->Execute());
    EXPECT_EQ(boxes.calls(), QList<MsgBoxCall>{kConfirmDelete});
    // With the revision the list shows of the entry.
    EXPECT_EQ(script.paramsOf(u"UnderwriteTrade_Del"_s), QList<QString>{u"<Param id=\"%1\" revision=\"0\" />"_s.arg(key)});
    EXPECT_EQ(servicesAfter(script).last(), u"UnderwriteTrade_List"_s);
    EXPECT_EQ(storedEntry(key), QString());
    EXPECT_EQ(list(form).recordCount(), rows - 1);
    // The row number stays 4 while the key is that of the former row 5, which has moved up.
    EXPECT_EQ(list(form).recNo(), row);
    EXPECT_EQ(currentKey(form), next);
}

TEST_F(EntryCommands, aFailedDeleteShowsItsReasonOnlyWhenItHasOne)
{
    TUnderwriteTradeForm form;
    const int key = pickRow(form, 2);
    GatewayScript script;
    script.fail(u"UnderwriteTrade_Del"_s, u"条目已被复核，不能删除"_s);
    {
        // One recorder per block, so each attempt is judged by its own boxes.
        MsgBoxRecorder boxes(MsgBoxAnswer::Ok);
        form.ListFrameUnderwriteTrade()->acDel->Execute();
        EXPECT_EQ(boxes.calls(),
                  (QList<MsgBoxCall>{kConfirmDelete, {u"条目已被复核，不能删除"_s, u"承分销业务删除条目"_s, 48}}));
    }
    // The failure now comes without a text, and then no second box may appear, not even an empty
    // one.
    script.fail(u"UnderwriteTrade_Del"_s, QString());
    {
        MsgBoxRecorder boxes(MsgBoxAnswer::Ok);
        form.ListFrameUnderwriteTrade()->acDel->Execute();
        EXPECT_EQ(boxes.calls(), QList<MsgBoxCall>{kConfirmDelete});
    }
    // Neither failure reloads the list, in contrast to the refusals below, after which the list is
    // out of date.
    EXPECT_FALSE(servicesAfter(script).contains(u"UnderwriteTrade_List"_s));
    EXPECT_EQ(currentKey(form), key);
    EXPECT_NE(storedEntry(key), QString());
}

TEST_F(EntryCommands, aDeleteOfAnEntryAnotherDeskChangedSinceItWasListedIsRefusedAndTheListShowsTheChange)
{
    TUnderwriteTradeForm form;
    const int key = pickRow(form, 3);
    const qsizetype rows = list(form).recordCount();
    // Another desk's change, made after the list was loaded: the database stamps it.
    const QString changed = changeMemoAs(u"clerk"_s, key, u"另一台改过"_s);
    GatewayScript script;
    MsgBoxRecorder boxes(MsgBoxAnswer::Ok);
    form.ListFrameUnderwriteTrade()->acDel->Execute();
    // The revision sent is the one the list loaded, 0, although the stored entry has moved on.
    // This difference is how the service notices the other change.
    EXPECT_EQ(script.paramsOf(u"UnderwriteTrade_Del"_s), QList<QString>{u"<Param id=\"%1\" revision=\"0\" />"_s.arg(key)});
    EXPECT_EQ(boxes.calls(),
              (QList<MsgBoxCall>{kConfirmDelete,
                                 {u"承分销业务条目“%1”在列出后已由用户“clerk”于%2修改，本次删除没有执行；"
                                  "请核对最新内容后再决定是否删除"_s.arg(key).arg(changed),
                                  u"承分销业务删除条目"_s, 48}}));
    // Although the delete failed, the list reloads, so the user sees the other desk's memo and the
    // row takes on the new revision.
    EXPECT_EQ(servicesAfter(script).last(), u"UnderwriteTrade_List"_s);
    EXPECT_NE(storedEntry(key), QString());
    EXPECT_EQ(list(form).recordCount(), rows);
    EXPECT_EQ(currentKey(form), key);
    EXPECT_EQ(list(form).fieldByName(u"vc_memo")->asString(), u"另一台改过"_s);

    // The list shows the change: a second delete goes through.
    boxes.clear();
    form.ListFrameUnderwriteTrade()->acDel->Execute();
    // The reload brought revision 1 into the row, so this request matches the stored entry and is
    // carried out.
    EXPECT_EQ(script.paramsOf(u"UnderwriteTrade_Del"_s).last(), u"<Param id=\"%1\" revision=\"1\" />"_s.arg(key));
    EXPECT_EQ(storedEntry(key), QString());
}

TEST_F(EntryCommands, aSaveRefusedAsStaleReloadsTheListOnTheEntryOnceTheEditorCloses)
{
    TUnderwriteTradeForm form;
    const int key = pickRow(form, 3);
    GatewayScript script;
    MsgBoxRecorder boxes(MsgBoxAnswer::Ok);
    // Filled in by the callback but needed after it, since the expected message contains the time
    // stamped by the database.
    QString changed;
    EditorRun run([&](TUnderwriteTradeEditForm &editor) {
        editor.memNote->setText(u"本机的修改"_s);
        // Another desk changes the entry while this editor has it open; the database stamps it.
        changed = changeMemoAs(u"clerk"_s, key, u"另一台改过"_s);
        click(editor.BBtnOK);
        // A refused save leaves the editor open with what was typed.
        EXPECT_TRUE(editor.isVisible());
        EXPECT_FALSE(servicesAfter(script).contains(u"UnderwriteTrade_List"_s));
        // The editor is cancelled, yet the list must reload: the refusal has shown that its row is
        // outdated.
        click(editor.BBtnCancel);
    });
    form.ListFrameUnderwriteTrade()->acEdit->Execute();
    EXPECT_EQ(run.editors(), 1);
    EXPECT_EQ(boxes.calls(),
              (QList<MsgBoxCall>{{u"承分销业务条目“%1”在打开后已由用户“clerk”于%2修改，本次修改没有保存；"
                                  "请重新打开该条目后再修改"_s.arg(key).arg(changed),
                                  u"提示"_s, 48}}));
    EXPECT_EQ(servicesAfter(script).last(), u"UnderwriteTrade_List"_s);
    EXPECT_EQ(currentKey(form), key);
    EXPECT_EQ(list(form).fieldByName(u"vc_memo")->asString(), u"另一台改过"_s);

    // Refused for another reason, or cancelled: no reload.
    script.clear();
    boxes.clear();
    EditorRun refused([&](TUnderwriteTradeEditForm &editor) {
        // The grant is taken away after the editor has opened, so opening succeeds and only the
        // save is refused, this time for a reason that says nothing about the entry itself.
        execSql(u"DELETE FROM book_grants WHERE vc_user = 'admin' AND l_ztbh = 1001"_s);
        click(editor.BBtnOK);
        // The grant is put back before the editor closes, so the rest of the test runs with the
        // rights it began with.
        execSql(u"INSERT INTO book_grants (vc_user, l_ztbh, l_grant, vc_creator, d_created, vc_changer, d_changed) "
                "VALUES ('admin', 1001, 3, 'admin', '2027-01-04 09:00:00', 'admin', '2027-01-04 09:00:00')"_s);
        click(editor.BBtnCancel);
    });
    form.ListFrameUnderwriteTrade()->acEdit->Execute();
    EXPECT_EQ(boxes.calls().size(), 1);
    EXPECT_FALSE(servicesAfter(script).contains(u"UnderwriteTrade_List"_s));
}

TEST_F(EntryCommands, aDeleteOfAnEntryAnotherDeskDeletedSaysSoAndTheListDropsIt)
{
    TUnderwriteTradeForm form;
    const int key = pickRow(form, 3);
    const qsizetype rows = list(form).recordCount();
    // Deleted directly in the database, so the list still shows the row and the command can be run
    // on it.
    execSql(u"DELETE FROM underwrite_trades WHERE L_ID = %1"_s.arg(key));
    GatewayScript script;
    MsgBoxRecorder boxes(MsgBoxAnswer::Ok);
    form.ListFrameUnderwriteTrade()->acDel->Execute();
    EXPECT_EQ(boxes.calls(), (QList<MsgBoxCall>{kConfirmDelete,
                                                {u"承分销业务条目“%1”不存在"_s.arg(key), u"承分销业务删除条目"_s, 48}}));
    EXPECT_EQ(servicesAfter(script).last(), u"UnderwriteTrade_List"_s);
    EXPECT_EQ(list(form).recordCount(), rows - 1);
    // The key is gone, so the cursor can only keep its position: row 3 now holds the entry that
    // followed.
    EXPECT_EQ(list(form).recNo(), 3);
}

// The database file deleted or replaced under the running host.
struct FileChangeCase
{
    const char *name;
    bool replaced;
};

// EntryCommands is no parameterized fixture, so the parameter interface is added as a second base
// class instead of deriving from TestWithParam.
class DeleteUnderAChangedFile : public EntryCommands, public ::testing::WithParamInterface<FileChangeCase>
{};

TEST_P(DeleteUnderAChangedFile, isRefusedNamingTheFileAndShowsNothingAsDone)
{
    TUnderwriteTradeForm form;
    const int key = pickRow(form, 2);
    const qsizetype rows = list(form).recordCount();
    const QString path = m_dir.filePath(u"demo.sqlite"_s);
    if (GetParam().replaced) {
        // A backup of the same books put in its place, as a restore or a sync tool does.
        const QString backup = m_dir.filePath(u"backup.sqlite"_s);
        // VACUUM INTO has SQLite write a complete copy into a new file, so the replacement is a
        // valid database with the same entries. Only the identity of the file differs, and that
        // has to be enough for the refusal.
        execSql(u"VACUUM INTO '%1'"_s.arg(backup));
        // The C function is used because it puts the new file over an existing one on POSIX
        // systems, whereas QFile::rename refuses when the target exists.
        ASSERT_EQ(::rename(QFile::encodeName(backup).constData(), QFile::encodeName(path).constData()), 0);
    } else {
        ASSERT_TRUE(QFile::remove(path));
    }
    GatewayScript script;
    MsgBoxRecorder boxes(MsgBoxAnswer::Ok);
    form.ListFrameUnderwriteTrade()->acDel->Execute();
    const QString text =
        GetParam().replaced
            ? u"数据库文件“%1”在打开后已被另一个文件替换（例如恢复了备份，或同步工具换了文件），本次修改没有保存；"
              "请重新打开程序，以免修改写进已不再使用的旧文件"_s.arg(path)
            : u"数据库文件“%1”已不存在（被删除或移走），本次修改没有保存；请确认数据库文件后重新打开程序"_s.arg(path);
    EXPECT_EQ(boxes.calls(), (QList<MsgBoxCall>{kConfirmDelete, {text, u"承分销业务删除条目"_s, 48}}));
    // No reload follows, so the rows and cursor checked below are still those from before the
    // attempt.
    EXPECT_FALSE(servicesAfter(script).contains(u"UnderwriteTrade_List"_s));
    EXPECT_EQ(list(form).recordCount(), rows);
    EXPECT_EQ(currentKey(form), key);
    // The entry can still be read although the path now leads to no file or to another one.
    EXPECT_NE(storedEntry(key), QString());
    // In the deleted case the path must remain empty: the refused delete may not leave a new
    // database file there.
    EXPECT_EQ(QFileInfo::exists(path), GetParam().replaced);
}

INSTANTIATE_TEST_SUITE_P(Files, DeleteUnderAChangedFile,
                         ::testing::Values(FileChangeCase{"Deleted", false}, FileChangeCase{"Replaced", true}),
                         caseName);

TEST_F(EntryCommands, aClerkCreatesAndEditsInHisBookButCannotDelete)
{
    signInAs(u"clerk"_s);
    TUnderwriteTradeForm form;
    TBaseListFrame *frame = form.ListFrameUnderwriteTrade();
    ASSERT_EQ(form.cbZT()->Value(), u"1001"_s);
    EXPECT_TRUE(enabled(frame->acAdd));
    EXPECT_TRUE(enabled(frame->acEdit));
    EXPECT_FALSE(enabled(frame->acDel));

    MsgBoxRecorder boxes;
    EditorRun run([&](TUnderwriteTradeEditForm &editor) {
        // Only a new entry needs a security; the edit keeps the one it loads and changes just the
        // amount, from 10 to 20.
        if (editor.EditMode() == emNew)
            chooseSecurity(editor.cbZqdm, u"600006"_s);
        editor.edtJE->setText(editor.EditMode() == emNew ? u"10"_s : u"20"_s);
        click(editor.BBtnOK);
    });
    ASSERT_TRUE(frame->acAdd->Execute());
    const int key = currentKey(form);
    EXPECT_TRUE(storedEntry(key).startsWith(u"1001|"_s));
    ASSERT_TRUE(frame->acEdit->Execute());
    // The edit works on the entry just added, because the cursor was left on it after the add.
    EXPECT_EQ(currentKey(form), key);
    EXPECT_EQ(list(form).fieldByName(u"en_je")->asFloat(), 20);
    EXPECT_TRUE(boxes.calls().isEmpty());
    // The delete command stays off, and the service refuses it anyway.
    EXPECT_FALSE(frame->acDel->Execute());
    EXPECT_TRUE(boxes.calls().isEmpty());
    // Goes past the switched-off command straight to the service, which has to check the right
    // itself and not rely on the screen.
    QVariant result;
    QString error;
    // A negative result means refusal, and the reason comes back in error.
    EXPECT_LT(BussinessMethod(u"UnderwriteTrade_Del"_s, u"<Param id=\"%1\" />"_s.arg(key), result, error), 0);
    EXPECT_EQ(error, u"用户“clerk”没有账套1001的删除权限"_s);
}

TEST_F(EntryCommands, anErrorInsideTheEditorGoesToTheErrorDisplayAndTheListGoesOn)
{
    TUnderwriteTradeForm form;
    const int key = pickRow(form, 2);
    GatewayScript script;
    script.answer(u"UnderwriteTrade_Item"_s, [](const QString &, QVariant &result, QString &) {
        // One row whose business type is Null.
        result = QByteArray(
            "<xml xmlns:s='uuid:BDC6E3F0-6DA3-11d1-A2A3-00AA00C14882' xmlns:dt='uuid:C2F41010-65B3-11d1-A29F-"
            "00AA00C14882' xmlns:rs='urn:schemas-microsoft-com:rowset' xmlns:z='#RowsetSchema'>"
            "<s:Schema id='RowsetSchema'><s:ElementType name='row' content='eltOnly'>"
            "<s:AttributeType name='L_ID'><s:datatype dt:type='int'/></s:AttributeType>"
            "<s:AttributeType name='l_ywlb' rs:nullable='true'><s:datatype dt:type='int'/></s:AttributeType>"
            "</s:ElementType></s:Schema><rs:data><z:row L_ID='1'/></rs:data></xml>");
        // Not negative, so the answer counts as a success and the editor goes on to read the row.
        // The attribute l_ywlb is declared but missing from the row, which makes it Null.
        return 1;
    });
    QStringList shown;
    // The previous display is kept and set again right after the call, since the lambda refers to
    // a local list that must not be used once the test has ended.
    const ExceptionDisplay previous = setExceptionDisplay([&shown](const QString &message) { shown.append(message); });
    // The callback can be empty because the error arises before the editor is shown, as the count
    // of 0 confirms.
    EditorRun run([](TUnderwriteTradeEditForm &) {});
    form.ListFrameUnderwriteTrade()->acEdit->Execute();
    setExceptionDisplay(previous);
    EXPECT_EQ(run.editors(), 0);
    EXPECT_EQ(shown, QStringList{u"无法将空值转换为整数"_s});
    // The list goes on: it still reloads and keeps its row.
    script.restore(u"UnderwriteTrade_Item"_s);
    // The error must not leave the form blocked: with the real service restored, a refresh runs
    // and finds the same row.
    EXPECT_TRUE(form.ListFrameUnderwriteTrade()->acRefresh->Execute());
    EXPECT_EQ(currentKey(form), key);
}

} // namespace
