// 修改记录 on the list screen over the demo database: opened on the selected entry from
// the grid's menu and with Ctrl+H, its rows labelled as the list labels them, exported
// through the real report library.
#include "UnderwriteFormFixture.h"

#include "ExternalReaders.h"

#include "DataSet.h"
#include "GatewaySession.h"
#include "Session.h"
#include "TAction.h"
#include "TDBGridEh.h"
#include "TPopupMenu.h"
#include "bwExecModal.h"
#include "bwFileDialog.h"
#include "bwMsgBox.h"
#include "Base_ListFrame.h"
#include "UnderwriteHistoryForm.h"
#include "bwExportUtils_NEW.h"
#include "ziVoduzuzazaDaradForm.h"

#include "ui_UnderwriteHistoryForm.h"

#include <QApplication>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

class HistoryWindow : public UnderwriteFormFixture
{
protected:
    // Changes the current entry of the list as another desk would, by plain SQL: the
    // amount in the ten-thousandths the SQLite file keeps.
    static int changeCurrentEntry(TUnderwriteTradeForm &form, qint64 amountUnits = 15000005000)
    {
        // The key is read from the data set's current row, so a caller first moves to the entry it
        // wants with setRecNo.
        const int key = form.adoUnderwriteTrade()->fieldByName(u"L_ID")->asInteger();
        // Type, amount and memo change in one statement, which the history returns as three rows
        // in that order. The changer, time and revision are written too but have no rows among
        // those three.
        QSqlQuery q = CurrentGatewaySession()->prepare(
            u"UPDATE underwrite_trades SET en_je = ?, l_ywlb = 4104, vc_memo = '改后', "
            "vc_changer = bw_user(), d_changed = bw_now(), l_revision = l_revision + 1 WHERE L_ID = ?"_s);
        q.bindValue(0, amountUnits);
        q.bindValue(1, key);
        Session::exec(q);
        return key;
    }
    // The grid's rows as "操作 项目 原值→新值".
    static QStringList shown(TUnderwriteHistoryForm &window)
    {
        QStringList rows;
        DataSet *data = window.rows();
        // Walks the window's own data set and leaves it past the last row, so a caller that wants
        // a field afterwards has to position it again.
        for (data->first(); !data->eof(); data->next())
            rows.append(u"%1 %2 %3→%4"_s.arg(data->fieldByName(u"vc_action")->asString(),
                                              data->fieldByName(u"vc_field")->asString(),
                                              data->fieldByName(u"vc_old")->asString(),
                                              data->fieldByName(u"vc_new")->asString()));
        return rows;
    }
};

} // namespace

TEST_F(HistoryWindow, showsTheSelectedEntrysChangesAsTheListShowsItsFields)
{
    TUnderwriteTradeForm form;
    form.adoUnderwriteTrade()->setRecNo(3);
    const int key = changeCurrentEntry(form);
    // Triggering the menu's own item, rather than calling the action, also covers the link between
    // the popup menu and the command.
    QAction *item = form.ListFrameUnderwriteTrade()->PopupMenu1->findChild<QAction *>(u"NacHistory"_s);
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(item->text(), u"修改记录"_s);
    EXPECT_EQ(form.acHistory()->ShortCut(), QKeySequence(Qt::CTRL | Qt::Key_H));

    QString title;
    QStringList rows;
    QString user;
    // The locals above take what the checks need, because those run after trigger() has returned
    // and the dialog has ended.
    ScopedModalRun run([&](QDialog &dialog) {
        auto *window = qobject_cast<TUnderwriteHistoryForm *>(&dialog);
        // Another kind of dialog is dismissed unread. The list then stays empty and the row count
        // check below stops the test.
        if (!window)
            return int(QDialog::Rejected);
        title = window->windowTitle();
        rows = shown(*window);
        window->rows()->last();
        user = window->rows()->fieldByName(u"vc_user")->asString();
        return int(QDialog::Rejected);
    });
    MsgBoxRecorder messages;
    TAction::UpdateActions();
    item->trigger();
    EXPECT_EQ(run.runs(), 1);
    EXPECT_TRUE(messages.calls().isEmpty());
    EXPECT_EQ(title, u"修改记录 - 承分销业务条目%1"_s.arg(key));
    ASSERT_GE(rows.size(), 4);
    // The demo wrote it (新增); the change: the list's titles, labels and amount format.
    EXPECT_TRUE(rows.first().startsWith(u"新增 "_s)) << rows.first().toStdString();
    // The newest change comes last, so its three rows are cut from the end, however many the demo
    // data produced before them. The count check above keeps the start index from going negative.
    const QStringList change = rows.mid(rows.size() - 3);
    ASSERT_EQ(change.size(), 3);
    // Start and end are compared apart because the old value between them depends on the demo
    // entry. The new amount is 15000005000 / 10000 = 1500000.5, shown with grouping and two
    // decimals.
    EXPECT_TRUE(change[0].startsWith(u"修改 业务类型 "_s)) << change[0].toStdString();
    EXPECT_TRUE(change[0].endsWith(u"→确认承销收益"_s)) << change[0].toStdString();
    EXPECT_TRUE(change[1].startsWith(u"修改 金额 "_s)) << change[1].toStdString();
    EXPECT_TRUE(change[1].endsWith(u"→1,500,000.50"_s)) << change[1].toStdString();
    EXPECT_TRUE(change[2].startsWith(u"修改 备注 "_s)) << change[2].toStdString();
    EXPECT_TRUE(change[2].endsWith(u"→改后"_s)) << change[2].toStdString();
    EXPECT_EQ(user, u"admin"_s);
}

TEST_F(HistoryWindow, showsAnAmountOnEveryDigitAsTheListDoes)
{
    TUnderwriteTradeForm form;
    form.adoUnderwriteTrade()->setRecNo(1);
    // Sixteen digits: a double has no exact neighbour for them.
    changeCurrentEntry(form, 6000000000000003);
    // The row was changed by SQL behind the data set, so it has to be read again before its text
    // is checked. The amount is 6000000000000003 / 10000, shown with four decimals where 1500000.5
    // gets two.
    form.ListFrameUnderwriteTrade()->RefreshList();
    EXPECT_EQ(form.adoUnderwriteTrade()->fieldByName(u"en_je")->displayText(), u"600,000,000,000.0003"_s);

    QStringList rows;
    ScopedModalRun run([&](QDialog &dialog) {
        if (auto *window = qobject_cast<TUnderwriteHistoryForm *>(&dialog))
            rows = shown(*window);
        return int(QDialog::Rejected);
    });
    TAction::UpdateActions();
    form.acHistory()->Execute();
    ASSERT_EQ(run.runs(), 1);
    ASSERT_GE(rows.size(), 3);
    // The last three rows are type, amount and memo, so the amount is the second from the end.
    const QString amount = rows[rows.size() - 2];
    EXPECT_TRUE(amount.startsWith(u"修改 金额 "_s)) << amount.toStdString();
    EXPECT_TRUE(amount.endsWith(u"→600,000,000,000.0003"_s)) << amount.toStdString();
}

TEST_F(HistoryWindow, ctrlHOpensItFromTheGridAndItsExportWritesWhatItShows)
{
    TUnderwriteTradeForm form;
    form.resize(962, 566);
    form.show();
    form.activateWindow();
    // The shortcut needs an active window and the grid needs the focus, or the key press below
    // might not reach the command.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&form));
    TDBGridEh *grid = form.ListFrameUnderwriteTrade()->DBGridEh1;
    grid->setFocus();
    form.adoUnderwriteTrade()->setRecNo(2);
    const int key = changeCurrentEntry(form);

    QTemporaryDir dir;
    const QString file = dir.filePath(u"修改记录.xlsx"_s);
    FileDialogRecorder dialogs;
    // Queued before the key press, because the export button is clicked, and the file asked for,
    // while the modal window is still open.
    dialogs.queueAnswer({true, file, 2});
    MsgBoxRecorder messages;
    int rows = 0;
    ScopedModalRun run([&](QDialog &dialog) {
        auto *window = qobject_cast<TUnderwriteHistoryForm *>(&dialog);
        if (!window)
            return int(QDialog::Rejected);
        // Counted inside the run, as the number of records gives the last expected row of the
        // sheet.
        rows = int(window->rows()->recordCount());
        EXPECT_EQ(window->exportAction()->ReportView(), window->grid());
        window->ui()->btnExcel->click();
        return int(QDialog::Rejected);
    });
    QTest::keyClick(grid, Qt::Key_H, Qt::ControlModifier);
    ASSERT_EQ(run.runs(), 1);
    EXPECT_TRUE(messages.calls().isEmpty()) << messages.calls().value(0).text.toStdString();
    ASSERT_EQ(dialogs.requests().size(), 1);

    ReadSheet sheet;
    // A reason instead of a sheet means the file could not be read back, so the content checks are
    // skipped. The checks on the window and the dialogs have already been made by then.
    if (const QString reason = ReadWithPython(file, sheet); !reason.isEmpty()) {
        GTEST_SKIP() << reason.toStdString();
    }
    EXPECT_EQ(sheet.at(0, 0)->value.toString(), u"修改记录"_s);
    EXPECT_EQ(sheet.at(1, 0)->value.toString(), u"账套：1001    承分销业务条目：%1"_s.arg(key));
    const QStringList titles = {u"时间"_s, u"用户"_s, u"操作"_s, u"导入批次"_s, u"项目"_s, u"原值"_s, u"新值"_s};
    for (int c = 0; c < int(titles.size()); ++c)
        EXPECT_EQ(sheet.at(2, c)->value.toString(), titles[c]);
    // Sheet rows count from 0: title, book line and column titles take 0 to 2, so records start at
    // 3. With 5 records the last is row 7, and row 8 has to be empty.
    const int last = 2 + rows;
    ASSERT_NE(sheet.at(last, 4), nullptr);
    EXPECT_EQ(sheet.at(last, 4)->value.toString(), u"备注"_s);
    EXPECT_EQ(sheet.at(last, 6)->value.toString(), u"改后"_s);
    EXPECT_EQ(sheet.at(last - 1, 6)->value.toString(), u"1,500,000.50"_s);
    EXPECT_EQ(sheet.at(last + 1, 0), nullptr);
}

TEST_F(HistoryWindow, aFailedReadShowsTheReasonAndNoWindow)
{
    TUnderwriteTradeForm form;
    int runs = 0;
    ScopedModalRun run([&](QDialog &) {
        ++runs;
        return int(QDialog::Rejected);
    });
    MsgBoxRecorder messages;
    // A book the user has no grant on.
    ShowUnderwriteHistory(u"77"_s, QVariant(1), form.HistoryDisplay());
    // The refusal has to come before a dialog is run; a window opened and closed again would count
    // 1 here.
    EXPECT_EQ(runs, 0);
    ASSERT_EQ(messages.calls().size(), 1);
    EXPECT_EQ(messages.calls()[0].text, u"账套“77”不存在"_s);
    EXPECT_EQ(messages.calls()[0].caption, u"修改记录"_s);
    EXPECT_EQ(messages.calls()[0].flags, 48);
}
