// What a user reads when the database fails: Chinese, chosen by the database's own
// code, the database's words after it in brackets. The table holds the codes; the
// tests below make the failures for real where a test can (a full database, a broken
// file, a broken rule, a connection the server ends).
#include "CaseName.h"
#include "ServiceFixture.h"

#include "DatabaseFailure.h"
#include "DatabaseUrl.h"
#include "ServiceError.h"
#include "ServiceRegistry.h"
#include "Session.h"

#include <QFile>
#include <QSqlQuery>

#include <sqlite3.h>

using namespace Qt::StringLiterals;

namespace {

// Builds an import of `items` entries for book 1001 whose amounts run from `from` + 1 upwards:
// importOf(400, 2) gives 3 to 402, so it does not repeat the amounts 1 and 2 of importOf(2). Each
// memo is 300 characters long, 900 bytes in UTF-8, so that a few hundred entries need many new
// pages.
QString importOf(int items, int from = 0)
{
    QString text = u"<Param ztbh=\"1001\">"_s;
    for (int k = from; k < from + items; ++k)
        text +=
            uR"(<Item date="20240306" zqnm="1" zqdm="600000" zqmc="岚屿银行" sclb="1" cxs="1" ywlb="4100" tj="3" jsfs="1" je="%1" fy="0" sl="0" jyds="-1" bfzh="" memo="%2"/>)"_s
                .arg(k + 1)
                .arg(QString(300, QChar(u'账')));
    return text + u"</Param>"_s;
}

struct SqliteCase
{
    // Goes into the test's name through caseName; GoogleTest wants these unique within a suite and
    // free of spaces and punctuation.
    const char *name;
    // An SQLite result code, primary or extended. An extended code carries its primary code in the
    // low byte: SQLITE_BUSY_SNAPSHOT is 517, that is 2 * 256 + 5, and 5 is SQLITE_BUSY.
    int code;
    // The expected text in UTF-8, without the brackets and the database's words.
    const char *reason;
};

class SqliteFailureText : public ::testing::TestWithParam<SqliteCase>
{};

TEST_P(SqliteFailureText, isChineseWithTheDatabasesWordsAfterIt)
{
    const SqliteCase &c = GetParam();
    // The blanks around the database's words must be trimmed before they go into the full-width
    // brackets.
    EXPECT_EQ(DatabaseFailure::sqliteReason(c.code, u"  the words "_s), QString::fromUtf8(c.reason) + u"（the words）"_s);
    // Without words there must be no brackets either, not an empty pair.
    EXPECT_EQ(DatabaseFailure::sqliteReason(c.code, QString()), QString::fromUtf8(c.reason));
}

// Some extended codes have a text of their own, such as the two special read-only ones, while
// SQLITE_BUSY_SNAPSHOT and SQLITE_IOERR_WRITE are told in the general words for busy and for input
// and output. SQLITE_CONSTRAINT_TRIGGER stands for the constraints without their own text, and
// SQLITE_ERROR gets the most general one.
INSTANTIATE_TEST_SUITE_P(
    Codes, SqliteFailureText,
    ::testing::Values(SqliteCase{"Full", SQLITE_FULL, "磁盘已满（或数据库已达到大小上限），请腾出空间后重试"},
                      SqliteCase{"ReadOnly", SQLITE_READONLY, "数据库是只读的，不能保存修改"},
                      SqliteCase{"ReadOnlyMoved", SQLITE_READONLY_DBMOVED, "数据库文件在打开后已被移动、删除或替换，不能保存修改"},
                      SqliteCase{"ReadOnlyFolder", SQLITE_READONLY_DIRECTORY, "数据库所在的文件夹不能写入，不能保存修改"},
                      SqliteCase{"Busy", SQLITE_BUSY_SNAPSHOT, "数据库正忙，请稍后重试"},
                      SqliteCase{"Locked", SQLITE_LOCKED, "数据库的表被锁定，请稍后重试"},
                      SqliteCase{"InputOutput", SQLITE_IOERR_WRITE, "读写数据库文件时出错（磁盘或网络故障）"},
                      SqliteCase{"Corrupt", SQLITE_CORRUPT, "数据库文件已损坏"},
                      SqliteCase{"NotADatabase", SQLITE_NOTADB, "文件不是数据库，或已损坏"},
                      SqliteCase{"CannotOpen", SQLITE_CANTOPEN, "无法打开数据库文件"},
                      SqliteCase{"Unique", SQLITE_CONSTRAINT_UNIQUE, "已有相同编号的记录，不能重复保存"},
                      SqliteCase{"PrimaryKey", SQLITE_CONSTRAINT_PRIMARYKEY, "已有相同编号的记录，不能重复保存"},
                      SqliteCase{"ForeignKey", SQLITE_CONSTRAINT_FOREIGNKEY, "所引用的记录不存在，或该记录仍被其他数据引用"},
                      SqliteCase{"NotNull", SQLITE_CONSTRAINT_NOTNULL, "缺少必须填写的数据"},
                      SqliteCase{"Check", SQLITE_CONSTRAINT_CHECK, "数据不符合数据库的规则"},
                      SqliteCase{"OtherConstraint", SQLITE_CONSTRAINT_TRIGGER, "数据违反了数据库的约束"},
                      SqliteCase{"NoMemory", SQLITE_NOMEM, "内存不足"},
                      SqliteCase{"TooBig", SQLITE_TOOBIG, "数据太大，超出了数据库的限制"},
                      SqliteCase{"Permission", SQLITE_PERM, "没有访问数据库文件的权限"},
                      SqliteCase{"General", SQLITE_ERROR, "数据库执行出错"}),
    caseName);

struct PostgresCase
{
    const char *name;
    // The five-character SQLSTATE; empty where the failure came without one.
    const char *sqlstate;
    // Outranks the SQLSTATE: 57P01 reads as a server shutting down when this is false, but as a
    // lost connection when it is true.
    bool connectionLost;
    const char *reason;
};

class PostgresFailureText : public ::testing::TestWithParam<PostgresCase>
{};

TEST_P(PostgresFailureText, isChineseWithTheServersWordsAfterIt)
{
    const PostgresCase &c = GetParam();
    EXPECT_EQ(DatabaseFailure::postgresReason(QString::fromLatin1(c.sqlstate), u"ERROR: the words"_s, c.connectionLost),
              QString::fromUtf8(c.reason) + u"（ERROR: the words）"_s);
}

// Codes without a text of their own are expected to get a broader one: 23P01 that of constraints
// in general, 22003 that of unfit data. 42P01 and an empty code on a live connection both end at
// the general text.
INSTANTIATE_TEST_SUITE_P(
    Codes, PostgresFailureText,
    ::testing::Values(
        PostgresCase{"DiskFull", "53100", false, "数据库服务器的磁盘已满，请联系管理员腾出空间后重试"},
        PostgresCase{"OutOfMemory", "53200", false, "数据库服务器内存不足"},
        PostgresCase{"TooManyConnections", "53300", false, "数据库服务器的连接数已满，请稍后重试"},
        PostgresCase{"ReadOnlyTransaction", "25006", false, "数据库是只读的（例如只读的备用服务器），不能保存修改"},
        PostgresCase{"Unique", "23505", false, "已有相同编号的记录，不能重复保存"},
        PostgresCase{"ForeignKey", "23503", false, "所引用的记录不存在，或该记录仍被其他数据引用"},
        PostgresCase{"NotNull", "23502", false, "缺少必须填写的数据"},
        PostgresCase{"Check", "23514", false, "数据不符合数据库的规则"},
        PostgresCase{"OtherConstraint", "23P01", false, "数据违反了数据库的约束"},
        PostgresCase{"Serialization", "40001", false, "与其他用户同时进行的修改冲突，请重试"},
        PostgresCase{"Privilege", "42501", false, "数据库拒绝了该操作：没有权限"},
        PostgresCase{"Cancelled", "57014", false, "数据库操作被取消或超时"},
        PostgresCase{"ShutDown", "57P01", false, "数据库服务器正在关闭或重新启动，请稍后重新打开程序"},
        PostgresCase{"ConnectionFailure", "08006", false, "与数据库服务器的连接已断开，请检查网络和服务器后重新打开程序"},
        PostgresCase{"ConnectionGone", "", true, "与数据库服务器的连接已断开，请检查网络和服务器后重新打开程序"},
        PostgresCase{"TerminatedWithTheConnection", "57P01", true,
                     "与数据库服务器的连接已断开，请检查网络和服务器后重新打开程序"},
        PostgresCase{"Corrupt", "XX001", false, "数据库中的数据已损坏"},
        PostgresCase{"IndexCorrupt", "XX002", false, "数据库的索引已损坏"},
        PostgresCase{"InputOutput", "58030", false, "数据库服务器读写磁盘出错"},
        PostgresCase{"DataException", "22003", false, "数据不符合数据库的要求"},
        PostgresCase{"Login", "28P01", false, "登录数据库服务器失败：用户名或密码不正确"},
        PostgresCase{"NoSuchDatabase", "3D000", false, "数据库不存在"},
        PostgresCase{"General", "42P01", false, "数据库执行出错"},
        PostgresCase{"NoCode", "", false, "数据库执行出错"}),
    caseName);

class DatabaseMessagesTest : public ServiceFixture
{};

TEST_F(DatabaseMessagesTest, aFullDatabaseSaysSoInChineseAndKeepsWhatItHad)
{
    // The file may not grow past the pages it has: SQLite then fails as on a full
    // disk (the bwctl test fills a real one, a small tmpfs, where it may mount).
    ASSERT_EQ(call(u"UnderwriteTrade_Import"_s, importOf(2)).error, QString());
    // Read after the first import, so that the cap set next equals the present size and leaves
    // only the room inside pages the file already has.
    const int pages = scalar(u"PRAGMA page_count"_s).toInt();
    // SQLite keeps this cap with the connection and not in the file, so it works only on the
    // connection that runs the import.
    session().execDirect(u"PRAGMA max_page_count = %1"_s.arg(pages));
    // The memos alone come to 400 * 300 = 120,000 characters, far more than the leftover room in
    // the existing pages can take.
    const Answer full = call(u"UnderwriteTrade_Import"_s, importOf(400, 2));
    EXPECT_EQ(full.code, -1);
    EXPECT_EQ(full.error, u"数据库操作失败：磁盘已满（或数据库已达到大小上限），请腾出空间后重试（database or disk is full）"_s);
    // Two entries and one batch are those of the first import: the failed one must be undone as a
    // whole, its batch record included.
    EXPECT_EQ(countRows(u"underwrite_trades"_s), 2);
    EXPECT_EQ(countRows(u"import_batches"_s), 1);
    EXPECT_EQ(scalar(u"PRAGMA integrity_check"_s).toString(), u"ok"_s);
    // With room again the same import goes in.
    session().execDirect(u"PRAGMA max_page_count = 1073741823"_s);
    // An import answers the number of its entries. Success here also shows that the failure left
    // the session fit for further calls.
    EXPECT_EQ(call(u"UnderwriteTrade_Import"_s, importOf(400, 2)).code, 400);
}

// The damage is done to a copy, so the fixture's own database stays whole. The copy is made, asked
// where the table lies, closed, overwritten and opened anew, in that order.
TEST_F(DatabaseMessagesTest, aBrokenFileIsNamedBrokenInChinese)
{
    ASSERT_EQ(call(u"UnderwriteTrade_Import"_s, importOf(200)).error, QString());
    const QString copy = databaseFile() + u".copy"_s;
    session().execDirect(u"VACUUM INTO '%1'"_s.arg(copy));
    int pageSize = 0;
    qint64 root = 0;
    {
        // This session lives only in its block: it must be closed before the file is overwritten,
        // or it could go on with pages it had already read.
        Session s(DatabaseUrl::sqlite(copy), u"admin"_s);
        // Asked of the copy and not of the original, because VACUUM INTO builds the file anew and
        // may give the table another root page.
        QSqlQuery q = s.prepare(u"SELECT rootpage, (SELECT page_size FROM pragma_page_size) FROM sqlite_schema "
                                "WHERE name = 'underwrite_trades'"_s);
        Session::exec(q);
        ASSERT_TRUE(q.next());
        root = q.value(0).toLongLong();
        pageSize = q.value(1).toInt();
    }
    {
        // The table's root page overwritten, as a failing disk leaves it.
        QFile f(copy);
        ASSERT_TRUE(f.open(QIODevice::ReadWrite));
        // SQLite numbers pages from 1, so page n starts at (n - 1) * pageSize: root page 5 with
        // pages of 4096 bytes starts at 16384. Page 1, with the file header and the schema, stays
        // intact, so the file is still recognised as a database.
        ASSERT_TRUE(f.seek((root - 1) * pageSize));
        // The bytes may wait in QFile's buffer until `f` is closed at the end of this block, which
        // is why the next session is opened after it.
        f.write(QByteArray(pageSize, '\x5a'));
    }
    Session broken(DatabaseUrl::sqlite(copy), u"admin"_s);
    Answer a;
    // The registry is called directly because the service has to run on the session of the copy.
    // The failure is expected only now, when the list reads the damaged table.
    a.code = ServiceRegistry::standard().run(
        broken, u"UnderwriteTrade_List"_s, uR"(<Param fundid="1001" ksrq="2024-01-01" jsrq="2024-12-31" zqnm=""/>)"_s,
        a.rows, a.error);
    EXPECT_EQ(a.code, -1);
    EXPECT_EQ(a.error, u"数据库操作失败：数据库文件已损坏（database disk image is malformed）"_s);
}

// A rule of the schema that a statement breaks, on both databases: the reason in
// Chinese, the database's words after it.
struct RuleCase
{
    const char *name;
    const char *statement;
    const char *reason;
    const char *sqliteWords; // the start of SQLite's words; PostgreSQL's are its own
};

using BrokenRule = BackendCaseFixture<RuleCase>;

TEST_P(BrokenRule, isToldInChinese)
{
    const RuleCase &c = testCase();
    // Stays empty if the statement breaks no rule, and the check of the start below then fails, so
    // a missing error is not overlooked.
    QString error;
    try {
        owner().execDirect(QString::fromUtf8(c.statement));
    } catch (const ServiceError &e) {
        error = e.message();
    }
    // Ends with the opening bracket, so the reason has to match to its end and not just begin
    // alike.
    const QString start = u"数据库操作失败："_s + QString::fromUtf8(c.reason) + u"（"_s;
    EXPECT_TRUE(error.startsWith(start)) << error.toStdString();
    if (backend() == Backend::Sqlite) {
        EXPECT_TRUE(error.startsWith(start + QString::fromUtf8(c.sqliteWords))) << error.toStdString();
    }
}

// Three statements on two databases make six tests. They lean on the data present: counterparty
// 100001 must already exist, and 4711 must refer to nothing.
INSTANTIATE_TEST_SUITE_P(
    Backends, BrokenRule,
    ::testing::Combine(::testing::Values(Backend::Sqlite, Backend::Postgres),
                       ::testing::Values(RuleCase{"Unique",
                                                  "INSERT INTO counterparties VALUES ('100001', '重号', 1, 't', 't', 't', 't')",
                                                  "已有相同编号的记录，不能重复保存", "UNIQUE constraint failed"},
                                         RuleCase{"ForeignKey",
                                                  "INSERT INTO own_accounts VALUES (4711, 'X1', '无账套', 't', 't', 't', 't')",
                                                  "所引用的记录不存在，或该记录仍被其他数据引用",
                                                  "FOREIGN KEY constraint failed"},
                                         RuleCase{"NotNull", "INSERT INTO markets (l_sclb, vc_name) VALUES (9, NULL)",
                                                  "缺少必须填写的数据", "NOT NULL constraint failed"})),
    backendCaseName);

// Instantiated for PostgreSQL alone, since SQLite runs inside the process and has no server that
// could end a connection.
class PostgresMessages : public BackendFixture
{};

TEST_P(PostgresMessages, aConnectionTheServerEndedIsNamedAsSuch)
{
    // Shows that the clerk's connection works before it is ended, so the later failure can only
    // come from the ending.
    ASSERT_EQ(call(u"GetJyds_List"_s, u"<Param lb=\"1\"/>"_s, u"clerk"_s).count(), 2);
    // Chosen by user name, so it ends every connection of clerk on the server, not just the one
    // this test uses.
    asOwner(u"SELECT pg_terminate_backend(pid) FROM pg_stat_activity WHERE usename = 'clerk'"_s);
    // The client learns of the ended connection when it next uses it. That is at the start of the
    // transaction, hence the other opening words of the message.
    const Answer lost = call(u"GetJyds_List"_s, u"<Param lb=\"1\"/>"_s, u"clerk"_s);
    EXPECT_EQ(lost.code, -1);
    EXPECT_TRUE(lost.error.startsWith(u"无法开始数据库事务：与数据库服务器的连接已断开，请检查网络和服务器后重新打开程序（"_s))
        << lost.error.toStdString();
}

INSTANTIATE_TEST_SUITE_P(Backends, PostgresMessages, ::testing::Values(Backend::Postgres), BackendName);

} // namespace
