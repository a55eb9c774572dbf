// The import's rules with no window: workbooks written here with libxlsxwriter (and
// the spreadsheet programs' fixtures) read by the real reader, a host that records
// what the import shows and answers its service calls.
#include "UnderwriteImport.h"
#include "UnderwriteImportCodes.h"

#include "ImportDigest.h"

#include "DateTime.h"
#include "Recordset.h"
#include "RowsetXml.h"
#include "Variant.h"
#include "GetLibProcAddress.h"
#include "ReadExcelFile.h"
#include "TestWorkbook.h"
#include "CaseName.h"

#include <QDate>
#include <QDateTime>
#include <QDir>
#include <QHash>
#include <QTemporaryDir>
#include <QTime>

#include <gtest/gtest.h>

#include <limits>
#include <pugixml.hpp>

#include <array>
#include <map>
#include <tuple>

using namespace Qt::StringLiterals;

// Failures show texts, not bytes.
void PrintTo(const QString &text, std::ostream *os)
{
    *os << '"' << text.toStdString() << '"';
}

void PrintTo(const QDate &date, std::ostream *os)
{
    *os << date.toString(Qt::ISODate).toStdString();
}

// The row is the sheet's own number, with the title row as 1, and the column counts from 0 for A,
// with -1 when the message names no column. A failure on cell J4 thus prints as "row 4, column 9".
void PrintTo(const UnderwriteImportFailure &f, std::ostream *os)
{
    *os << "{row " << f.row << ", column " << f.column << ": " << f.text.toStdString() << " | " << f.title.toStdString()
        << '}';
}

namespace {

// One message box as the import asked for it. The defaulted equality compares text, title and
// flags together, so a test can compare the whole list of messages and notices an extra, missing
// or reordered box as well as a changed word.
struct Shown
{
    QString text;
    QString title;
    int flags;

    bool operator==(const Shown &) const = default;
};

// Has to stand in the same namespace as Shown, because gtest finds PrintTo by argument-dependent
// lookup. Elsewhere it would be passed over and a failed comparison would print the raw bytes of
// the object.
void PrintTo(const Shown &m, std::ostream *os)
{
    *os << '{' << m.text.toStdString() << " | " << m.title.toStdString() << " | " << m.flags << '}';
}

struct ServiceCall
{
    QString service;
    QString params;
};

// Stands in for the screen: records messages, wait texts, progress and service calls,
// and answers the services the import calls.
class RecordingHost : public UnderwriteImportHost
{
public:
    // Answers come off the front of the queue, one for each box. With the queue empty the reply is
    // 1, which the import takes as consent, so a test that expects a refusal must queue a 2
    // beforehand.
    int MessageBox(const QString &text, const QString &title, int flags) override
    {
        messages.append({text, title, flags});
        return answers.isEmpty() ? 1 : answers.takeFirst();
    }
    void ShowWaitText(const QString &text) override { waitTexts.append(text); }
    // Each report is kept as a pair of done and total, in the order it came, so that
    // progressCountsTheDataRowsAFewTimes can check the first, the last and the direction between
    // them.
    void ShowProgress(qsizetype done, qsizetype total) override { progress.append({done, total}); }
    // Follows the services' convention: a negative result is a failure whose reason is in
    // errorText, and otherwise the result is the number of records. The call is recorded before it
    // is answered, so failed calls are counted too. Rows and error text are cleared first, so that
    // nothing left from an earlier call can pass for this answer.
    int CallService(const QString &service, const QString &params, RecordsetPtr &rows, QString &errorText) override
    {
        calls.append({service, params});
        rows.reset();
        errorText.clear();
        if (service == u"Stock_Info_Item") {
            if (stockInfoResult < 0) {
                errorText = stockInfoError;
                return stockInfoResult;
            }
            // Takes the text between the first pair of quotes as the internal number: <param
            // ItemID="5"/> split at the quotes gives 5 as section 1. It relies on ItemID being the
            // first attribute of the request.
            const int id = params.section(u'"', 1, 1).toInt();
            RecordsetBuilder b({{u"l_zqnm"_s, FieldType::Integer},
                                {u"l_sclb"_s, FieldType::Integer},
                                {u"l_zqlb"_s, FieldType::Integer},
                                {u"l_zqlbmx1"_s, FieldType::Integer}});
            // A number that stockInfo does not hold yields a recordset with the columns but no
            // record, and the result 0. That is a successful answer about an unknown security, not
            // a failure.
            if (const auto it = stockInfo.constFind(id); it != stockInfo.cend()) {
                b.addRow();
                b.setInt(0, id);
                for (int i = 0; i < 3; ++i)
                    b.setInt(i + 1, (*it)[std::size_t(i)]);
            }
            rows = b.build();
            return int(rows->recordCount());
        }
        if (service == u"UnderwriteTrade_IsImported") {
            // The error text is filled in even when the call succeeds, so a test that sets
            // serviceError and leaves serviceResult at 1 would hand the import a text along with a
            // good result.
            errorText = serviceError;
            if (serviceResult < 0)
                return serviceResult;
            RecordsetBuilder b({{u"L_ID"_s, FieldType::Integer}});
            // The records carry nothing but a running L_ID from 1, and the count returned is the
            // same as their number.
            for (int i = 0; i < existing; ++i) {
                b.addRow();
                b.setInt(0, i + 1);
            }
            rows = b.build();
            return existing;
        }
        if (service == u"UnderwriteTrade_Import_Check") {
            if (checkResult < 0) {
                errorText = serviceError;
                return checkResult;
            }
            RecordsetBuilder b({{u"l_item"_s, FieldType::Integer},
                                {u"vc_attribute"_s, FieldType::Text},
                                {u"vc_message"_s, FieldType::Text}});
            // Each refusal becomes one record. The item is its position in the request counted
            // from 1, and an empty attribute stands for a reason that belongs to no single column.
            for (const auto &[item, attribute, message] : refusals) {
                b.addRow();
                b.setInt(0, item);
                b.setText(1, attribute);
                b.setText(2, message);
            }
            rows = b.build();
            return int(refusals.size());
        }
        if (service == u"UnderwriteTrade_Batch_List") {
            if (batchesResult < 0) {
                errorText = serviceError;
                return batchesResult;
            }
            // A test that sets no batches gets a null recordset and the result 0, so the import
            // meets a successful call without rows and has to cope with that.
            rows = batches;
            return rows ? int(rows->recordCount()) : 0;
        }
        // Every service not named above ends here, UnderwriteTrade_Import among them. It gets
        // serviceResult and serviceError as they stand, and rows stays null.
        errorText = serviceError;
        return serviceResult;
    }

    // The names in the order of the calls, repeats included, so comparing the list checks the
    // sequence and the number of calls at once.
    QStringList services() const
    {
        QStringList names;
        for (const ServiceCall &c : calls)
            names << c.service;
        return names;
    }

    QList<Shown> messages;
    QList<int> answers;
    QStringList waitTexts;
    QList<std::pair<qsizetype, qsizetype>> progress;
    QList<ServiceCall> calls;
    // Stock_Info_Item: l_sclb, l_zqlb, l_zqlbmx1 by internal number.
    QHash<int, std::array<int, 3>> stockInfo;
    // Consulted for its sign alone: a negative value fails the call with stockInfoError, while any
    // other value is ignored and the number of records found is returned instead.
    int stockInfoResult = 0;
    QString stockInfoError;
    // The other services.
    int serviceResult = 1;
    // Shared by all the services except Stock_Info_Item, which has its own text. The check and the
    // batch list use it when their own results are negative, so one test can let the import fail
    // while the check that follows it succeeds.
    QString serviceError;
    int existing = 0;
    // UnderwriteTrade_Import_Check: item, attribute, reason.
    QList<std::tuple<int, QString, QString>> refusals;
    int checkResult = 0;
    // UnderwriteTrade_Batch_List.
    RecordsetPtr batches;
    int batchesResult = 0;
};

// The securities the lookups search, built anew on each call. The code a sheet gives is matched
// against the last text set here: number 6 is found by 2100001 although its vc_zqdm reads
// 2100001.IB, which InterbankByItsCode depends on.
RecordsetPtr stockList()
{
    RecordsetBuilder b({{u"l_zqnm"_s, FieldType::Integer},
                        {u"vc_zqdm"_s, FieldType::Text},
                        {u"vc_zqmc"_s, FieldType::Text},
                        {u"l_sclb"_s, FieldType::Integer},
                        {u"l_zqlb"_s, FieldType::Integer},
                        {u"vc_isin"_s, FieldType::Text},
                        {u"vc_scbm"_s, FieldType::Text}});
    struct S
    {
        int id;
        QString code;
        QString name;
        int market;
        int kind;
        QString userCode;
    };
    // The numbers in the first column are what the tests expect back as zqnm. Numbers 4 and 5
    // share market 52 but differ in kind, which gives the Beijing rule one security to stop and
    // one to let through. Adding a row also changes the count of 7 checked in
    // lookupsLeaveTheListsUnfiltered.
    const S rows[] = {
        {1, u"600000"_s, u"甲银行"_s, 1, 1, u"600000"_s},
        {2, u"000001"_s, u"乙银行"_s, 2, 1, u"000001"_s},
        {3, u"110227"_s, u"丙转债"_s, 1, 2, u"110227"_s},
        {4, u"810001"_s, u"北交定转01"_s, 52, 2, u"810001"_s},
        {5, u"830001"_s, u"丁科技北"_s, 52, 1, u"830001"_s},
        {6, u"2100001.IB"_s, u"戊中票"_s, 3, 2, u"2100001"_s},
        // The same code in another market.
        {7, u"600000"_s, u"甲银行深"_s, 2, 1, u"600000"_s},
    };
    for (const S &s : rows) {
        b.addRow();
        b.setInt(0, s.id);
        b.setText(1, s.code);
        b.setText(2, s.name);
        b.setInt(3, s.market);
        b.setInt(4, s.kind);
        b.setText(5, s.userCode);
    }
    return b.build();
}

// The apostrophe in the second name is deliberate: a lookup that put the name into a filter
// expression as it stands would end the quoted text after the O and fail to find 100002.
RecordsetPtr counterpartyList()
{
    RecordsetBuilder b({{u"vc_dsbh"_s, FieldType::Text}, {u"vc_name"_s, FieldType::Text}});
    for (const auto &[number, name] :
         {std::pair{u"100001"_s, u"嘉禾证券股份有限公司"_s}, std::pair{u"100002"_s, u"O'Neil & Sons"_s},
          std::pair{u"100003"_s, u"星河证券"_s}}) {
        b.addRow();
        b.setText(0, number);
        b.setText(1, name);
    }
    return b.build();
}

RecordsetPtr accountList()
{
    RecordsetBuilder b({{u"vc_zh"_s, FieldType::Text}, {u"vc_zhmc"_s, FieldType::Text}});
    for (const QString &account : {u"B881001001"_s, u"0899001001"_s}) {
        b.addRow();
        b.setText(0, account);
        b.setText(1, u"上海证券账户"_s);
    }
    return b.build();
}

// The order must follow the members of UnderwriteImportLookups: stocks, counterparties, own
// accounts. All three have the same type, so the compiler would accept a swap. Every call builds
// new recordsets, so a filter set on one test's lists cannot reach another test.
UnderwriteImportLookups lookups()
{
    return {stockList(), counterpartyList(), accountList()};
}

// A row that passes every check; `changes` set columns by position (0 is A).
TestRow row(const std::map<int, QVariant> &changes = {})
{
    // Fifteen cells for the columns A to O. Column A holds the occurrence date and B, the arrival
    // date, is empty, so the plain row makes exactly one item. Code 600000 with market 上海 leads to
    // security 1, and the market matters, since security 7 has the same code.
    TestRow r = {QDate(2024, 3, 1),
                 QVariant(),
                 u"600000"_s,
                 u"甲银行"_s,
                 u"上海"_s,
                 u"主承销商"_s,
                 u"承销缴款"_s,
                 u"上交所"_s,
                 u"见券付款"_s,
                 1000.0,
                 1.5,
                 100.0,
                 u"嘉禾证券股份有限公司"_s,
                 u"B881001001"_s,
                 u"备注"_s};
    for (const auto &[column, value] : changes)
        r[column] = value;
    return r;
}

// The invalid variant stands for an empty cell, which is different from an empty text or a zero.
QVariant none()
{
    return QVariant();
}

// Fetches the reader by name at run time, as an exported function. The result is null when the
// library or the function cannot be found, so it has to be checked before the call.
ReadExcelFileFunction reader()
{
    return GetLibProcAddressAs<ReadExcelFileFunction>(u"bwCommon.dll"_s, u"ReadExcelFile"_s);
}

// Reports its own failure and then returns null. ADD_FAILURE does not end the test, so the caller
// must check the pointer before using it, which the tests do with ASSERT_TRUE.
RecordsetPtr readWorkbook(const QString &file)
{
    const ReadExcelFileFunction read = reader();
    if (!read) {
        ADD_FAILURE() << "bwCommon.so's ReadExcelFile not found";
        return nullptr;
    }
    RecordsetPtr rows;
    QString error;
    // Success is the result 1 exactly; any other value is reported with the reader's error text.
    if (read(u"select * from [$A1:IU65535]"_s, file, false, rows, error) != 1) {
        ADD_FAILURE() << error.toStdString();
        return nullptr;
    }
    return rows;
}

using Item = std::map<std::string, std::string>;

// The items of a request, each attribute by name, checking the request's frame.
std::vector<Item> itemsOf(const QString &request)
{
    std::vector<Item> items;
    pugi::xml_document doc;
    // The request is converted first because pugixml is given bytes and their count. The Chinese
    // names take more bytes in UTF-8 than they have characters in the QString, so the length of
    // the QString would cut the document short.
    const QByteArray utf8 = request.toUtf8();
    if (!doc.load_buffer(utf8.constData(), size_t(utf8.size()))) {
        ADD_FAILURE() << "not XML: " << request.toStdString();
        return items;
    }
    // Keeps the order of the items in the request, which the date tests rely on. A document
    // without a Param element gives an empty vector and no failure, so tests that need items have
    // to check the size.
    for (pugi::xml_node item : doc.child("Param").children("Item")) {
        Item attributes;
        for (pugi::xml_attribute a : item.attributes())
            attributes[a.name()] = a.value();
        items.push_back(attributes);
    }
    return items;
}

// Reduces a request to what the date rule decides. A missing ywlb or date makes at() throw, which
// gtest reports as a failure of the running test instead of comparing an empty text.
std::vector<std::pair<std::string, std::string>> typesAndDates(const QString &request)
{
    std::vector<std::pair<std::string, std::string>> out;
    for (const Item &item : itemsOf(request))
        out.emplace_back(item.at("ywlb"), item.at("date"));
    return out;
}

// gtest makes a new fixture for each test, so the recorded calls, the prepared answers and the
// lists start afresh every time and the tests can run in any order.
class UnderwriteImportTest : public ::testing::Test
{
protected:
    // Writes `sheet` as a workbook of the test's own and reads it as the screen does;
    // null, with a failure, when either cannot be done.
    RecordsetPtr workbookOf(const QList<TestRow> &sheet, bool emptySheetFirst = false)
    {
        const QString file = m_workbooks.write(sheet, emptySheetFirst);
        return file.isEmpty() ? nullptr : readWorkbook(file);
    }

    // Writes the title row and `rows`, reads them as the screen does, builds the request.
    UnderwriteImportRequest build(const QList<TestRow> &rows,
                                  UnderwriteImport::Checking checking = UnderwriteImport::Checking::StopAtFirst)
    {
        // The title row takes sheet row 1, so the row at index n of the list is sheet row n + 2.
        // That is why a single bad row is reported as row 2 throughout.
        RecordsetPtr workbook = workbookOf(ImportSheet(rows));
        if (!workbook)
            return {};
        // Each call makes a new import but keeps the fixture's host and lists. Answers an import
        // remembers end with it, while messages and calls add up in the host, so a test that
        // builds twice clears them in between.
        UnderwriteImport import(host, m_lookups);
        return import.BuildRequest(*workbook, u"1001"_s, checking);
    }

    TestWorkbookFolder m_workbooks;
    RecordingHost host;
    UnderwriteImportLookups m_lookups = lookups();
};

// ---- the request -------------------------------------------------------------------

TEST_F(UnderwriteImportTest, smallFileGivesExactlyThisRequest)
{
    // The third row has both dates and so makes two items, the arrival on 20240306 as 4102 and
    // then the occurrence on 20240304 as 4105. With the skipped second row, four rows give 1 + 0 +
    // 2 + 1 = 4 items.
    const UnderwriteImportRequest request = build({
        row({{14, u"memo & <x> \"q\" 'a'"_s}}),
        // Both dates empty: skipped, wherever it stands.
        row({{0, none()}}),
        row({{0, QDate(2024, 3, 4)},
             {1, QDate(2024, 3, 6)},
             {2, u"000001"_s},
             {3, u"乙银行"_s},
             {4, u"深圳"_s},
             {5, u"副主承销商"_s},
             {6, u"承销手续费到账"_s},
             {7, none()},
             {8, u"纯券过户"_s},
             {9, 1234567.89},
             {10, none()},
             {11, none()},
             {12, u"O'Neil & Sons"_s},
             {13, none()},
             {14, none()}}),
        row({{0, none()}, {1, QDate(2024, 3, 7)}, {6, u"分销手续费支付"_s}, {9, 0.25}, {10, 0.0}, {11, 3e7}}),
    });
    ASSERT_TRUE(request.passed()) << request.failures.first().text.toStdString();
    EXPECT_EQ(request.items, 4);
    // The whole text is compared, so the order of the attributes is fixed as well. The apostrophe
    // in the memo stays as it is because the values stand in double quotes, and 3e7 must come out
    // as 30000000 without an exponent.
    EXPECT_EQ(request.text,
              u"<Param ztbh=\"1001\" >"
              "<Item date=\"20240301\" zqnm=\"1\" zqdm=\"600000\" zqmc=\"甲银行\" sclb=\"1\" cxs=\"1\" ywlb=\"4100\" "
              "tj=\"1\" "
              "jsfs=\"1\" je=\"1000\" fy=\"1.5\" sl=\"100\" jyds=\"100001\" bfzh=\"B881001001\" "
              "memo=\"memo &amp; &lt;x&gt; &quot;q&quot; 'a'\"/>"
              "<Item date=\"20240306\" zqnm=\"2\" zqdm=\"000001\" zqmc=\"乙银行\" sclb=\"2\" cxs=\"3\" ywlb=\"4102\" "
              "tj=\"3\" "
              "jsfs=\"4\" je=\"1234567.89\" fy=\"0\" sl=\"0\" jyds=\"100002\" bfzh=\"\" memo=\"\"/>"
              "<Item date=\"20240304\" zqnm=\"2\" zqdm=\"000001\" zqmc=\"乙银行\" sclb=\"2\" cxs=\"3\" ywlb=\"4105\" "
              "tj=\"3\" "
              "jsfs=\"4\" je=\"1234567.89\" fy=\"0\" sl=\"0\" jyds=\"100002\" bfzh=\"\" memo=\"\"/>"
              "<Item date=\"20240307\" zqnm=\"1\" zqdm=\"600000\" zqmc=\"甲银行\" sclb=\"1\" cxs=\"1\" ywlb=\"4103\" "
              "tj=\"1\" "
              "jsfs=\"1\" je=\"0.25\" fy=\"0\" sl=\"30000000\" jyds=\"100001\" bfzh=\"B881001001\" memo=\"备注\"/>"
              "</Param>"_s);
    EXPECT_TRUE(host.messages.isEmpty());
    EXPECT_TRUE(host.calls.isEmpty()) << "no service is called per row outside the Beijing rule";
}

TEST_F(UnderwriteImportTest, lookupsLeaveTheListsUnfiltered)
{
    // The result is of no interest here. The second row makes the import look up another
    // counterparty and account, so a filter or a position left behind by one lookup would show in
    // the lists afterwards.
    build({row(), row({{12, u"星河证券"_s}, {13, u"0899001001"_s}})});
    for (const RecordsetPtr &list : {m_lookups.stocks, m_lookups.counterparties, m_lookups.ownAccounts}) {
        EXPECT_EQ(list->filter(), QString());
        EXPECT_FALSE(list->eof());
    }
    EXPECT_EQ(m_lookups.stocks->recordCount(), 7);
}

TEST_F(UnderwriteImportTest, lookupsQuoteTheirValues)
{
    // The second and third values would each match a real row if they were pasted into a filter
    // unquoted: x' or vc_name='星河证券 would find 100003. Taken as plain text they match nothing, and
    // the answer is -1.
    UnderwriteImport import(host, m_lookups);
    EXPECT_EQ(import.GetCounterpartyNo(u"O'Neil & Sons"), u"100002"_s);
    EXPECT_EQ(import.GetCounterpartyNo(u"x' or vc_name='星河证券"), u"-1"_s);
    EXPECT_EQ(import.GetSecurityNo(u"600000' and l_sclb=1 and vc_isin='600000", u"1"), u"-1"_s);
    EXPECT_EQ(import.GetSecurityNo(u"600000", u"2"), u"7"_s) << "the market narrows the code";
    EXPECT_EQ(import.GetSecurityNo(u"600000", u"-1"), u"-1"_s);
    EXPECT_EQ(import.GetOwnAccount(u"b881001001"), u"B881001001"_s) << "the list's spelling is written";
    EXPECT_EQ(m_lookups.counterparties->filter(), QString());
    EXPECT_EQ(m_lookups.stocks->filter(), QString());
}

TEST_F(UnderwriteImportTest, listsThatAreNotLoadedGiveTheFallbacks)
{
    // The empty braces leave all three lists null. The fallbacks are those of a value that is not
    // found: -1 for a security or counterparty and an empty text for an account, so a missing list
    // cannot be told from a missing entry by the result.
    UnderwriteImport import(host, {});
    EXPECT_EQ(import.GetSecurityNo(u"600000", u"1"), u"-1"_s);
    EXPECT_EQ(import.GetCounterpartyNo(u"星河证券"), u"-1"_s);
    EXPECT_EQ(import.GetOwnAccount(u"B881001001"), QString());
}

// ---- the date rule ---------------------------------------------------------------------

struct DateCase
{
    const char *name;
    // The two date cells of the row: a goes to column A, the occurrence date, and b to column B,
    // the arrival date. An invalid variant leaves the cell empty.
    QVariant a;
    QVariant b;
    QString type;
    std::vector<std::pair<std::string, std::string>> items; // ywlb, date
};

class ImportDateRule : public UnderwriteImportTest, public ::testing::WithParamInterface<DateCase>
{};

TEST_P(ImportDateRule, givesItsItems)
{
    const DateCase &c = GetParam();
    // Only the dates and the type differ from the plain row, so any failure here comes from one of
    // those three cells.
    const UnderwriteImportRequest request = build({row({{0, c.a}, {1, c.b}, {6, c.type}})});
    ASSERT_TRUE(request.passed()) << request.failures.first().text.toStdString();
    EXPECT_EQ(typesAndDates(request.text), c.items);
    // The count is checked against the text, since request.items is kept apart from the items
    // written there.
    EXPECT_EQ(request.items, int(c.items.size()));
}

const QDate kA(2024, 1, 10);
const QDate kB(2024, 1, 20);

// A lone date keeps the type of the row whichever column it stands in. With both dates the arrival
// comes first with the row's type, and the occurrence follows with the type of
// SecondItemBusinessType: 4102 becomes 4105 and 4103 becomes 4106, while 4100 and 4105 stay the
// same. So FeeReceivedBoth gives 4102 on 20240120 and then 4105 on 20240110.
INSTANTIATE_TEST_SUITE_P(
    UnderwriteImport, ImportDateRule,
    ::testing::Values(
        DateCase{"FeeReceivedArrivalOnly", QVariant(), kB, u"承销手续费到账"_s, {{"4102", "20240120"}}},
        DateCase{"FeeReceivedOccurrenceOnly", kA, QVariant(), u"承销手续费到账"_s, {{"4102", "20240110"}}},
        DateCase{"FeeReceivedBoth", kA, kB, u"承销手续费到账"_s, {{"4102", "20240120"}, {"4105", "20240110"}}},
        DateCase{"FeePaidBoth", kA, kB, u"分销手续费支付"_s, {{"4103", "20240120"}, {"4106", "20240110"}}},
        DateCase{"PaymentBoth", kA, kB, u"承销缴款"_s, {{"4100", "20240120"}, {"4100", "20240110"}}},
        DateCase{"AccrualBoth", kA, kB, u"承销手续费收款挂账"_s, {{"4105", "20240120"}, {"4105", "20240110"}}},
        DateCase{"NeitherIsSkipped", QVariant(), QVariant(), u"承销缴款"_s, {}},
        DateCase{"TimeOfDayIsDropped",
                 QDateTime(QDate(2024, 2, 29), QTime(23, 59, 59)),
                 QVariant(),
                 u"承销缴款"_s,
                 {{"4100", "20240229"}}},
        DateCase{"DashedText", u"2014-03-03"_s, QVariant(), u"承销缴款"_s, {{"4100", "20140303"}}},
        DateCase{"SlashedTextWithBlanks", u" 2014/3/3 "_s, QVariant(), u"承销缴款"_s, {{"4100", "20140303"}}},
        DateCase{"ChineseText", u"2014年3月3日"_s, QVariant(), u"承销缴款"_s, {{"4100", "20140303"}}},
        DateCase{"TextWithTime", u"2014-03-03 10:30:00"_s, QVariant(), u"承销缴款"_s, {{"4100", "20140303"}}}),
    caseName);

// ---- rows that pass, and what their cells become ---------------------------------------

struct PassCase
{
    const char *name;
    std::map<int, QVariant> changes;
    // Attributes left out of the map are not compared, so each case names just those its changed
    // cells decide.
    std::map<std::string, std::string> expected; // attributes of the one item
};

class ImportCellRule : public UnderwriteImportTest, public ::testing::WithParamInterface<PassCase>
{};

TEST_P(ImportCellRule, givesItsItem)
{
    const PassCase &c = GetParam();
    const UnderwriteImportRequest request = build({row(c.changes)});
    ASSERT_TRUE(request.passed()) << request.failures.first().text.toStdString();
    // A default pugixml parse turns a raw line end inside an attribute into a blank, but keeps one
    // written as a character reference. MemoKeepsInnerBlanksAndLineEnds therefore passes only if
    // the request writes its line end as a reference.
    const std::vector<Item> items = itemsOf(request.text);
    ASSERT_EQ(items.size(), 1u);
    for (const auto &[attribute, value] : c.expected)
        EXPECT_EQ(items[0].at(attribute), value) << attribute;
    EXPECT_TRUE(host.messages.isEmpty());
}

// The fallbacks for values that are not listed differ by column: channel 3, settlement empty,
// counterparty -1, own account empty. None of them stops the row. host.stockInfo is empty in these
// cases, so for BeijingOtherKindOnExchange the service answers no record and the row still passes.
// NumbersWrittenPlainly uses 0.1 + 0.2, which as a double lies just above 0.3 and must come out as
// 0.3.
INSTANTIATE_TEST_SUITE_P(
    UnderwriteImport, ImportCellRule,
    ::testing::Values(
        PassCase{"EmptyChannelIsOffExchange", {{7, QVariant()}}, {{"tj", "3"}}},
        PassCase{"UnlistedChannelIsOffExchange", {{7, u"柜台"_s}}, {{"tj", "3"}}},
        PassCase{"ChannelsByLabel", {{7, u"深交所"_s}}, {{"tj", "2"}}},
        PassCase{"UnlistedSettlementIsEmpty", {{8, u"现金"_s}}, {{"jsfs", ""}}},
        PassCase{"EmptySettlementIsEmpty", {{8, QVariant()}}, {{"jsfs", ""}}},
        PassCase{"SettlementsByLabel", {{8, u"见款付券"_s}}, {{"jsfs", "2"}}},
        PassCase{"UnknownCounterpartyIsNone", {{12, u"无名证券"_s}}, {{"jyds", "-1"}}},
        PassCase{"EmptyCounterpartyIsNone", {{12, QVariant()}}, {{"jyds", "-1"}}},
        PassCase{"UnknownOwnAccountIsEmpty", {{13, u"X999"_s}}, {{"bfzh", ""}}},
        PassCase{"BlanksAndControlsAroundLabelsGo",
                 {{4, u"  上海\t"_s}, {5, u"\n主承销商 "_s}, {6, u" 承销缴款"_s}, {12, u" 星河证券 "_s}},
                 {{"sclb", "1"}, {"cxs", "1"}, {"ywlb", "4100"}, {"jyds", "100003"}}},
        PassCase{"EmptyFeeAndQuantityAreZero", {{10, QVariant()}, {11, QVariant()}}, {{"fy", "0"}, {"sl", "0"}}},
        PassCase{"NumbersWrittenPlainly",
                 {{9, 0.1 + 0.2}, {10, 1e-4}, {11, 123456789012.0}},
                 {{"je", "0.3"}, {"fy", "0.0001"}, {"sl", "123456789012"}}},
        PassCase{"AmountOfThreeDecimals", {{9, 0.003}}, {{"je", "0.003"}}},
        PassCase{"QuantityOfThreeDecimals", {{11, 1234567.891}}, {{"sl", "1234567.891"}}},
        PassCase{"TextsKeepEveryDigit",
                 {{9, u"999999999999.9899"_s}, {11, u"1234567.891"_s}},
                 {{"je", "999999999999.9899"}, {"sl", "1234567.891"}}},
        PassCase{"NumberCellsKeepEveryDigitOfFourDecimals",
                 {{9, 999999999999.9899}, {10, 123456789012.3456}, {11, 0.0003}},
                 {{"je", "999999999999.9899"}, {"fy", "123456789012.3456"}, {"sl", "0.0003"}}},
        PassCase{"NumericTextsConvert", {{9, u" 2500.5 "_s}, {10, u"3"_s}}, {{"je", "2500.5"}, {"fy", "3"}}},
        PassCase{"LargestAmountAndFee",
                 {{9, 999999999999.99}, {10, 999999999999.99}},
                 {{"je", "999999999999.99"}, {"fy", "999999999999.99"}}},
        PassCase{"CodeTypedAsNumber", {{2, 600000.0}}, {{"zqdm", "600000"}, {"zqnm", "1"}}},
        PassCase{"InterbankByItsCode",
                 {{2, u"2100001"_s}, {3, u"戊中票"_s}, {4, u"国内银行间"_s}},
                 {{"zqnm", "6"}, {"sclb", "3"}, {"zqdm", "2100001"}}},
        PassCase{"MemoKeepsInnerBlanksAndLineEnds", {{14, u" 第一行\n第二行 "_s}}, {{"memo", "第一行\n第二行"}}},
        PassCase{"BeijingDirectedOffExchange",
                 {{2, u"810001"_s}, {4, u"北交所"_s}, {7, u"网下"_s}},
                 {{"zqnm", "4"}, {"sclb", "52"}, {"tj", "3"}}},
        PassCase{"BeijingDirectedEmptyChannel",
                 {{2, u"810001"_s}, {4, u"北交所"_s}, {7, QVariant()}},
                 {{"zqnm", "4"}, {"tj", "3"}}},
        PassCase{"BeijingOtherKindOnExchange",
                 {{2, u"830001"_s}, {4, u"北交所"_s}, {7, u"上交所"_s}},
                 {{"zqnm", "5"}, {"tj", "1"}}}),
    caseName);

TEST_F(UnderwriteImportTest, onlyBeijingRowsOnAnExchangeAskForTheSecurity)
{
    // Of the three rows below, the first is not a Beijing row and the third goes off exchange, so
    // neither needs the security's details. The second does, and the number asked for is 5, the
    // internal number of 830001 and not its code.
    host.stockInfo = {{4, {52, 2, 4}}, {5, {52, 1, 1}}};
    const UnderwriteImportRequest request = build({
        row(),
        row({{2, u"830001"_s}, {4, u"北交所"_s}, {7, u"深交所"_s}}),
        row({{2, u"810001"_s}, {4, u"北交所"_s}, {7, u"网下"_s}}),
    });
    ASSERT_TRUE(request.passed());
    ASSERT_EQ(host.calls.size(), 1);
    EXPECT_EQ(host.calls[0].service, u"Stock_Info_Item"_s);
    EXPECT_EQ(host.calls[0].params, u"<param ItemID=\"5\"/>"_s);
}

TEST_F(UnderwriteImportTest, securityInfoFailureShowsItsTextAndTheRowPasses)
{
    // The service fails before it can say anything about 810001. With an answer this row would be
    // stopped, as in BeijingDirectedOnAnExchange; without one the rule cannot be applied, and the
    // row goes through after a message.
    host.stockInfoResult = -1;
    host.stockInfoError = u"证券信息服务不可用"_s;
    const UnderwriteImportRequest request = build({row({{2, u"810001"_s}, {4, u"北交所"_s}, {7, u"上交所"_s}})});
    EXPECT_TRUE(request.passed());
    EXPECT_EQ(request.items, 1);
    EXPECT_EQ(host.messages, (QList<Shown>{{u"证券信息服务不可用"_s, u"获取证券信息"_s, 48}}));

    host.messages.clear();
    host.stockInfoError.clear();
    EXPECT_TRUE(build({row({{2, u"810001"_s}, {4, u"北交所"_s}, {7, u"上交所"_s}})}).passed());
    EXPECT_TRUE(host.messages.isEmpty()) << "an empty error text shows nothing";
}

TEST_F(UnderwriteImportTest, bothPassesOfABeijingRowAskOnce)
{
    // The row has both dates and makes two items, so its cells are used twice. The answer to the
    // first question must serve the second pass too, or the list of services would hold the name
    // twice.
    host.stockInfo = {{5, {52, 1, 1}}};
    const UnderwriteImportRequest request =
        build({row({{0, kA}, {1, kB}, {2, u"830001"_s}, {4, u"北交所"_s}, {7, u"上交所"_s}})});
    ASSERT_TRUE(request.passed());
    EXPECT_EQ(request.items, 2);
    EXPECT_EQ(host.services(), (QStringList{u"Stock_Info_Item"_s}));
}

TEST_F(UnderwriteImportTest, eachSecurityIsAskedForOnceAndItsAnswerHoldsForEveryRow)
{
    host.stockInfo = {{4, {52, 2, 4}}, {5, {52, 1, 1}}};
    // The plain row is sheet row 2, the three rows of 830001 are rows 3 to 5, and the row of
    // 810001 added after them is row 6, the one named in the failure.
    QList<TestRow> rows{row()};
    for (int i = 0; i < 3; ++i)
        rows.append(row({{2, u"830001"_s}, {4, u"北交所"_s}, {7, u"上交所"_s}}));
    // The off-exchange-only security on an exchange stops the row, also the second time.
    rows.append(row({{2, u"810001"_s}, {4, u"北交所"_s}, {7, u"深交所"_s}}));
    const UnderwriteImportRequest first = build(rows);
    EXPECT_FALSE(first.passed());
    QStringList asked;
    for (const auto &call : host.calls) {
        if (call.service == u"Stock_Info_Item")
            asked << call.params;
    }
    // Three rows of security 5 lead to one question, and the order is that of first use in the
    // sheet.
    EXPECT_EQ(asked, (QStringList{u"<param ItemID=\"5\"/>"_s, u"<param ItemID=\"4\"/>"_s}));
    ASSERT_EQ(first.failures.size(), 1);
    EXPECT_EQ(first.failures[0].text, u"第6行[途径]列不正确，北交所目前只支持网下分销"_s);

    // A failed answer is not remembered: the next row asks again.
    host.calls.clear();
    // build makes a new import, so the answer remembered for security 5 in the first run is gone.
    // Two rows and two calls show that the failure was not kept, and both rows pass all the same.
    host.stockInfoResult = -1;
    host.stockInfoError = u"证券信息服务不可用"_s;
    EXPECT_TRUE(build({row({{2, u"830001"_s}, {4, u"北交所"_s}, {7, u"上交所"_s}}),
                       row({{2, u"830001"_s}, {4, u"北交所"_s}, {7, u"上交所"_s}})})
                    .passed());
    EXPECT_EQ(host.services(), (QStringList{u"Stock_Info_Item"_s, u"Stock_Info_Item"_s}));
}

// ---- rows that stop the import ----------------------------------------------------------

struct StopCase
{
    const char *name;
    QList<TestRow> rows; // after the title row
    UnderwriteImportFailure expected;
};

class ImportStop : public UnderwriteImportTest, public ::testing::WithParamInterface<StopCase>
{};

TEST_P(ImportStop, showsItsMessageAndSendsNothing)
{
    const StopCase &c = GetParam();
    // Both Beijing securities are answered in every case, so BeijingDirectedOnAnExchange is
    // stopped by the details of security 4 and not by a missing answer.
    host.stockInfo = {{4, {52, 2, 4}}, {5, {52, 1, 1}}};
    const UnderwriteImportRequest request = build(c.rows);
    ASSERT_EQ(request.failures.size(), 1);
    EXPECT_EQ(request.failures.first(), c.expected);
    EXPECT_EQ(host.messages, (QList<Shown>{{c.expected.text, c.expected.title, 48}}));
    // A second import is used on purpose: Send must refuse from the failures in the request alone,
    // without having built it. The loop looks for the import service by name because a Beijing
    // case has already left a Stock_Info_Item call in the list.
    UnderwriteImport import(host, m_lookups);
    EXPECT_FALSE(import.Send(request));
    for (const ServiceCall &call : host.calls)
        EXPECT_NE(call.service, u"UnderwriteTrade_Import"_s);
}

const QString kTitle = u"导入承分销数据"_s;

// A stop at sheet row `row` whose message names `column` (' ' for none).
UnderwriteImportFailure stop(int row, char column, const QString &text, const QString &title = kTitle)
{
    // Turns the column letter into the index the failure carries: J gives 9, since J minus A is 9.
    // A blank gives -1 for a message that names no column.
    return UnderwriteImportFailure{row, column == ' ' ? -1 : column - 'A', text, title};
}

// The cases also fix the order of the checks. The type comes before the empty cells, so
// BadTypeOnSheetRow5 names G although D is empty too, and among empty cells the leftmost is named.
// An unlisted market is reported under the code in column C, because no security can be found for
// it. With both dates bad the arrival in B is named, and a good arrival does not save a row whose
// occurrence is bad. Skipped rows count towards the row number, hence row 5 in
// SkippedRowsStillCount.
INSTANTIATE_TEST_SUITE_P(
    UnderwriteImport, ImportStop,
    ::testing::Values(
        StopCase{"UnlistedType", {row({{6, u"承销"_s}})}, stop(2, 'G', u"第2行[类型]列不正确，请先检查[类型]列内容"_s)},
        StopCase{"EmptyType", {row({{6, QVariant()}})}, stop(2, 'G', u"第2行[类型]列不正确，请先检查[类型]列内容"_s)},
        StopCase{"EmptyNameOnSheetRow5",
                 {row(), row(), row(), row({{3, QVariant()}})},
                 stop(5, 'D', u"第5行[证券名称]列为空，请检查[证券名称]"_s, u"校验是否为空"_s)},
        StopCase{"BadTypeOnSheetRow5",
                 {row(), row(), row(), row({{3, QVariant()}, {6, u"其他"_s}})},
                 stop(5, 'G', u"第5行[类型]列不正确，请先检查[类型]列内容"_s)},
        StopCase{"EmptyCode",
                 {row({{2, QVariant()}})},
                 stop(2, 'C', u"第2行[证券代码]列为空，请检查[证券代码]"_s, u"校验是否为空"_s)},
        StopCase{"EmptyMarket",
                 {row({{4, QVariant()}})},
                 stop(2, 'E', u"第2行[市场]列为空，请检查[市场]"_s, u"校验是否为空"_s)},
        StopCase{"EmptyRole",
                 {row({{5, QVariant()}})},
                 stop(2, 'F', u"第2行[承分销]列为空，请检查[承分销]"_s, u"校验是否为空"_s)},
        StopCase{"EmptyAmount",
                 {row({{9, QVariant()}})},
                 stop(2, 'J', u"第2行[金额]列为空，请检查[金额]"_s, u"校验是否为空"_s)},
        StopCase{"FirstEmptyColumnIsNamed",
                 {row({{9, QVariant()}, {3, QVariant()}})},
                 stop(2, 'D', u"第2行[证券名称]列为空，请检查[证券名称]"_s, u"校验是否为空"_s)},
        StopCase{
            "UnlistedMarket", {row({{4, u"香港"_s}})}, stop(2, 'C', u"第2行[证券代码]列不正确，请先维护[证券代码]"_s)},
        StopCase{"BlankInsideMarket",
                 {row({{4, u"上 海"_s}})},
                 stop(2, 'C', u"第2行[证券代码]列不正确，请先维护[证券代码]"_s)},
        StopCase{"IdeographicSpaceIsNoBlank",
                 {row({{4, u"\u3000上海"_s}})},
                 stop(2, 'C', u"第2行[证券代码]列不正确，请先维护[证券代码]"_s)},
        StopCase{"UnknownSecurity",
                 {row({{2, u"699999"_s}})},
                 stop(2, 'C', u"第2行[证券代码]列不正确，请先维护[证券代码]"_s)},
        StopCase{"SecurityOfAnotherMarket",
                 {row({{2, u"000001"_s}})},
                 stop(2, 'C', u"第2行[证券代码]列不正确，请先维护[证券代码]"_s)},
        StopCase{"UnlistedRole", {row({{5, u"承销商"_s}})}, stop(2, 'F', u"第2行[承分销]列不正确，请检查[承分销]列内容"_s)},
        StopCase{"ZeroAmount", {row({{9, 0.0}})}, stop(2, 'J', u"第2行[金额]列应大于0，请检查[金额]列内容"_s)},
        StopCase{"NegativeAmount", {row({{9, -100.0}})}, stop(2, 'J', u"第2行[金额]列应大于0，请检查[金额]列内容"_s)},
        StopCase{"AmountOfFiveDecimals",
                 {row({{9, 0.00004}})},
                 stop(2, 'J', u"第2行[金额]列的小数不能超过四位，请检查[金额]列内容"_s)},
        StopCase{"AmountTooLarge",
                 {row({{9, 1e12}})},
                 stop(2, 'J', u"第2行[金额]列不能超过999,999,999,999.99，请检查[金额]列内容"_s)},
        StopCase{"NegativeFee", {row({{10, -0.01}})}, stop(2, 'K', u"第2行[手续费]列不能小于0，请检查[手续费]列内容"_s)},
        StopCase{"FeeTooLarge",
                 {row({{10, 1e13}})},
                 stop(2, 'K', u"第2行[手续费]列不能超过999,999,999,999.99，请检查[手续费]列内容"_s)},
        StopCase{"FeeOfFiveDecimals",
                 {row({{10, u"0.12345"_s}})},
                 stop(2, 'K', u"第2行[手续费]列的小数不能超过四位，请检查[手续费]列内容"_s)},
        StopCase{"NegativeQuantity", {row({{11, -100.0}})}, stop(2, 'L', u"第2行[数量]列不能小于0，请检查[数量]列内容"_s)},
        StopCase{"QuantityTooLarge",
                 {row({{11, 1e12}})},
                 stop(2, 'L', u"第2行[数量]列不能超过999,999,999,999.99，请检查[数量]列内容"_s)},
        StopCase{"AmountInDollarHexadecimal", {row({{9, u"$10"_s}})}, stop(2, 'J', u"第2行：无法将文本类型的值“$10”转换为浮点数"_s)},
        StopCase{"FeeInCHexadecimal", {row({{10, u"0x10"_s}})}, stop(2, 'K', u"第2行：无法将文本类型的值“0x10”转换为浮点数"_s)},
        StopCase{"QuantityInDollarHexadecimal",
                 {row({{11, u"$100"_s}})},
                 stop(2, 'L', u"第2行：无法将文本类型的值“$100”转换为浮点数"_s)},
        StopCase{"AmountThatIsNoNumber", {row({{9, u"一千"_s}})}, stop(2, 'J', u"第2行：无法将文本类型的值“一千”转换为浮点数"_s)},
        StopCase{"QuantityThatIsNoNumber",
                 {row({{11, u"一百张"_s}})},
                 stop(2, 'L', u"第2行：无法将文本类型的值“一百张”转换为浮点数"_s)},
        StopCase{"BeijingDirectedOnAnExchange",
                 {row({{2, u"810001"_s}, {4, u"北交所"_s}, {7, u"上交所"_s}})},
                 stop(2, 'H', u"第2行[途径]列不正确，北交所目前只支持网下分销"_s)},
        StopCase{"OccurrenceDateNoDate",
                 {row({{0, u"2014-13-01"_s}})},
                 stop(2, 'A', u"第2行[发生日期]列不正确，请检查[发生日期]列内容"_s)},
        StopCase{"ArrivalDateNoDate",
                 {row({{0, QVariant()}, {1, u"下周一"_s}})},
                 stop(2, 'B', u"第2行[到账日期]列不正确，请检查[到账日期]列内容"_s)},
        StopCase{"ArrivalDateCheckedFirst",
                 {row({{0, u"坏日期"_s}, {1, u"也不是日期"_s}})},
                 stop(2, 'B', u"第2行[到账日期]列不正确，请检查[到账日期]列内容"_s)},
        StopCase{"OccurrenceDateOfSecondItem",
                 {row({{0, u"坏日期"_s}, {1, kB}})},
                 stop(2, 'A', u"第2行[发生日期]列不正确，请检查[发生日期]列内容"_s)},
        StopCase{"NumberInADateColumn",
                 {row({{0, 41706.0}})},
                 stop(2, 'A', u"第2行[发生日期]列不正确，请检查[发生日期]列内容"_s)},
        StopCase{"TimeOfDayAlone",
                 {row({{0, QTime(10, 30)}})},
                 stop(2, 'A', u"第2行[发生日期]列不正确，请检查[发生日期]列内容"_s)},
        StopCase{"SeventhRowAfterFiveGood",
                 {row(), row(), row(), row(), row(), row({{5, u"？"_s}})},
                 stop(7, 'F', u"第7行[承分销]列不正确，请检查[承分销]列内容"_s)},
        StopCase{"SkippedRowsStillCount",
                 {row(), row({{0, QVariant()}}), row({{0, QVariant()}}), row({{6, u"？"_s}})},
                 stop(5, 'G', u"第5行[类型]列不正确，请先检查[类型]列内容"_s)}),
    caseName);

TEST_F(UnderwriteImportTest, rowsWithTooFewColumnsStopWithTheReadersFailure)
{
    // Cutting after ten cells leaves A to J, all of them good, so the checks of those columns pass
    // and the first cell that cannot be read is the fee in K. That is index 10, which the message
    // counts as the eleventh column.
    QList<TestRow> sheet{ImportTitleRow().mid(0, 10), row().mid(0, 10)};
    RecordsetPtr workbook = workbookOf(sheet);
    ASSERT_TRUE(workbook);
    UnderwriteImport import(host, m_lookups);
    const UnderwriteImportRequest request =
        import.BuildRequest(*workbook, u"1001"_s, UnderwriteImport::Checking::StopAtFirst);
    EXPECT_EQ(request.failures,
              (QList<UnderwriteImportFailure>{stop(2, 'K', u"第2行：导入文件的数据只有10列，缺少第11列"_s)}));
    EXPECT_EQ(host.messages, (QList<Shown>{{u"第2行：导入文件的数据只有10列，缺少第11列"_s, kTitle, 48}}));
}

TEST_F(UnderwriteImportTest, everyRowCheckGoesOnPastTheFirstAndShowsNothing)
{
    // The nine rows are sheet rows 2 to 10. Rows 2, 4 and 10 pass and make one item each, and row
    // 6 is skipped for want of a date. Row 8 has a good occurrence date but a bad arrival, and
    // makes one failure and no item at all.
    const UnderwriteImportRequest request = build(
        {
            row(),
            row({{6, u"？"_s}}),
            row(),
            row({{3, QVariant()}}),
            row({{0, QVariant()}}),
            row({{9, -1.0}}),
            row({{0, kA}, {1, u"坏"_s}}),
            row({{9, u"abc"_s}}),
            row(),
        },
        UnderwriteImport::Checking::EveryRow);
    EXPECT_EQ(request.failures, (QList<UnderwriteImportFailure>{
                                    stop(3, 'G', u"第3行[类型]列不正确，请先检查[类型]列内容"_s),
                                    stop(5, 'D', u"第5行[证券名称]列为空，请检查[证券名称]"_s, u"校验是否为空"_s),
                                    stop(7, 'J', u"第7行[金额]列应大于0，请检查[金额]列内容"_s),
                                    stop(8, 'B', u"第8行[到账日期]列不正确，请检查[到账日期]列内容"_s),
                                    stop(9, 'J', u"第9行：无法将文本类型的值“abc”转换为浮点数"_s),
                                }));
    EXPECT_TRUE(host.messages.isEmpty());
    EXPECT_EQ(request.items, 3) << "the rows that pass still make their items";
    UnderwriteImport import(host, m_lookups);
    // A request with failures is not sent even though it holds three good items, so a file goes in
    // whole or not at all.
    EXPECT_FALSE(import.Send(request));
    EXPECT_TRUE(host.calls.isEmpty());
}

TEST_F(UnderwriteImportTest, theCheckAddsTheRowsOfTheItemsTheServiceRefusesInSheetOrder)
{
    RecordsetPtr workbook = workbookOf(ImportSheet({
        row(),                                   // row 2: item 1
        row({{6, u"？"_s}}),                     // row 3: the walk stops it, no item
        row({{1, kB}}),                          // row 4: items 2 and 3
        row({{0, QVariant()}}),                  // row 5: skipped
        row({{1, kB}, {14, u"两项都被拒绝"_s}}), // row 6: items 4 and 5
        row(),                                   // row 7: item 6
    }));
    ASSERT_TRUE(workbook);
    // The items are counted from 1 over the request, and itemRows leads back to the sheet: item 3
    // is itemRows[2], which is row 4. Items 4 and 5 both come from row 6, and just the first
    // reason is kept for that row. The attribute picks the column, memo giving O and zqmc giving
    // D, while item 6 has none and so names no column.
    host.refusals = {{3, u"memo"_s, u"备注不能超过400个字符"_s},
                     {4, u"zqmc"_s, u"证券名称不能超过100个字符"_s},
                     {5, u"memo"_s, u"备注不能超过400个字符"_s},
                     {6, QString(), u"证券内码“1”不存在"_s}};
    UnderwriteImport import(host, m_lookups);
    const UnderwriteImportRequest request = import.CheckRecords(*workbook, u"1001"_s);
    EXPECT_EQ(request.itemRows, (QList<int>{2, 4, 4, 6, 6, 7}));
    // Row 3 was stopped by the walk and the others by the service, yet they appear in one list by
    // row, so the two sources have to be merged and not appended.
    EXPECT_EQ(request.failures, (QList<UnderwriteImportFailure>{
                                    stop(3, 'G', u"第3行[类型]列不正确，请先检查[类型]列内容"_s),
                                    stop(4, 'O', u"第4行[备注]列不正确：备注不能超过400个字符"_s),
                                    stop(6, 'D', u"第6行[证券名称]列不正确：证券名称不能超过100个字符"_s),
                                    stop(7, ' ', u"第7行：证券内码“1”不存在"_s),
                                }));
    EXPECT_TRUE(host.messages.isEmpty());
    ASSERT_EQ(host.services(), QStringList{u"UnderwriteTrade_Import_Check"_s});
    EXPECT_EQ(itemsOf(host.calls[0].params).size(), 6u) << "the items of the rows the walk passed";

    // A check the service refuses whole is a failure of the file.
    host.checkResult = -1;
    host.serviceError = u"用户“reader”没有账套1001的写权限"_s;
    const UnderwriteImportRequest refused = import.CheckRecords(*workbook, u"1001"_s);
    EXPECT_EQ(refused.failures.last(), (UnderwriteImportFailure{0, -1, u"用户“reader”没有账套1001的写权限"_s, kTitle}));
}

TEST_F(UnderwriteImportTest, anImportTheServiceRefusesNamesTheRowOfTheFirstRefusedItem)
{
    RecordsetPtr workbook = workbookOf(ImportSheet({row(), row({{0, QVariant()}}), row({{1, kB}})}));
    ASSERT_TRUE(workbook);
    // Fails the import call alone: the check answers by checkResult, which stays 0, so Send can
    // ask it which item was refused. Row 2 makes item 1, row 3 is skipped and row 4 makes items 2
    // and 3, so the refusal of item 3 is shown as row 4.
    host.serviceResult = -1;
    host.serviceError = u"第3条导入数据（证券代码600000）不正确：备注不能超过400个字符，未导入任何数据"_s;
    host.refusals = {{3, u"memo"_s, u"备注不能超过400个字符"_s}};
    UnderwriteImport import(host, m_lookups);
    EXPECT_FALSE(import.Send(import.BuildRequest(*workbook, u"1001"_s, UnderwriteImport::Checking::StopAtFirst)));
    EXPECT_EQ(host.messages, (QList<Shown>{{u"第4行[备注]列不正确：备注不能超过400个字符"_s, kTitle, 48}}));

    // When the check finds nothing, the import's own text.
    host.messages.clear();
    host.refusals.clear();
    EXPECT_FALSE(import.Send(import.BuildRequest(*workbook, u"1001"_s, UnderwriteImport::Checking::StopAtFirst)));
    EXPECT_EQ(host.messages, (QList<Shown>{{host.serviceError, kTitle, 48}}));
}

// ---- whole runs --------------------------------------------------------------------------

TEST_F(UnderwriteImportTest, titleOnlyWorkbookSendsNothingAndEndsDone)
{
    RecordsetPtr workbook = workbookOf({ImportTitleRow()});
    ASSERT_TRUE(workbook);
    UnderwriteImport import(host, m_lookups);
    // The result is false because nothing was sent, yet the closing wait text still appears. The
    // false result alone therefore does not mean that something went wrong.
    EXPECT_FALSE(import.ImportRecords(*workbook, u"1001"_s, u"三月.xlsx"_s, u"承分销业务"_s));
    EXPECT_EQ(host.waitTexts, (QStringList{u"读取承分销数据开始，请稍候..."_s, u"数据导入完成"_s}));
    EXPECT_TRUE(host.calls.isEmpty());
    EXPECT_TRUE(host.messages.isEmpty());
}

TEST_F(UnderwriteImportTest, emptyFirstSheetEndsLikeATitleOnlyWorkbook)
{
    // The good row stands on the second sheet, so if the reader moved on to that sheet the import
    // would send it and the checks below would fail.
    RecordsetPtr workbook = workbookOf({ImportTitleRow(), row()}, true);
    ASSERT_TRUE(workbook);
    ASSERT_EQ(workbook->recordCount(), 0) << "only the first sheet is read";
    UnderwriteImport import(host, m_lookups);
    EXPECT_FALSE(import.ImportRecords(*workbook, u"1001"_s, u"三月.xlsx"_s, u"承分销业务"_s));
    EXPECT_EQ(host.waitTexts, (QStringList{u"读取承分销数据开始，请稍候..."_s, u"数据导入完成"_s}));
    EXPECT_TRUE(host.calls.isEmpty());
    EXPECT_TRUE(host.messages.isEmpty());
}

TEST_F(UnderwriteImportTest, goodFileIsSentInOneRequest)
{
    RecordsetPtr workbook = workbookOf({ImportTitleRow(), row(), row({{1, kB}})});
    ASSERT_TRUE(workbook);
    UnderwriteImport import(host, m_lookups);
    EXPECT_TRUE(import.ImportRecords(*workbook, u"1001"_s, u"三月.xlsx"_s, u"承分销业务"_s));
    EXPECT_EQ(host.waitTexts,
              (QStringList{u"读取承分销数据开始，请稍候..."_s, u"导入承分销数据开始，请稍候..."_s, u"数据导入完成"_s}));
    // The batch list is asked for before the data is sent, so that a question about the same rows
    // can still prevent the import. Here it answers no batches, and no question comes up.
    ASSERT_EQ(host.services(), (QStringList{u"UnderwriteTrade_Batch_List"_s, u"UnderwriteTrade_Import"_s}));
    EXPECT_EQ(host.calls[0].params, u"<Param ztbh=\"1001\"/>"_s);
    // ImportRecords puts the file name into the opening element, which BuildRequest alone leaves
    // out. The first row makes one item and the second, having both dates, makes two, which gives
    // the three counted below.
    EXPECT_TRUE(host.calls[1].params.startsWith(u"<Param ztbh=\"1001\" file=\"三月.xlsx\" ><Item "_s))
        << host.calls[1].params.left(80).toStdString();
    EXPECT_EQ(itemsOf(host.calls[1].params).size(), 3u);
    EXPECT_TRUE(host.messages.isEmpty());
}

// ---- the same rows again ----------------------------------------------------------------

class ImportSameRows : public UnderwriteImportTest
{
protected:
    // The digest is worked out from the text of BuildRequest, which carries no file name, so the
    // same rows match whatever the file is called. An ASSERT that fails here also keeps gtest from
    // running the test body, so the bodies may use m_workbook unchecked.
    void SetUp() override
    {
        m_workbook = workbookOf(ImportSheet({row(), row({{1, kB}})}));
        ASSERT_TRUE(m_workbook);
        UnderwriteImport import(host, m_lookups);
        m_digest = QString::fromLatin1(ImportContentDigest(
            import.BuildRequest(*m_workbook, u"1001"_s, UnderwriteImport::Checking::StopAtFirst).text));
    }

    // The book's batches as UnderwriteTrade_Batch_List answers them, newest first:
    // id, user, time, count, file, digest, revoked.
    void batches(const QList<QStringList> &rows)
    {
        // Columns are set by position, so their order here must agree with the indices below.
        // Every entry of rows needs all seven texts, as each is read without a check of the
        // length.
        RecordsetBuilder b({{u"L_ID"_s, FieldType::Integer},
                            {u"l_ztbh"_s, FieldType::Integer},
                            {u"vc_user"_s, FieldType::Text},
                            {u"d_imported"_s, FieldType::DateTime},
                            {u"l_count"_s, FieldType::Integer},
                            {u"vc_file"_s, FieldType::Text},
                            {u"vc_hash"_s, FieldType::Text},
                            {u"vc_revoker"_s, FieldType::Text},
                            {u"d_revoked"_s, FieldType::DateTime}});
        for (const QStringList &r : rows) {
            b.addRow();
            b.setInt(0, r[0].toLongLong());
            b.setInt(1, 1001);
            b.setText(2, r[1]);
            b.setDateTime(3, DateTime::fromDateTime(QDateTime::fromString(r[2], u"yyyy-MM-dd HH:mm:ss"_s)));
            b.setInt(4, r[3].toLongLong());
            // An empty file name or revocation time leaves its cells unset, so that the recordset
            // holds null there and not an empty text. This is how a batch without a file and a
            // batch still in force are told to the import.
            if (!r[4].isEmpty())
                b.setText(5, r[4]);
            b.setText(6, r[5]);
            if (!r[6].isEmpty()) {
                b.setText(7, u"admin"_s);
                b.setDateTime(8, DateTime::fromDateTime(QDateTime::fromString(r[6], u"yyyy-MM-dd HH:mm:ss"_s)));
            }
        }
        host.batches = b.build();
    }

    // Gives the workbook another file name than the batches have, so a match can come from the
    // rows alone and not from the name.
    bool importAgain()
    {
        UnderwriteImport import(host, m_lookups);
        return import.ImportRecords(*m_workbook, u"1001"_s, u"三月(2).xlsx"_s, u"承分销业务"_s);
    }

    RecordsetPtr m_workbook;
    QString m_digest;
};

TEST_F(ImportSameRows, areAskedForNamingTheNewestBatchNotRevokedAndCancelSendsNothing)
{
    // All three batches hold the same digest and none is revoked, so the question must name the
    // first of them, number 9. Its user, time, file and count go into the text, which would differ
    // in every run that picked another batch.
    batches({{u"9"_s, u"clerk"_s, u"2024-03-05 09:00:00"_s, u"3"_s, u"三月.xlsx"_s, m_digest, QString()},
             {u"8"_s, u"admin"_s, u"2024-03-04 16:30:05"_s, u"3"_s, u"三月.xlsx"_s, m_digest, QString()},
             {u"7"_s, u"admin"_s, u"2024-03-01 08:00:00"_s, u"3"_s, QString(), m_digest, QString()}});
    host.answers = {2};
    EXPECT_FALSE(importAgain());
    const Shown question{
        u"该文件的内容已于2024-03-05 09:00:00由clerk导入（导入批次9，文件“三月.xlsx”，3条），是否再次导入？"_s,
        u"确认导入"_s, 289};
    EXPECT_EQ(host.messages, QList<Shown>{question});
    EXPECT_EQ(host.services(), QStringList{u"UnderwriteTrade_Batch_List"_s}) << "nothing is sent";

    host.messages.clear();
    host.calls.clear();
    // The same file and the same batches with the answer 1: the question is put again in the same
    // words, and this time the import call follows the lookup.
    host.answers = {1};
    EXPECT_TRUE(importAgain());
    EXPECT_EQ(host.messages, QList<Shown>{question});
    EXPECT_EQ(host.services(), (QStringList{u"UnderwriteTrade_Batch_List"_s, u"UnderwriteTrade_Import"_s}));
}

TEST_F(ImportSameRows, aRevokedBatchOrOtherRowsDoNotCount)
{
    // Batch 9 has the right digest but is revoked, and batch 8 is in force but has another digest.
    // Each fails one of the two conditions, so neither may lead to a question.
    batches({{u"9"_s, u"clerk"_s, u"2024-03-05 09:00:00"_s, u"3"_s, u"三月.xlsx"_s, m_digest, u"2024-03-06 10:00:00"_s},
             {u"8"_s, u"admin"_s, u"2024-03-04 16:30:05"_s, u"2"_s, u"二月.xlsx"_s, QString(64, u'0'), QString()}});
    EXPECT_TRUE(importAgain());
    EXPECT_TRUE(host.messages.isEmpty());
    EXPECT_EQ(host.services(), (QStringList{u"UnderwriteTrade_Batch_List"_s, u"UnderwriteTrade_Import"_s}));

    // A batch that named no file is asked for without one.
    batches({{u"7"_s, u"admin"_s, u"2024-03-01 08:00:00"_s, u"3"_s, QString(), m_digest, QString()}});
    host.answers = {2};
    EXPECT_FALSE(importAgain());
    EXPECT_EQ(host.messages,
              (QList<Shown>{{u"该文件的内容已于2024-03-01 08:00:00由admin导入（导入批次7，3条），是否再次导入？"_s,
                             u"确认导入"_s, 289}}));
}

TEST_F(ImportSameRows, aFailedLookupShowsWhyAndGoesOn)
{
    host.batchesResult = -1;
    host.serviceError = u"没有账套1001的权限"_s;
    UnderwriteImport import(host, m_lookups);
    const UnderwriteImportRequest request =
        import.BuildRequest(*m_workbook, u"1001"_s, UnderwriteImport::Checking::StopAtFirst);
    // A failed lookup gives the same result as finding no batch, which is what lets the import go
    // on. The message takes the caption passed in as its title, and not the import's own title.
    EXPECT_EQ(import.FindSameRows(u"1001"_s, request, u"承分销业务"_s), std::nullopt);
    EXPECT_EQ(host.messages, (QList<Shown>{{u"没有账套1001的权限"_s, u"承分销业务"_s, 48}}));
}

TEST_F(UnderwriteImportTest, failedImportShowsItsTextWithoutTheDoneText)
{
    // No refusals are set, so the check that follows the failed import finds nothing and the
    // service's own text is shown. The wait text for the start remains the only one, since the
    // closing text belongs to ImportRecords and not to Send.
    host.serviceResult = -1;
    host.serviceError = u"第1条导入数据不正确"_s;
    UnderwriteImportRequest request = build({row()});
    UnderwriteImport import(host, m_lookups);
    EXPECT_FALSE(import.Send(request));
    EXPECT_EQ(host.waitTexts, QStringList{u"导入承分销数据开始，请稍候..."_s});
    EXPECT_EQ(host.messages, (QList<Shown>{{u"第1条导入数据不正确"_s, kTitle, 48}}));

    host.messages.clear();
    host.serviceError.clear();
    EXPECT_FALSE(import.Send(request));
    EXPECT_TRUE(host.messages.isEmpty()) << "an empty error text shows nothing";
}

TEST_F(UnderwriteImportTest, progressCountsTheDataRowsAFewTimes)
{
    QList<TestRow> rows;
    for (int i = 0; i < 1000; ++i)
        rows.append(row());
    build(rows);
    // Must be an ASSERT, because first() and last() below may not be called on an empty list.
    ASSERT_FALSE(host.progress.isEmpty());
    EXPECT_EQ(host.progress.first(), (std::pair<qsizetype, qsizetype>{0, 1000}));
    EXPECT_EQ(host.progress.last(), (std::pair<qsizetype, qsizetype>{1000, 1000}));
    // A thousand rows may give at most ten reports, so the walk cannot report each row. The start
    // at 0 and the end at 1000 have to be among them, and the total leaves out the title row.
    EXPECT_LE(host.progress.size(), 10);
    for (qsizetype i = 1; i < host.progress.size(); ++i)
        EXPECT_GE(host.progress[i].first, host.progress[i - 1].first);
}

TEST_F(UnderwriteImportTest, alreadyImportedQuestion)
{
    UnderwriteImport import(host, m_lookups);
    // With existing at 0 the service answers no records, and the import is confirmed without a
    // question.
    EXPECT_TRUE(import.ConfirmImport(u"1001"_s, u"2024-03-31"_s, u"承分销业务"_s));
    EXPECT_TRUE(host.messages.isEmpty());
    ASSERT_EQ(host.calls.size(), 1);
    EXPECT_EQ(host.calls[0].params, u"<Param ztbh=\"1001\" date=\"2024-03-31\"/>"_s);

    host.existing = 2;
    // With records present the answer decides: 2 gives false and 1 gives true. The question must
    // come up both times, so an earlier answer is not remembered.
    host.answers = {2};
    EXPECT_FALSE(import.ConfirmImport(u"1001"_s, u"2024-03-31"_s, u"承分销业务"_s));
    host.answers = {1};
    EXPECT_TRUE(import.ConfirmImport(u"1001"_s, u"2024-03-31"_s, u"承分销业务"_s));
    const Shown question{u"当前日期已经存在承分销数据，确认是否导入？"_s, u"确认导入"_s, 289};
    EXPECT_EQ(host.messages, (QList<Shown>{question, question}));

    host.messages.clear();
    host.serviceResult = -1;
    host.serviceError = u"没有账套1001的权限"_s;
    EXPECT_TRUE(import.ConfirmImport(u"1001"_s, u"2024-03-31"_s, u"承分销业务"_s))
        << "a failed check goes on as if nothing had been imported";
    EXPECT_EQ(host.messages, (QList<Shown>{{u"没有账套1001的权限"_s, u"承分销业务"_s, 48}}));
}

// ---- the spreadsheet programs' fixtures ---------------------------------------------------

class ImportFixtureFile : public UnderwriteImportTest, public ::testing::WithParamInterface<const char *>
{};

// Row 2 passes, rows 3, 5 and 6 are empty, row 4 holds a negative amount and row 7 a
// plain number under 到账日期.
TEST_P(ImportFixtureFile, readsAsTheScreenWould)
{
    // BW_SOURCE_DIR has to name the source tree. Without it the path is taken from the working
    // directory, and the test fails in readWorkbook unless it happens to run from there.
    const QString file = QDir(qEnvironmentVariable("BW_SOURCE_DIR")).filePath(u"tests/bwCommon/data/"_s)
                         + QString::fromLatin1(GetParam());
    RecordsetPtr workbook = readWorkbook(file);
    ASSERT_TRUE(workbook);
    UnderwriteImport import(host, m_lookups);
    const UnderwriteImportRequest first =
        import.BuildRequest(*workbook, u"1001"_s, UnderwriteImport::Checking::StopAtFirst);
    EXPECT_EQ(first.failures,
              (QList<UnderwriteImportFailure>{stop(4, 'J', u"第4行[金额]列应大于0，请检查[金额]列内容"_s)}));

    // A host of its own, because the first walk has already put its message and calls into the
    // fixture's host.
    RecordingHost quiet;
    UnderwriteImport every(quiet, m_lookups);
    const UnderwriteImportRequest all = every.BuildRequest(*workbook, u"1001"_s, UnderwriteImport::Checking::EveryRow);
    EXPECT_EQ(all.failures, (QList<UnderwriteImportFailure>{
                                stop(4, 'J', u"第4行[金额]列应大于0，请检查[金额]列内容"_s),
                                stop(7, 'B', u"第7行[到账日期]列不正确，请检查[到账日期]列内容"_s),
                            }));
    // The name 国电转债 comes from the sheet, while the list calls security 3 丙转债: the lookup supplies
    // the number and the sheet's own text is written. Row 2 has both dates and makes both items,
    // the arrival first.
    EXPECT_EQ(all.text, u"<Param ztbh=\"1001\" >"
                        "<Item date=\"20140305\" zqnm=\"3\" zqdm=\"110227\" zqmc=\"国电转债\" sclb=\"1\" cxs=\"1\" "
                        "ywlb=\"4100\" tj=\"3\" jsfs=\"1\" je=\"1234567.89\" fy=\"0.25\" sl=\"1000\" jyds=\"100003\" "
                        "bfzh=\"\" memo=\"备注 含空格\"/>"
                        "<Item date=\"20140303\" zqnm=\"3\" zqdm=\"110227\" zqmc=\"国电转债\" sclb=\"1\" cxs=\"1\" "
                        "ywlb=\"4100\" tj=\"3\" jsfs=\"1\" je=\"1234567.89\" fy=\"0.25\" sl=\"1000\" jyds=\"100003\" "
                        "bfzh=\"\" memo=\"备注 含空格\"/>"
                        "</Param>"_s);
}

INSTANTIATE_TEST_SUITE_P(UnderwriteImport, ImportFixtureFile,
                         ::testing::Values("libreoffice_import.xls", "libreoffice_import.xlsx", "gnumeric_import.xls"),
                         [](const ::testing::TestParamInfo<const char *> &info) {
                             std::string name = info.param;
                             // gtest allows just letters, digits and underscores in the names of
                             // parameter cases, so the dot of the file name has to go:
                             // gnumeric_import.xls becomes gnumeric_import_xls. Keeping the ending
                             // also keeps the two libreoffice names apart, as names must not
                             // repeat.
                             for (char &c : name) {
                                 if (c == '.')
                                     c = '_';
                             }
                             return name;
                         });

// ---- the codes on their own ---------------------------------------------------------------

TEST(UnderwriteImportCodes, stripsOnlyCharactersUpToTheBlank)
{
    EXPECT_EQ(StripBlanks(u" \t\r\n\x01上海\x1f "), u"上海");
    // The no-break space and the ideographic space lie above U+0020 and are kept, so a label with
    // one of them around it is not found in the tables. IdeographicSpaceIsNoBlank shows the effect
    // on a whole row.
    EXPECT_EQ(StripBlanks(u"\u3000上海\u00a0"), u"\u3000上海\u00a0");
    EXPECT_EQ(StripBlanks(u"   "), u"");
    EXPECT_EQ(StripBlanks(u"上 海"), u"上 海");
}

TEST(UnderwriteImportCodes, labelTables)
{
    EXPECT_EQ(GetMarketCode(u"北交所"), u"52"_s);
    EXPECT_EQ(GetMarketCode(u"国内银行间"), u"3"_s);
    // An empty or unknown label gives -1 for the market, the type and the role, which stops the
    // row, but 3 for the channel and an empty text for the settlement, which do not.
    EXPECT_EQ(GetMarketCode(u""), u"-1"_s);
    EXPECT_EQ(GetBusinessTypeCode(u"承销转入"), u"4107"_s);
    EXPECT_EQ(GetBusinessTypeCode(u"确认承销收益"), u"4104"_s);
    EXPECT_EQ(GetBusinessTypeCode(u"分销手续费付款挂账"), u"4106"_s);
    EXPECT_EQ(GetBusinessTypeCode(u""), u"-1"_s);
    EXPECT_EQ(GetUnderwriterRoleCode(u"副主承销商"), u"3"_s);
    EXPECT_EQ(GetUnderwriterRoleCode(u"分销商"), u"2"_s);
    EXPECT_EQ(GetUnderwriterRoleCode(u"副主承销"), u"-1"_s);
    EXPECT_EQ(GetChannelCode(u"上交所"), u"1"_s);
    EXPECT_EQ(GetChannelCode(u""), u"3"_s);
    EXPECT_EQ(GetSettlementCode(u"券款对付"), u"3"_s);
    // The tables compare the label exactly, and the blank at the end is enough to miss it. Cells
    // must go through StripBlanks before they are looked up.
    EXPECT_EQ(GetSettlementCode(u"见券付款 "), QString());
    EXPECT_EQ(SecondItemBusinessType(u"4102"_s), u"4105"_s);
    EXPECT_EQ(SecondItemBusinessType(u"4103"_s), u"4106"_s);
    EXPECT_EQ(SecondItemBusinessType(u"4101"_s), u"4101"_s);
}

TEST(UnderwriteImportCodes, datesOfCells)
{
    EXPECT_EQ(ImportDate(QVariant::fromValue(DateTime::fromParts(2024, 2, 29, 18, 30))), QDate(2024, 2, 29));
    // The numbers count days, and 2 is 1900-01-01, so 0.75 and 1.75 fall before the first day
    // accepted. This is how a cell that holds a time of day alone, a fraction below 1, is kept
    // from becoming a date.
    EXPECT_EQ(ImportDate(QVariant::fromValue(DateTime(0.75))), std::nullopt);
    EXPECT_EQ(ImportDate(QVariant::fromValue(DateTime(1.75))), std::nullopt);
    EXPECT_EQ(ImportDate(QVariant::fromValue(DateTime(2))), QDate(1900, 1, 1));
    EXPECT_EQ(ImportDate(u"2024-02-30"_s), std::nullopt);
    // The same separator has to stand in both places, and a bad time after a good date, as in
    // 25:00 below, makes the whole text no date. Digits without separators are refused as well.
    EXPECT_EQ(ImportDate(u"2024-2/3"_s), std::nullopt);
    EXPECT_EQ(ImportDate(u"2024.2.3"_s), QDate(2024, 2, 3));
    EXPECT_EQ(ImportDate(u"2024-02-03T08:00"_s), QDate(2024, 2, 3));
    EXPECT_EQ(ImportDate(u"2024-02-03 25:00"_s), std::nullopt);
    EXPECT_EQ(ImportDate(u"20240203"_s), std::nullopt);
    // A plain number is refused even though it could be read as a day count: a cell counts as a
    // date when the reader delivers a DateTime or a text, which is why NumberInADateColumn stops
    // its row.
    EXPECT_EQ(ImportDate(QVariant(45000.0)), std::nullopt);
    EXPECT_EQ(ImportDate(QVariant(true)), std::nullopt);
}

TEST(UnderwriteImportCodes, numberCellsKeepFourDecimalsAndCountLongerOnesToFifteenDigits)
{
    const auto text = [](double value) { return ImportNumber(value).value_or(Decimal::fromInteger(-999)).toString(); };
    EXPECT_EQ(text(100), u"100"_s);
    EXPECT_EQ(text(0.25), u"0.25"_s);
    EXPECT_EQ(text(-0.0), u"0"_s);
    EXPECT_EQ(text(0.003), u"0.003"_s);
    EXPECT_EQ(text(0.1 + 0.2), u"0.3"_s);
    // More than four decimals, so it is rounded to fifteen significant digits: seven before the
    // point and eight after it. 999999999999.9899 below has sixteen digits but just four decimals,
    // and so keeps them all.
    EXPECT_EQ(text(1234567.891234567), u"1234567.89123457"_s);
    EXPECT_EQ(text(999999999999.99), u"999999999999.99"_s);
    EXPECT_EQ(text(999999999999.9899), u"999999999999.9899"_s);
    EXPECT_EQ(text(100000000000.0001), u"100000000000.0001"_s);
    EXPECT_EQ(text(0.0003), u"0.0003"_s);
    EXPECT_EQ(text(-2.5), u"-2.5"_s);
    EXPECT_EQ(ImportNumber(std::numeric_limits<double>::infinity()), std::nullopt);
}

} // namespace
