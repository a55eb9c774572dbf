#include "BenchBook.h"

#include "Session.h"

#include <QDateTime>
#include <QFile>
#include <QSqlQuery>
#include <QStringList>

#include <sqlite3.h>

using namespace Qt::StringLiterals;

namespace {

void exec(Session &s, const QString &sql)
{
    QSqlQuery q = s.prepare(sql);
    Session::exec(q);
}

} // namespace

void InsertBenchBook(Session &s, int securities)
{
    const QString audit = u"'bench', '2023-01-01 00:00:00', 'bench', '2023-01-01 00:00:00'"_s;
    exec(s, u"INSERT INTO users VALUES ('bench', '压测', "_s + audit + u")"_s);
    exec(s, u"INSERT INTO account_books VALUES (1001, '压测基金', 1, "_s + audit + u")"_s);
    exec(s, u"INSERT INTO book_grants VALUES ('bench', 1001, 3, "_s + audit + u")"_s);
    exec(s, u"INSERT INTO own_accounts VALUES (1001, 'B881001001', '上海证券账户', "_s + audit + u")"_s);
    exec(s, u"INSERT INTO counterparties VALUES ('100001', '栖枫证券股份有限公司', 1, "_s + audit + u")"_s);
    s.begin();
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

namespace {

void benchUser(sqlite3_context *context, int, sqlite3_value **)
{
    sqlite3_result_text(context, "bench", 5, SQLITE_STATIC);
}

void benchNow(sqlite3_context *context, int, sqlite3_value **)
{
    const auto *now = static_cast<const QByteArray *>(sqlite3_user_data(context));
    sqlite3_result_text(context, now->constData(), int(now->size()), SQLITE_STATIC);
}

const QStringList kHistoryTriggers = {u"underwrite_trades_history_new"_s, u"underwrite_trades_history_change"_s,
                                      u"underwrite_trades_history_remove"_s};

} // namespace

void RegisterStampFunctions(sqlite3 *db)
{
    // The time of the run, as a session's transaction keeps one.
    static const QByteArray now = QDateTime::currentDateTime().toString(u"yyyy-MM-dd HH:mm:ss"_s).toLatin1();
    sqlite3_create_function_v2(db, "bw_user", 0, SQLITE_UTF8 | SQLITE_INNOCUOUS, nullptr, benchUser, nullptr, nullptr,
                               nullptr);
    sqlite3_create_function_v2(db, "bw_now", 0, SQLITE_UTF8 | SQLITE_INNOCUOUS, const_cast<QByteArray *>(&now),
                               benchNow, nullptr, nullptr, nullptr);
}

void EmptyEntries(const QString &file)
{
    sqlite3 *db = nullptr;
    sqlite3_open(QFile::encodeName(file).constData(), &db);
    RegisterStampFunctions(db);
    sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr);
    QStringList kept;
    sqlite3_stmt *stmt = nullptr;
    sqlite3_prepare_v2(db,
                       "SELECT sql FROM sqlite_schema WHERE type = 'trigger' AND name IN "
                       "('underwrite_trades_history_remove', 'entry_history_kept_remove')",
                       -1, &stmt, nullptr);
    while (sqlite3_step(stmt) == SQLITE_ROW)
        kept.append(QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(stmt, 0))));
    sqlite3_finalize(stmt);
    sqlite3_exec(db,
                 "DROP TRIGGER IF EXISTS underwrite_trades_history_remove; "
                 "DROP TRIGGER IF EXISTS entry_history_kept_remove; "
                 "DELETE FROM underwrite_trades; DELETE FROM entry_history;",
                 nullptr, nullptr, nullptr);
    for (const QString &sql : kept)
        sqlite3_exec(db, sql.toUtf8().constData(), nullptr, nullptr, nullptr);
    sqlite3_exec(db, "COMMIT; PRAGMA wal_checkpoint(TRUNCATE);", nullptr, nullptr, nullptr);
    sqlite3_close(db);
}

void DropHistoryTriggers(Session &s)
{
    for (const QString &name : kHistoryTriggers)
        s.execDirect(s.dialect().kind() == DatabaseUrl::Kind::Sqlite
                         ? u"DROP TRIGGER %1"_s.arg(name)
                         : u"DROP TRIGGER %1 ON underwrite_trades"_s.arg(name));
}
