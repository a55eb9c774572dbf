/*
 * Runs the services against a real PostgreSQL server and checks that values, limits, rights and
 * imports behave as the tests expect there. SetUpTestSuite starts a temporary server, creates the
 * roles and loads the demo data once for a suite; its tests then share one admin session and one
 * database. Because rows stay from test to test, the tests keep to their own dates and books, so
 * that the counts in their lists hold in whatever order they run. Tests of rights open a second
 * session as clerk.
 */
#include "DemoData.h"
#include "ServiceRegistry.h"
#include "Session.h"

#include "CaseName.h"
#include "RowsetXml.h"
#include "TemporaryPostgres.h"

#include <gtest/gtest.h>

#include <memory>
#include <ostream>

using namespace Qt::StringLiterals;

// Google Test finds this overload by itself and prints a QString as readable text when a
// comparison fails.
inline void PrintTo(const QString &text, std::ostream *os)
{
    *os << '"' << text.toStdString() << '"';
}

namespace {

// What a service call gave back. rows stays null when the service returned no recordset, so check
// error before using it.
struct Answer
{
    int code;
    QString error;
    RecordsetPtr rows;
};

} // namespace

// The static members belong to the suite and not to a test. PostgresOutOfRange inherits the set-up
// and tear-down, so it gets a server of its own, which works because suites run one after the
// other.
class PostgresServicesTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        // Failures are only recorded here. SetUp turns them into a failure of each test, which
        // also keeps the tests from using an admin session that was never made.
        server = new TemporaryPostgres;
        startError = server->start(u"bwtest"_s);
        if (!startError.isEmpty())
            return;
        // Each user signs in as the role of that name.
        startError = server->exec(u"CREATE ROLE admin LOGIN SUPERUSER; CREATE ROLE clerk LOGIN SUPERUSER"_s);
        if (!startError.isEmpty())
            return;
        // The database is new, so the first session has to be opened with Create to get the schema
        // before the demo data can go in.
        admin = new Session(DatabaseUrl::parse(server->url(u"admin"_s)), u"admin"_s, Session::Open::Create);
        DemoData::load(*admin, u"admin"_s);
    }
    static void TearDownTestSuite()
    {
        // The session goes before the server it is connected to. Both pointers are reset because
        // another suite derived from this class fills them again.
        delete admin;
        admin = nullptr;
        delete server;
        server = nullptr;
    }
    void SetUp() override
    {
        // test.sh installs the server, so a missing one is a fault of the set-up.
        ASSERT_TRUE(startError.isEmpty()) << "no PostgreSQL server to test against: " << startError.toStdString();
    }

    // Runs a service the way the registry offers it. The rows are written to XML and read back, so
    // the tests see the values that survive the transport and not those the service held in
    // memory.
    static Answer call(Session &s, const QString &service, const QString &params)
    {
        Answer a{0, QString(), nullptr};
        RecordsetPtr rows;
        a.code = ServiceRegistry::standard().run(s, service, params, rows, a.error);
        if (rows)
            a.rows = RowsetXml::read(RowsetXml::write(*rows));
        return a;
    }

    static inline TemporaryPostgres *server = nullptr;
    static inline Session *admin = nullptr;
    // Empty when server, roles and schema are ready, otherwise the reason why not.
    static inline QString startError;
};

TEST_F(PostgresServicesTest, entriesGoInAndComeBackOnPostgresql)
{
    // The name mixes doubled apostrophes with XML references, and the memo holds a lone apostrophe
    // followed by SQL. The name must come back with one apostrophe and the references resolved,
    // the memo unchanged.
    const QString add =
        uR"(<Param ywlb="4100" ztbh="1001" date="2024-03-05" zqnm="1" zqmc="O''Neil &lt;&amp;&gt; &quot;x&quot;" fy="1.25" sl="10" je="1500000" cxs="1" tj="3" jsfs="" bfzh="B881001001" jyds="100001" memo="'; DROP TABLE users; --"/>)"_s;
    const Answer added = call(*admin, u"UnderwriteTrade_Add"_s, add);
    ASSERT_EQ(added.error, QString());
    ASSERT_GT(added.code, 0);

    const Answer item = call(*admin, u"UnderwriteTrade_Item"_s, u"<Param id=\"%1\"/>"_s.arg(added.code));
    ASSERT_EQ(item.error, QString());
    ASSERT_EQ(item.rows->recordCount(), 1);
    EXPECT_EQ(item.rows->value(u"vc_zqmc").toString(), u"O'Neil <&> \"x\""_s);
    EXPECT_EQ(item.rows->value(u"vc_memo").toString(), u"'; DROP TABLE users; --"_s);
    EXPECT_EQ(item.rows->value(u"en_je").toDouble(), 1500000.0);
    EXPECT_EQ(item.rows->value(u"en_fy").toDouble(), 1.25);
    // An empty jsfs is stored as null and not as 0.
    EXPECT_TRUE(item.rows->value(u"l_jsfs").isNull());

    const Answer list = call(*admin, u"UnderwriteTrade_List"_s,
                             uR"(<Param fundid="1001" ksrq="2024-03-05" jsrq="2024-03-05" zqnm="1"/>)"_s);
    ASSERT_EQ(list.error, QString());
    EXPECT_EQ(list.code, 1);

    const QString items =
        uR"(<Item date="20240306" zqnm="1" zqdm="600000" zqmc="a" sclb="1" cxs="1" ywlb="4100" tj="3" jsfs="1" je="5" fy="0" sl="0" jyds="-1" bfzh="" memo="m &amp; n"/>)"_s;
    const Answer imported =
        call(*admin, u"UnderwriteTrade_Import"_s, u"<Param ztbh=\"1001\" >"_s + items + items + u"</Param>"_s);
    ASSERT_EQ(imported.error, QString());
    EXPECT_EQ(imported.code, 2);
    // The second item has the amount 0, so the first must not be kept either. The count of 2
    // checked next is that of the import before.
    const Answer bad = call(*admin, u"UnderwriteTrade_Import"_s,
                            u"<Param ztbh=\"1001\" >"_s + items + QString(items).replace(u"je=\"5\""_s, u"je=\"0\""_s)
                                + u"</Param>"_s);
    EXPECT_EQ(bad.error, u"第2条导入数据（证券代码600000）不正确：金额应大于0，未导入任何数据"_s);
    EXPECT_EQ(call(*admin, u"UnderwriteTrade_IsImported"_s, uR"(<Param ztbh="1001" date="2024-03-06"/>)"_s).code, 2);

    // An edit takes the same attributes as an add plus the id, which is put in right after the
    // element's name.
    EXPECT_GE(call(*admin, u"UnderwriteTrade_Edit"_s,
                   QString(add).replace(u"<Param "_s, u"<Param id=\"%1\" "_s.arg(added.code)))
                  .code,
              0);
    EXPECT_GE(call(*admin, u"UnderwriteTrade_Del"_s, u"<Param id=\"%1\" />"_s.arg(added.code)).code, 0);
    EXPECT_EQ(call(*admin, u"UnderwriteTrade_Item"_s, u"<Param id=\"%1\"/>"_s.arg(added.code)).error,
              u"承分销业务条目“%1”不存在"_s.arg(added.code));
}

TEST_F(PostgresServicesTest, lookupsAndGrantsOnPostgresql)
{
    // For these lists the return code is the number of rows; for Counterparty_Add below it is the
    // number assigned.
    EXPECT_GE(call(*admin, u"Stock_List"_s, uR"(<param ZQLB="" SCLB=""/>)"_s).code, 2000);
    EXPECT_EQ(call(*admin, u"Dictionary_Items"_s, uR"(<Param name="交易市场"/>)"_s).code, 4);
    EXPECT_EQ(call(*admin, u"UserBook_List"_s, uR"(<Param BookType="基金账套"/>)"_s).code, 2);
    EXPECT_EQ(call(*admin, u"GetDatabaseDate"_s, u"<Param/>"_s).code, 1);
    EXPECT_GT(call(*admin, u"Counterparty_Add"_s, uR"(<Param name="PG对手" lb="1"/>)"_s).code, 100000);
    // Rights are checked for the user of the session, so this needs a session signed in as clerk.
    Session clerk(DatabaseUrl::parse(server->url(u"clerk"_s)), u"clerk"_s);
    EXPECT_EQ(call(clerk, u"UnderwriteTrade_AccountCode_List"_s, uR"(<param FundID="1003"/>)"_s).error,
              u"用户“clerk”没有账套1003的权限"_s);
    // The error names book 1001, which was not in the call: the service takes it from the entry
    // itself.
    EXPECT_EQ(call(clerk, u"UnderwriteTrade_Del"_s, u"<Param id=\"1\" />"_s).error,
              u"用户“clerk”没有账套1001的删除权限"_s);
    // A second load of the demo changes nothing.
    EXPECT_EQ(DemoData::load(*admin, u"admin"_s).entries, 0);
}

namespace {

// An add to book 1002 that is valid except for what je and fy bring in. Both are filled in by one
// arg call, so a percent sign in one value could not be taken for a place marker.
QString addOf(const QString &je, const QString &fy = u"0"_s)
{
    return uR"(<Param ywlb="4100" ztbh="1002" date="2025-01-02" zqnm="1" zqmc="范围" fy="%2" sl="0" je="%1" cxs="1" tj="3" jsfs="" bfzh="" jyds="-1" memo=""/>)"_s
        .arg(je, fy);
}

// Items of book 1002 dated 2025-02-01, their memos holding what COPY must escape.
QString importOf(int items, const QString &extra = QString())
{
    // extra goes inside the opening tag and needs its own leading space.
    QString text = u"<Param ztbh=\"1002\"%1 >"_s.arg(extra);
    // Each item can be recognised by its values: the first has amount 1, quantity 0 and no jsfs,
    // the 300th amount 300, quantity 29900 and jsfs 2. The two-value arg fills %1 and %2, the next
    // one both places of %3, the last one %4.
    for (int i = 0; i < items; ++i)
        text +=
            uR"(<Item date="20250201" zqnm="1" zqdm="%1" zqmc="名\称" sclb="1" cxs="1" ywlb="4100" tj="3" jsfs="%2" je="%3" fy="0.25" sl="%4" jyds="-1" bfzh="" memo="第%3条&#9;tab&#10;line&#13;cr \N &quot;q&quot; 'a' &amp;"/>)"_s
                .arg(u"600000"_s, i % 2 ? u"2"_s : QString())
                .arg(i + 1)
                .arg(i * 100);
    return text + u"</Param>"_s;
}

// Lists the date importOf uses. Imports that should stay out of this count replace the date.
const QString kList = uR"(<Param fundid="1002" ksrq="2025-02-01" jsrq="2025-02-01" zqnm=""/>)"_s;

// Parameters with one value outside its range and the refusal expected for it.
struct OutOfRange
{
    const char *name;
    QString params;
    QString error;
};

// Joins the shared server with parameters, so each value is a test of its own.
class PostgresOutOfRange : public PostgresServicesTest, public ::testing::WithParamInterface<OutOfRange>
{};

} // namespace

TEST_P(PostgresOutOfRange, isRefusedWithTheSameTextAsOnSqlite)
{
    const OutOfRange &c = GetParam();
    const Answer a = call(*admin, u"UnderwriteTrade_Add"_s, c.params);
    EXPECT_EQ(a.error, c.error) << c.params.toStdString();
    EXPECT_EQ(a.code, -1);
}

// 1e15 and 1e16 show that exponents are understood and then measured against the limit. 0.00001 is
// above 0 but has five decimals where four are allowed.
INSTANTIATE_TEST_SUITE_P(Values, PostgresOutOfRange,
                         ::testing::ValuesIn(std::vector<OutOfRange>{
                             {"amountTooLarge", addOf(u"1e15"_s), u"金额不能超过999,999,999,999.99"_s},
                             {"amountOfFiveDecimals", addOf(u"0.00001"_s), u"金额的小数不能超过四位"_s},
                             {"feeTooLarge", addOf(u"1"_s, u"1e16"_s), u"费用不能超过999,999,999,999.99"_s},
                             {"negativeFee", addOf(u"1"_s, u"-1"_s), u"费用不能小于0"_s},
                         }),
                         caseName);

TEST_F(PostgresServicesTest, theLargestAmountIsKeptAndOneBeyondAnAnswerListsEmpty)
{
    const Answer largest = call(*admin, u"UnderwriteTrade_Add"_s, addOf(u"999999999999.99"_s));
    ASSERT_EQ(largest.error, QString());
    const Answer item = call(*admin, u"UnderwriteTrade_Item"_s, u"<Param id=\"%1\"/>"_s.arg(largest.code));
    EXPECT_EQ(item.rows->value(u"en_je").toDouble(), 999999999999.99);
    // Del answers with the number of entries deleted.
    EXPECT_EQ(call(*admin, u"UnderwriteTrade_Del"_s, u"<Param id=\"%1\" />"_s.arg(largest.code)).code, 1);

    // The largest the column holds is beyond what an answer holds: it lists empty.
    QSqlQuery q = admin->prepare(
        u"INSERT INTO underwrite_trades (l_ztbh, d_rq, l_zqnm, vc_zqdm, vc_zqmc, l_sclb, l_cxs, l_ywlb, l_tj, en_je, "
        "en_fy, l_sl, vc_jyds, vc_bfzh, vc_memo, vc_creator, d_created, vc_changer, d_changed) VALUES (1002, "
        "20250103, 1, '600000', '旧值', 1, 1, 4100, 3, 999999999999999.9999, 0, 0, '-1', '', '', 'x', 'x', 'x', 'x')"_s);
    Session::exec(q);
    // The row was inserted past the service's own limit, as old data might be. One amount that
    // cannot be shown must not cost the row: en_je comes back null and the name beside it is
    // intact.
    const Answer list = call(*admin, u"UnderwriteTrade_List"_s,
                             uR"(<Param fundid="1002" ksrq="2025-01-03" jsrq="2025-01-03" zqnm=""/>)"_s);
    ASSERT_EQ(list.error, QString());
    ASSERT_EQ(list.rows->recordCount(), 1);
    EXPECT_TRUE(list.rows->value(u"en_je").isNull());
    EXPECT_EQ(list.rows->value(u"vc_zqmc").toString(), u"旧值"_s);
}

TEST_F(PostgresServicesTest, anImportTravelsAsOneCopyAndKeepsEveryCharacter)
{
    // What the server was sent for an import of some items, statement by statement.
    auto statementsOf = [](const QByteArray &log) { return log.count("statement: "); };
    // Remembers how long the log is, so that mid(logged) later gives only what the import caused.
    qsizetype logged = server->log().size();
    // Dated a day later, so these ten do not count among the 300 listed below.
    const Answer few = call(*admin, u"UnderwriteTrade_Import"_s, importOf(10).replace(u"20250201"_s, u"20250202"_s));
    ASSERT_EQ(few.error, QString());
    const qsizetype forFew = statementsOf(server->log().mid(logged));

    logged = server->log().size();
    const Answer a = call(*admin, u"UnderwriteTrade_Import"_s, importOf(300, u" file=\"二月.xls\""_s));
    ASSERT_EQ(a.error, QString());
    EXPECT_EQ(a.code, 300);
    const QByteArray log = server->log().mid(logged);
    // One COPY into the transaction's own table, one INSERT from it.
    EXPECT_EQ(log.count("COPY pg_temp.bw_copy_rows"), 1);
    EXPECT_EQ(log.count("INSERT INTO underwrite_trades"), 1);
    // Not a round trip per row: as many statements for 300 items as for 10.
    EXPECT_EQ(statementsOf(log), forFew);

    // The list comes in the order of import, so the first row is item 1 and the last is item 300.
    const Answer list = call(*admin, u"UnderwriteTrade_List"_s, kList);
    ASSERT_EQ(list.error, QString());
    ASSERT_EQ(list.rows->recordCount(), 300);
    RecordsetPtr rows = list.rows;
    rows->moveFirst();
    // In COPY's text format a tab ends a column, a line feed ends a row and \N means null, so each
    // has to be escaped to arrive as data.
    EXPECT_EQ(rows->value(u"vc_memo").toString(), u"第1条\ttab\nline\rcr \\N \"q\" 'a' &"_s);
    EXPECT_EQ(rows->value(u"vc_zqmc").toString(), u"名\\称"_s);
    EXPECT_TRUE(rows->value(u"l_jsfs").isNull());
    EXPECT_EQ(rows->value(u"en_fy").toDouble(), 0.25);
    // Item 300 comes from i = 299: amount i + 1 = 300, quantity i * 100 = 29900, and jsfs 2
    // because i is odd.
    rows->moveLast();
    EXPECT_EQ(rows->value(u"en_je").toDouble(), 300.0);
    EXPECT_EQ(rows->value(u"l_sl").toDouble(), 29900.0);
    EXPECT_EQ(rows->value(u"l_jsfs").toInt(), 2);
    const Answer batches = call(*admin, u"UnderwriteTrade_Batch_List"_s, u"<Param ztbh=\"1002\"/>"_s);
    ASSERT_GE(batches.rows->recordCount(), 1);
    // The newest batch comes first: the one of ten items was imported into the same book before.
    EXPECT_EQ(batches.rows->value(u"vc_file").toString(), u"二月.xls"_s);
    EXPECT_EQ(batches.rows->value(u"l_count").toInt(), 300);

    // A bad item still sends nothing at all.
    const Answer bad = call(*admin, u"UnderwriteTrade_Import"_s, importOf(3).replace(u"je=\"3\""_s, u"je=\"1e15\""_s));
    EXPECT_EQ(bad.error, u"第3条导入数据（证券代码600000）不正确：金额不能超过999,999,999,999.99，未导入任何数据"_s);
    // The failed import bore the listed date, so any item let through would have raised the count
    // above 300.
    EXPECT_EQ(call(*admin, u"UnderwriteTrade_List"_s, kList).rows->recordCount(), 300);
}

TEST_F(PostgresServicesTest, aBatchIsRevokedWholeAndOnlyByWhoMayDelete)
{
    const Answer imported =
        call(*admin, u"UnderwriteTrade_Import"_s, importOf(5).replace(u"20250201"_s, u"20250301"_s));
    ASSERT_EQ(imported.error, QString());
    // The import's answer carries the batch number, which revoking needs.
    const qint64 batch = imported.rows->value(u"l_batch").toLongLong();
    const QString list = uR"(<Param fundid="1002" ksrq="2025-03-01" jsrq="2025-03-01" zqnm=""/>)"_s;
    ASSERT_EQ(call(*admin, u"UnderwriteTrade_List"_s, list).code, 5);

    Session clerk(DatabaseUrl::parse(server->url(u"clerk"_s)), u"clerk"_s);
    EXPECT_EQ(call(clerk, u"UnderwriteTrade_Batch_Revoke"_s, u"<Param id=\"%1\"/>"_s.arg(batch)).error,
              u"用户“clerk”没有账套1002的删除权限"_s);

    RecordsetPtr rows = call(*admin, u"UnderwriteTrade_List"_s, list).rows;
    const qint64 edited = rows->value(u"L_ID").toLongLong();
    // clerk may change entries of book 1002 though not delete them. addOf is dated 2025-01-02, so
    // the edit also moves this entry out of the listed day.
    ASSERT_GE(
        call(clerk, u"UnderwriteTrade_Edit"_s, addOf(u"8"_s).replace(u"<Param "_s, u"<Param id=\"%1\" "_s.arg(edited)))
            .code,
        0);
    EXPECT_EQ(call(*admin, u"UnderwriteTrade_Batch_Revoke"_s, u"<Param id=\"%1\"/>"_s.arg(batch)).error,
              u"导入批次%1中有1条承分销业务条目在导入后修改过，不能撤销；请先处理这些条目"_s.arg(batch));
    // Four and not five because of that move; the refused revoke itself deleted none of the
    // others.
    EXPECT_EQ(call(*admin, u"UnderwriteTrade_List"_s, list).code, 4);
    EXPECT_EQ(call(*admin, u"UnderwriteTrade_Del"_s, u"<Param id=\"%1\" />"_s.arg(edited)).code, 1);
    // With the changed entry gone the batch can be revoked, and the code counts the four entries
    // removed.
    EXPECT_EQ(call(*admin, u"UnderwriteTrade_Batch_Revoke"_s, u"<Param id=\"%1\"/>"_s.arg(batch)).code, 4);
    EXPECT_EQ(call(*admin, u"UnderwriteTrade_List"_s, list).code, 0);
}
