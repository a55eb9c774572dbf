/*
 * Runs one prepared statement for many rows, through either of two implementations behind one
 * interface. The factory picks direct SQLite calls when the session has a SQLite handle and a Qt
 * query otherwise. For each row the caller binds the columns and then steps; both ways raise
 * ServiceError when a step fails.
 */
#include "BulkInsert.h"

#include "ServiceError.h"
#include "Session.h"

#include <QSqlQuery>

#include <sqlite3.h>

using namespace Qt::StringLiterals;

namespace {

class QtBulkInsert final : public BulkInsert
{
public:
    QtBulkInsert(const Session &session, const QString &sql)
        : m_query(session.prepare(sql))
    {
    }

    void bindInt(int column, qint64 value) override { m_query.bindValue(column, value); }
    void bindDouble(int column, double value) override { m_query.bindValue(column, value); }
    void bindText(int column, std::string_view utf8) override
    {
        // A view without data gives a null QString, which Qt would bind as Null; the empty literal
        // keeps it an empty text.
        QString text = QString::fromUtf8(utf8.data(), qsizetype(utf8.size()));
        if (text.isNull())
            text = u""_s;
        m_query.bindValue(column, text);
    }
    void bindNull(int column) override { m_query.bindValue(column, QVariant(QMetaType::fromType<qlonglong>())); }
    void step() override { Session::exec(m_query); }

private:
    QSqlQuery m_query;
};

class SqliteBulkInsert final : public BulkInsert
{
public:
    SqliteBulkInsert(sqlite3 *db, const QString &sql)
        : m_db(db)
    {
        const QByteArray text = sql.toUtf8();
        // On failure SQLite leaves the statement null, so the throw, after which the destructor
        // does not run, leaks nothing.
        if (sqlite3_prepare_v2(m_db, text.constData(), int(text.size()), &m_statement, nullptr) != SQLITE_OK)
            throw ServiceError(u"数据库操作失败：%1"_s.arg(QString::fromUtf8(sqlite3_errmsg(m_db))));
    }
    ~SqliteBulkInsert() override { sqlite3_finalize(m_statement); }

    // SQLite counts parameters from 1, the interface from 0: column 0 binds parameter 1.
    void bindInt(int column, qint64 value) override { sqlite3_bind_int64(m_statement, column + 1, value); }
    void bindDouble(int column, double value) override { sqlite3_bind_double(m_statement, column + 1, value); }
    void bindText(int column, std::string_view utf8) override
    {
        // An empty text still needs a non-null pointer, or SQLite stores Null.
        sqlite3_bind_text(m_statement, column + 1, utf8.empty() ? "" : utf8.data(), int(utf8.size()), SQLITE_STATIC);
    }
    void bindNull(int column) override { sqlite3_bind_null(m_statement, column + 1); }
    void step() override
    {
        const int rc = sqlite3_step(m_statement);
        // Reset before the result is judged, so the statement is ready for the next row even after
        // a failure. Reset keeps the bindings: a column not bound again would repeat the last
        // row's value, so bind every column for each row.
        sqlite3_reset(m_statement);
        if (rc != SQLITE_DONE)
            throw ServiceError(u"数据库操作失败：%1"_s.arg(QString::fromUtf8(sqlite3_errmsg(m_db))));
    }

private:
    // Borrowed from the session and not closed here; also read for the error text.
    sqlite3 *m_db;
    sqlite3_stmt *m_statement = nullptr;
};

} // namespace

BulkInsert::~BulkInsert() = default;

std::unique_ptr<BulkInsert> BulkInsert::prepare(const Session &session, const QString &sql)
{
    if (sqlite3 *db = session.sqliteHandle())
        return std::make_unique<SqliteBulkInsert>(db, sql);
    return std::make_unique<QtBulkInsert>(session, sql);
}
