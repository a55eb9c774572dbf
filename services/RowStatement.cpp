/*
 * Runs one write statement for many rows in three ways: through Qt, through SQLite's own API and
 * through PostgreSQL's COPY. The factories at the end choose by the native handle the session
 * gives. A caller binds columns by position from 0, steps once per row, then calls finish(). The
 * Qt and SQLite ways execute at each step, so a refused row shows there; COPY only collects rows,
 * so the refusal may show at a later step or in finish().
 */
#include "RowStatement.h"

#include "ServiceError.h"
#include "Session.h"

#include "Decimal.h"

#include <QSqlQuery>

#include <libpq-fe.h>
#include <sqlite3.h>

#include <charconv>
#include <vector>

using namespace Qt::StringLiterals;

namespace {

class QtStatement final : public RowStatement
{
public:
    QtStatement(const Session &session, const QString &sql)
        : m_query(session.prepare(sql))
        , m_moneyAsUnits(session.dialect().kind() == DatabaseUrl::Kind::Sqlite)
    {
    }

    void bindInt(int column, qint64 value) override { m_query.bindValue(column, value); }
    void bindMoney(int column, qint64 units) override
    {
        // SQLite gets the bare integer; any other database gets decimal text, so no binary
        // floating point touches the amount. 12345 units stand for 1.2345.
        if (m_moneyAsUnits)
            m_query.bindValue(column, units);
        else
            m_query.bindValue(column, Decimal::fromCurrencyUnits(units).toString());
    }
    void bindText(int column, std::string_view utf8) override
    {
        // A string_view without data gives a null QString, which Qt would bind as SQL NULL; the
        // swap below keeps an empty text an empty text.
        QString text = QString::fromUtf8(utf8.data(), qsizetype(utf8.size()));
        if (text.isNull())
            text = u""_s;
        m_query.bindValue(column, text);
    }
    void bindNull(int column) override { m_query.bindValue(column, QVariant(QMetaType::fromType<qlonglong>())); }
    qint64 step() override
    {
        Session::exec(m_query);
        return m_query.numRowsAffected();
    }
    qint64 stepReturningKey() override
    {
        Session::exec(m_query);
        if (!m_query.next())
            throw ServiceError(u"数据库没有给出新行的编号"_s);
        // The key is read before finish(), which discards the result but keeps the query prepared
        // for the next row.
        const qint64 key = m_query.value(0).toLongLong();
        m_query.finish();
        return key;
    }

private:
    QSqlQuery m_query;
    bool m_moneyAsUnits;
};

class SqliteStatement final : public RowStatement
{
public:
    SqliteStatement(sqlite3 *db, const QString &sql)
        : m_db(db)
    {
        const QByteArray text = sql.toUtf8();
        // On failure SQLite leaves the statement pointer null, so throwing here, where the
        // destructor does not run, leaks nothing.
        if (sqlite3_prepare_v2(m_db, text.constData(), int(text.size()), &m_statement, nullptr) != SQLITE_OK)
            throw Session::sqliteFailure(m_db);
    }
    ~SqliteStatement() override { sqlite3_finalize(m_statement); }

    // SQLite numbers its parameters from 1, the callers from 0, hence the + 1 in every bind here.
    void bindInt(int column, qint64 value) override { sqlite3_bind_int64(m_statement, column + 1, value); }
    void bindMoney(int column, qint64 units) override { sqlite3_bind_int64(m_statement, column + 1, units); }
    void bindText(int column, std::string_view utf8) override
    {
        // An empty text still needs a non-null pointer, or SQLite stores Null.
        sqlite3_bind_text(m_statement, column + 1, utf8.empty() ? "" : utf8.data(), int(utf8.size()), SQLITE_STATIC);
    }
    void bindNull(int column) override { sqlite3_bind_null(m_statement, column + 1); }
    qint64 step() override
    {
        const int rc = sqlite3_step(m_statement);
        // Reset comes before the check, so that the statement takes new bindings even after a
        // failed row; SQLite refuses to bind to a statement still in progress.
        sqlite3_reset(m_statement);
        if (rc != SQLITE_DONE)
            throw Session::sqliteFailure(m_db);
        return sqlite3_changes64(m_db);
    }
    qint64 stepReturningKey() override
    {
        int rc = sqlite3_step(m_statement);
        const bool row = rc == SQLITE_ROW;
        // The column is valid only until the next sqlite3_step, so the key is taken before the
        // loop runs the statement to its end.
        const qint64 key = row ? sqlite3_column_int64(m_statement, 0) : 0;
        // Running on to SQLITE_DONE completes the INSERT and lets an error that follows the row
        // still reach the check of rc.
        while (rc == SQLITE_ROW)
            rc = sqlite3_step(m_statement);
        sqlite3_reset(m_statement);
        if (rc != SQLITE_DONE)
            throw Session::sqliteFailure(m_db);
        if (!row)
            throw ServiceError(u"数据库没有给出新行的编号"_s);
        return key;
    }

private:
    sqlite3 *m_db;
    sqlite3_stmt *m_statement = nullptr;
};

// COPY ... FROM STDIN in text form: a line per row, tab between the fields, \N for
// Null, and backslash, tab, line feed and carriage return escaped inside texts. The
// server takes no COPY into a table under row security from a role it binds, so the
// rows go into a table of the transaction's own and from there into the table in one
// INSERT, which the policies and triggers see as any other.
class PostgresCopy final : public RowStatement
{
public:
    PostgresCopy(PGconn *connection, const QString &table, const QStringList &columns)
        : m_connection(connection)
        , m_fields(size_t(columns.size()))
        , m_insert(u"INSERT INTO %1 (%2) SELECT %2 FROM pg_temp.bw_copy_rows"_s.arg(table, columns.join(u", "_s))
                       .toUtf8())
    {
        const QString list = columns.join(u", "_s);
        // Selecting no data from the target copies its column types. ON COMMIT DROP needs an open
        // transaction, else the table is gone at once. The name is fixed, so a transaction can
        // have one such copy at a time.
        command(u"CREATE TEMPORARY TABLE bw_copy_rows ON COMMIT DROP AS SELECT %1 FROM %2 WITH NO DATA"_s.arg(list, table)
                    .toUtf8());
        const QByteArray sql = u"COPY pg_temp.bw_copy_rows (%1) FROM STDIN"_s.arg(list).toUtf8();
        PGresult *result = PQexec(m_connection, sql.constData());
        const bool started = PQresultStatus(result) == PGRES_COPY_IN;
        // The error strings belong to the result, so they are copied before PQclear frees it.
        if (!started)
            keepError(result);
        PQclear(result);
        if (!started)
            throw failure(m_error);
        m_copying = true;
        // The buffer is sent after the row that reaches kChunk; the spare 4096 bytes let that last
        // row run over without a reallocation.
        m_buffer.reserve(kChunk + 4096);
    }
    ~PostgresCopy() override
    {
        // Still copying means finish() did not get to end the COPY. Ending it with an error text
        // makes the server discard the rows and fails the transaction; draining then leaves the
        // connection ready for a rollback.
        if (m_copying) {
            PQputCopyEnd(m_connection, "abandoned");
            drainResults();
        }
    }

    void bindInt(int column, qint64 value) override { number(column, value); }
    void bindMoney(int column, qint64 units) override
    {
        char text[Decimal::kMaxTextLength];
        m_fields[size_t(column)].assign(text, Decimal::fromCurrencyUnits(units).format(text));
    }
    void bindText(int column, std::string_view utf8) override
    {
        std::string &field = m_fields[size_t(column)];
        field.clear();
        // Only ASCII bytes are escaped, and these do not occur inside a multi-byte UTF-8
        // character. A text of backslash and N becomes two backslashes and N, so it stays distinct
        // from the Null marker.
        for (char c : utf8) {
            switch (c) {
            case '\\': field += "\\\\"; break;
            case '\t': field += "\\t"; break;
            case '\n': field += "\\n"; break;
            case '\r': field += "\\r"; break;
            default: field += c;
            }
        }
    }
    void bindNull(int column) override { m_fields[size_t(column)] = "\\N"; }
    // Appends the row and answers 1 without asking the server. The fields are not cleared, so a
    // column not bound again repeats its last value.
    qint64 step() override
    {
        for (size_t i = 0; i < m_fields.size(); ++i) {
            if (i)
                m_buffer += '\t';
            m_buffer += m_fields[i];
        }
        m_buffer += '\n';
        if (m_buffer.size() >= kChunk)
            send();
        return 1;
    }
    qint64 stepReturningKey() override { throw ServiceError(u"COPY不能给出新行的编号"_s); }
    void finish() override
    {
        // If this raises, m_copying is still true and the destructor abandons the COPY; once it is
        // cleared, the destructor leaves the connection alone.
        send();
        m_copying = false;
        if (PQputCopyEnd(m_connection, nullptr) != 1)
            throw failure();
        if (!drainResults())
            throw failure(m_error);
        command(m_insert);
        // Dropping the table now, not at commit, frees its name for another copy in the same
        // transaction.
        command("DROP TABLE pg_temp.bw_copy_rows");
    }

private:
    static constexpr size_t kChunk = 1 << 20;

    // Runs a statement of no rows; raises with the server's reason.
    void command(const QByteArray &sql)
    {
        PGresult *result = PQexec(m_connection, sql.constData());
        const bool ok = PQresultStatus(result) == PGRES_COMMAND_OK || PQresultStatus(result) == PGRES_TUPLES_OK;
        if (!ok)
            keepError(result);
        PQclear(result);
        if (!ok)
            throw failure(m_error);
    }

    void number(int column, qint64 value)
    {
        // The longest qint64, -9223372036854775808, takes 20 characters, so 32 are enough.
        char text[32];
        const auto [end, ec] = std::to_chars(text, text + sizeof text, value);
        m_fields[size_t(column)].assign(text, ec == std::errc() ? end : text);
    }

    void send()
    {
        if (!m_buffer.empty() && PQputCopyData(m_connection, m_buffer.data(), int(m_buffer.size())) != 1)
            throw failure();
        m_buffer.clear();
    }

    // Reads every result the COPY left, so that the connection is ready for the next
    // statement; false when one of them failed.
    bool drainResults()
    {
        bool ok = true;
        // libpq accepts no new command until PQgetResult has answered null, so the loop goes on
        // after a failure; the last failure is the one kept.
        while (PGresult *result = PQgetResult(m_connection)) {
            if (PQresultStatus(result) != PGRES_COMMAND_OK) {
                ok = false;
                keepError(result);
            }
            PQclear(result);
        }
        return ok;
    }

    void keepError(const PGresult *result)
    {
        m_error = QString::fromUtf8(PQresultErrorMessage(result)).trimmed();
        // A result without an SQLSTATE gives a null pointer here, which becomes an empty m_state.
        m_state = QString::fromLatin1(PQresultErrorField(result, PG_DIAG_SQLSTATE));
    }

    // With `reason` the failure of a result (its SQLSTATE kept), else of the connection.
    ServiceError failure(const QString &reason = QString()) const
    {
        if (reason.isEmpty())
            return Session::postgresFailure(m_connection, QString(),
                                            QString::fromUtf8(PQerrorMessage(m_connection)).trimmed());
        return Session::postgresFailure(m_connection, m_state, reason);
    }

    PGconn *m_connection;
    std::vector<std::string> m_fields;
    QByteArray m_insert;
    std::string m_buffer;
    QString m_error;
    QString m_state; // the SQLSTATE of m_error
    bool m_copying = false;
};

} // namespace

RowStatement::~RowStatement() = default;

void RowStatement::finish() {}

std::unique_ptr<RowStatement> RowStatement::prepare(const Session &session, const QString &sql)
{
    // Without a SQLite handle the statement goes through Qt, PostgreSQL included: COPY is chosen
    // only by insertMany.
    if (sqlite3 *db = session.sqliteHandle())
        return std::make_unique<SqliteStatement>(db, sql);
    return std::make_unique<QtStatement>(session, sql);
}

std::unique_ptr<RowStatement> RowStatement::insertMany(const Session &session, const QString &table,
                                                       const QStringList &columns, const QString &insert)
{
    // `insert` is ignored here. Its placeholders must follow the order of `columns`, so that a
    // position means the same column on every database.
    if (PGconn *connection = session.postgresHandle())
        return std::make_unique<PostgresCopy>(connection, table, columns);
    return prepare(session, insert);
}
