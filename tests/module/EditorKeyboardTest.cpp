// The entry editor by keyboard: where the focus starts, the business types by arrow
// keys, typed dates and security codes, which boxes Tab reaches, the focus after a
// refusal and entering a day's entries one after another.

#include "EditorFixture.h"

#include "ActiveWindow.h"
#include "CaseName.h"

#include "ControlProperties.h"
#include "GatewayScript.h"
#include "TComboEdit.h"
#include "TCurrencyEdit.h"
#include "TMemo.h"
#include "TbwComboBook.h"
#include "TbwComboBoxValue.h"
#include "TbwvDateTimePicker.h"
#include "bwDateToStr.h"
#include "bwMsgBox.h"
#include "bwPubUtils.h"
#include "ziVoduzuzazaDaradEditForm.h"

#include <QApplication>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

using EditorKeys = EditorFixture;

// Null when no widget of the application has the focus, so nameOf and focusedControl both accept
// null.
QWidget *focused()
{
    return QApplication::focusWidget();
}

// Where a key goes: an open drop-down or offer list first, as on a desktop.
QWidget *keyReceiver()
{
    // A popup that has no focus widget of its own gets the key itself.
    if (QWidget *popup = QApplication::activePopupWidget())
        return popup->focusWidget() ? popup->focusWidget() : popup;
    return focused();
}

void press(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    // The receiver is looked up at the moment of the key, so a list opened by one key gets the
    // next one.
    QTest::keyClick(keyReceiver(), key, modifiers);
}

void type(const QString &text)
{
    // Looks the receiver up again for each character, since the first may open an offer list that
    // takes the rest. The cast keeps just the low byte of a code unit, so this suits digits and
    // points; Chinese text goes through typeText.
    for (const QChar c : text)
        QTest::keyClick(keyReceiver(), char(c.unicode()));
}

// The control that holds the focus, or the box whose line edit holds it.
QWidget *focusedControl()
{
    // The value combos, date pickers and combo edits can hold the focus in an inner editor, which
    // no form field can be compared with, so the box is answered instead. Just the direct parent
    // is looked at; a widget with any other parent is answered as it is, and null stays null.
    QWidget *w = focused();
    if (w && w->parentWidget()
        && (qobject_cast<TbwComboBoxValue *>(w->parentWidget()) || qobject_cast<TbwvDateTimePicker *>(w->parentWidget())
            || qobject_cast<TComboEdit *>(w->parentWidget())))
        return w->parentWidget();
    return w;
}

const char *nameOf(const QWidget *w)
{
    // Static so that the pointer outlives the call. The next call overwrites the text, so a caller
    // has to use it at once, as the failure messages do.
    static std::string name;
    name = w ? w->objectName().toStdString() : std::string("(none)");
    return name.c_str();
}

QString entryParams(const QString &type, const QString &security)
{
    // Everything but the type and the security is fixed, and the date is the account date. The
    // channel is stored as tj 3, the value that tests of a locked channel expect to find again.
    return u"<Param ywlb=\"%1\" ztbh=\"1001\" date=\"%2\" zqnm=\"%3\" fy=\"0.125\" sl=\"300\" je=\"1234567.89\" "
           "cxs=\"2\" tj=\"3\" jsfs=\"2\" bfzh=\"B881001001\" jyds=\"100001\" memo=\"备注\"/>"_s.arg(
               type, bwDateToStr(GetAccountDate()), security);
}

TEST_F(EditorKeys, aNewEntryOpensOnTheCheckedBusinessType)
{
    // The dialog is modal, so the checks run inside the call of NewUnderwriteTrade below, from the
    // lambda given to EditorRun. The run has to exist before that call and the lambda has to close
    // the dialog.
    QVariant key;
    EditorRun run([&](TUnderwriteTradeEditForm &form) {
        EXPECT_EQ(focused(), form.rdbKind2) << nameOf(focused());
        form.reject();
    });
    EXPECT_FALSE(NewUnderwriteTrade(key, u"1001"_s));
    // The checks in the lambda count for something only if a dialog came up, so the number of
    // editors is checked as well.
    EXPECT_EQ(run.editors(), 1);
}

TEST_F(EditorKeys, aFirstEnterInEditMovesOnAndSavesNothing)
{
    const int id = addEntry(entryParams(u"4100"_s, securityNumber(u"600004"_s)));
    GatewayScript script;
    EditorRun run([&](TUnderwriteTradeEditForm &form) {
        EXPECT_EQ(focused(), form.rdbKind1) << nameOf(focused());
        // Return on the radio button has to act as a step to the next field, the book. If it
        // reached the OK button instead, the form would close and the script would hold an
        // UnderwriteTrade_Edit call.
        QTest::keyClick(focused(), Qt::Key_Return);
        EXPECT_TRUE(form.isVisible());
        EXPECT_EQ(focusedControl(), form.cbZT) << nameOf(focusedControl());
        form.reject();
    });
    EXPECT_FALSE(EditUnderwriteTrade(id));
    EXPECT_EQ(run.editors(), 1);
    EXPECT_TRUE(script.paramsOf(u"UnderwriteTrade_Edit"_s).isEmpty());
}

TEST_F(EditorKeys, theViewOpensOnCancel)
{
    const int id = addEntry(entryParams(u"4100"_s, securityNumber(u"600004"_s)));
    EditorRun run([&](TUnderwriteTradeEditForm &form) {
        EXPECT_EQ(focused(), form.BBtnCancel) << nameOf(focused());
        // The key itself closes the dialog here, through the focused Cancel button, so the lambda
        // needs no reject().
        QTest::keyClick(focused(), Qt::Key_Return);
        EXPECT_FALSE(form.isVisible());
    });
    EXPECT_FALSE(ViewUnderwriteTrade(id));
    EXPECT_EQ(run.editors(), 1);
}

} // namespace

namespace {

struct ArrowCase
{
    const char *name;
    // Pressed in this order, starting from rdbKind2, the button of type 4101.
    QList<Qt::Key> keys;
    int type; // the type chosen after the keys
};

class EditorTypeArrows : public EditorFixture, public testing::WithParamInterface<ArrowCase>
{};

} // namespace

TEST_P(EditorTypeArrows, chooseTheTypeFromTheCheckedButton)
{
    QVariant key;
    EditorRun run([&](TUnderwriteTradeEditForm &form) {
        // Tab back from the book reaches the group on its checked button.
        form.cbZT->setFocus();
        // Entering the group by keyboard matters: the focus must land on its checked button and
        // not on the first or last one of the group.
        QTest::keyClick(focused(), Qt::Key_Backtab);
        ASSERT_EQ(focused(), form.rdbKind2) << nameOf(focused());
        // The focus is read again for each key because an arrow moves it to the button it checks;
        // the next arrow has to start from there.
        for (const Qt::Key k : GetParam().keys)
            QTest::keyClick(focused(), k);
        EXPECT_EQ(form.GetBusinessType(), GetParam().type);
        // Kept until the end of the lambda, where Shift+Tab must come back to this same button and
        // not to the one checked at the start.
        auto *checked = qobject_cast<QRadioButton *>(focused());
        ASSERT_NE(checked, nullptr) << nameOf(focused());
        EXPECT_TRUE(checked->isChecked()) << nameOf(checked);
        EXPECT_EQ(checked->property("Tag").toInt(), GetParam().type);
        // The rule of the type chosen is applied: 4104 hides the counterparty band.
        EXPECT_EQ(form.panel_4->isHidden(), GetParam().type == 4104);
        // Tab leaves the group and Shift+Tab comes back to the button now checked.
        QTest::keyClick(focused(), Qt::Key_Tab);
        EXPECT_EQ(focusedControl(), form.cbZT) << nameOf(focusedControl());
        QTest::keyClick(focused(), Qt::Key_Backtab);
        EXPECT_EQ(focused(), checked) << nameOf(focused());
        form.reject();
    });
    EXPECT_FALSE(NewUnderwriteTrade(key, u"1001"_s));
    EXPECT_EQ(run.editors(), 1);
}

// The codes do not follow the order of the buttons: Right leads from 4101 to 4106, 4103 and then
// 4107. Up from 4101 gives 4100, and three times Right from there ends on 4104, not 4107, so the
// starting row decides where the same keys lead.
INSTANTIATE_TEST_SUITE_P(
    Keys, EditorTypeArrows,
    testing::Values(ArrowCase{"UpToPayment", {Qt::Key_Up}, 4100},
                    ArrowCase{"RightToFeePayable", {Qt::Key_Right}, 4106},
                    ArrowCase{"RightTwiceToFeePaid", {Qt::Key_Right, Qt::Key_Right}, 4103},
                    ArrowCase{"UpRightRightRightToIncome", {Qt::Key_Up, Qt::Key_Right, Qt::Key_Right, Qt::Key_Right}, 4104},
                    ArrowCase{"RightThreeTimesToTransfer", {Qt::Key_Right, Qt::Key_Right, Qt::Key_Right}, 4107},
                    ArrowCase{"UpAndDownBack", {Qt::Key_Up, Qt::Key_Down}, 4101}),
    caseName);

TEST_F(EditorKeys, aTypeSetByCodeMovesTheGroupsTabStop)
{
    TUnderwriteTradeEditForm form;
    form.SetBusinessType(4105);
    // A radio group is one stop for Tab. After SetBusinessType(4105) the stop must sit on rdbKind6
    // alone; if the old button kept its stop, Tab would halt twice in the group or enter it on an
    // unchecked button.
    for (QRadioButton *b : form.gpbKind->findChildren<QRadioButton *>())
        EXPECT_EQ(TabStop(b), b == form.rdbKind6) << nameOf(b);
}

namespace {

// The controls Tab goes through from the one with the focus, until it comes back to
// `last` or has gone `limit` steps.
QList<QWidget *> tabWalk(QWidget *last, int limit = 30)
{
    // The starting control is not in the list, while `last` is its final element. If Tab never
    // gets to `last`, the walk ends after `limit` steps with a list that is too long to match, so
    // the test fails instead of hanging.
    QList<QWidget *> walked;
    for (int i = 0; i < limit; ++i) {
        QTest::keyClick(focused(), Qt::Key_Tab);
        walked.append(focusedControl());
        if (focusedControl() == last)
            break;
    }
    return walked;
}

} // namespace

TEST_F(EditorKeys, tabPassesTheBoxesNobodyCanTypeInto)
{
    QVariant key;
    EditorRun run([&](TUnderwriteTradeEditForm &form) {
        // The walk begins behind the control that has the focus, so the expected list holds only
        // if it starts from the type group.
        ASSERT_EQ(focused(), form.rdbKind2);
        // A sale: the name and the fee are read-only.
        EXPECT_EQ(tabWalk(form.BBtnCancel),
                  (QList<QWidget *>{form.cbZT, form.dtpDate, form.cbZqdm, form.edtSL, form.edtJE, form.cbCxs, form.cbTj,
                                    form.cbJsfs, form.edtJYDS, form.cbBfzh, form.memNote, form.BBtnSaveNew,
                                    form.BBtnOK, form.BBtnCancel}));
        // Under a type that fixes the channel, and for a security sold off-exchange only,
        // the channel is passed too; a payment's fee is typed.
        form.SetBusinessType(4100);
        // The first walk ended on Cancel. The focus goes back to the group, on the button of the
        // type just set, so that the second walk starts at the same place as the first.
        form.rdbKind1->setFocus();
        EXPECT_EQ(tabWalk(form.cbCxs), (QList<QWidget *>{form.cbZT, form.dtpDate, form.cbZqdm, form.edtFY, form.edtSL,
                                                         form.edtJE, form.cbCxs}));
        // The second walk stopped on cbCxs; one more Tab must skip cbTj, which 4100 locks.
        QTest::keyClick(focused(), Qt::Key_Tab);
        EXPECT_EQ(focusedControl(), form.cbJsfs) << nameOf(focusedControl());
        // Type 4101 alone leaves cbTj in the Tab order, as the first walk shows. When it is
        // skipped now, the security 810001 is the cause and not the type.
        form.SetBusinessType(4101);
        chooseSecurity(form.cbZqdm, u"810001"_s);
        form.cbCxs->setFocus();
        QTest::keyClick(focused(), Qt::Key_Tab);
        EXPECT_EQ(focusedControl(), form.cbJsfs) << nameOf(focusedControl());
        form.reject();
    });
    EXPECT_FALSE(NewUnderwriteTrade(key, u"1001"_s));
    EXPECT_EQ(run.editors(), 1);
}

namespace {

struct CodeCase
{
    const char *name;
    QString typed;
    QString code; // the security chosen; empty: none
};

class EditorTypedCode : public EditorFixture, public testing::WithParamInterface<CodeCase>
{};

} // namespace

TEST_P(EditorTypedCode, aFullCodeAndEnterChooseTheSecurityItNames)
{
    QVariant key;
    EditorRun run([&](TUnderwriteTradeEditForm &form) {
        // The box is entered by Tab from the date, so that its text is typed over the way it
        // happens when a user arrives there by keyboard.
        form.dtpDate->setFocus();
        QTest::keyClick(focused(), Qt::Key_Tab);
        ASSERT_EQ(focusedControl(), form.cbZqdm) << nameOf(focusedControl());
        type(GetParam().typed);
        press(Qt::Key_Return);
        // A code that names no security must leave both the value and the name empty, and must not
        // hold the user in the box: the steps after this branch are the same for both outcomes.
        if (GetParam().code.isEmpty()) {
            EXPECT_EQ(form.cbZqdm->Value(), QString());
            EXPECT_EQ(form.edtZqmc->text(), QString());
        } else {
            EXPECT_EQ(form.cbZqdm->Value(), securityNumber(GetParam().code));
            EXPECT_EQ(form.edtZqmc->text(), securityName(GetParam().code));
            EXPECT_TRUE(form.cbZqdm->Text().startsWith(GetParam().code + u' ')) << form.cbZqdm->Text().toStdString();
        }
        // The offers are gone; Enter goes on to the next field that takes typing, the
        // quantity of a sale.
        EXPECT_EQ(QApplication::activePopupWidget(), nullptr);
        // The first Return may be used up by the open offer list and leave the focus in the box. A
        // second one is sent only in that case, because otherwise it would move on past the
        // quantity.
        if (focusedControl() == form.cbZqdm)
            press(Qt::Key_Return);
        EXPECT_EQ(focusedControl(), form.edtSL) << nameOf(focusedControl());
        // The box shows the start of its text, the code, once the focus has left.
        EXPECT_EQ(form.cbZqdm->lineEdit()->cursorPosition(), 0);
        form.reject();
    });
    EXPECT_FALSE(NewUnderwriteTrade(key, u"1001"_s));
    EXPECT_EQ(run.editors(), 1);
}

// 60041 is the beginning of 600413, which the first case chooses, and still must choose nothing:
// Enter does not complete a part of a code. 999999 has full length but names no security.
INSTANTIATE_TEST_SUITE_P(Codes, EditorTypedCode,
                         testing::Values(CodeCase{"ShanghaiShare", u"600413"_s, u"600413"_s},
                                         CodeCase{"LongLabel", u"9000012"_s, u"9000012"_s},
                                         CodeCase{"BeijingShare", u"830001"_s, u"830001"_s},
                                         CodeCase{"PartOfACode", u"60041"_s, QString()},
                                         CodeCase{"UnknownCode", u"999999"_s, QString()}),
                         caseName);

TEST_F(EditorKeys, aChosenLongLabelShowsItsStartOnceTheFocusLeaves)
{
    TUnderwriteTradeEditForm form;
    // The form is shown directly and not through a modal run, since only its focus handling is
    // tested and nothing is saved.
    activate(form);
    form.cbZqdm->setFocus();
    chooseSecurity(form.cbZqdm, u"9000012"_s);
    // Puts the cursor at the end without selecting. The check that follows makes sure it is not at
    // 0 already, so that the 0 at the end can only come from the focus leaving.
    form.cbZqdm->lineEdit()->end(false);
    ASSERT_GT(form.cbZqdm->lineEdit()->cursorPosition(), 0);
    form.edtJE->setFocus();
    EXPECT_EQ(form.cbZqdm->lineEdit()->cursorPosition(), 0);
}

TEST_F(EditorKeys, saveAndNewKeepsTheDaysChoicesAndStartsAgainOnTheSecurity)
{
    GatewayScript script;
    MsgBoxRecorder boxes;
    QVariant key;
    // Collects both keys inside the lambda, because the stored rows are compared after the dialog
    // has closed.
    QList<int> saved;
    EditorRun run([&](TUnderwriteTradeEditForm &form) {
        EXPECT_TRUE(form.BBtnSaveNew->isVisible());
        // The first entry, by keys: a payment, dated, its security by code.
        press(Qt::Key_Up);
        // A new entry starts on 4101, and Up moves it to 4100. The rest relies on that type: its
        // fee can be typed, so the fee comes before the quantity and the amount.
        ASSERT_EQ(form.GetBusinessType(), 4100);
        press(Qt::Key_Tab); // the book
        press(Qt::Key_Tab); // the date, typed over whole
        type(u"20261230"_s);
        press(Qt::Key_Return);
        ASSERT_EQ(focusedControl(), form.cbZqdm) << nameOf(focusedControl());
        type(u"600001"_s);
        press(Qt::Key_Return);
        // As with the typed codes above, Return is repeated only if the offer list used up the
        // first one.
        if (focusedControl() == form.cbZqdm)
            press(Qt::Key_Return);
        ASSERT_EQ(focusedControl(), form.edtFY) << nameOf(focusedControl());
        // Each Return goes on one field: 12.5 lands in the fee, 1000 in the quantity and 250000 in
        // the amount. A change of the field order would put these numbers in the wrong columns
        // below.
        type(u"12.5"_s);
        press(Qt::Key_Return);
        type(u"1000"_s);
        press(Qt::Key_Return);
        type(u"250000"_s);
        // These are filled in by code, as the typing has been covered. The channel is left alone
        // on purpose of the check: the tj of 3 in the saved parameters comes from the type.
        form.cbCxs->setValue(u"2"_s);
        form.cbJsfs->setValue(u"3"_s);
        form.cbBfzh->setValue(u"A1001003"_s);
        form.SetCounterparty(u"100002"_s);
        form.memNote->setText(u"第一条"_s);
        // Drops the calls made so far, so that the single UnderwriteTrade_Add counted next belongs
        // to this save.
        script.clear();
        press(Qt::Key_Return, Qt::ControlModifier);
        ASSERT_EQ(script.paramsOf(u"UnderwriteTrade_Add"_s).size(), 1);
        // Read after the save, when the form holds the key of the entry just stored although its
        // fields are already prepared for the next one.
        saved.append(form.ID().toInt());
        // The whole text is compared, so the order of the attributes and the form of the values
        // count too: the date typed as 20261230 is sent as 2026-12-30, and the fee as 12.5.
        EXPECT_EQ(script.paramsOf(u"UnderwriteTrade_Add"_s)[0],
                  u"<Param ywlb=\"4100\" ztbh=\"1001\" date=\"2026-12-30\" zqnm=\"%1\" zqmc=\"%2\" fy=\"12.5\" sl=\"1000\" "
                  "je=\"250000\" cxs=\"2\" tj=\"3\" jsfs=\"3\" bfzh=\"A1001003\" jyds=\"100002\" memo=\"第一条\"/>"_s.arg(
                      securityNumber(u"600001"_s), securityName(u"600001"_s)));

        // The next entry: open, the day's choices kept, the rest empty, the cursor on the security.
        EXPECT_TRUE(form.isVisible());
        // Kept are the type, book, date, role, channel, settlement and account. What belongs to a
        // single entry is emptied: security, name, the three numbers, counterparty and memo.
        EXPECT_EQ(form.GetBusinessType(), 4100);
        EXPECT_EQ(form.cbZT->Value(), u"1001"_s);
        EXPECT_EQ(form.dtpDate->Date(), DateTime::fromDate({2026, 12, 30}));
        EXPECT_EQ(form.cbCxs->Value(), u"2"_s);
        EXPECT_EQ(form.cbTj->Value(), u"3"_s);
        EXPECT_EQ(form.cbJsfs->Value(), u"3"_s);
        EXPECT_EQ(form.cbBfzh->Value(), u"A1001003"_s);
        EXPECT_EQ(form.cbZqdm->Text(), QString());
        EXPECT_EQ(form.cbZqdm->Value(), QString());
        EXPECT_EQ(form.edtZqmc->text(), QString());
        EXPECT_EQ(form.edtJE->Value(), Decimal());
        EXPECT_EQ(form.edtFY->Value(), Decimal());
        EXPECT_EQ(form.edtSL->Value(), Decimal());
        EXPECT_EQ(form.CounterpartyID(), QString());
        EXPECT_EQ(form.edtJYDS->Text(), QString());
        EXPECT_EQ(form.memNote->Text(), QString());
        EXPECT_EQ(focusedControl(), form.cbZqdm) << nameOf(focusedControl());
        EXPECT_EQ(form.LabelDesc->text(), u"维护承分销业务（本次已保存1条）"_s);

        // The second by the button; then Esc ends the series.
        type(u"600002"_s);
        press(Qt::Key_Return);
        form.edtJE->setFocus();
        type(u"88"_s);
        // Cleared again, so that the count of one means the second save and does not include the
        // first.
        script.clear();
        click(form.BBtnSaveNew);
        ASSERT_EQ(script.paramsOf(u"UnderwriteTrade_Add"_s).size(), 1);
        // Just the beginning is compared: type, book and date must have been carried over from the
        // first entry without being touched again. The other columns are checked in the stored
        // row.
        EXPECT_TRUE(script.paramsOf(u"UnderwriteTrade_Add"_s)[0].startsWith(
            u"<Param ywlb=\"4100\" ztbh=\"1001\" date=\"2026-12-30\" zqnm=\"%1\""_s.arg(securityNumber(u"600002"_s))));
        saved.append(form.ID().toInt());
        EXPECT_EQ(focusedControl(), form.cbZqdm) << nameOf(focusedControl());
        form.edtJE->setFocus();
        type(u"5"_s); // begun, never saved
        press(Qt::Key_Escape);
        EXPECT_FALSE(form.isVisible());
    });
    // Esc ended the dialog, yet the answer is true because entries were saved before it, and the
    // key is that of the last one saved. A caller that saw false here could miss the new rows.
    EXPECT_TRUE(NewUnderwriteTrade(key, u"1001"_s));
    EXPECT_EQ(run.editors(), 1);
    // No message came up, so the third entry, begun with an amount of 5, was dropped without a
    // question.
    EXPECT_EQ(boxes.calls(), QList<MsgBoxCall>());
    ASSERT_EQ(saved.size(), 2);
    EXPECT_NE(saved[0], saved[1]);
    EXPECT_EQ(key, QVariant(saved[1]));
    EXPECT_EQ(storedEntry(saved[0]), u"1001|20261230|%1|%2|2|4100|3|3|250000|12.5|1000|100002|A1001003|第一条"_s.arg(
                                         securityNumber(u"600001"_s), securityName(u"600001"_s)));
    // The carried values 2, 4100, 3, 3 and A1001003 are stored again. Fee and quantity are 0,
    // counterparty and memo empty, which shows that nothing of the first entry leaked into the
    // second.
    EXPECT_EQ(storedEntry(saved[1]), u"1001|20261230|%1|%2|2|4100|3|3|88|0|0||A1001003|"_s.arg(
                                         securityNumber(u"600002"_s), securityName(u"600002"_s)));
}

TEST_F(EditorKeys, saveAndNewThatIsRefusedKeepsTheEntryAndPlainOkStillCloses)
{
    MsgBoxRecorder boxes;
    QVariant key;
    EditorRun run([&](TUnderwriteTradeEditForm &form) {
        form.cbZqdm->setFocus();
        type(u"600003"_s);
        // Ctrl+Return is the keyboard way to save and start anew. The refusal must come before the
        // form is emptied, or the chosen security would be lost.
        press(Qt::Key_Return, Qt::ControlModifier); // no amount
        EXPECT_EQ(boxes.calls(), (QList<MsgBoxCall>{{u"金额应大于0"_s, u"保存承分销业务条目"_s, 48}}));
        EXPECT_EQ(form.cbZqdm->Value(), securityNumber(u"600003"_s));
        EXPECT_EQ(focusedControl(), form.edtJE) << nameOf(focusedControl());
        // A refused save must not count, since the caption of the dialog and its answer depend on
        // entries really stored.
        EXPECT_EQ(form.SavedCount(), 0);
        // Typed without setting the focus: the refusal has put it on the amount, so the 10 arrives
        // there and OK can save.
        type(u"10"_s);
        click(form.BBtnOK);
        EXPECT_FALSE(form.isVisible());
    });
    EXPECT_TRUE(NewUnderwriteTrade(key, u"1001"_s));
    // The date is stored without dashes, so they are removed from the text. Fee and quantity left
    // empty are stored as 0, the untouched texts as empty, and one choice nobody made as null.
    EXPECT_EQ(storedEntry(key.toInt()), u"1001|%1|%2|%3|1|4101|3|<null>|10|0|0|||"_s.arg(
                                            bwDateToStr(accountDate()).remove(u'-'), securityNumber(u"600003"_s),
                                            securityName(u"600003"_s)));
}

TEST_F(EditorKeys, saveAndNewIsOnlyForANewEntryAndSitsLeftOfOk)
{
    const int id = addEntry(entryParams(u"4100"_s, securityNumber(u"600004"_s)));
    GatewayScript script;
    EditorRun run([&](TUnderwriteTradeEditForm &form) {
        EXPECT_FALSE(form.BBtnSaveNew->isVisible());
        // In edit mode the shortcut must do nothing at all: the form stays open and the script
        // holds no UnderwriteTrade_Edit call.
        press(Qt::Key_Return, Qt::ControlModifier);
        EXPECT_TRUE(form.isVisible());
        form.reject();
    });
    EXPECT_FALSE(EditUnderwriteTrade(id));
    // The same lambda runs for the view, hence two editors; there too the button is hidden and the
    // shortcut leaves the form open.
    EXPECT_FALSE(ViewUnderwriteTrade(id));
    EXPECT_EQ(run.editors(), 2);
    EXPECT_TRUE(script.paramsOf(u"UnderwriteTrade_Edit"_s).isEmpty());

    TUnderwriteTradeEditForm form;
    // Set before the form is shown. The button is hidden in the other modes, and the layout checks
    // below need it visible.
    form.SetEditMode(emNew);
    activate(form);
    EXPECT_EQ(form.BBtnSaveNew->text(), u"保存并新增"_s);
    // The button must be at least as wide as its size hint, or the caption could be cut off.
    EXPECT_LE(form.BBtnSaveNew->sizeHint().width(), form.BBtnSaveNew->width());
    // right() is the last column inside the button, x + width - 1. A button at 10 with width 80
    // ends at 89, so an OK button starting at 90 touches it and still passes.
    EXPECT_LT(form.BBtnSaveNew->geometry().right(), form.BBtnOK->x());
    EXPECT_EQ(form.BBtnSaveNew->y(), form.BBtnOK->y());
    EXPECT_GE(form.BBtnSaveNew->x(), 0);
    EXPECT_EQ(ChildrenInTabOrder(form.PanelFoot), (QList<QWidget *>{form.BBtnSaveNew, form.BBtnOK, form.BBtnCancel}));
}

TEST_F(EditorKeys, theBeijingLockFollowsTheSecurityThroughTypeChanges)
{
    TUnderwriteTradeEditForm form;
    activate(form);
    chooseSecurity(form.cbZqdm, u"810001"_s);
    ASSERT_TRUE(form.cbTj->ReadOnly());
    // Another type and back: the security still holds the channel.
    click(form.rdbKind1);
    // Going through 4100, which locks the channel by itself, must not make the form forget that
    // the security locks it as well. On the return to 4101 only the security's reason is left, and
    // it has to hold.
    click(form.rdbKind2);
    EXPECT_TRUE(form.cbTj->ReadOnly());
    EXPECT_FALSE(TabStop(form.cbTj));
    EXPECT_EQ(form.cbTj->Value(), u"3"_s);
    click(form.rdbKind8); // 4107 frees the channel too, but not for this security
    EXPECT_TRUE(form.cbTj->ReadOnly());
    // Another security gives the channel back to the type.
    chooseSecurity(form.cbZqdm, u"830001"_s);
    // The type is still 4107 here, which frees the channel, so the lock must go as soon as the
    // security no longer asks for it.
    EXPECT_FALSE(form.cbTj->ReadOnly());
    EXPECT_TRUE(TabStop(form.cbTj));
    click(form.rdbKind1);
    click(form.rdbKind2);
    // The same round trip as before, now with a security that sets no lock: the lock of 4100 goes
    // with the type, and nothing remains from 810001.
    EXPECT_FALSE(form.cbTj->ReadOnly());
}

TEST_F(EditorKeys, aLoadedEntryOfABeijingDirectedConvertibleHasItsChannelLocked)
{
    const QString number = securityNumber(u"810001"_s);
    // Type 4101 leaves the channel free, so the lock seen in the dialog can only come from the
    // security. It has to be applied on loading too, where nobody chooses anything in the box.
    const int id = addEntry(entryParams(u"4101"_s, number));
    EditorRun run([&](TUnderwriteTradeEditForm &form) {
        EXPECT_EQ(form.cbZqdm->Value(), number);
        EXPECT_EQ(form.edtZqmc->text(), securityName(u"810001"_s));
        EXPECT_TRUE(form.cbTj->ReadOnly());
        EXPECT_FALSE(TabStop(form.cbTj));
        EXPECT_EQ(form.cbTj->Value(), u"3"_s);
        form.reject();
    });
    EXPECT_FALSE(EditUnderwriteTrade(id));
    EXPECT_EQ(run.editors(), 1);
}

TEST_F(EditorKeys, aSaveTheServiceRefusesPutsTheFocusOnTheFieldItNames)
{
    MsgBoxRecorder boxes;
    QVariant key;
    EditorRun run([&](TUnderwriteTradeEditForm &form) {
        chooseSecurity(form.cbZqdm, u"600003"_s);
        form.edtJE->setText(u"10"_s);
        // Set while the counterparty still exists. The dialog keeps the number after the row is
        // deleted, so the refusal comes from the service at the time of saving.
        form.SetCounterparty(u"100003"_s);
        // The counterparty goes while the dialog is open.
        execSql(u"DELETE FROM counterparties WHERE vc_dsbh = '100003'"_s);
        click(form.BBtnOK);
        EXPECT_EQ(boxes.calls(), (QList<MsgBoxCall>{{u"交易对手“100003”不存在"_s, u"提示"_s, 48}}));
        EXPECT_TRUE(form.isVisible());
        EXPECT_EQ(focusedControl(), form.edtJYDS) << nameOf(focusedControl());

        // A reason about no field leaves the focus where it was.
        GatewayScript script;
        // Makes the next save fail with this text. It names no field, so the focus must stay on
        // the memo where it was put.
        script.fail(u"UnderwriteTrade_Add"_s, u"数据库正忙，请稍后重试"_s);
        form.memNote->setFocus();
        press(Qt::Key_Return, Qt::ControlModifier);
        EXPECT_EQ(focusedControl(), form.memNote) << nameOf(focusedControl());
        // Replaces the scripted reason. The text is all that differs from the previous refusal,
        // and now the focus goes to the channel, so the field is found from the wording of the
        // reason. Changing such a text in the service can break this.
        script.fail(u"UnderwriteTrade_Add"_s, u"途径不正确，北交所目前只支持网下分销"_s);
        press(Qt::Key_Return, Qt::ControlModifier);
        EXPECT_EQ(focusedControl(), form.cbTj) << nameOf(focusedControl());
        form.reject();
    });
    EXPECT_FALSE(NewUnderwriteTrade(key, u"1001"_s));
    EXPECT_EQ(run.editors(), 1);
}
