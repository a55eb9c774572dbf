/*
 * Fills a database with a synthetic book and its entries for the benchmarks, and clears or strips
 * that database between measurements. The rows that describe the book and its securities go in
 * first, then the entries that carry their keys and codes. Inserting and dropping triggers run
 * through a Session, while clearing opens the SQLite file directly and therefore has to supply the
 * SQL functions bw_user() and bw_now() itself. The rule for a security's code and name is written
 * out in both inserting functions, so the two must change together.
 */
#include "BenchBook.h"

#include "EntryCodes.h"
#include "EntryTable.h"
#include "RowStatement.h"
#include "Session.h"
#include "SqlRowset.h"

#include <QDateTime>
#include <QFile>
#include <QSqlQuery>
#include <QStringList>

#include <sqlite3.h>

#include <array>
#include <iterator>

using namespace Qt::StringLiterals;

namespace {

// Runs one statement that takes no parameters. The text must be complete SQL, so callers splice
// only constants into it.
void exec(Session &s, const QString &sql)
{
    QSqlQuery q = s.prepare(sql);
    Session::exec(q);
}

} // namespace

void InsertBenchBook(Session &s, int securities)
{
    // The last four values shared by the fixed rows below, as ready SQL literals. The inserts name
    // no columns, so the values must match each table's column count and order.
    const QString audit = u"'bench', '2023-01-01 00:00:00', 'bench', '2023-01-01 00:00:00'"_s;
    exec(s, u"INSERT INTO users VALUES ('bench', '压测', "_s + audit + u")"_s);
    exec(s, u"INSERT INTO account_books VALUES (1001, '压测基金', 1, "_s + audit + u")"_s);
    exec(s, u"INSERT INTO book_grants VALUES ('bench', 1001, 3, "_s + audit + u")"_s);
    exec(s, u"INSERT INTO own_accounts VALUES (1001, 'B881001001', '上海证券账户', "_s + audit + u")"_s);
    exec(s, u"INSERT INTO counterparties VALUES ('100001', '栖枫证券股份有限公司', 1, "_s + audit + u")"_s);
    // One begin and commit around the loop, so that the securities are committed together instead
    // of row by row.
    s.begin();
    // Prepared once and bound again for each security. Bind positions count only the question
    // marks: position 3 fills the seventh column, after the three literal ones.
    QSqlQuery q = s.prepare(u"INSERT INTO securities VALUES (?, ?, ?, 1, 1, 1, ?, NULL, 'bench', 't', 'bench', 't')"_s);
    for (int i = 1; i <= securities; ++i) {
        q.bindValue(0, i);
        q.bindValue(1, QString::number(600000 + i));
        q.bindValue(2, u"证券名称%1号"_s.arg(i));
        q.bindValue(3, QString::number(600000 + i));
        Session::exec(q);
    }
    s.commit();
}

// Both `securities` and `days` must be above zero when `count` is, because the loop takes
// remainders by them.
void InsertBenchEntries(Session &s, int count, int securities, QDate first, int days)
{
    using EntryTable::Cell;
    s.begin();
    const auto insert = RowStatement::insertMany(s, QLatin1StringView(EntryTable::kTable), EntryTable::insertColumns(),
                                                 EntryTable::insertStatement(s.dialect(), false));
    // Codes and names are encoded once, before the loop, and the cells get views into these bytes.
    // Index 0 holds security 1.
    std::vector<QByteArray> codes;
    std::vector<QByteArray> names;
    for (int i = 1; i <= securities; ++i) {
        codes.push_back(QByteArray::number(600000 + i));
        names.push_back(u"证券名称%1号"_s.arg(i).toUtf8());
    }
    const auto view = [](const QByteArray &text) { return std::string_view(text.constData(), size_t(text.size())); };
    // With 3 securities and 4 days, entry 10 falls on first + 2, has security 2 (10 % 3 = 1, plus
    // 1) with code 600002, an amount of 10125000 ten-thousandths (1012.50), a fee of 3 * 5000
    // (1.50), a quantity of 1000 and no memo.
    for (int i = 0; i < count; ++i) {
        const int security = i % securities;
        // Declared inside the loop body so that the bytes outlive the step() that ends this round;
        // the row holds a view of them. Other entries get an empty text.
        const QByteArray memo = i % 3 == 0 ? u"备注%1"_s.arg(i).toUtf8() : QByteArray();
        EntryTable::Row row;
        // Places a cell by column name, so the order of the calls below need not follow the
        // table's.
        const auto set = [&row](const char *name, Cell cell) { row[size_t(EntryTable::indexOf(name))] = cell; };
        set("l_ztbh", Cell::of(qint64(1001)));
        set("d_rq", Cell::of(qint64(SqlRowset::dayNumber(first.addDays(i % days)))));
        set("l_zqnm", Cell::of(qint64(security + 1)));
        set("vc_zqdm", Cell::of(view(codes[size_t(security)])));
        set("vc_zqmc", Cell::of(view(names[size_t(security)])));
        set("l_sclb", Cell::of(qint64(1)));
        set("l_cxs", Cell::of(qint64(1)));
        set("l_ywlb", Cell::of(qint64(
                          EntryCodes::kBusinessTypes[size_t(i) % std::size(EntryCodes::kBusinessTypes)].code.number())));
        set("l_tj", Cell::of(qint64(3)));
        set("l_jsfs", Cell::of(qint64(1)));
        // Money in ten-thousandths, as the entries keep it.
        set("en_je", Cell::money(10000000 + qint64(i) * 12500));
        set("en_fy", Cell::money(qint64(i % 7) * 5000));
        set("l_sl", Cell::money(qint64(i % 1000 * 100) * 10000));
        set("vc_jyds", Cell::of(std::string_view("100001")));
        set("vc_bfzh", Cell::of(std::string_view("B881001001")));
        set("vc_memo", Cell::of(view(memo)));
        // Comes after the cells are set and before the row is bound, so that what it marks is part
        // of the insert.
        EntryTable::markBatch(row, std::nullopt);
        EntryTable::bindInsert(*insert, row);
        insert->step();
    }
    // Finished before the commit, so that anything the statement still does on finishing falls
    // inside this transaction.
    insert->finish();
    s.commit();
}

namespace {

// The length of 5 is that of "bench" in bytes. SQLITE_STATIC tells SQLite not to copy the text,
// which a literal allows.
void benchUser(sqlite3_context *context, int, sqlite3_value **)
{
    sqlite3_result_text(context, "bench", 5, SQLITE_STATIC);
}

// Returns the text behind the pointer given at registration, without a copy. That byte array must
// therefore outlive every connection that has the function.
void benchNow(sqlite3_context *context, int, sqlite3_value **)
{
    const auto *now = static_cast<const QByteArray *>(sqlite3_user_data(context));
    sqlite3_result_text(context, now->constData(), int(now->size()), SQLITE_STATIC);
}

const QStringList kHistoryTriggers = {u"underwrite_trades_history_new"_s, u"underwrite_trades_history_change"_s,
                                      u"underwrite_trades_history_remove"_s};

} // namespace

// The time is taken at the first call and kept in a static, so connections registered later in the
// process stamp their rows with the same time.
void RegisterStampFunctions(sqlite3 *db)
{
    // The time of the run, as a session's transaction keeps one.
    static const QByteArray now = QDateTime::currentDateTime().toString(u"yyyy-MM-dd HH:mm:ss"_s).toLatin1();
    // Registered for exactly zero arguments. SQLITE_INNOCUOUS lets triggers call the function even
    // on a connection that does not trust its schema.
    sqlite3_create_function_v2(db, "bw_user", 0, SQLITE_UTF8 | SQLITE_INNOCUOUS, nullptr, benchUser, nullptr, nullptr,
                               nullptr);
    // The cast is there because SQLite takes the user data as a plain void pointer; benchNow only
    // reads through it.
    sqlite3_create_function_v2(db, "bw_now", 0, SQLITE_UTF8 | SQLITE_INNOCUOUS, const_cast<QByteArray *>(&now),
                               benchNow, nullptr, nullptr, nullptr);
}

// The order matters: the trigger texts are read before the drop, the triggers are made again
// before the commit, and the vacuum comes after the commit because SQLite refuses it inside a
// transaction. The truncating checkpoint then moves what is left in the write-ahead log into the
// file and cuts the log to zero length.
void EmptyEntries(const QString &file)
{
    sqlite3 *db = nullptr;
    sqlite3_open(QFile::encodeName(file).constData(), &db);
    // Before any write, so that a trigger that still fires on the deletes finds the functions it
    // calls.
    RegisterStampFunctions(db);
    // Dropping, deleting and making the triggers again is one transaction, so other connections
    // never see the tables without their triggers.
    sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr);
    QStringList kept;
    sqlite3_stmt *stmt = nullptr;
    // sqlite_schema keeps the CREATE TRIGGER text, which disappears with the trigger. A trigger
    // that does not exist gives no row and is not made later.
    sqlite3_prepare_v2(db,
                       "SELECT sql FROM sqlite_schema WHERE type = 'trigger' AND name IN "
                       "('underwrite_trades_history_remove', 'entry_history_kept_remove')",
                       -1, &stmt, nullptr);
    while (sqlite3_step(stmt) == SQLITE_ROW)
        kept.append(QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(stmt, 0))));
    sqlite3_finalize(stmt);
    // sqlite3_exec stops at the first failing statement, so without IF EXISTS a trigger already
    // dropped would keep the deletes from running.
    sqlite3_exec(db,
                 "DROP TRIGGER IF EXISTS underwrite_trades_history_remove; "
                 "DROP TRIGGER IF EXISTS entry_history_kept_remove; "
                 "DELETE FROM underwrite_trades; DELETE FROM entry_history;",
                 nullptr, nullptr, nullptr);
    for (const QString &sql : kept)
        sqlite3_exec(db, sql.toUtf8().constData(), nullptr, nullptr, nullptr);
    // Without the vacuum the next run would write into the freed pages of both tables,
    // scattered as no database whose history only grows ever has them.
    sqlite3_exec(db, "COMMIT; VACUUM; PRAGMA wal_checkpoint(TRUNCATE);", nullptr, nullptr, nullptr);
    sqlite3_close(db);
}

// PostgreSQL names a trigger together with its table, hence the ON clause, while SQLite takes the
// name alone. All three triggers must still exist, since there is no IF EXISTS.
void DropHistoryTriggers(Session &s)
{
    for (const QString &name : kHistoryTriggers)
        s.execDirect(s.dialect().kind() == DatabaseUrl::Kind::Sqlite
                         ? u"DROP TRIGGER %1"_s.arg(name)
                         : u"DROP TRIGGER %1 ON underwrite_trades"_s.arg(name));
}
