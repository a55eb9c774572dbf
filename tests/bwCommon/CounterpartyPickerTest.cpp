/*
 * Drives the counterparty picker through its dialogs against a database holding four parties, then
 * checks what it answers, shows and stores. A test hands pick() a parameter text and a script;
 * pick() catches the modal dialogs the call opens, records the picker's opening state in `seen`,
 * and lets the script click and type. Dialogs other than the picker go to `addDialog`, which a
 * test replaces before calling pick(). The dialog's own result becomes the answer of its modal
 * run. `seen` and `pickerRuns` describe the latest run, so a test that calls pick() twice checks
 * them in between.
 */
#include "SelectCounterpartyForm.h"
#include "GatewaySession.h"
#include "GetLibProcAddress.h"
#include "bwExecModal.h"
#include "bwMsgBox.h"
#include "GatewayDatabase.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QInputMethodEvent>
#include <QDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>

using namespace Qt::StringLiterals;

namespace {

// What one call of the picker gave back: the returned answer, and the two values it fills through
// references.
struct Picked
{
    // 1 when a party was chosen, 0 when the dialog was cancelled or the call failed; -1 until the
    // call returns.
    int answer = -1;
    // The chosen party as a small XML element; stays an invalid QVariant when nothing was chosen.
    QVariant result;
    QString error;
};

// What the picker showed while the script ran.
struct Seen
{
    QString title;
    bool addVisible = false;
    QStringList rowsAtStart;
    // The number in the current row as the dialog opens, before the script touches it; empty when
    // no row is current.
    QString currentAtStart;
};

// Reads number and name from the view's model, so a row counts as visible while the model holds
// it, scrolled into view or not.
QStringList visibleRows(QDialog &dialog)
{
    auto *view = dialog.findChild<QAbstractItemView *>(u"lvParties"_s);
    QStringList rows;
    for (int r = 0; r < view->model()->rowCount(); ++r)
        rows << view->model()->index(r, 0).data().toString() + u' ' + view->model()->index(r, 1).data().toString();
    return rows;
}

// Takes column 0 of the current row, whichever column is current, so the answer is the party's
// number.
QString currentNumber(QDialog &dialog)
{
    auto *view = dialog.findChild<QAbstractItemView *>(u"lvParties"_s);
    const QModelIndex current = view->currentIndex();
    return current.isValid() ? view->model()->index(current.row(), 0).data().toString() : QString();
}

// Types as a user does: ASCII by key presses, Chinese as an input method commits it.
void typeText(QWidget *widget, const QString &text)
{
    // One event per character, so a filter tied to the text runs after each of them, as with real
    // typing.
    for (const QChar c : text) {
        if (c.unicode() < 0x80) {
            QTest::keyClick(widget, c.toLatin1());
        } else {
            // A Chinese character has no key to click. sendEvent delivers at once, so the text is
            // in the widget when the loop goes on.
            QInputMethodEvent commit;
            commit.setCommitString(QString(c));
            QApplication::sendEvent(widget, &commit);
        }
    }
}

QLineEdit *search(QDialog &dialog)
{
    return dialog.findChild<QLineEdit *>(u"edtSearch"_s);
}

QPushButton *button(QDialog &dialog, const QString &name)
{
    return dialog.findChild<QPushButton *>(name);
}

// GoogleTest builds a new fixture for each test, so `seen`, `pickerRuns` and `addDialog` start
// from their defaults every time.
class CounterpartyPickerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // A failed ASSERT in SetUp keeps the test body from running, so no test calls a null
        // `select`.
        ASSERT_TRUE(database.isOpen()) << database.error().toStdString();
        const QString audit = u"'t', '2024-01-01 00:00:00', 't', '2024-01-01 00:00:00'"_s;
        // Three parties of kind 1 and one of kind 2, so a list of the wrong kind shows. 200010 is
        // the highest number, which the test of adding builds on.
        ASSERT_TRUE(database.exec({
            u"INSERT INTO counterparties VALUES ('100001', '星河证券股份有限公司', 1, "_s + audit + u')',
            u"INSERT INTO counterparties VALUES ('100002', '青岚银行股份有限公司', 1, "_s + audit + u')',
            u"INSERT INTO counterparties VALUES ('100003', '某投资客户', 2, "_s + audit + u')',
            u"INSERT INTO counterparties VALUES ('200010', '明远建投', 1, "_s + audit + u')',
        })) << database.error().toStdString();
        // Looked up by name at run time. The pointer type comes from the header's declaration, so
        // the compiler cannot notice a library built with another signature.
        select = GetLibProcAddressAs<decltype(&SelectCounterpartyForm)>(u"bwCommon.dll"_s, u"SelectCounterpartyForm"_s);
        ASSERT_NE(select, nullptr);
    }

    // Runs the picker with `params`; `script` drives the shown dialog and answers for it.
    Picked pick(const QString &params, const std::function<void(QDialog &)> &script)
    {
        // While `run` lives, modal dialogs come to this lambda, and what it returns is the result
        // of the modal run.
        ScopedModalRun run([&](QDialog &dialog) {
            // The lambda is entered again while a script is still running: a click on btnAdd opens
            // the add dialog, which takes the other branch before click() returns.
            if (dialog.objectName() == u"CounterpartyPicker"_s) {
                dialog.show();
                // isVisible() is true only once the dialog is shown, so the opening state is taken
                // after this wait and before the script changes it.
                EXPECT_TRUE(QTest::qWaitForWindowExposed(&dialog));
                seen.title = dialog.windowTitle();
                seen.addVisible = button(dialog, u"btnAdd"_s)->isVisible();
                seen.rowsAtStart = visibleRows(dialog);
                seen.currentAtStart = currentNumber(dialog);
                script(dialog);
            } else {
                addDialog(dialog);
            }
            // Accepting or rejecting sets the result. A dialog the script leaves open still has 0,
            // the same as a cancelled one.
            const int result = dialog.result();
            dialog.hide();
            return result;
        });
        Picked p;
        p.answer = select(0, params, p.result, p.error);
        // Counts the add dialogs too, not just the picker: one picker with one add dialog gives 2.
        pickerRuns = run.runs();
        return p;
    }

    GatewayDatabase database;
    MsgBoxRecorder messages;
    decltype(&SelectCounterpartyForm) select = nullptr;
    // Fails a test in which a second dialog opens unexpectedly.
    std::function<void(QDialog &)> addDialog = [](QDialog &) { ADD_FAILURE() << "unexpected dialog"; };
    Seen seen;
    int pickerRuns = 0;
};

// ID names the row to start on (the first row when empty), Type the kind listed, AllowAdd whether
// the add button shows, and PartyType a suffix for the title.
const QString kCounterparties = u"<Param ID=\"\" Type=\"1\" AllowAdd=\"1\" PartyType=\"\"/>"_s;

} // namespace

TEST_F(CounterpartyPickerTest, searchNarrowsByNumberOrNameAndEnterChooses)
{
    QList<QStringList> narrowed;
    const Picked p = pick(kCounterparties, [&](QDialog &dialog) {
        typeText(search(dialog), u"青岚"_s);
        narrowed << visibleRows(dialog);
        search(dialog)->clear();
        // Matches anywhere in the number: 100001 and 200010 both contain 0001, while 100002 does
        // not.
        typeText(search(dialog), u"0001"_s);
        narrowed << visibleRows(dialog);
        search(dialog)->clear();
        // The two characters stand in the middle of the name, so a match on its beginning alone
        // would find nothing.
        typeText(search(dialog), u"远建"_s);
        narrowed << visibleRows(dialog);
        // Enter in the search box takes the one row left, 200010, so the current row has to follow
        // the filter.
        QTest::keyClick(search(dialog), Qt::Key_Return);
    });
    EXPECT_EQ(seen.title, u"选择交易对手"_s);
    EXPECT_TRUE(seen.addVisible);
    EXPECT_EQ(seen.rowsAtStart,
              (QStringList{u"100001 星河证券股份有限公司"_s, u"100002 青岚银行股份有限公司"_s, u"200010 明远建投"_s}));
    ASSERT_EQ(narrowed.size(), 3);
    EXPECT_EQ(narrowed[0], QStringList{u"100002 青岚银行股份有限公司"_s});
    EXPECT_EQ(narrowed[1], (QStringList{u"100001 星河证券股份有限公司"_s, u"200010 明远建投"_s}));
    EXPECT_EQ(narrowed[2], QStringList{u"200010 明远建投"_s});
    EXPECT_EQ(p.answer, 1);
    EXPECT_EQ(p.result.toString(), u"<party dsbh=\"200010\" dsmc=\"明远建投\"/>"_s);
    EXPECT_EQ(p.error, QString());
    EXPECT_TRUE(messages.calls().isEmpty());
}

TEST_F(CounterpartyPickerTest, enterInTheListAndDoubleClickChooseTheRow)
{
    Picked p = pick(u"<Param ID=\"100002\" Type=\"1\" AllowAdd=\"0\" PartyType=\"\"/>"_s, [](QDialog &dialog) {
        auto *view = dialog.findChild<QAbstractItemView *>(u"lvParties"_s);
        view->setFocus();
        // The row after 100002 is 200010, because 100003 is of kind 2 and not in this list.
        QTest::keyClick(view, Qt::Key_Down);
        QTest::keyClick(view, Qt::Key_Return);
    });
    EXPECT_FALSE(seen.addVisible);
    EXPECT_EQ(seen.currentAtStart, u"100002"_s);
    EXPECT_EQ(p.answer, 1);
    EXPECT_EQ(p.result.toString(), u"<party dsbh=\"200010\" dsmc=\"明远建投\"/>"_s);

    p = pick(kCounterparties, [](QDialog &dialog) {
        auto *view = dialog.findChild<QAbstractItemView *>(u"lvParties"_s);
        // Second row, name column: a click beside the number must choose the row as well.
        // visualRect is in viewport coordinates, hence the clicks go to the viewport.
        const QRect cell = view->visualRect(view->model()->index(1, 1));
        // A double click arrives as a click followed by the double-click event.
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, cell.center());
        QTest::mouseDClick(view->viewport(), Qt::LeftButton, {}, cell.center());
    });
    EXPECT_EQ(seen.currentAtStart, u"100001"_s);
    EXPECT_EQ(p.answer, 1);
    EXPECT_EQ(p.result.toString(), u"<party dsbh=\"100002\" dsmc=\"青岚银行股份有限公司\"/>"_s);
    EXPECT_TRUE(messages.calls().isEmpty());
}

TEST_F(CounterpartyPickerTest, cancelAnswersZero)
{
    const Picked p = pick(kCounterparties, [](QDialog &dialog) { button(dialog, u"btnCancel"_s)->click(); });
    EXPECT_EQ(p.answer, 0);
    EXPECT_FALSE(p.result.isValid());
    EXPECT_EQ(p.error, QString());

    // A search that matches nothing leaves nothing to choose.
    const Picked none = pick(kCounterparties, [](QDialog &dialog) {
        typeText(search(dialog), u"无此对手"_s);
        // With no row left, OK is disabled and Enter must not choose a party that the filter has
        // hidden.
        EXPECT_FALSE(button(dialog, u"btnOK"_s)->isEnabled());
        QTest::keyClick(search(dialog), Qt::Key_Return);
    });
    EXPECT_EQ(none.answer, 0);
    EXPECT_TRUE(messages.calls().isEmpty());
}

TEST_F(CounterpartyPickerTest, listsTheKindAsked)
{
    // OK works without a selection by the script, as the first row is current from the start. The
    // X reaches the title.
    const Picked p = pick(u"<Param ID=\"\" Type=\"2\" AllowAdd=\"1\" PartyType=\"X\"/>"_s,
                          [](QDialog &dialog) { button(dialog, u"btnOK"_s)->click(); });
    EXPECT_EQ(seen.title, u"选择投资客户_X"_s);
    EXPECT_EQ(seen.rowsAtStart, QStringList{u"100003 某投资客户"_s});
    EXPECT_EQ(p.answer, 1);
    EXPECT_EQ(p.result.toString(), u"<party dsbh=\"100003\" dsmc=\"某投资客户\"/>"_s);
}

TEST_F(CounterpartyPickerTest, addingAPartyStoresAndSelectsIt)
{
    QString addTitle;
    // Runs inside the click on btnAdd below, while the picker's own script waits.
    addDialog = [&](QDialog &dialog) {
        addTitle = dialog.windowTitle();
        dialog.show();
        auto *ok = button(dialog, u"btnOK"_s);
        EXPECT_FALSE(ok->isEnabled());
        // Quotes and an ampersand are stored as typed but must come back escaped in the XML
        // result.
        typeText(dialog.findChild<QLineEdit *>(u"edtName"_s), u"泰和证券 \"A&B\""_s);
        ok->click();
    };
    QString selectedAfterAdd;
    const Picked p = pick(kCounterparties, [&](QDialog &dialog) {
        // This filter would hide the new party. Adding must clear the search, so that the new row
        // is listed and current.
        typeText(search(dialog), u"青岚"_s);
        button(dialog, u"btnAdd"_s)->click();
        selectedAfterAdd = currentNumber(dialog);
        EXPECT_EQ(search(dialog)->text(), QString());
        QTest::keyClick(search(dialog), Qt::Key_Return);
    });
    EXPECT_EQ(addTitle, u"新增交易对手"_s);
    EXPECT_EQ(pickerRuns, 2);
    // The new number is the highest one plus one, 200010 + 1 = 200011, and the kind is the one the
    // picker was asked for.
    EXPECT_EQ(database.rows(u"SELECT vc_dsbh, vc_name, l_lb FROM counterparties WHERE vc_dsbh > '200010'"_s),
              QStringList{u"200011|泰和证券 \"A&B\"|1"_s});
    EXPECT_EQ(selectedAfterAdd, u"200011"_s);
    EXPECT_EQ(p.answer, 1);
    EXPECT_EQ(p.result.toString(), u"<party dsbh=\"200011\" dsmc=\"泰和证券 &quot;A&amp;B&quot;\"/>"_s);
    EXPECT_TRUE(messages.calls().isEmpty());
}

// A name already in the table is refused with a message, and the add dialog opens again: one click
// on btnAdd gives two runs, the second of which cancels.
TEST_F(CounterpartyPickerTest, aRefusedAdditionIsShownAndAskedAgain)
{
    int addRuns = 0;
    addDialog = [&](QDialog &dialog) {
        ++addRuns;
        dialog.show();
        if (addRuns == 1) {
            typeText(dialog.findChild<QLineEdit *>(u"edtName"_s), u"明远建投"_s);
            button(dialog, u"btnOK"_s)->click();
        } else {
            button(dialog, u"btnCancel"_s)->click();
        }
    };
    QStringList rowsAfter;
    const Picked p = pick(kCounterparties, [&](QDialog &dialog) {
        button(dialog, u"btnAdd"_s)->click();
        // Cancelling the addition returns to the picker, which is still open with its rows
        // unchanged.
        rowsAfter = visibleRows(dialog);
        button(dialog, u"btnCancel"_s)->click();
    });
    EXPECT_EQ(addRuns, 2);
    const QList<MsgBoxCall> expected{{u"交易对手“明远建投”已存在，编号200010"_s, u"新增交易对手"_s, 48}};
    EXPECT_EQ(messages.calls(), expected);
    EXPECT_EQ(rowsAfter, seen.rowsAtStart);
    EXPECT_EQ(database.rows(u"SELECT COUNT(*) FROM counterparties"_s), QStringList{u"4"_s});
    EXPECT_EQ(p.answer, 0);
}

TEST_F(CounterpartyPickerTest, aServiceFailureAnswersZeroWithItsText)
{
    // The session opened for the fixture is closed, so fetching the parties fails before a dialog
    // is created.
    CloseGatewaySession();
    const Picked p = pick(kCounterparties, [](QDialog &) { ADD_FAILURE() << "no picker without parties"; });
    EXPECT_EQ(p.answer, 0);
    EXPECT_EQ(p.error, u"尚未连接数据库，无法调用业务服务“GetJyds_List”"_s);
    EXPECT_EQ(pickerRuns, 0);

    // The session is still closed, yet the error is about the parameters: they are parsed before
    // the service is called.
    const Picked bad = pick(u"<Param ID=\"\""_s, [](QDialog &) { ADD_FAILURE() << "no picker for bad parameters"; });
    EXPECT_EQ(bad.answer, 0);
    EXPECT_EQ(bad.error, u"选择对手方的参数格式不正确"_s);
    EXPECT_TRUE(messages.calls().isEmpty());
}
