// The entry editor on the demo database: its rules per business type, the lookups
// that follow the user's choices, the checks of OK, loading and saving an entry.

#include "EditorFixture.h"

#include "DataError.h"
#include "Variant.h"
#include "ControlProperties.h"
#include "HandleException.h"
#include "TComboEdit.h"
#include "TCurrencyEdit.h"
#include "TMemo.h"
#include "BussinessMethod.h"
#include "GatewayScript.h"
#include "TbwComboBook.h"
#include "TbwComboBoxValue.h"
#include "TbwvDateTimePicker.h"
#include "bwDateToStr.h"
#include "bwMsgBox.h"
#include "bwPubUtils.h"
#include "FormScaling.h"
#include "UnderwriteEditRules.h"
#include "ziVoduzuzazaDaradEditForm.h"
#include "CaseName.h"

#include <QApplication>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTableView>
#include <QToolButton>
#include <QTest>

#include <ostream>

using namespace Qt::StringLiterals;

namespace {

// The background expected on each locked field, for comparison with ControlColor().
const QColor kPaleBlue(216, 228, 248);

int scaled(const QWidget &form, int pixels)
{
    return ScaledPixels(&form, pixels);
}

QRadioButton *typeButton(TUnderwriteTradeEditForm &form, int code)
{
    // The buttons carry their business type code in the Tag property. A code without a button
    // gives a null pointer, so callers pass only the eight known codes, 4100 to 4107.
    for (QRadioButton *b : {form.rdbKind1, form.rdbKind2, form.rdbKind3, form.rdbKind4, form.rdbKind5, form.rdbKind6,
                            form.rdbKind7, form.rdbKind8}) {
        if (b->property("Tag").toInt() == code)
            return b;
    }
    return nullptr;
}

// A full entry of book 1001 as the editor would send it.
QString entryParams(const QString &type, const QString &security, const QString &extra = QString())
{
    // The loading tests expect exactly these values, such as the fee 0.125 and the quantity 300,
    // so a change here reaches them too. The line break in the memo is written as &#10; because an
    // XML parser turns a raw one inside an attribute into a space. The extra text goes in as
    // further attributes just before the end of the element.
    return u"<Param ywlb=\"%1\" ztbh=\"1001\" date=\"%2\" zqnm=\"%3\" fy=\"0.125\" sl=\"300\" je=\"1234567.89\" "
           "cxs=\"2\" tj=\"3\" jsfs=\"2\" bfzh=\"B881001001\" jyds=\"100001\" memo=\"第一行&#10;第二行\" %4/>"_s.arg(
               type, bwDateToStr(GetAccountDate()), security, extra);
}

using Editor = EditorFixture;

TEST_F(Editor, opensAsASaleWithItsRuleApplied)
{
    // Set up before the form, because the lookups checked further down are made while the form is
    // being built.
    GatewayScript script;
    QWidget owner;
    TUnderwriteTradeEditForm form(&owner);
    // The form has a parent here and must still be a window of its own, not a child widget inside
    // the parent.
    EXPECT_TRUE(form.isWindow());
    EXPECT_EQ(form.windowTitle(), u"新建－承分销业务"_s);
    EXPECT_EQ(form.LabelTitle->text(), u"新建－承分销业务"_s);
    EXPECT_EQ(form.LabelDesc->text(), u"维护承分销业务"_s);
    EXPECT_EQ(form.EditMode(), emNew);
    EXPECT_TRUE(form.rdbKind2->isChecked());
    EXPECT_EQ(form.GetBusinessType(), 4101);
    EXPECT_EQ(form.cbTj->Value(), u"3"_s);
    EXPECT_EQ(form.cbTj->Text(), u"3 网下"_s);
    EXPECT_FALSE(form.cbTj->ReadOnly());
    // A sale, type 4101, has its fee fixed at zero and locked, while its channel is preset to 3
    // but remains free to change.
    EXPECT_EQ(form.edtFY->Value(), Decimal());
    EXPECT_TRUE(form.edtFY->isReadOnly());
    EXPECT_EQ(ControlColor(form.edtFY), kPaleBlue);
    for (QWidget *band : {form.panel_1, form.panel_2, form.panel_3, form.panel_4, form.panel_5})
        EXPECT_FALSE(band->isHidden()) << band->objectName().toStdString();
    // The sizes are given at 96 pixels per inch and scaled to the screen, so the test holds on
    // other displays too.
    EXPECT_EQ(form.ClientHeight(), scaled(form, 466));
    EXPECT_EQ(form.ClientWidth(), scaled(form, 610));
    EXPECT_EQ(form.dtpDate->Date(), accountDate());
    EXPECT_EQ(form.CounterpartyID(), QString());
    EXPECT_EQ(form.cbCxs->Value(), u"1"_s);
    EXPECT_EQ(form.cbJsfs->ItemIndex(), -1);
    EXPECT_EQ(ControlColor(form.edtZqmc), kPaleBlue);
    EXPECT_TRUE(form.edtZqmc->isReadOnly());
    EXPECT_FALSE(form.BBtnOK->autoDefault());

    // Every security, with the reserve lists; the own accounts of the selector's book.
    EXPECT_EQ(form.cbZqdm->Count(), 3000);
    // The combo box keeps a second copy of its items and values. Right after loading, both copies
    // must agree entry by entry.
    EXPECT_EQ(form.cbZqdm->ReserveItems(), form.cbZqdm->Items());
    EXPECT_EQ(form.cbZqdm->ReserveValues(), form.cbZqdm->Values());
    EXPECT_EQ(form.cbBfzh->Values(), (QStringList{u"0899"_s + u"1001002"_s, u"A1001003"_s, u"B881001001"_s}));
    // The list shows number and name together while the value is the number alone; the two lists
    // match by position.
    EXPECT_EQ(form.cbBfzh->Items().value(2), u"B881001001 上海证券账户"_s);
    EXPECT_EQ(form.cbBfzh->ItemIndex(), -1);
    // Comparing with a list of one element also proves that opening asks for the securities just
    // once.
    EXPECT_EQ(script.paramsOf(u"Stock_List"_s), QList<QString>{u"<param ZQLB=\"\" SCLB=\"\"/>"_s});
    EXPECT_EQ(script.paramsOf(u"UnderwriteTrade_AccountCode_List"_s), QList<QString>{u"<param FundID=\"1001\"/>"_s});

    // The bands in tab order by position, the fields within them by the resource.
    EXPECT_EQ(TabOrder(form.PanelHead), 0);
    EXPECT_EQ(TabOrder(form.panel_1), 1);
    EXPECT_EQ(TabOrder(form.panel_5), 5);
    EXPECT_EQ(TabOrder(form.PanelFoot), 6);
    EXPECT_EQ(ChildrenInTabOrder(form.panel_3), (QList<QWidget *>{form.edtJE, form.cbCxs, form.cbTj, form.cbJsfs}));
    EXPECT_EQ(ChildrenInTabOrder(form.gpbKind),
              (QList<QWidget *>{form.rdbKind1, form.rdbKind2, form.rdbKind3, form.rdbKind4, form.rdbKind5,
                                form.rdbKind6, form.rdbKind7, form.rdbKind8}));
}

TEST_F(Editor, showsEveryCaptionWhole)
{
    TUnderwriteTradeEditForm form;
    form.show();
    for (QLabel *label : form.findChildren<QLabel *>()) {
        // Labels without text have nothing that could be cut off.
        if (label->text().isEmpty())
            continue;
        EXPECT_LE(label->sizeHint().width(), label->width()) << label->text().toStdString();
        EXPECT_LE(label->fontMetrics().height(), label->height()) << label->text().toStdString();
    }
    for (QRadioButton *button : form.findChildren<QRadioButton *>()) {
        EXPECT_LE(button->sizeHint().width(), button->width()) << button->text().toStdString();
        // A button can be wide enough for its text and still run past the group box, so its right
        // edge is checked as well.
        EXPECT_LE(button->geometry().right(), form.gpbKind->contentsRect().right());
    }
}

// What the form must look like after one type is chosen. The numbers are heights at 96 pixels per
// inch.
struct TypeCase
{
    int type;
    // Stands for the fee band and for the settlement field with its label, which sits in another
    // band but is shown and hidden together with it.
    bool feeBand;
    bool channelLocked;
    bool counterpartyBand;
    bool feeLocked;
    int height;
};

// GoogleTest finds this function by the argument's type and prints the type code when a case
// fails, instead of the bytes of the structure.
void PrintTo(const TypeCase &c, std::ostream *os)
{
    *os << c.type;
}

class EditorTypes : public EditorFixture, public testing::WithParamInterface<TypeCase>
{};

TEST_P(EditorTypes, clickingTheTypeAppliesItsRule)
{
    const TypeCase &c = GetParam();
    TUnderwriteTradeEditForm form;
    form.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
    // The channel starts at 1, so a rule that forces 3 can be told from one that leaves the user's
    // choice alone.
    form.cbTj->setValue(u"1"_s);
    click(typeButton(form, c.type));
    ASSERT_EQ(form.GetBusinessType(), c.type);
    EXPECT_EQ(!form.panel_2->isHidden(), c.feeBand);
    EXPECT_EQ(!form.cbJsfs->isHidden(), c.feeBand);
    EXPECT_EQ(!form.lblJsfs->isHidden(), c.feeBand);
    EXPECT_EQ(!form.panel_4->isHidden(), c.counterpartyBand);
    EXPECT_EQ(form.cbTj->ReadOnly(), c.channelLocked);
    EXPECT_EQ(ControlColor(form.cbTj), c.channelLocked ? kPaleBlue : SystemWindowColor());
    EXPECT_EQ(form.cbTj->Value(), c.channelLocked ? u"3"_s : u"1"_s);
    EXPECT_EQ(form.edtFY->isReadOnly(), c.feeLocked);
    // The unlocked fee box is compared with white, the unlocked channel with the system's window
    // colour.
    EXPECT_EQ(ControlColor(form.edtFY), c.feeLocked ? kPaleBlue : QColor(Qt::white));
    EXPECT_EQ(form.ClientHeight(), scaled(form, c.height));
    EXPECT_EQ(form.height(), scaled(form, c.height));
    // The memo and the footer stay whole inside the window.
    EXPECT_LE(form.panel_5->geometry().bottom(), form.PanelFoot->geometry().top());
    // QRect::bottom() is the last row inside the rectangle, one less than top plus height, hence
    // the - 1.
    EXPECT_EQ(form.PanelFoot->geometry().bottom(), form.height() - 1);
}

// Hiding a band takes 32 from the height: 466 with all bands, 434 without the fee band, 402 when
// the counterparty band goes too. Type 4101 is missing because the form opens with it, so clicking
// it would switch nothing.
INSTANTIATE_TEST_SUITE_P(
    EveryType, EditorTypes,
    testing::Values(TypeCase{4100, true, true, true, false, 466}, TypeCase{4102, false, true, true, false, 434},
                    TypeCase{4103, false, true, true, false, 434}, TypeCase{4104, false, true, false, false, 402},
                    TypeCase{4105, false, true, true, false, 434}, TypeCase{4106, false, true, true, false, 434},
                    TypeCase{4107, true, false, true, true, 466}),
    [](const testing::TestParamInfo<TypeCase> &info) { return "Type" + std::to_string(info.param.type); });

TEST_F(Editor, switchingTypesLocksAndUnlocksTheFeeAndTheChannel)
{
    TUnderwriteTradeEditForm form;
    form.SetBusinessType(4104);
    EXPECT_EQ(form.ClientHeight(), scaled(form, 402));
    form.SetBusinessType(4100);
    EXPECT_EQ(form.ClientHeight(), scaled(form, 466));
    EXPECT_FALSE(form.edtFY->isReadOnly());
    // A fee typed under a type that allows one, to see what the change to a sale does to it.
    form.edtFY->setText(u"25.5"_s);

    form.SetBusinessType(4101);
    EXPECT_EQ(form.edtFY->Value(), Decimal());
    EXPECT_TRUE(form.edtFY->isReadOnly());
    // A sale leaves the channel free, so 2 stays until the next type puts 3 in its place.
    form.cbTj->setValue(u"2"_s);
    form.SetBusinessType(4100);
    EXPECT_FALSE(form.edtFY->isReadOnly());
    // The box is unlocked again but the earlier 25.5 does not come back; entering the sale cleared
    // it for good.
    EXPECT_EQ(form.edtFY->Value(), Decimal());
    EXPECT_EQ(form.cbTj->Value(), u"3"_s);
    form.SetBusinessType(4101);
    // Returning to the sale unlocks the channel without restoring the 2 chosen earlier.
    EXPECT_EQ(form.cbTj->Value(), u"3"_s);
    EXPECT_FALSE(form.cbTj->ReadOnly());

    // Checking the type already checked changes nothing.
    form.cbTj->setValue(u"1"_s);
    // Applying the sale's rule again would show as a change of this 1 to 3.
    form.SetBusinessType(4101);
    EXPECT_EQ(form.cbTj->Value(), u"1"_s);
    // A code no button has leaves the type as it is.
    form.SetBusinessType(4999);
    EXPECT_EQ(form.GetBusinessType(), 4101);
}

TEST_F(Editor, choosingASecurityShowsItsOwnNameAndAsksForItsDetails)
{
    TUnderwriteTradeEditForm form;
    form.show();
    // Looked up before the script exists, so that this lookup is not among the recorded calls.
    const QString number = securityNumber(u"600001"_s);
    GatewayScript script;
    chooseSecurity(form.cbZqdm, u"600001"_s);
    EXPECT_EQ(form.cbZqdm->Value(), number);
    // The security's own name, not the tail of its label ("600001 name(SH)").
    EXPECT_EQ(form.edtZqmc->text(), securityName(u"600001"_s));
    // Exactly one call: the name in the box comes without a request of its own.
    EXPECT_EQ(script.calls(), (QList<GatewayCall>{{u"Stock_Info_Item"_s, u"<param ItemID=\"%1\"/>"_s.arg(number)}}));

    // A text that is no item empties the name box; the details are asked for with 0.
    script.clear();
    typeInto(form.cbZqdm, u"99999"_s);
    EXPECT_EQ(form.edtZqmc->text(), QString());
    // Only the last request is compared, because typing several characters may send more than one.
    EXPECT_EQ(script.paramsOf(u"Stock_Info_Item"_s).last(), u"<param ItemID=\"0\"/>"_s);

    // An empty text leaves the name box alone.
    form.edtZqmc->setText(u"kept"_s);
    // clear() raises textChanged but not textEdited, which Qt keeps for changes made by the user.
    // The signal is therefore sent by hand to act as a user deleting the text.
    form.cbZqdm->lineEdit()->clear();
    emit form.cbZqdm->lineEdit()->textEdited(QString());
    EXPECT_EQ(form.edtZqmc->text(), u"kept"_s);
}

TEST_F(Editor, anOffExchangeOnlySecurityLocksTheChannelAndAnotherGivesItBackToTheType)
{
    TUnderwriteTradeEditForm form;
    form.show();
    ASSERT_EQ(form.GetBusinessType(), 4101);
    // Set to 1 so that the forced 3 shows as a change.
    form.cbTj->setValue(u"1"_s);
    chooseSecurity(form.cbZqdm, u"810001"_s);
    EXPECT_EQ(form.cbTj->Value(), u"3"_s);
    EXPECT_TRUE(form.cbTj->ReadOnly());
    EXPECT_EQ(ControlColor(form.cbTj), kPaleBlue);

    // Another security: the sale's channel is free again, and looks it.
    chooseSecurity(form.cbZqdm, u"600001"_s);
    EXPECT_FALSE(form.cbTj->ReadOnly());
    EXPECT_EQ(ControlColor(form.cbTj), SystemWindowColor());
    // Unlocking does not bring back the 1 chosen before; the channel keeps the 3 that the other
    // security set.
    EXPECT_EQ(form.cbTj->Value(), u"3"_s);

    // Under a type that fixes the channel, no security frees it.
    form.SetBusinessType(4100);
    // The same step that freed the channel under the sale must not do so here, because type 4100
    // fixes the channel itself.
    chooseSecurity(form.cbZqdm, u"000001"_s);
    EXPECT_TRUE(form.cbTj->ReadOnly());
    EXPECT_EQ(ControlColor(form.cbTj), kPaleBlue);
    EXPECT_EQ(form.cbTj->Value(), u"3"_s);
}

TEST_F(Editor, securityDetailsThatFailOrAreMissingChangeNothing)
{
    TUnderwriteTradeEditForm form;
    form.show();
    // Starts from a locked channel, since the usual details of 600001 would unlock it. A channel
    // that remains locked shows that the reply had no effect.
    chooseSecurity(form.cbZqdm, u"810001"_s);
    ASSERT_TRUE(form.cbTj->ReadOnly());
    GatewayScript script;
    MsgBoxRecorder boxes;
    // A successful answer whose rowset describes its column but holds no row, as distinct from the
    // failing call further down.
    script.answer(u"Stock_Info_Item"_s, [](const QString &, QVariant &result, QString &) {
        result =
            QByteArray("<xml xmlns:s='uuid:BDC6E3F0-6DA3-11d1-A2A3-00AA00C14882' xmlns:dt='uuid:C2F41010-65B3-"
                       "11d1-A29F-00AA00C14882' xmlns:rs='urn:schemas-microsoft-com:rowset' xmlns:z='#RowsetSchema'>"
                       "<s:Schema id='RowsetSchema'><s:ElementType name='row' content='eltOnly'>"
                       "<s:AttributeType name='l_sclb'><s:datatype dt:type='int'/></s:AttributeType>"
                       "</s:ElementType></s:Schema><rs:data></rs:data></xml>");
        return 0;
    });
    chooseSecurity(form.cbZqdm, u"600001"_s);
    EXPECT_TRUE(form.cbTj->ReadOnly());
    // The name does not depend on the details, so it changes even when they bring nothing.
    EXPECT_EQ(form.edtZqmc->text(), securityName(u"600001"_s));

    script.fail(u"Stock_Info_Item"_s, u"证券信息服务不可用"_s);
    chooseSecurity(form.cbZqdm, u"600002"_s);
    EXPECT_TRUE(form.cbTj->ReadOnly());
    EXPECT_EQ(form.edtZqmc->text(), securityName(u"600002"_s));
    // A single box for both attempts: the empty answer passes without a message and only the
    // failure is reported.
    EXPECT_EQ(boxes.calls(), (QList<MsgBoxCall>{{u"证券信息服务不可用"_s, u"获取证券信息"_s, 48}}));
}

TEST_F(Editor, anotherBookBringsItsOwnAccountsAndDropsTheChoice)
{
    TUnderwriteTradeEditForm form;
    form.cbBfzh->setValue(u"B881001001"_s);
    ASSERT_EQ(form.cbBfzh->Value(), u"B881001001"_s);
    // Created after the form, so the lookups made on opening are not recorded and the next
    // comparison sees the change of book alone.
    GatewayScript script;
    ASSERT_TRUE(form.cbZT->SelectBook(u"1002"_s));
    EXPECT_EQ(script.calls(),
              (QList<GatewayCall>{{u"UnderwriteTrade_AccountCode_List"_s, u"<param FundID=\"1002\"/>"_s}}));
    EXPECT_EQ(form.cbBfzh->Values(), (QStringList{u"08991002002"_s, u"A1002003"_s, u"B881002001"_s}));
    // The new list has accounts, yet none is chosen on the user's behalf.
    EXPECT_EQ(form.cbBfzh->ItemIndex(), -1);

    // The same book again still drops the choice; a failure leaves the list empty.
    form.cbBfzh->setValue(u"A1002003"_s);
    MsgBoxRecorder boxes;
    script.fail(u"UnderwriteTrade_AccountCode_List"_s, u"账号服务不可用"_s);
    // The book is the one already selected, and the accounts are still asked for again; that is
    // why the prepared failure shows here.
    form.cbZT->SelectBook(u"1002"_s);
    // The accounts of the last successful load must not remain, or one could be chosen that was
    // never confirmed for this request.
    EXPECT_EQ(form.cbBfzh->Count(), 0);
    EXPECT_EQ(boxes.calls(), (QList<MsgBoxCall>{{u"账号服务不可用"_s, u"获取本方账号信息"_s, 48}}));
}

// The picker of bwCommon.so: chooses the row of `number`, or cancels.
EditorRun::Other pickParty(const QString &number)
{
    // The number is captured by value because the handler runs later, after pickParty() has
    // returned. The result it gives back is the dialog's own result code.
    return [number](QDialog &picker) {
        auto *view = picker.findChild<QTableView *>();
        if (!view || number.isEmpty())
            return int(QDialog::Rejected);
        const QAbstractItemModel *model = view->model();
        for (int row = 0; row < model->rowCount(); ++row) {
            for (int column = 0; column < model->columnCount(); ++column) {
                if (model->index(row, column).data().toString() == number) {
                    // Selects the row through its first column, whichever column held the number.
                    view->setCurrentIndex(model->index(row, 0));
                    return int(QDialog::Accepted);
                }
            }
        }
        // FAIL() would return without a value, which a function returning int does not allow. The
        // failure is recorded and the picker is then cancelled, so the test goes on instead of
        // waiting in the dialog.
        ADD_FAILURE() << "no party " << number.toStdString();
        return int(QDialog::Rejected);
    };
}

// Asks the service for the name, so the tests need not spell out the demo data. It gives a null
// text when the reply holds no name.
QString partyName(const QString &number)
{
    QVariant result;
    QString error;
    BussinessMethod(u"GetJyds_List"_s, u"<Param dsbh=\"%1\" lb=\"1\"/>"_s.arg(number), result, error);
    const QString xml = Variant::toText(result);
    const qsizetype at = xml.indexOf(u"vc_name='"_s);
    // vc_name=' has 9 characters. If it is found at 20, the name starts at 29 and runs up to the
    // next apostrophe, so its length is that position minus 29.
    return at < 0 ? QString() : xml.mid(at + 9, xml.indexOf(u'\'', at + 9) - at - 9);
}

TEST_F(Editor, theCounterpartyButtonSetsNumberAndNameOrKeepsThem)
{
    TUnderwriteTradeEditForm form;
    form.show();
    {
        // Must exist before the click: the picker is modal, and click() returns only after the
        // handler has closed it.
        EditorRun run({}, pickParty(u"100003"_s));
        GatewayScript script;
        click(form.edtJYDS->Button());
        EXPECT_EQ(run.others(), 1);
        EXPECT_EQ(form.CounterpartyID(), u"100003"_s);
        EXPECT_EQ(form.edtJYDS->Text(), partyName(u"100003"_s));
        // partyName() is empty when it finds nothing, so the comparison before this could also
        // hold between two empty texts.
        EXPECT_FALSE(form.edtJYDS->Text().isEmpty());
        // Picked at once: no name lookup.
        EXPECT_TRUE(script.paramsOf(u"BondSale_GetJYDS"_s).isEmpty());
    }
    {
        EditorRun run({}, pickParty(QString()));
        click(form.edtJYDS->Button());
        EXPECT_EQ(run.others(), 1);
        // Cancelling keeps the party picked in the block before, number and name alike.
        EXPECT_EQ(form.CounterpartyID(), u"100003"_s);
        EXPECT_EQ(form.edtJYDS->Text(), partyName(u"100003"_s));
    }
    {
        // Read-only, the button does nothing.
        EditorRun run({}, pickParty(u"100004"_s));
        form.SetControlReadOnly(form.edtJYDS, true);
        click(form.edtJYDS->Button());
        // No dialog opened at all, which is stronger than finding the old number unchanged.
        EXPECT_EQ(run.others(), 0);
        EXPECT_EQ(form.CounterpartyID(), u"100003"_s);
    }
}

TEST_F(Editor, setCounterpartyLooksTheNameUpOnlyForANewNumber)
{
    TUnderwriteTradeEditForm form;
    GatewayScript script;
    form.SetCounterparty(u"100002"_s);
    EXPECT_EQ(script.calls(),
              (QList<GatewayCall>{{u"BondSale_GetJYDS"_s, u"<param jydsid=\"100002\" jydsname=\"\" lx=\"#\"/>"_s}}));
    EXPECT_EQ(form.CounterpartyID(), u"100002"_s);
    EXPECT_EQ(form.edtJYDS->Text(), partyName(u"100002"_s));

    script.clear();
    form.SetCounterparty(u"100002"_s);
    form.SetCounterparty(u"-1"_s);
    // Neither the number already set nor -1 may cause a lookup.
    EXPECT_TRUE(script.calls().isEmpty());
    EXPECT_EQ(form.CounterpartyID(), u"-1"_s);
    // Setting -1 replaces the number but leaves the name box as it was.
    EXPECT_EQ(form.edtJYDS->Text(), partyName(u"100002"_s));

    MsgBoxRecorder boxes;
    script.fail(u"BondSale_GetJYDS"_s, u"对手服务不可用"_s);
    form.SetCounterparty(u"100005"_s);
    EXPECT_EQ(form.CounterpartyID(), u"100005"_s);
    // After a failed lookup the new number is held while the box still shows the previous name.
    // Number and text can thus differ, and the number is what gets saved.
    EXPECT_EQ(form.edtJYDS->Text(), partyName(u"100002"_s));
    EXPECT_EQ(boxes.calls(), (QList<MsgBoxCall>{{u"对手服务不可用"_s, u"获取交易对手信息"_s, 48}}));

    // What is saved follows the band.
    EXPECT_EQ(form.GetCounterpartyValue(), u"100005"_s);
    form.SetBusinessType(4104);
    // Type 4104 hides the counterparty band, so -1 is sent although the form still holds 100005.
    EXPECT_EQ(form.GetCounterpartyValue(), u"-1"_s);
    EXPECT_EQ(form.QuoteText(u"a'b"_s), u"a''b"_s);
}

// One way in which OK must refuse: what is entered, the single message expected, and the field
// that must have the focus afterwards.
struct CheckCase
{
    const char *name;
    QString amount; // as typed
    const char16_t *security; // a code to choose, or a text to type
    // When false, the security text is typed instead, which allows texts that match no item; an
    // empty one leaves the box untouched.
    bool choose;
    MsgBoxCall message;
    bool focusOnAmount;
};

void PrintTo(const CheckCase &c, std::ostream *os)
{
    *os << c.name;
}

class EditorChecks : public EditorFixture, public testing::WithParamInterface<CheckCase>
{};

TEST_P(EditorChecks, stopOKAtTheFirstFailureWithItsMessageAndFocus)
{
    const CheckCase &c = GetParam();
    MsgBoxRecorder boxes;
    GatewayScript script;
    QVariant key;
    // The handler runs while NewUnderwriteTrade() below shows the dialog, so its steps come before
    // the checks that follow that call.
    EditorRun run([&](TUnderwriteTradeEditForm &form) {
        form.edtJE->setText(c.amount);
        if (c.choose)
            chooseSecurity(form.cbZqdm, QString::fromUtf16(c.security));
        else if (*c.security)
            typeInto(form.cbZqdm, QString::fromUtf16(c.security));
        // The focus is put on a field that no check uses, so finding it on the amount or the
        // security afterwards is the work of OK.
        form.memNote->setFocus();
        script.clear();
        click(form.BBtnOK);
        EXPECT_EQ(boxes.calls(), QList<MsgBoxCall>{c.message});
        EXPECT_EQ(QApplication::focusWidget(), c.focusOnAmount ? static_cast<QWidget *>(form.edtJE) : form.cbZqdm);
        EXPECT_TRUE(form.isVisible());
        // The checks stop the save before anything is sent to a service.
        EXPECT_TRUE(script.calls().isEmpty());
        // The dialog is still open after the refusal; without Cancel, NewUnderwriteTrade() would
        // not return.
        click(form.BBtnCancel);
    });
    EXPECT_FALSE(NewUnderwriteTrade(key, u"1001"_s));
    EXPECT_EQ(run.editors(), 1);
    EXPECT_FALSE(key.isValid());
}

// The first case breaks two rules at once and expects only the amount's message, which fixes the
// order of the checks. The text 60000 is just the beginning of listed codes, and a beginning does
// not count as a match.
INSTANTIATE_TEST_SUITE_P(
    Order, EditorChecks,
    testing::Values(
        CheckCase{"AmountZeroAndNoSecurity", u"0"_s, u"", false, {u"金额应大于0"_s, u"保存承分销业务条目"_s, 48}, true},
        CheckCase{"NoSecurity", u"10"_s, u"", false, {u"请选择证券代码"_s, u"保存承分销业务条目"_s, 48}, false},
        CheckCase{"SecurityNotListed", u"10"_s, u"60000", false, {u"证券代码不存在"_s, u"保存承分销业务条目"_s, 48},
                  false}),
    caseName);

struct MoneyTyped
{
    const char *name;
    // Index into the array of boxes in the test, whose order has to stay amount, fee, quantity.
    int box; // 0 amount, 1 fee, 2 quantity
    QString keys;
    QString message;
    QString shown; // the box's text once the focus left it: what was typed
};

class EditorMoney : public EditorFixture, public testing::WithParamInterface<MoneyTyped>
{};

TEST_P(EditorMoney, keepsWhatWasTypedAndRefusesTheSaveWithTheRulesMessage)
{
    const MoneyTyped &c = GetParam();
    MsgBoxRecorder boxes;
    GatewayScript script;
    QVariant key;
    const int before = entryCount();
    EditorRun run([&](TUnderwriteTradeEditForm &form) {
        click(form.rdbKind1); // fee and quantity shown and editable
        chooseSecurity(form.cbZqdm, u"600001"_s);
        TCurrencyEdit *boxes3[] = {form.edtJE, form.edtFY, form.edtSL};
        // A valid amount lets the fee and quantity cases get past the amount's own check. The
        // amount cases overwrite it.
        form.edtJE->setText(u"100"_s);
        TCurrencyEdit *box = boxes3[c.box];
        box->setFocus();
        // With everything selected, the keys replace the old text instead of being added to it.
        box->selectAll();
        QTest::keyClicks(box, c.keys);
        // Leaving the box is what formats its text, so the shown text is compared only after this
        // step.
        form.memNote->setFocus();
        EXPECT_EQ(box->Text(), c.shown);
        script.clear();
        click(form.BBtnOK);
        EXPECT_EQ(boxes.calls(), (QList<MsgBoxCall>{{c.message, u"保存承分销业务条目"_s, 48}}));
        EXPECT_EQ(QApplication::focusWidget(), box);
        EXPECT_TRUE(form.isVisible());
        EXPECT_TRUE(script.calls().isEmpty());
        click(form.BBtnCancel);
    });
    EXPECT_FALSE(NewUnderwriteTrade(key, u"1001"_s));
    // The number of stored entries proves that the refusal happened before any write.
    EXPECT_EQ(entryCount(), before);
}

// Entries that can be read are formatted and nothing is rounded or capped: 1e15 shows as
// 1,000,000,000,000,000.00 and is then refused by the limit, while 0.00001 keeps its five
// decimals. A lone minus sign is no number and stays as typed.
INSTANTIATE_TEST_SUITE_P(
    Typed, EditorMoney,
    testing::Values(
        MoneyTyped{"AmountOfAQuadrillion", 0, u"1000000000000000"_s, u"金额不能超过999,999,999,999.99"_s,
                   u"1,000,000,000,000,000.00"_s},
        MoneyTyped{"AmountWithAnExponent", 0, u"1e15"_s, u"金额不能超过999,999,999,999.99"_s,
                   u"1,000,000,000,000,000.00"_s},
        MoneyTyped{"NegativeAmount", 0, u"-5"_s, u"金额应大于0"_s, u"-5.00"_s},
        MoneyTyped{"AmountOfFiveDecimals", 0, u"0.00001"_s, u"金额的小数不能超过四位"_s, u"0.00001"_s},
        MoneyTyped{"AmountThatIsNoNumber", 0, u"-"_s, u"金额不是有效的数字"_s, u"-"_s},
        MoneyTyped{"NegativeFee", 1, u"-5"_s, u"费用不能小于0"_s, u"-5.00"_s},
        MoneyTyped{"FeeOfAQuadrillion", 1, u"1e15"_s, u"费用不能超过999,999,999,999.99"_s,
                   u"1,000,000,000,000,000.00"_s},
        MoneyTyped{"NegativeQuantity", 2, u"-5"_s, u"数量不能小于0"_s, u"-5.00"_s},
        MoneyTyped{"QuantityOfAQuadrillion", 2, u"1000000000000000"_s, u"数量不能超过999,999,999,999.99"_s,
                   u"1,000,000,000,000,000.00"_s},
        MoneyTyped{"QuantityOfFiveDecimals", 2, u"1.23456"_s, u"数量的小数不能超过四位"_s, u"1.23456"_s}),
    caseName);

TEST_F(Editor, showsSavesAndLoadsEveryDigitOfAQuantity)
{
    GatewayScript script;
    MsgBoxRecorder boxes;
    QVariant key;
    EditorRun run([&](TUnderwriteTradeEditForm &form) {
        click(form.rdbKind1);
        chooseSecurity(form.cbZqdm, u"600001"_s);
        form.edtJE->setFocus();
        // The largest kind of amount that still passes: .9899 is just under the limit's .99 and
        // uses all four decimals allowed.
        QTest::keyClicks(form.edtJE, u"999999999999.9899"_s);
        form.edtSL->setFocus();
        QTest::keyClicks(form.edtSL, u"1234567.891"_s);
        form.edtFY->setFocus();
        QTest::keyClicks(form.edtFY, u"0.003"_s);
        form.memNote->setFocus();
        EXPECT_EQ(form.edtSL->Text(), u"1,234,567.891"_s);
        EXPECT_EQ(form.edtJE->Text(), u"999,999,999,999.9899"_s);
        EXPECT_EQ(form.edtFY->Text(), u"0.003"_s);
        script.clear();
        click(form.BBtnOK);
        EXPECT_FALSE(form.isVisible());
    });
    ASSERT_TRUE(NewUnderwriteTrade(key, u"1001"_s));
    EXPECT_TRUE(boxes.calls().isEmpty());
    ASSERT_EQ(script.calls().size(), 1);
    // The thousands separators belong to the display only; the service gets 1234567.891.
    EXPECT_TRUE(script.calls()[0].params.contains(u"fy=\"0.003\" sl=\"1234567.891\" je=\"999999999999.9899\""_s))
        << script.calls()[0].params.toStdString();
    // The stored entry lists amount, fee, quantity, while the request has fee, quantity, amount.
    EXPECT_TRUE(storedEntry(key.toInt()).contains(u"|999999999999.9899|0.003|1234567.891|"_s))
        << storedEntry(key.toInt()).toStdString();

    // Loads the entry just saved, so the digits are checked on the way back from the database as
    // well.
    EditorRun view([&](TUnderwriteTradeEditForm &form) {
        EXPECT_EQ(form.edtSL->Text(), u"1,234,567.891"_s);
        EXPECT_EQ(form.edtJE->Text(), u"999,999,999,999.9899"_s);
        EXPECT_EQ(form.edtFY->Text(), u"0.003"_s);
        click(form.BBtnCancel);
    });
    // Viewing ends with Cancel and therefore reports false, which is no failure here.
    EXPECT_FALSE(ViewUnderwriteTrade(key));
}

TEST_F(Editor, savesANewEntryAndHandsItsKeyBack)
{
    GatewayScript script;
    MsgBoxRecorder boxes;
    QVariant key;
    const QString number = securityNumber(u"600001"_s);
    const int before = entryCount();
    EditorRun run([&](TUnderwriteTradeEditForm &form) {
        click(form.rdbKind1);
        chooseSecurity(form.cbZqdm, u"600001"_s);
        form.edtJE->setFocus();
        QTest::keyClicks(form.edtJE, u"1234567.89"_s);
        form.edtFY->setFocus();
        QTest::keyClicks(form.edtFY, u"0.125"_s);
        form.edtSL->setFocus();
        QTest::keyClicks(form.edtSL, u"2500000"_s);
        form.cbJsfs->setValue(u"3"_s);
        form.cbBfzh->setValue(u"A1001003"_s);
        form.memNote->setFocus();
        // QTest::keyClicks() sends Latin-1 characters, so the Chinese text goes in through the
        // fixture's helper. The markup characters are there to test the escaping.
        typeText(form.memNote, u"甲<乙>&丙"_s);
        QTest::keyClick(form.memNote, Qt::Key_Return);
        QTest::keyClicks(form.memNote, u"it's"_s);
        // Drops the lookups caused by filling in the form, so that the save is the only call left
        // to count.
        script.clear();
        click(form.BBtnOK);
        EXPECT_FALSE(form.isVisible());
    });
    ASSERT_TRUE(NewUnderwriteTrade(key, u"1001"_s));
    EXPECT_TRUE(boxes.calls().isEmpty());
    ASSERT_EQ(script.calls().size(), 1);
    EXPECT_EQ(script.calls()[0].service, u"UnderwriteTrade_Add"_s);
    // In the memo the less-than sign, the ampersand and the line break are escaped, while the
    // greater-than sign and the apostrophe go through as they are. No counterparty was chosen, so
    // jyds is empty; it is -1 only when the band is hidden.
    EXPECT_EQ(
        script.calls()[0].params,
        u"<Param ywlb=\"4100\" ztbh=\"1001\" date=\"%1\" zqnm=\"%2\" zqmc=\"%3\" fy=\"0.125\" sl=\"2500000\" "
        "je=\"1234567.89\" cxs=\"1\" tj=\"3\" jsfs=\"3\" bfzh=\"A1001003\" jyds=\"\" "
        "memo=\"甲&lt;乙>&amp;丙&#10;it's\"/>"_s.arg(bwDateToStr(accountDate()), number, securityName(u"600001"_s)));
    EXPECT_EQ(entryCount(), before + 1);
    // QVariant compares across number types, so the type of the key is checked separately.
    ASSERT_EQ(key.metaType(), QMetaType::fromType<int>());
    // The memo is stored with its real characters and line break again, and the date without its
    // dashes.
    EXPECT_EQ(storedEntry(key.toInt()),
              u"1001|%1|%2|%3|1|4100|3|3|1234567.89|0.125|2500000||A1001003|甲<乙>&丙\nit's"_s.arg(
                  bwDateToStr(accountDate()).remove(u'-'), number, securityName(u"600001"_s)));
}

TEST_F(Editor, savesAnIncomeEntryWithoutItsHiddenFields)
{
    GatewayScript script;
    QVariant key;
    EditorRun run([&](TUnderwriteTradeEditForm &form) {
        // Everything filled first, then the type that hides it.
        form.edtFY->setText(u"9"_s);
        // The fee is read-only for a sale, the type the form opens with, but that stops only
        // typing; setting the texts from code still works.
        form.edtSL->setText(u"9"_s);
        form.cbJsfs->setValue(u"2"_s);
        form.cbBfzh->setValue(u"B881001001"_s);
        form.SetCounterparty(u"100001"_s);
        click(form.rdbKind5);
        chooseSecurity(form.cbZqdm, u"600002"_s);
        form.edtJE->setText(u"500"_s);
        script.clear();
        click(form.BBtnOK);
    });
    ASSERT_TRUE(NewUnderwriteTrade(key, u"1001"_s));
    ASSERT_EQ(script.paramsOf(u"UnderwriteTrade_Add"_s).size(), 1);
    // None of the values filled in before the type change gets through: fee and quantity are sent
    // as 0, settlement and own account empty, the counterparty as -1. The amount is kept because
    // its field stays visible.
    EXPECT_EQ(script.paramsOf(u"UnderwriteTrade_Add"_s)[0],
              u"<Param ywlb=\"4104\" ztbh=\"1001\" date=\"%1\" zqnm=\"%2\" zqmc=\"%3\" fy=\"0\" sl=\"0\" je=\"500\" "
              "cxs=\"1\" tj=\"3\" jsfs=\"\" bfzh=\"\" jyds=\"-1\" memo=\"\"/>"_s.arg(
                  bwDateToStr(accountDate()), securityNumber(u"600002"_s), securityName(u"600002"_s)));
}

TEST_F(Editor, aRefusedSaveShowsTheServicesReasonAndKeepsEveryInput)
{
    // Signed in before the dialog opens, so the editor belongs to the clerk from the start.
    signInAs(u"clerk"_s);
    MsgBoxRecorder boxes;
    // A starting value that no save produces, to show at the end that a refused save leaves the
    // caller's key alone.
    QVariant key = 42;
    const int before = entryCount();
    EditorRun run([&](TUnderwriteTradeEditForm &form) {
        EXPECT_EQ(form.cbZT->Value(), u"1001"_s);
        chooseSecurity(form.cbZqdm, u"600003"_s);
        form.edtJE->setText(u"88"_s);
        form.edtSL->setText(u"7"_s);
        form.memNote->setText(u"留着"_s);
        // The grant goes while the dialog is open: the service is the guard.
        execSql(u"DELETE FROM book_grants WHERE vc_user = 'clerk' AND l_ztbh = 1001"_s);
        click(form.BBtnOK);
        EXPECT_EQ(boxes.calls(), (QList<MsgBoxCall>{{u"用户“clerk”没有账套1001的权限"_s, u"提示"_s, 48}}));
        EXPECT_TRUE(form.isVisible());
        // From here on every field the user filled in is compared, so that nothing has to be
        // entered again after a refusal.
        EXPECT_EQ(form.edtJE->Value(), TCurrencyEdit::ParseText(u"88"_s));
        EXPECT_EQ(form.edtSL->Value(), TCurrencyEdit::ParseText(u"7"_s));
        EXPECT_EQ(form.cbZqdm->Value(), securityNumber(u"600003"_s));
        EXPECT_EQ(form.edtZqmc->text(), securityName(u"600003"_s));
        EXPECT_EQ(form.memNote->Text(), u"留着"_s);
        EXPECT_EQ(form.GetBusinessType(), 4101);
        click(form.BBtnCancel);
    });
    EXPECT_FALSE(NewUnderwriteTrade(key, u"1001"_s));
    EXPECT_EQ(key, QVariant(42));
    EXPECT_EQ(entryCount(), before);
}

TEST_F(Editor, aSaveThatFailsSilentlyStaysOpenWithoutAMessage)
{
    GatewayScript script;
    // The service fails without giving a reason, so the form has no text to show; the dialog
    // staying open is the only sign.
    script.fail(u"UnderwriteTrade_Add"_s, QString());
    MsgBoxRecorder boxes;
    QVariant key;
    EditorRun run([&](TUnderwriteTradeEditForm &form) {
        chooseSecurity(form.cbZqdm, u"600003"_s);
        form.edtJE->setText(u"88"_s);
        click(form.BBtnOK);
        EXPECT_TRUE(form.isVisible());
        click(form.BBtnCancel);
    });
    EXPECT_FALSE(NewUnderwriteTrade(key, u"1001"_s));
    EXPECT_TRUE(boxes.calls().isEmpty());
}

TEST_F(Editor, aSuccessfulAddWithKeyZeroIsASuccess)
{
    GatewayScript script;
    // Answers 0 and leaves the result unset. Only a negative answer counts as a failure, so 0 has
    // to be taken as a valid key.
    script.answer(u"UnderwriteTrade_Add"_s, [](const QString &, QVariant &, QString &) { return 0; });
    QVariant key;
    EditorRun run([&](TUnderwriteTradeEditForm &form) {
        chooseSecurity(form.cbZqdm, u"600003"_s);
        form.edtJE->setText(u"1"_s);
        click(form.BBtnOK);
    });
    EXPECT_TRUE(NewUnderwriteTrade(key, u"1001"_s));
    // The caller receives a real 0, not an empty value, and must therefore decide by the returned
    // bool and not by the key.
    EXPECT_EQ(key, QVariant(0));
}

TEST_F(Editor, loadsAStoredEntryWithItsTypeFirstAndSavesItUnchanged)
{
    const QString number = securityNumber(u"600004"_s);
    // Added before the script is created, so this call does not appear among the recorded ones.
    const int id = addEntry(entryParams(u"4100"_s, number));
    const QString stored = storedEntry(id);
    GatewayScript script;
    MsgBoxRecorder boxes;
    EditorRun run([&](TUnderwriteTradeEditForm &form) {
        EXPECT_EQ(form.windowTitle(), u"编辑－承分销业务"_s);
        EXPECT_EQ(form.cbZT->EntryID(), 1);
        EXPECT_EQ(form.ID(), QVariant(id));
        EXPECT_TRUE(form.rdbKind1->isChecked());
        EXPECT_EQ(form.cbZT->Value(), u"1001"_s);
        EXPECT_EQ(form.dtpDate->Date(), accountDate());
        EXPECT_EQ(form.cbZqdm->Value(), number);
        EXPECT_EQ(form.edtZqmc->text(), securityName(u"600004"_s));
        // The fee is loaded after the type, because applying a type's rule can reset the fee box.
        EXPECT_EQ(form.edtFY->Value(), TCurrencyEdit::ParseText(u"0.125"_s));
        EXPECT_EQ(form.edtFY->Text(), u"0.125"_s); // every stored digit
        EXPECT_EQ(form.edtSL->Value(), TCurrencyEdit::ParseText(u"300"_s));
        EXPECT_EQ(form.edtJE->Text(), u"1,234,567.89"_s);
        EXPECT_EQ(form.cbCxs->Text(), u"2 分销商"_s);
        EXPECT_EQ(form.cbTj->Text(), u"3 网下"_s);
        EXPECT_EQ(form.cbJsfs->Text(), u"见款付券"_s);
        EXPECT_EQ(form.CounterpartyID(), u"100001"_s);
        // The entry carries only the party's number; the name is looked up while loading.
        EXPECT_EQ(form.edtJYDS->Text(), partyName(u"100001"_s));
        EXPECT_EQ(form.cbBfzh->Value(), u"B881001001"_s);
        EXPECT_EQ(form.memNote->Text(), u"第一行\n第二行"_s);
        // Through every field and out again, nothing typed.
        for (int i = 0; i < 20; ++i)
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        script.clear();
        click(form.BBtnOK);
    });
    ASSERT_TRUE(EditUnderwriteTrade(id));
    EXPECT_TRUE(boxes.calls().isEmpty());
    ASSERT_EQ(script.paramsOf(u"UnderwriteTrade_Edit"_s).size(), 1);
    // Tabbing makes every box format its text again, yet the values sent are those stored: no
    // separators, no added decimals. The security's name is sent although the entry was added
    // without it, and the revision is the one that came with the entry.
    EXPECT_EQ(script.paramsOf(u"UnderwriteTrade_Edit"_s)[0],
              u"<Param id=\"%1\" ywlb=\"4100\" ztbh=\"1001\" date=\"%2\" zqnm=\"%3\" zqmc=\"%4\" fy=\"0.125\" "
              "sl=\"300\" je=\"1234567.89\" cxs=\"2\" tj=\"3\" jsfs=\"2\" bfzh=\"B881001001\" jyds=\"100001\" "
              "memo=\"第一行&#10;第二行\" revision=\"0\"/>"_s.arg(id)
                  .arg(bwDateToStr(accountDate()), number, securityName(u"600004"_s)));
    EXPECT_EQ(storedEntry(id), stored);
}

// The services allow 400 characters; 𠮷 is one character of two UTF-16 units. Opened and
// saved without a change, such a memo is stored as it was, not cut to 400 units.
TEST_F(Editor, aStoredMemoOfFourHundredCharactersIsShownAndSavedWhole)
{
    // 300 characters of two units and 100 of one make 400 characters but 700 UTF-16 units, so a
    // limit counted in units would cut the text.
    const QString memo = QString(u"𠮷"_s).repeated(300) + QString(u"备"_s).repeated(100);
    const QString number = securityNumber(u"600004"_s);
    const int id = addEntry(entryParams(u"4100"_s, number).replace(u"memo=\"第一行&#10;第二行\""_s, u"memo=\"%1\""_s.arg(memo)));
    const QString stored = storedEntry(id);
    // Makes sure that the store took the memo whole; otherwise a cut made on adding would look
    // like one made by the editor.
    ASSERT_TRUE(stored.contains(memo));
    MsgBoxRecorder boxes;
    EditorRun run([&](TUnderwriteTradeEditForm &form) {
        EXPECT_EQ(form.memNote->Text(), memo);
        click(form.BBtnOK);
    });
    ASSERT_TRUE(EditUnderwriteTrade(id));
    EXPECT_TRUE(boxes.calls().isEmpty());
    EXPECT_EQ(storedEntry(id), stored);
}

TEST_F(Editor, aChangeAnotherDeskSavedMeanwhileIsNotOverwrittenAndEveryInputStays)
{
    const QString number = securityNumber(u"600004"_s);
    const int id = addEntry(entryParams(u"4100"_s, number));
    GatewayScript script;
    MsgBoxRecorder boxes;
    // User and time of the other desk's change, filled in the handler and compared after the
    // dialog has closed.
    std::pair<QString, QString> change;
    EditorRun run([&](TUnderwriteTradeEditForm &form) {
        chooseSecurity(form.cbZqdm, u"600003"_s);
        form.edtJE->setText(u"777"_s);
        form.edtSL->setText(u"9"_s);
        form.memNote->setText(u"本机的修改"_s);
        // Another desk opens the same entry, changes it and saves first.
        signInAs(u"clerk"_s);
        QVariant result;
        QString error;
        // Goes straight to the service, as another desk would. Its revision 0 is still the stored
        // one, so this edit is accepted, and from then on the 0 held by the open dialog is out of
        // date.
        ASSERT_GE(BussinessMethod(u"UnderwriteTrade_Edit"_s,
                                  entryParams(u"4100"_s, number, u"revision=\"0\""_s)
                                      .replace(u"<Param "_s, u"<Param id=\"%1\" "_s.arg(id))
                                      .replace(u"第一行&#10;第二行"_s, u"另一处的修改"_s),
                                  result, error),
                  0)
            << error.toStdString();
        change = lastChange(id);
        // Back to the first user, so that the refused save is that user's and not a second one by
        // the clerk.
        signInAs(u"admin"_s);

        click(form.BBtnOK);
        // The message names the user and the time of the other change, so the time has to come
        // from the stored change and cannot be written out here.
        EXPECT_EQ(boxes.calls(),
                  (QList<MsgBoxCall>{{u"承分销业务条目“%1”在打开后已由用户“clerk”于%2修改，本次修改没有保存；"
                                      "请重新打开该条目后再修改"_s.arg(id)
                                          .arg(change.second),
                                      u"提示"_s, 48}}));
        EXPECT_TRUE(form.isVisible());
        EXPECT_EQ(form.cbZqdm->Value(), securityNumber(u"600003"_s));
        EXPECT_EQ(form.edtZqmc->text(), securityName(u"600003"_s));
        EXPECT_EQ(form.edtJE->Value(), TCurrencyEdit::ParseText(u"777"_s));
        EXPECT_EQ(form.edtSL->Value(), TCurrencyEdit::ParseText(u"9"_s));
        EXPECT_EQ(form.memNote->Text(), u"本机的修改"_s);
        EXPECT_EQ(form.GetBusinessType(), 4100);
        click(form.BBtnCancel);
    });
    EXPECT_FALSE(EditUnderwriteTrade(id));
    EXPECT_EQ(run.editors(), 1);
    EXPECT_EQ(change.first, u"clerk"_s);
    // The same user and time as before OK was clicked: the refused save left no trace.
    EXPECT_EQ(lastChange(id), change);
    EXPECT_TRUE(storedEntry(id).endsWith(u"|另一处的修改"_s)) << storedEntry(id).toStdString();
    // The editor sent the revision it had loaded, last.
    const QList<QString> edits = script.paramsOf(u"UnderwriteTrade_Edit"_s);
    // The clerk's direct call is recorded too and comes first; the editor's own is the second.
    ASSERT_EQ(edits.size(), 2);
    EXPECT_TRUE(edits[1].endsWith(u"memo=\"本机的修改\" revision=\"0\"/>"_s)) << edits[1].toStdString();
}

TEST_F(Editor, loadsASaleWithItsStoredChannelEditable)
{
    // The stored channel 1 differs from the 3 that a sale presets, so a preset applied after
    // loading would be noticed.
    const int id = addEntry(entryParams(u"4101"_s, securityNumber(u"600004"_s)).replace(u"tj=\"3\""_s, u"tj=\"1\""_s));
    EditorRun run([&](TUnderwriteTradeEditForm &form) {
        EXPECT_EQ(form.cbTj->Text(), u"1 上交所"_s);
        EXPECT_FALSE(form.cbTj->ReadOnly());
        EXPECT_EQ(form.edtFY->Value(), TCurrencyEdit::ParseText(u"0.125"_s)); // the stored fee comes after the rule
        click(form.BBtnCancel);
    });
    GatewayScript script;
    EXPECT_FALSE(EditUnderwriteTrade(id));
    EXPECT_TRUE(script.paramsOf(u"UnderwriteTrade_Edit"_s).isEmpty());
    // Opening and cancelling loads the entry exactly once and writes nothing.
    EXPECT_EQ(script.paramsOf(u"UnderwriteTrade_Item"_s), QList<QString>{u"<Param id=\"%1\"/>"_s.arg(id)});
}

TEST_F(Editor, viewsAnEntryReadOnlyWithoutOK)
{
    const int id = addEntry(entryParams(u"4100"_s, securityNumber(u"600004"_s)));
    GatewayScript script;
    EditorRun run([&](TUnderwriteTradeEditForm &form) {
        EXPECT_EQ(form.windowTitle(), u"查看－承分销业务"_s);
        EXPECT_EQ(form.LabelTitle->text(), u"查看－承分销业务"_s);
        EXPECT_EQ(form.cbZT->EntryID(), 0);
        EXPECT_FALSE(form.BBtnOK->isVisible());
        EXPECT_FALSE(form.gpbKind->isEnabled());
        EXPECT_EQ(ControlColor(form.gpbKind), kPaleBlue);
        // A field added to the form has to be added to this list, or its view mode goes unchecked.
        const QList<QWidget *> fields = {form.cbZT,    form.dtpDate, form.cbZqdm, form.edtZqmc, form.edtFY,
                                         form.edtSL,   form.edtJE,   form.cbCxs,  form.cbTj,    form.cbJsfs,
                                         form.edtJYDS, form.cbBfzh,  form.memNote};
        for (QWidget *field : fields) {
            EXPECT_TRUE(ReadOnlyProperty(field)) << field->objectName().toStdString();
            EXPECT_EQ(ControlColor(field), kPaleBlue) << field->objectName().toStdString();
            EXPECT_FALSE(TabStop(field)) << field->objectName().toStdString();
        }
        EXPECT_EQ(form.edtJE->Value(), TCurrencyEdit::ParseText(u"1234567.89"_s));
        // A rule applied in view mode leaves channel and fee locked.
        form.ApplyBusinessType(form.rdbKind2);
        // The sale's rule would free the channel in the other modes; here the view mode has to
        // win.
        EXPECT_TRUE(form.cbTj->ReadOnly());
        EXPECT_TRUE(form.edtFY->isReadOnly());
        form.ApplyBusinessType(form.rdbKind1);
        // Type 4100 allows a fee, so this is the rule that would otherwise unlock the box.
        EXPECT_TRUE(form.edtFY->isReadOnly());
        // The picker cannot be reached.
        click(form.edtJYDS->Button());
        // The keyboard way to the picker has to be closed as well as the button. That no dialog
        // opened is checked after the call, through run.others().
        QTest::keyClick(form.edtJYDS->Edit(), Qt::Key_Down, Qt::AltModifier);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
        EXPECT_FALSE(form.isVisible());
    });
    EXPECT_FALSE(ViewUnderwriteTrade(id));
    EXPECT_EQ(run.editors(), 1);
    EXPECT_EQ(run.others(), 0);
    EXPECT_TRUE(script.paramsOf(u"UnderwriteTrade_Edit"_s).isEmpty());
}

TEST_F(Editor, aLoadFailureWithAReasonShowsItAndNoDialog)
{
    GatewayScript script;
    script.fail(u"UnderwriteTrade_Item"_s, u"承分销业务条目“5”不存在"_s);
    MsgBoxRecorder boxes;
    // The handler does nothing because no editor should appear; the run is there to count them.
    EditorRun run([](TUnderwriteTradeEditForm &) {});
    EXPECT_FALSE(EditUnderwriteTrade(5));
    EXPECT_FALSE(ViewUnderwriteTrade(5));
    EXPECT_EQ(run.editors(), 0);
    const MsgBoxCall shown{u"承分销业务条目“5”不存在"_s, u"提示"_s, 48};
    // One message for editing and one for viewing, both in the service's own words.
    EXPECT_EQ(boxes.calls(), (QList<MsgBoxCall>{shown, shown}));
}

TEST_F(Editor, aLoadFailureWithoutAReasonOpensTheDefaults)
{
    GatewayScript script;
    script.fail(u"UnderwriteTrade_Item"_s, QString());
    MsgBoxRecorder boxes;
    EditorRun run([](TUnderwriteTradeEditForm &form) {
        // The id is held although nothing could be loaded, while the other fields show what a new
        // entry would.
        EXPECT_EQ(form.ID(), QVariant(5));
        EXPECT_EQ(form.GetBusinessType(), 4101);
        EXPECT_EQ(form.cbZqdm->ItemIndex(), -1);
        click(form.BBtnCancel);
    });
    EXPECT_FALSE(EditUnderwriteTrade(5));
    EXPECT_EQ(run.editors(), 1);
    EXPECT_TRUE(boxes.calls().isEmpty());
}

TEST_F(Editor, aRecordThatCannotBeReadPassesItsErrorToTheCaller)
{
    const int id = addEntry(entryParams(u"4100"_s, securityNumber(u"600004"_s)));
    GatewayScript script;
    // The stored entry, its business type Null.
    QVariant stored;
    QString error;
    // Lets the real service answer once, so the rowset altered below has the real format.
    script.restore(u"UnderwriteTrade_Item"_s);
    ASSERT_GE(BussinessMethod(u"UnderwriteTrade_Item"_s, u"<Param id=\"%1\"/>"_s.arg(id), stored, error), 0);
    QByteArray rowset = stored.toByteArray();
    // In this XML format a missing attribute means Null, so removing it empties the business type
    // of the row.
    rowset.replace(" l_ywlb='4100'", "");
    // Had the text not matched, the replacement would have done nothing and the test would run on
    // an intact entry.
    ASSERT_FALSE(rowset.contains("l_ywlb='4100'"));
    script.answer(u"UnderwriteTrade_Item"_s, [rowset](const QString &, QVariant &result, QString &) {
        result = rowset;
        return 1;
    });
    EditorRun run([](TUnderwriteTradeEditForm &) {});
    // The error must leave EditUnderwriteTrade() unhandled, so the caller decides what to show;
    // the count after it proves that no editor had opened by then.
    EXPECT_THROW(EditUnderwriteTrade(id), DataError);
    EXPECT_EQ(run.editors(), 0);
}

} // namespace
