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
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

using EditorKeys = EditorFixture;

QWidget *focused()
{
    return QApplication::focusWidget();
}

// The control that holds the focus, or the box whose line edit holds it.
QWidget *focusedControl()
{
    QWidget *w = focused();
    if (w && w->parentWidget() && (qobject_cast<TbwComboBoxValue *>(w->parentWidget())
                                   || qobject_cast<TbwvDateTimePicker *>(w->parentWidget())))
        return w->parentWidget();
    return w;
}

const char *nameOf(const QWidget *w)
{
    static std::string name;
    name = w ? w->objectName().toStdString() : std::string("(none)");
    return name.c_str();
}

QString entryParams(const QString &type, const QString &security)
{
    return u"<Param ywlb=\"%1\" ztbh=\"1001\" date=\"%2\" zqnm=\"%3\" fy=\"0.125\" sl=\"300\" je=\"1234567.89\" "
           "cxs=\"2\" tj=\"3\" jsfs=\"2\" bfzh=\"B881001001\" jyds=\"100001\" memo=\"备注\"/>"_s.arg(
               type, bwDateToStr(GetAccountDate()), security);
}

TEST_F(EditorKeys, aNewEntryOpensOnTheCheckedBusinessType)
{
    QVariant key;
    EditorRun run([&](TUnderwriteTradeEditForm &form) {
        EXPECT_EQ(focused(), form.rdbKind2) << nameOf(focused());
        form.reject();
    });
    EXPECT_FALSE(NewUnderwriteTrade(key, u"1001"_s));
    EXPECT_EQ(run.editors(), 1);
}

TEST_F(EditorKeys, aFirstEnterInEditMovesOnAndSavesNothing)
{
    const int id = addEntry(entryParams(u"4100"_s, securityNumber(u"600004"_s)));
    GatewayScript script;
    EditorRun run([&](TUnderwriteTradeEditForm &form) {
        EXPECT_EQ(focused(), form.rdbKind1) << nameOf(focused());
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
        QTest::keyClick(focused(), Qt::Key_Backtab);
        ASSERT_EQ(focused(), form.rdbKind2) << nameOf(focused());
        for (const Qt::Key k : GetParam().keys)
            QTest::keyClick(focused(), k);
        EXPECT_EQ(form.GetBusinessType(), GetParam().type);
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
    for (QRadioButton *b : form.gpbKind->findChildren<QRadioButton *>())
        EXPECT_EQ(TabStop(b), b == form.rdbKind6) << nameOf(b);
}
