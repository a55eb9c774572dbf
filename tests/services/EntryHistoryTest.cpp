// Each entry's history, written by the database for every insert, change and delete,
// whoever makes it: the same cases on SQLite and on PostgreSQL.
#include "CaseName.h"
#include "ServiceFixture.h"

#include "Migrations.h"
#include "ServiceError.h"

#include <QSqlQuery>

#include <sqlite3.h>

using namespace Qt::StringLiterals;

namespace {

// Without an id the text is that of a new entry for UnderwriteTrade_Add; with one it is a change
// for UnderwriteTrade_Edit. The memo goes into the XML as it is, so callers must escape it
// themselves, as in "&lt;&amp;&gt;".
QString saveOf(const QString &memo, const QString &amount = u"100.25"_s, const QString &id = QString())
{
    const QString key = id.isEmpty() ? QString() : u"id=\"%1\" "_s.arg(id);
    return uR"(<Param %1ywlb="4100" ztbh="1001" date="2024-03-05" zqnm="1" zqmc="岚屿银行" fy="0.5" sl="10" je="%2" cxs="1" tj="3" jsfs="2" bfzh="" jyds="100001" memo="%3"/>)"_s
        .arg(key, amount, memo);
}

// Two items for one book that differ in security, amount and memo. The memos 甲 and 乙 tell the two
// entries apart in the history and show their order.
const QString kImport =
    uR"(<Param ztbh="1001"><Item date="20240306" zqnm="1" zqdm="600000" zqmc="岚屿银行" sclb="1" cxs="2" ywlb="4101" tj="3" jsfs="1" je="7" fy="0" sl="0" jyds="-1" bfzh="" memo="甲"/><Item date="20240307" zqnm="2" zqdm="000001" zqmc="澄砚银行" sclb="2" cxs="1" ywlb="4100" tj="3" jsfs="" je="8" fy="0" sl="0" jyds="-1" bfzh="" memo="乙"/></Param>)"_s;

// One row of the history service's answer, as "action user field old→new".
QString rowText(const Answer &a, int row)
{
    // All five values are filled in by one arg() call, so a percent sign inside a value is not
    // taken for a placeholder. A value that is not there leaves its side of the arrow empty:
    // "→1001" for a new field, "1001→" for a deleted one.
    return u"%1 %2 %3 %4→%5"_s.arg(a.text(row, "l_action"), a.text(row, "vc_user"), a.text(row, "vc_field"),
                                    a.text(row, "vc_old"), a.text(row, "vc_new"));
}

QStringList rowsOf(const Answer &a)
{
    QStringList rows;
    for (int i = 0; i < a.count(); ++i)
        rows.append(rowText(a, i));
    return rows;
}

} // namespace

using EntryHistoryTest = BackendFixture;

// The entry is made by clerk and changed by the default user admin, so the two events must carry
// different names.
TEST_P(EntryHistoryTest, anEditRecordsWhoWhenAndEachChangedFieldWithItsOldAndNewValue)
{
    const qint64 id = addEntry(saveOf(u"初稿"_s), u"clerk"_s);
    ASSERT_EQ(call(u"UnderwriteTrade_Edit"_s, saveOf(u"改稿 &lt;&amp;&gt;"_s, u"1500000.75"_s, QString::number(id))).error,
              QString());
    const Answer a = call(u"UnderwriteTrade_History"_s, u"<Param ztbh=\"1001\" id=\"%1\"/>"_s.arg(id));
    ASSERT_EQ(a.error, QString());
    // The code counts events, not rows: one insert and one change here, though the answer has 15 +
    // 2 rows.
    EXPECT_EQ(a.code, 2);
    const QStringList rows = rowsOf(a);
    // The new entry: every field it holds (an empty own account says nothing), none before.
    EXPECT_EQ(rows.mid(0, 15),
              (QStringList{u"1 clerk l_ztbh →1001"_s, u"1 clerk d_rq →2024-03-05"_s, u"1 clerk l_zqnm →1"_s,
                           u"1 clerk vc_zqdm →600000"_s, u"1 clerk vc_zqmc →岚屿银行"_s, u"1 clerk l_sclb →1"_s,
                           u"1 clerk l_cxs →1"_s, u"1 clerk l_ywlb →4100"_s, u"1 clerk l_tj →3"_s,
                           u"1 clerk l_jsfs →2"_s, u"1 clerk en_je →100.25"_s, u"1 clerk en_fy →0.5"_s,
                           u"1 clerk l_sl →10"_s, u"1 clerk vc_jyds →100001"_s, u"1 clerk vc_memo →初稿"_s}));
    // The change: only what changed, by whom the server says.
    EXPECT_EQ(rows.mid(15), (QStringList{u"2 admin en_je 100.25→1500000.75"_s, u"2 admin vc_memo 初稿→改稿 <&>"_s}));
    // Row 15 is the first row of the change, after the 15 fields of the insert (rows 0 to 14).
    EXPECT_EQ(a.text(15, "vc_label"), u"金额"_s);
    EXPECT_EQ(a.value(15, "l_entry").toLongLong(), id);
    // An entry saved on its own belongs to no import batch.
    EXPECT_TRUE(a.value(15, "l_batch").isNull());
    // The time is the database's, the same as the entry's stamp.
    EXPECT_EQ(a.text(15, "d_time"),
              scalar(u"SELECT d_changed FROM underwrite_trades WHERE L_ID = %1"_s.arg(id)).toString());
}

// The entry goes through amounts 100.25, 200, 300 and 400; the third value arrives together with
// the move from book 1001 to 1002, and the fourth is changed there.
TEST_P(EntryHistoryTest, theValuesAnEntryWasSavedWithOutliveItsChangesAndItsMoveToAnotherBook)
{
    const qint64 id = addEntry(saveOf(u"一"_s));
    const QString key = QString::number(id);
    ASSERT_EQ(call(u"UnderwriteTrade_Edit"_s, saveOf(u"二"_s, u"200"_s, key)).error, QString());
    ASSERT_EQ(call(u"UnderwriteTrade_Edit"_s, saveOf(u"三"_s, u"300"_s, key).replace(u"ztbh=\"1001\""_s, u"ztbh=\"1002\""_s))
                  .error,
              QString());
    ASSERT_EQ(call(u"UnderwriteTrade_Edit"_s, saveOf(u"四"_s, u"400"_s, key).replace(u"ztbh=\"1001\""_s, u"ztbh=\"1002\""_s))
                  .error,
              QString());
    const Answer first = call(u"UnderwriteTrade_History"_s, u"<Param ztbh=\"1001\" id=\"%1\"/>"_s.arg(id));
    ASSERT_EQ(first.error, QString());
    // Picks three telling fields of the insert (action 1) and leaves out the later changes, which
    // the old book's answer may hold as well.
    QStringList saved;
    for (int i = 0; i < first.count(); ++i) {
        const QString field = first.text(i, "vc_field");
        if (first.text(i, "l_action") == u"1"_s && (field == u"l_ztbh"_s || field == u"en_je"_s || field == u"vc_memo"_s))
            saved.append(rowText(first, i));
    }
    EXPECT_EQ(saved, (QStringList{u"1 admin l_ztbh →1001"_s, u"1 admin en_je →100.25"_s, u"1 admin vc_memo →一"_s}));
    // The move belongs to the book it went to.
    const Answer moved = call(u"UnderwriteTrade_History"_s, u"<Param ztbh=\"1002\" id=\"%1\"/>"_s.arg(id));
    // The change from 100.25 to 200 happened in book 1001 and so is missing here. The list starts
    // with the move, whose l_ztbh row names both books, and goes on with the change made
    // afterwards.
    EXPECT_EQ(rowsOf(moved), (QStringList{u"2 admin l_ztbh 1001→1002"_s, u"2 admin en_je 200→300"_s,
                                         u"2 admin vc_memo 二→三"_s, u"2 admin en_je 300→400"_s,
                                         u"2 admin vc_memo 三→四"_s}));
}

TEST_P(EntryHistoryTest, aDeletedEntrysHistoryStaysReadableWithItsLastValues)
{
    const qint64 id = addEntry(saveOf(u"将删"_s));
    ASSERT_EQ(call(u"UnderwriteTrade_Del"_s, u"<Param id=\"%1\" />"_s.arg(id), u"remover"_s).error, QString());
    // A different user reads than the one who deleted, so "remover" in the rows below must come
    // from the recorded event and not from the caller.
    const Answer a = call(u"UnderwriteTrade_History"_s, u"<Param ztbh=\"1001\" id=\"%1\"/>"_s.arg(id), u"reader"_s);
    ASSERT_EQ(a.error, QString());
    ASSERT_EQ(a.count(), 30); // the 15 fields held, when new and when deleted
    // Rows 0 to 14 are the insert and rows 15 to 29 the delete. Both list the fields in the same
    // order, from l_ztbh to vc_memo, so these two lines check the first and last field of the
    // delete.
    EXPECT_EQ(rowText(a, 15), u"3 remover l_ztbh 1001→"_s);
    EXPECT_EQ(rowText(a, 29), u"3 remover vc_memo 将删→"_s);
}

// Imported and revoked entries have actions of their own, 4 and 5, in place of 1 and 3 for single
// entries.
TEST_P(EntryHistoryTest, anImportAndItsRevokeNameTheBatch)
{
    const Answer imported = call(u"UnderwriteTrade_Import"_s, kImport, u"admin"_s);
    ASSERT_EQ(imported.error, QString());
    // The import's answer names its batch in its first row; the revoke needs that id.
    const QString batch = imported.text(0, "l_batch");
    ASSERT_EQ(call(u"UnderwriteTrade_Batch_Revoke"_s, u"<Param id=\"%1\"/>"_s.arg(batch), u"remover"_s).error,
              QString());
    const Answer a = call(u"UnderwriteTrade_History"_s, u"<Param ztbh=\"1001\"/>"_s);
    ASSERT_EQ(a.error, QString());
    // Two inserts and two deletes, one event for each item and step.
    EXPECT_EQ(a.code, 4);
    // Both items have a memo, so picking the vc_memo row gives exactly one line per event. The
    // batch is checked on every row, those of the revoke included.
    QStringList events;
    for (int i = 0; i < a.count(); ++i) {
        EXPECT_EQ(a.text(i, "l_batch"), batch) << i;
        if (a.text(i, "vc_field") == u"vc_memo"_s)
            events.append(rowText(a, i));
    }
    EXPECT_EQ(events, (QStringList{u"4 admin vc_memo →甲"_s, u"4 admin vc_memo →乙"_s, u"5 remover vc_memo 甲→"_s,
                                   u"5 remover vc_memo 乙→"_s}));
}

TEST_P(EntryHistoryTest, plainSqlOnTheDatabaseIsRecordedAsWell)
{
    const qint64 id = addEntry(saveOf(u"原"_s));
    // The test's own statements: as the owner "bw" on PostgreSQL, as admin on SQLite,
    // whose statements give the stamps the database checks.
    const QString stamps = backend() == Backend::Sqlite
                               ? u", vc_changer = bw_user(), d_changed = bw_now(), l_revision = l_revision + 1"_s
                               : QString();
    // The delete needs no stamps on either database. On PostgreSQL the first placeholder is filled
    // with nothing and the update sets the memo alone.
    exec({u"UPDATE underwrite_trades SET vc_memo = '手改'%1 WHERE L_ID = %2"_s.arg(stamps).arg(id),
          u"DELETE FROM underwrite_trades WHERE L_ID = %1"_s.arg(id)});
    // The name expected in the history is that of the connection which ran the SQL: no service
    // call stands between the statement and the triggers.
    const QString who = backend() == Backend::Sqlite ? u"admin"_s : u"bw"_s;
    const Answer a = call(u"UnderwriteTrade_History"_s, u"<Param ztbh=\"1001\" id=\"%1\"/>"_s.arg(id));
    ASSERT_EQ(a.error, QString());
    EXPECT_EQ(a.code, 3);
    // The insert fills rows 0 to 14. The update changed one field, so it takes row 15 alone and
    // the delete begins at row 16; the stamps it set do not appear as fields.
    EXPECT_EQ(rowText(a, 15), u"2 %1 vc_memo 原→手改"_s.arg(who));
    EXPECT_EQ(rowText(a, 16), u"3 %1 l_ztbh 1001→"_s.arg(who));
}

TEST_P(EntryHistoryTest, isReadByThoseWhoReadTheBookAndBoundedByTheDaysAsked)
{
    addEntry(saveOf(u"一"_s));
    EXPECT_EQ(call(u"UnderwriteTrade_History"_s, u"<Param ztbh=\"1001\"/>"_s, u"stranger"_s).error,
              u"用户“stranger”没有账套1001的权限"_s);
    // The day is taken from the recorded time itself and not from the clock of the test, so a
    // different time zone or a passing midnight cannot shift it. The first ten characters of
    // "2024-03-05 09:00:00" are the date.
    const QString today = scalar(u"SELECT MAX(d_time) FROM entry_history"_s).toString().left(10);
    const QDate day = QDate::fromString(today, u"yyyy-MM-dd"_s);
    ASSERT_TRUE(day.isValid()) << today.toStdString();
    // Answers the number of events between two days. The code is compared without looking at the
    // error.
    const auto events = [&](const QDate &from, const QDate &to) {
        return call(u"UnderwriteTrade_History"_s,
                    u"<Param ztbh=\"1001\" ksrq=\"%1\" jsrq=\"%2\"/>"_s.arg(from.toString(Qt::ISODate),
                                                                        to.toString(Qt::ISODate)))
            .code;
    };
    // Both ends count: a range from the day to the same day finds the event, while ranges that
    // begin the day after or end the day before find none.
    EXPECT_EQ(events(day, day), 1);
    EXPECT_EQ(events(day.addDays(1), day.addDays(3)), 0);
    EXPECT_EQ(events(day.addDays(-3), day.addDays(-1)), 0);
    EXPECT_EQ(call(u"UnderwriteTrade_History"_s, u"<Param ztbh=\"1002\"/>"_s).code, 0);
}

TEST_P(EntryHistoryTest, nobodyChangesOrDeletesTheHistory)
{
    addEntry(saveOf(u"一"_s));
    for (const QString &sql : {u"UPDATE entry_history SET vc_user = 'someone'"_s, u"DELETE FROM entry_history"_s}) {
        try {
            // Reaching the next line means that the statement ran, which is the failure; the
            // refusal arrives as a ServiceError.
            exec({sql});
            ADD_FAILURE() << "ran: " << sql.toStdString();
        } catch (const ServiceError &e) {
            EXPECT_TRUE(e.message().contains(u"修改记录不能修改或删除"_s)) << e.message().toStdString();
        }
    }
    // The table keeps one row for each event, and the service spreads it over the changed fields:
    // the new entry is a single row here, though its history is read as 15.
    EXPECT_EQ(countRows(u"entry_history"_s), 1);
}

TEST_P(EntryHistoryTest, theStampsOfAnEntryAreTheDatabasesWhateverAStatementSays)
{
    const qint64 id = addEntry(saveOf(u"一"_s), u"clerk"_s);
    // Tries to set all four stamps by hand next to an ordinary change of the memo. The memo shows
    // afterwards whether the statement took effect.
    const QString forge = u"UPDATE underwrite_trades SET vc_memo = '二', vc_creator = 'admin', vc_changer = 'admin', "
                          "d_changed = '2000-01-01 00:00:00', l_revision = 0 WHERE L_ID = %1"_s.arg(id);
    if (backend() == Backend::Sqlite) {
        // SQLite's triggers cannot change a row: they refuse it.
        try {
            exec({forge});
            ADD_FAILURE() << "forged";
        } catch (const ServiceError &e) {
            EXPECT_EQ(e.message(), u"数据库操作失败：数据违反了数据库的约束（承分销业务条目的创建人、修改人、时间和版本由数据库记录，"
                                   "不能另行指定）"_s);
        }
        // The refusal stops the whole statement, so the memo stays as it was too.
        EXPECT_EQ(scalar(u"SELECT vc_memo FROM underwrite_trades WHERE L_ID = %1"_s.arg(id)).toString(), u"一"_s);
        // The rest of the test is about PostgreSQL, where the same statement succeeds.
        return;
    }
    // The owner's statement runs; the server writes its own stamps.
    exec({forge});
    // The comparison of the times is left to the server, so the test does not depend on how a time
    // is turned into text.
    QSqlQuery q = owner().prepare(
        u"SELECT vc_memo, vc_creator, vc_changer, l_revision, d_changed > '2000-01-01 00:00:00' FROM underwrite_trades "
        "WHERE L_ID = %1"_s.arg(id));
    Session::exec(q);
    ASSERT_TRUE(q.next());
    EXPECT_EQ(q.value(0).toString(), u"二"_s);
    // None of the forged values stays: the creator is still clerk, the changer is the role that
    // ran the statement, and the revision is 0 + 1 = 1 instead of the 0 asked for.
    EXPECT_EQ(q.value(1).toString(), u"clerk"_s);
    EXPECT_EQ(q.value(2).toString(), u"bw"_s);
    EXPECT_EQ(q.value(3).toInt(), 1);
    EXPECT_TRUE(q.value(4).toBool());
}

INSTANTIATE_ON_BOTH_BACKENDS(EntryHistoryTest);

// A plain sqlite3 shell has neither bw_user() nor bw_now(): it reads, but every write
// of an entry or a batch stops in the triggers.
TEST_F(ServiceFixture, aPlainSqliteConnectionReadsButCannotWriteEntries)
{
    const qint64 id = addEntry(saveOf(u"一"_s));
    // SQLite functions belong to the connection that registered them, so a connection opened here
    // directly lacks those of the program even on the same file.
    sqlite3 *shell = nullptr;
    ASSERT_EQ(sqlite3_open(databaseFile().toUtf8().constData(), &shell), SQLITE_OK);
    // Waits up to five seconds for a lock of the fixture's own connection instead of failing at
    // once with a busy error, which would hide the message looked for.
    sqlite3_busy_timeout(shell, 5000);
    // Runs a statement and answers its error text, or a null string on success, which equals
    // QString(). The text is copied before sqlite3_free releases SQLite's buffer; freeing a null
    // pointer does nothing.
    const auto run = [shell](const QString &sql) {
        char *error = nullptr;
        sqlite3_exec(shell, sql.toUtf8().constData(), nullptr, nullptr, &error);
        const QString text = error ? QString::fromUtf8(error) : QString();
        sqlite3_free(error);
        return text;
    };
    EXPECT_EQ(run(u"SELECT COUNT(*) FROM underwrite_trades"_s), QString());
    // Update and delete stop at different functions, so each expected text names the one that its
    // own statement meets first.
    EXPECT_EQ(run(u"UPDATE underwrite_trades SET vc_memo = '壳' WHERE L_ID = %1"_s.arg(id)),
              u"no such function: bw_user"_s);
    EXPECT_EQ(run(u"DELETE FROM underwrite_trades WHERE L_ID = %1"_s.arg(id)), u"no such function: bw_now"_s);
    sqlite3_close(shell);
    // Both failed writes are undone as a whole: the entry is still there, and the history holds
    // nothing but its insert.
    EXPECT_EQ(countRows(u"underwrite_trades"_s), 1);
    EXPECT_EQ(countRows(u"entry_history"_s), 1);
}

namespace {

// A database as the program made it before the history: its schema up to the step
// before the history's and an entry stamped by the program, then brought to the
// current schema.
class HistoryMigration : public BackendFixture
{};

} // namespace

TEST_P(HistoryMigration, bringsAnOlderDatabaseToTheHistoryWithItsEntriesAsTheyWere)
{
    // On SQLite the older database is a second file next to the fixture's, which already has the
    // current schema. On PostgreSQL it is a second database on the same server.
    const QString url = backend() == Backend::Sqlite ? u"sqlite:"_s + databaseFile() + u".old"_s : QString();
    // The fixture's address makes the name differ between fixtures alive in one process. The
    // address built below must repeat the same expression to reach this database.
    if (backend() == Backend::Postgres)
        asOwner(u"CREATE DATABASE bwolder%1"_s.arg(QString::number(quintptr(this))));
    // section() from 0 to -2 drops what follows the last slash, the fixture's database name, and
    // the new name takes its place.
    const QString database = backend() == Backend::Sqlite
                                 ? url
                                 : QString(urlOf(u"admin"_s)).section(u'/', 0, -2) + u"/bwolder"_s
                                       + QString::number(quintptr(this));
    // The owner "bw" on PostgreSQL, whose name the server gives.
    const QString user = backend() == Backend::Sqlite ? u"admin"_s : QString();
    // The schema is built and migrated as the owner, so the user in the address is exchanged on
    // PostgreSQL.
    const DatabaseUrl address = DatabaseUrl::parse(
        backend() == Backend::Sqlite ? database : QString(database).replace(u"//admin@"_s, u"//bw@"_s));
    {
        // Open::Bare leaves the schema alone. Opened without it, as further down, the session
        // would bring the database to the latest version and there would be nothing old to test.
        // The braces close this session before the next one opens.
        Session old(address, user, Session::Open::Bare);
        // The schema up to the step before the history's.
        const int before = Migrations::versionNamed(u"change stamps, history and row security by the database"_s) - 1;
        // At 0 or below there would be no older schema to put the entry into.
        ASSERT_GT(before, 0);
        Migrations::apply(old, before);
        ASSERT_EQ(Migrations::currentVersion(old), before);
        // The user, the book and the security come before the entry that refers to them. The
        // entry's revision 2 and its two different times are easy to recognise after the
        // migration.
        for (const QString &sql :
             {u"INSERT INTO users VALUES ('admin', '管理员', 't', 't', 't', 't')"_s,
              u"INSERT INTO account_books VALUES (1001, '成长基金', 1, 't', 't', 't', 't')"_s,
              u"INSERT INTO securities VALUES (1, '600000', '岚屿银行', 1, 1, 1, '600000', NULL, 't', 't', 't', 't')"_s,
              u"INSERT INTO underwrite_trades (l_ztbh, d_rq, l_zqnm, vc_zqdm, vc_zqmc, l_sclb, l_cxs, l_ywlb, l_tj, "
              "en_je, en_fy, l_sl, vc_jyds, vc_bfzh, vc_memo, vc_creator, d_created, vc_changer, d_changed, l_revision) "
              "VALUES (1001, 20240305, 1, '600000', '岚屿银行', 1, 1, 4100, 3, 5, 0, 0, '-1', '', '旧', 'clerk', "
              "'2024-03-05 09:00:00', 'clerk', '2024-03-06 10:00:00', 2)"_s}) {
            QSqlQuery q = old.prepare(sql);
            Session::exec(q);
        }
    }
    // Opening the database is what migrates it: no call to apply() is made for this session.
    Session now(address, user);
    EXPECT_EQ(Migrations::currentVersion(now), Migrations::latestVersion());
    // Reads the old stamps and the size of the history in one row.
    QSqlQuery q = now.prepare(
        u"SELECT vc_creator, d_created, vc_changer, d_changed, l_revision, (SELECT COUNT(*) FROM entry_history) "
        "FROM underwrite_trades"_s);
    Session::exec(q);
    ASSERT_TRUE(q.next());
    // The migration must neither stamp the entry anew nor write events for it: the times and
    // revision 2 are those inserted above, and the history is empty.
    EXPECT_EQ(QStringList({q.value(0).toString(), q.value(1).toString(), q.value(2).toString(), q.value(3).toString(),
                           q.value(4).toString(), q.value(5).toString()}),
              (QStringList{u"clerk"_s, u"2024-03-05 09:00:00"_s, u"clerk"_s, u"2024-03-06 10:00:00"_s, u"2"_s,
                           u"0"_s}));
    // Ends the open result before the transaction begins; on SQLite an unfinished SELECT would
    // keep its read open.
    q.finish();
    // From now on the database keeps the entry's history.
    now.begin();
    // No WHERE is needed, as the database holds this one entry.
    now.execDirect(u"UPDATE underwrite_trades SET vc_memo = '新'%1"_s.arg(
        backend() == Backend::Sqlite ? u", vc_changer = bw_user(), d_changed = bw_now(), l_revision = l_revision + 1"_s
                                     : QString()));
    now.commit();
    // The stored event is read from the table directly and not through the service, so the memos
    // are searched for inside its texts.
    QSqlQuery h = now.prepare(u"SELECT l_action, vc_old, vc_new, (SELECT l_revision FROM underwrite_trades) "
                              "FROM entry_history"_s);
    Session::exec(h);
    ASSERT_TRUE(h.next());
    EXPECT_EQ(h.value(0).toInt(), 2);
    EXPECT_TRUE(h.value(1).toString().contains(u"旧"_s)) << h.value(1).toString().toStdString();
    EXPECT_TRUE(h.value(2).toString().contains(u"新"_s)) << h.value(2).toString().toStdString();
    // One more than the 2 the entry brought along. SQLite's statement counts it up itself; on
    // PostgreSQL the server does.
    EXPECT_EQ(h.value(3).toInt(), 3);
}

INSTANTIATE_ON_BOTH_BACKENDS(HistoryMigration);
