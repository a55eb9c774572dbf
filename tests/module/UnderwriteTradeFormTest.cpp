/*
 * Runs a real TUnderwriteTradeForm and checks which gateway calls it makes, in what order and with
 * what text, and what its grid, pickers, commands and messages then show. A GatewayScript records
 * the calls and can replace a service's answer or make it fail; services left unscripted still
 * answer with data. Where a script is created decides what it sees: before the form it also
 * captures the creation calls, after it just what a later action causes. MsgBoxRecorder and
 * ScopedModalRun do the same for message boxes and modal dialogs, so no test waits for a user. The
 * helpers at the top read the form's own dataset, whose current row decides the text a column
 * reports.
 */
#include "UnderwriteFormFixture.h"

#include "DataSet.h"
#include "DisplayFormat.h"
#include "Recordset.h"
#include "RowsetXml.h"
#include "Variant.h"
#include "TAction.h"
#include "TActionList.h"
#include "TColumnEh.h"
#include "TDBGridColumnsEh.h"
#include "TDBGridEh.h"
#include "TDataSource.h"
#include "BussinessMethod.h"
#include "CurrentAccountBook.h"
#include "GatewayScript.h"
#include "HostMessageEvent.h"
#include "TbwComboBook.h"
#include "XmlToRecordSet.h"
#include "TbwComboBoxValue.h"
#include "TbwvDateTimePicker.h"
#include "bwDateToStr.h"
#include "bwExecModal.h"
#include "bwMsgBox.h"
#include "Base_ListFrame.h"
#include "ziVoduzuzazaDaradForm.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDialog>
#include <QImage>
#include <QLabel>
#include <QTest>

#include <algorithm>
#include <memory>
#include <utility>
#include <vector>

using namespace Qt::StringLiterals;

namespace {

// Field names are matched without regard to case, so L_ID and l_id find the same column. An
// unknown field yields nullptr, and the callers below dereference the result at once, so they must
// name a field the grid has.
TColumnEh *column(TUnderwriteTradeForm &form, QStringView field)
{
    TDBGridColumnsEh &columns = form.ListFrameUnderwriteTrade()->DBGridEh1->Columns();
    for (int i = 0; i < columns.Count(); ++i) {
        if (columns.Items(i)->FieldName().compare(field, Qt::CaseInsensitive) == 0)
            return columns.Items(i);
    }
    return nullptr;
}

// This is the form's live dataset, not a copy: moving its cursor changes the form's current row
// too.
DataSet &list(TUnderwriteTradeForm &form)
{
    return *form.adoUnderwriteTrade();
}

// Needs an open list with a current row, because it reads the key wherever the cursor stands.
int currentKey(TUnderwriteTradeForm &form)
{
    return list(form).fieldByName(u"L_ID")->asInteger();
}

// Two rows, keys 7 and 8, whose code columns all differ, so a label taken from the wrong row
// cannot pass. Row 7 has the counterparty "-1", meaning none. The amount -1234.5 in row 8
// exercises sign, thousands separator and padding at once. Each call returns a fresh list, so a
// test may alter a row without affecting the others.
QList<ListRow> sampleRows()
{
    return {
        {7, {2024, 3, 1}, u"600001"_s, u"甲债券"_s, 1, 1, 4104, 3, 1, 1500000, 0, 0, u"-1"_s, u""_s, u""_s},
        {8,
         {2024, 3, 2},
         u"000002"_s,
         u"乙股票"_s,
         2,
         3,
         4101,
         2,
         4,
         -1234.5,
         12.3,
         1000,
         u"-1"_s,
         u"B01"_s,
         u"备注"_s},
    };
}

// The display text of a column in the row whose key is `id`.
QString shown(TUnderwriteTradeForm &form, QStringView field, int id)
{
    // The cursor has to move first, since DisplayText() takes no row and reports the current one.
    // A missing key is recorded with EXPECT rather than ASSERT because googletest's ASSERT macros
    // work only in functions returning void; the helper then still returns a text, and the key in
    // the message tells which row was absent.
    DataSet &ds = list(form);
    EXPECT_TRUE(ds.locate(u"L_ID"_s, id, false)) << id;
    return column(form, field)->DisplayText();
}

bool enabled(TAction *action)
{
    // Update() first, so that Enabled() reflects the present book and list and not the state at
    // some earlier update.
    action->Update();
    return action->Enabled();
}

} // namespace

// googletest finds this through argument-dependent lookup, so it has to stay in the namespace of
// GatewayCall; moved into the unnamed namespace above it could be passed over, and a failed
// comparison would print the calls less readably.
void PrintTo(const GatewayCall &call, std::ostream *os)
{
    *os << call.service.toStdString() << " " << call.params.toStdString();
}

using UnderwriteTradeForm = UnderwriteFormFixture;

TEST_F(UnderwriteTradeForm, createsInOrderWithTheExactParameterTexts)
{
    GatewayScript script;
    TUnderwriteTradeForm form;
    const DateTime day = accountDate();
    const QString ksrq = bwDateToStr(day.addMonths(-1));
    const QString jsrq = bwDateToStr(day);

    QList<GatewayCall> direct;
    // Date requests are left out of the comparison, so their number and position are not fixed by
    // this test; every other call is.
    for (const GatewayCall &call : script.calls()) {
        if (call.service != u"GetDatabaseDate"_s)
            direct << call;
    }
    // The book selector loads its books with the form's components, before creation runs.
    const QList<GatewayCall> expected = {
        {u"UserBook_List"_s, u"<Param BookType=\"用户账套\"/>"_s},
        {u"Dictionary_Items"_s, u"<Param name=\"交易市场\"/>"_s},
        {u"GetJyds_List"_s, u"<Param lb=\"1\"/>"_s},
        {u"Stock_Version"_s, u"<Param/>"_s},
        {u"Stock_List"_s, u"<param ZQLB=\"\" SCLB=\"\"/>"_s},
        {u"UnderwriteTrade_List"_s, u"<Param fundid=\"1001\" ksrq=\"%1\" jsrq=\"%2\" zqnm=\"\"/>"_s.arg(ksrq, jsrq)},
        {u"UnderwriteTrade_AccountCode_List"_s, u"<param FundID=\"1001\"/>"_s},
        {u"Stock_List"_s, u"<param ZQLB=\"\" SCLB=\"\"/>"_s},
        {u"GetJyds_List"_s, u"<Param dsbh=\"\" lb=\"1\"/>"_s},
    };
    // The whole sequence is compared, so an extra, missing or swapped call fails. The two
    // GetJyds_List requests differ in text: the later one also carries an empty dsbh. Other tests
    // rely on that difference to tell whether creation reached its last step.
    EXPECT_EQ(direct, expected);

    // What the steps leave behind.
    EXPECT_EQ(form.windowTitle(), u"承分销业务"_s);
    EXPECT_EQ(form.ListFrameUnderwriteTrade()->LookField(), u"L_ID"_s);
    EXPECT_TRUE(form.ListFrameUnderwriteTrade()->SortEnabled());
    EXPECT_EQ(form.dtpBegin()->Date(), day.addMonths(-1));
    EXPECT_EQ(form.dtpEnd()->Date(), day);
    // The end must be a bare date; a time of day taken over from the clock would make it differ
    // from the account date.
    EXPECT_FALSE(form.dtpEnd()->Date().hasTime());
    ASSERT_TRUE(list(form).active());
    EXPECT_GT(list(form).recordCount(), 0);
    EXPECT_EQ(list(form).sort(), u"d_rq"_s);
    ASSERT_NE(form.StockList(), nullptr);
    ASSERT_NE(form.CounterpartyList(), nullptr);
    ASSERT_NE(form.AccountCodeList(), nullptr);
    EXPECT_GT(form.StockList()->recordCount(), 1000);
    // One value per security, so the selector holds no additional entry of its own, such as a
    // blank one.
    EXPECT_EQ(form.cbZqdm()->Values().size(), form.StockList()->recordCount());
    EXPECT_EQ(form.cbZqdm()->ReserveItems(), form.cbZqdm()->Items());
    EXPECT_EQ(form.cbZqdm()->ReserveValues(), form.cbZqdm()->Values());
}

TEST_F(UnderwriteTradeForm, showsCodesAsLabelsAndAmountsFormatted)
{
    // A counterparty of the demo data, by its number.
    QVariant result;
    QString error;
    // Asked before the script exists and taken from the first record, so the test depends on no
    // particular counterparty in the data, just on there being one.
    ASSERT_GE(BussinessMethod(u"GetJyds_List"_s, u"<Param lb=\"1\"/>"_s, result, error), 0);
    RecordsetPtr parties;
    ASSERT_TRUE(XmlToRecordSet(result.toString(), parties));
    const QString number = Variant::toText(parties->value(u"vc_dsbh"));
    const QString name = Variant::toText(parties->value(u"vc_name"));

    QList<ListRow> rows = sampleRows();
    // Replaces the made-up "B01" of row 8 with a number the counterparty list knows; otherwise the
    // column would have no name to find.
    rows[1].counterparty = number;
    GatewayScript script;
    // The handler captures rows by reference, so rows has to outlive every call the form makes.
    // Returning 0 reports success; the tests treat negative results as failure.
    script.answer(u"UnderwriteTrade_List"_s, [&](const QString &, QVariant &answer, QString &) {
        answer = listAnswer(rows);
        return 0;
    });
    TUnderwriteTradeForm form;
    EXPECT_EQ(shown(form, u"l_ywlb", 7), u"确认承销收益"_s);
    EXPECT_EQ(shown(form, u"l_ywlb", 8), u"分销卖出"_s);
    EXPECT_EQ(shown(form, u"l_jsfs", 8), u"纯券过户"_s);
    EXPECT_EQ(shown(form, u"l_jsfs", 7), u"见券付款"_s);
    EXPECT_EQ(shown(form, u"l_cxs", 8), u"副主承销商"_s);
    EXPECT_EQ(shown(form, u"l_tj", 7), u"网下"_s);
    EXPECT_EQ(shown(form, u"l_sclb", 8), u"深圳"_s);
    EXPECT_EQ(shown(form, u"vc_jyds", 8), name);
    // Amounts and fees get thousands separators and are filled up to two decimals: 1500000 becomes
    // 1,500,000.00 and 12.3 becomes 12.30. Two is a minimum, not a rounding;
    // listsEveryStoredDigitOfAmountFeeAndQuantity covers longer fractions.
    EXPECT_EQ(shown(form, u"en_je", 7), u"1,500,000.00"_s);
    EXPECT_EQ(shown(form, u"en_je", 8), u"-1,234.50"_s);
    EXPECT_EQ(shown(form, u"en_fy", 8), u"12.30"_s);
    EXPECT_EQ(shown(form, u"d_rq", 8), u"2024-03-02"_s);
    // Label columns are left-aligned; their titles stay centred.
    EXPECT_EQ(column(form, u"l_ywlb")->Alignment(), Qt::AlignLeft);
    EXPECT_EQ(column(form, u"l_ywlb")->Title()->Alignment(), Qt::AlignHCenter);
    EXPECT_EQ(column(form, u"en_je")->Title()->Caption(), u"金额"_s);
}

// Two conditions meet here: the grant of the selected book and whether the list is loaded. Grant 1
// opens add, edit and import, grant 2 opens delete, and the first three commands of the frame also
// need the loaded list.
TEST_F(UnderwriteTradeForm, enablesCommandsByTheSelectedBooksGrantAndTheList)
{
    // Two books: 1001 may only be written, 1002 only deleted from.
    GatewayScript script;
    script.answer(u"UserBook_List"_s, [&](const QString &, QVariant &answer, QString &) {
        RecordsetBuilder b({{u"l_ztbh"_s, FieldType::Integer},
                            {u"vc_ztmc"_s, FieldType::Text, 40},
                            {u"l_grant"_s, FieldType::Integer}});
        for (const auto &[book, grant] : {std::pair{1001, 1}, std::pair{1002, 2}}) {
            b.addRow();
            b.setInt(0, book);
            b.setText(1, u"成长基金"_s);
            b.setInt(2, grant);
        }
        // The rows go out as XML text because that is the shape in which the form receives a
        // service's answer and parses it.
        answer = QString::fromUtf8(RowsetXml::write(*b.build()));
        return 0;
    });
    bool failList = true;
    script.answer(u"UnderwriteTrade_List"_s, [&](const QString &, QVariant &answer, QString &) {
        // failList is captured by reference, so clearing it later changes the next answer without
        // a new handler. The failure sets no error text, which is why the test can expect no
        // message boxes at the end.
        if (failList)
            return -1;
        answer = listAnswer(sampleRows());
        return 0;
    });
    MsgBoxRecorder boxes;
    TUnderwriteTradeForm form;
    TBaseListFrame *frame = form.ListFrameUnderwriteTrade();
    // A lambda rather than a stored result, because every check needs the actions updated afresh.
    // The order is add, edit, delete, import.
    const auto commands = [&] {
        return std::vector<bool>{enabled(frame->acAdd), enabled(frame->acEdit), enabled(frame->acDel),
                                 enabled(form.acImp_Excel())};
    };
    // Not loaded: only the import follows the grant.
    EXPECT_EQ(form.SelectedBookGrant(), 1);
    EXPECT_EQ(commands(), (std::vector<bool>{false, false, false, true}));
    failList = false;
    // Calls the book selector's change handler without changing the book, which is enough to
    // request the list again, this time successfully.
    form.cbZTChange(form.cbZT());
    EXPECT_EQ(commands(), (std::vector<bool>{true, true, false, true}));
    ASSERT_TRUE(form.cbZT()->SelectBook(u"1002"_s));
    EXPECT_EQ(form.SelectedBookGrant(), 2);
    EXPECT_EQ(commands(), (std::vector<bool>{false, false, true, false}));
    EXPECT_TRUE(boxes.calls().isEmpty());
}

TEST_F(UnderwriteTradeForm, selectsTheHostsBookOnTheHostMessage)
{
    TUnderwriteTradeForm form;
    EXPECT_EQ(form.cbZT()->Value(), u"1001"_s);
    // Created after the form, so the counts below cover the messages alone and not the loading at
    // creation.
    GatewayScript script;
    // Setting the host's book does not move the form by itself; the selector follows when the
    // right message arrives.
    SetCurrentAccountBook(u"1002"_s);

    // Same event type but with 1 where the accepted message carries 9999: the form has to ignore
    // it, changing neither the book nor making a call.
    HostMessageEvent other(HostMessageEvent::BookChanged, 1, 0);
    QCoreApplication::sendEvent(&form, &other);
    EXPECT_EQ(form.cbZT()->Value(), u"1001"_s);
    EXPECT_TRUE(script.calls().isEmpty());

    HostMessageEvent select(HostMessageEvent::BookChanged, 9999, 0);
    QCoreApplication::sendEvent(&form, &select);
    EXPECT_EQ(form.cbZT()->Value(), u"1002"_s);
    ASSERT_EQ(script.paramsOf(u"UnderwriteTrade_List"_s).size(), 1);
    EXPECT_TRUE(script.paramsOf(u"UnderwriteTrade_List"_s)[0].startsWith(u"<Param fundid=\"1002\" "_s));
    EXPECT_EQ(script.paramsOf(u"UnderwriteTrade_AccountCode_List"_s), QList<QString>{u"<param FundID=\"1002\"/>"_s});
    // The list now holds book 1002's entries.
    QVariant result;
    QString error;
    // Repeats the form's own request text, so the expected rows come from the same book and date
    // range without the test knowing the data.
    ASSERT_GE(BussinessMethod(u"UnderwriteTrade_List"_s, script.paramsOf(u"UnderwriteTrade_List"_s)[0], result, error),
              0);
    RecordsetPtr expected;
    ASSERT_TRUE(XmlToRecordSet(result.toString(), expected));
    ASSERT_TRUE(list(form).active());
    EXPECT_EQ(list(form).recordCount(), expected->recordCount());
    EXPECT_TRUE(list(form).locate(u"L_ID"_s, expected->value(u"L_ID"), false));
}

// Each block has its own form, script and recorder, destroyed at the closing brace, so a scripted
// failure cannot leak into the next case. Scripts name a service, not a single call: failing
// Stock_List hits both the selector's lookup and the form's own request, hence two messages.
TEST_F(UnderwriteTradeForm, showsEachFailureAndKeepsWhatItHad)
{
    {
        // Securities fail at creation: their own lookup's message, then the form's, and
        // the counterparties are never asked for.
        GatewayScript script;
        script.fail(u"Stock_List"_s, u"证券服务不可用"_s);
        MsgBoxRecorder boxes;
        TUnderwriteTradeForm form;
        const QList<MsgBoxCall> expected = {
            {u"证券服务不可用"_s, u"获取证券列表"_s, 48},
            {u"证券服务不可用"_s, u"承分销业务"_s, 48},
        };
        EXPECT_EQ(boxes.calls(), expected);
        EXPECT_EQ(form.StockList(), nullptr);
        EXPECT_EQ(form.CounterpartyList(), nullptr);
        // Looks for the text with the empty dsbh, since the lookup's earlier request to the same
        // service is still made.
        EXPECT_FALSE(script.paramsOf(u"GetJyds_List"_s).contains(u"<Param dsbh=\"\" lb=\"1\"/>"_s));
        EXPECT_TRUE(list(form).active()); // the list itself loaded
    }
    {
        GatewayScript script;
        script.fail(u"GetJyds_List"_s, u"对手服务不可用"_s);
        MsgBoxRecorder boxes;
        TUnderwriteTradeForm form;
        const QList<MsgBoxCall> expected = {
            {u"对手服务不可用"_s, u"获取交易对手"_s, 48},
            {u"对手服务不可用"_s, u"承分销业务"_s, 48},
        };
        // The mirror case: securities were fetched before the counterparties failed, so
        // StockList() stays filled.
        EXPECT_EQ(boxes.calls(), expected);
        // No names to show; only "no counterparty" shows, as an empty cell.
        EXPECT_EQ(column(form, u"vc_jyds")->KeyList(), QStringList{u"-1"_s});
        // KeyList and PickList match by position, so the key "-1" stands for the empty text.
        EXPECT_EQ(column(form, u"vc_jyds")->PickList(), QStringList{QString()});
        EXPECT_EQ(form.CounterpartyList(), nullptr);
        EXPECT_NE(form.StockList(), nullptr);
    }
    {
        // Empty error texts show nothing.
        GatewayScript script;
        script.fail(u"GetJyds_List"_s, QString());
        script.fail(u"Stock_List"_s, QString());
        script.fail(u"UnderwriteTrade_List"_s, QString());
        script.fail(u"UnderwriteTrade_AccountCode_List"_s, QString());
        MsgBoxRecorder boxes;
        TUnderwriteTradeForm form;
        EXPECT_TRUE(boxes.calls().isEmpty());
        EXPECT_FALSE(list(form).active());
        // Stock_List fails here as well, yet the counterparties are requested. In the first block,
        // where the failure carried a text, creation stopped before this call.
        EXPECT_TRUE(script.paramsOf(u"GetJyds_List"_s).contains(u"<Param dsbh=\"\" lb=\"1\"/>"_s));
    }
    {
        // Later failures of the list and the account codes keep the former content.
        TUnderwriteTradeForm form;
        const qsizetype rows = list(form).recordCount();
        // Kept from before the failure, so the last check can tell whether the form swapped or
        // dropped its account codes.
        const RecordsetPtr accounts = form.AccountCodeList();
        ASSERT_GT(rows, 0);
        ASSERT_NE(accounts, nullptr);
        GatewayScript script;
        script.fail(u"UnderwriteTrade_List"_s, u"列表服务不可用"_s);
        script.fail(u"UnderwriteTrade_AccountCode_List"_s, u"账号服务不可用"_s);
        MsgBoxRecorder boxes;
        form.cbZTChange(form.cbZT());
        const QList<MsgBoxCall> expected = {
            {u"列表服务不可用"_s, u"获取承分销业务列表"_s, 48},
            {u"账号服务不可用"_s, u"获取本方账号信息"_s, 48},
        };
        // The order shows that a failed list does not stop the request for the account codes. Each
        // failure is reported once here, unlike the doubled messages at creation.
        EXPECT_EQ(boxes.calls(), expected);
        EXPECT_EQ(list(form).recordCount(), rows);
        EXPECT_EQ(form.AccountCodeList(), accounts);
    }
}

TEST_F(UnderwriteTradeForm, startsTheRangeOneCalendarMonthBeforeTheAccountDate)
{
    // Must precede the form, which takes its range from the account date while it is created. One
    // month before 31 March would be 31 February, so the day falls back to the month's last, the
    // 29th in the leap year 2024.
    setAccountDate({2024, 3, 31});
    GatewayScript script;
    TUnderwriteTradeForm form;
    EXPECT_EQ(form.dtpBegin()->Date(), DateTime::fromDate({2024, 2, 29}));
    EXPECT_EQ(form.dtpEnd()->Date(), DateTime::fromDate({2024, 3, 31}));
    EXPECT_EQ(script.paramsOf(u"UnderwriteTrade_List"_s),
              QList<QString>{u"<Param fundid=\"1001\" ksrq=\"2024-02-29\" jsrq=\"2024-03-31\" zqnm=\"\"/>"_s});
}

TEST_F(UnderwriteTradeForm, reloadsOnAFilterChangeAndKeepsTheCurrentKey)
{
    TUnderwriteTradeForm form;
    DataSet &ds = list(form);
    ASSERT_GT(ds.recordCount(), 3);
    // Not the first row, so a reload that simply went back to the top would be noticed.
    ds.setRecNo(3);
    const int key = currentKey(form);
    const DateTime entryDay(ds.fieldByName(u"d_rq")->value().value<DateTime>());

    GatewayScript script;
    // A user's change of the begin date to 60 days earlier.
    form.dtpBegin()->setDate(form.dtpBegin()->Date().addDays(-60));
    // Setting the date makes no request by itself; the handler is called by hand to stand for the
    // user's change. The count of exactly one below would catch a reload from both.
    form.dtpBegin()->OnChange(form.dtpBegin());
    ASSERT_EQ(script.paramsOf(u"UnderwriteTrade_List"_s).size(), 1);
    EXPECT_TRUE(script.paramsOf(u"UnderwriteTrade_List"_s)[0].contains(
        u"ksrq=\"%1\""_s.arg(bwDateToStr(form.dtpBegin()->Date()))));
    // The wider range can bring in earlier entries and shift the row's position, so the key is
    // compared and not the record number.
    EXPECT_EQ(currentKey(form), key);

    // Narrowed to one security: the row stays current when it is still listed.
    RecordsetPtr stocks = form.StockList()->clone();
    // The filter goes on a clone, so the form's own securities stay complete. Code and market are
    // combined, and the check below makes sure that the pair names a single security.
    stocks->setFilter(u"vc_zqdm='%1' and l_sclb=%2"_s.arg(ds.fieldByName(u"vc_zqdm")->asString(),
                                                          ds.fieldByName(u"l_sclb")->asString()));
    ASSERT_EQ(stocks->recordCount(), 1);
    const QString security = Variant::toText(stocks->value(u"l_zqnm"));
    const QString code = ds.fieldByName(u"vc_zqdm")->asString();
    form.cbZqdm()->setValue(security);
    form.cbZqdm()->OnChange(form.cbZqdm());
    EXPECT_TRUE(script.paramsOf(u"UnderwriteTrade_List"_s).last().endsWith(u"zqnm=\"%1\"/>"_s.arg(security)));
    EXPECT_EQ(currentKey(form), key);
    EXPECT_GE(ds.recordCount(), 1);
    for (ds.first(); !ds.eof(); ds.next())
        EXPECT_EQ(ds.fieldByName(u"vc_zqdm")->asString(), code);
    // The loop above left the cursor past the last row; this returns to the entry and proves that
    // it is listed before the next step drops it.
    ASSERT_TRUE(ds.locate(u"L_ID"_s, key, false));
    // An end date before the entry drops it: the list reloads without it.
    form.dtpEnd()->setDate(entryDay.addDays(-1));
    form.dtpEnd()->OnChange(form.dtpEnd());
    EXPECT_FALSE(ds.locate(u"L_ID"_s, key, false));
}

TEST_F(UnderwriteTradeForm, anEntryWithoutCounterpartyShowsAnEmptyCell)
{
    GatewayScript script;
    script.answer(u"UnderwriteTrade_List"_s, [&](const QString &, QVariant &answer, QString &) {
        answer = listAnswer(sampleRows());
        return 0;
    });
    TUnderwriteTradeForm form;
    // Guards the test's premise: if the sample row were given a real counterparty, the empty cell
    // below would mean something else.
    EXPECT_EQ(sampleRows()[0].counterparty, u"-1"_s);
    EXPECT_EQ(shown(form, u"vc_jyds", 7), QString());
    const int col = column(form, u"vc_jyds")->Index();
    // Model row 0 is entry 7, because the list sorts by date and 1 March comes before 2 March.
    // Reading the model as well checks the cell the grid paints, not just the column's text.
    EXPECT_EQ(form.ListFrameUnderwriteTrade()->DBGridEh1->model()->index(0, col).data().toString(), QString());
}

TEST_F(UnderwriteTradeForm, listsEveryStoredDigitOfAmountFeeAndQuantity)
{
    // Through the real services: what the editor saved, as the list shows it.
    QVariant result;
    QString error;
    // A positive result is the new entry's key. The entry is dated on the account date, the last
    // day of the form's default range, so the form created afterwards lists it.
    const int id = BussinessMethod(
        u"UnderwriteTrade_Add"_s,
        uR"(<Param ywlb="4100" ztbh="1001" date="%1" zqnm="1" zqmc="" fy="0.003" sl="1234567.891" je="999999999999.9899" cxs="1" tj="3" jsfs="1" bfzh="" jyds="-1" memo=""/>)"_s
            .arg(bwDateToStr(accountDate())),
        result, error);
    ASSERT_GT(id, 0) << error.toStdString();
    TUnderwriteTradeForm form;
    // Rounding to two decimals would show 999,999,999,999.99 for the amount and 0.00 for the fee.
    // The quantity keeps its decimals too but gets no thousands separators.
    EXPECT_EQ(shown(form, u"en_je", id), u"999,999,999,999.9899"_s);
    EXPECT_EQ(shown(form, u"en_fy", id), u"0.003"_s);
    EXPECT_EQ(shown(form, u"l_sl", id), u"1234567.891"_s);
    const int col = column(form, u"en_je")->Index();
    // recNo() counts from 1 and model rows from 0. The cursor still stands on the new entry, where
    // the last shown() call put it.
    const int row = int(list(form).recNo()) - 1;
    EXPECT_EQ(form.ListFrameUnderwriteTrade()->DBGridEh1->model()->index(row, col).data().toString(),
              u"999,999,999,999.9899"_s);
}

TEST_F(UnderwriteTradeForm, theInstructionsLinkIsBlueUnderlinedUnderAHandAndOpensOnAClick)
{
    GatewayScript script;
    TUnderwriteTradeForm form;
    QLabel *link = form.findChild<QLabel *>(u"Label2"_s);
    ASSERT_NE(link, nullptr);
    EXPECT_EQ(link->text(), u"Excel导入说明"_s);
    EXPECT_TRUE(link->font().underline());
    EXPECT_EQ(link->palette().color(QPalette::WindowText), QColor(0x00, 0x00, 0xFF));
    EXPECT_EQ(link->cursor().shape(), Qt::PointingHandCursor);
    // Drawn so: blue ink, and an underline row of it below the text.
    form.show();
    const QImage image = link->grab().toImage();
    int blueRows = 0;
    int widestRow = 0;
    for (int y = 0; y < image.height(); ++y) {
        int blue = 0;
        for (int x = 0; x < image.width(); ++x) {
            const QColor c = image.pixelColor(x, y);
            // The limits are loose so that antialiased pixels, which mix the ink with the
            // background, still count as blue.
            blue += c.blue() > 180 && c.red() < 120 && c.green() < 120;
        }
        blueRows += blue > 0;
        widestRow = std::max(widestRow, blue);
    }
    EXPECT_GT(blueRows, 3);
    // Rows through the letters have gaps between strokes, while an underline runs the length of
    // the text. A row at least 80 percent blue, such as 80 of 100 pixels, therefore points to the
    // underline.
    EXPECT_GE(widestRow, link->fontMetrics().horizontalAdvance(link->text()) * 8 / 10);

    // Has to be in place before the click, as it answers the modal dialog, which would otherwise
    // hold the test until somebody closed it.
    ScopedModalRun memo([](QDialog &dialog) {
        EXPECT_EQ(dialog.windowTitle(), u"承分销业务导入接口说明"_s);
        return int(QDialog::Rejected);
    });
    QTest::mouseClick(link, Qt::LeftButton);
    EXPECT_EQ(memo.runs(), 1);
}

TEST_F(UnderwriteTradeForm, aTypedDateReloadsOnEnterOnlyWhenWhole)
{
    TUnderwriteTradeForm form;
    form.show();
    form.activateWindow();
    // Key events depend on focus, and the focus set below takes effect only in an active window.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&form));
    // Listed rows make Enter the frame's view key too; the picker takes it while typed into.
    ASSERT_GT(list(form).recordCount(), 0);
    // Updated by hand so that the view action is enabled before Enter is pressed; if it were not,
    // viewed could stay unchanged for the wrong reason.
    form.ListFrameUnderwriteTrade()->acOpen->Update();
    ASSERT_TRUE(form.ListFrameUnderwriteTrade()->acOpen->Enabled());
    int viewed = 0;
    form.ListFrameUnderwriteTrade()->setOnOpenNode([&](const QVariant &) {
        ++viewed;
        return false;
    });
    TbwvDateTimePicker *begin = form.dtpBegin();
    const DateTime before = begin->Date();
    begin->setFocus();
    // Not typing: Enter is the view key.
    QTest::keyClick(begin, Qt::Key_Return);
    EXPECT_EQ(viewed, 1);
    GatewayScript script;
    MsgBoxRecorder boxes;
    // Keystrokes reload nothing, an incomplete date not even on Enter: it is refused.
    QTest::keyClick(begin, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(begin, u"2024-1"_s);
    QTest::keyClick(begin, Qt::Key_Return);
    EXPECT_TRUE(script.paramsOf(u"UnderwriteTrade_List"_s).isEmpty());
    // The refused text does not reach the picker's value: Date() still gives the last whole date.
    EXPECT_EQ(begin->Date(), before);
    EXPECT_EQ(boxes.calls(), (QList<MsgBoxCall>{{u"“2024-1”不是有效的日期，请按20261231、2026-12-31或2026/12/31的格式输入"_s,
                                                  u"输入日期"_s, 48}}));
    // Still 1: the picker consumed Enter although it refused the date, so the entry was not opened
    // as well.
    EXPECT_EQ(viewed, 1);
    boxes.clear();
    // A whole date on Enter: one reload with it.
    QTest::keyClick(begin, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(begin, u"2023-12-20"_s);
    EXPECT_TRUE(script.paramsOf(u"UnderwriteTrade_List"_s).isEmpty());
    QTest::keyClick(begin, Qt::Key_Return);
    EXPECT_EQ(viewed, 1);
    EXPECT_EQ(script.paramsOf(u"UnderwriteTrade_List"_s),
              QList<QString>{u"<Param fundid=\"1001\" ksrq=\"2023-12-20\" jsrq=\"%1\" zqnm=\"\"/>"_s.arg(
                  bwDateToStr(accountDate()))});
}

TEST_F(UnderwriteTradeForm, datesTypedAfterTabReloadOncePerDateTaken)
{
    TUnderwriteTradeForm form;
    form.show();
    form.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&form));
    GatewayScript script;
    MsgBoxRecorder boxes;
    // Asked anew for each key, because Tab moves the focus and the widget holding it may be a
    // child inside a picker.
    const auto focused = [] { return QApplication::focusWidget(); };
    // From the book, Tab reaches the begin date: typing replaces it whole.
    form.cbZT()->setFocus();
    QTest::keyClick(focused(), Qt::Key_Tab);
    QTest::keyClicks(focused(), u"20231201"_s);
    EXPECT_TRUE(script.paramsOf(u"UnderwriteTrade_List"_s).isEmpty());
    // Leaving the picker takes the typed date just as Enter does, and causes the first of the two
    // reloads checked below.
    QTest::keyClick(focused(), Qt::Key_Tab);
    EXPECT_EQ(form.dtpBegin()->Date(), DateTime::fromDate({2023, 12, 1}));
    // Now on the end date: the slashes of another form.
    QTest::keyClicks(focused(), u"2023/12/31"_s);
    QTest::keyClick(focused(), Qt::Key_Return);
    EXPECT_EQ(form.dtpEnd()->Date(), DateTime::fromDate({2023, 12, 31}));
    // Two dates taken, two requests: the first pairs the new begin with the old end, the second
    // carries both new dates. The sixteen and more keystrokes in between add none.
    EXPECT_EQ(script.paramsOf(u"UnderwriteTrade_List"_s),
              (QList<QString>{u"<Param fundid=\"1001\" ksrq=\"2023-12-01\" jsrq=\"%1\" zqnm=\"\"/>"_s.arg(
                                  bwDateToStr(accountDate())),
                              u"<Param fundid=\"1001\" ksrq=\"2023-12-01\" jsrq=\"2023-12-31\" zqnm=\"\"/>"_s}));
    // Shift+Tab back into the begin date: a day that does not exist is refused, nothing reloads.
    script.clear();
    form.dtpEnd()->setFocus();
    QTest::keyClick(focused(), Qt::Key_Backtab);
    QTest::keyClicks(focused(), u"2023-11-31"_s);
    QTest::keyClick(focused(), Qt::Key_Backtab);
    // Polls while events are processed, since the message for a refused date on leaving need not
    // appear within the key press itself.
    QTRY_COMPARE(boxes.calls().size(), 1);
    EXPECT_EQ(boxes.calls(), (QList<MsgBoxCall>{{u"“2023-11-31”不是有效的日期，请按20261231、2026-12-31或2026/12/31的格式输入"_s,
                                                  u"输入日期"_s, 48}}));
    EXPECT_EQ(form.dtpBegin()->Date(), DateTime::fromDate({2023, 12, 1}));
    EXPECT_TRUE(script.paramsOf(u"UnderwriteTrade_List"_s).isEmpty());
    // After the refusal the focus is back in the begin date, on the picker or on a child of it, so
    // the user can correct the text.
    EXPECT_TRUE(form.dtpBegin()->isAncestorOf(focused()) || focused() == form.dtpBegin());
}
