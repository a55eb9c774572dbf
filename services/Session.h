#pragma once

#include "DatabaseUrl.h"
#include "ServicesGlobal.h"
#include "SqlDialect.h"

#include <QDateTime>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QString>

struct sqlite3;

// One user working on one database: the connection the services run on. Opening
// applies the schema migrations. Lives on the thread that opened it.
class SERVICES_EXPORT Session
{
public:
    // Raises ServiceError when the database cannot be opened or migrated.
    Session(const DatabaseUrl &url, const QString &userName);
    ~Session();
    Session(const Session &) = delete;
    Session &operator=(const Session &) = delete;

    const QString &userName() const { return m_userName; }
    const DatabaseUrl &url() const { return m_url; }
    const SqlDialect &dialect() const { return m_dialect; }
    QSqlDatabase database() const;
    // The connection's own handle when it is a SQLite database, for the bulk paths
    // that bypass Qt's per-value conversions; null otherwise. Not owned.
    sqlite3 *sqliteHandle() const;

    // A forward-only query prepared with `sql`; raises ServiceError when it does not prepare.
    QSqlQuery prepare(const QString &sql) const;
    // Runs a prepared query; raises ServiceError with the database's reason.
    static void exec(QSqlQuery &query);
    // Runs a fixed statement without preparing it (schema changes, settings), which
    // PostgreSQL does not prepare.
    void execDirect(const QString &sql) const;

    // The database clock, local time, to the second.
    QDateTime databaseNow() const;
    // The same as text "yyyy-MM-dd hh:mm:ss", as stored in the change columns.
    QString databaseNowText() const;

    // Raises ServiceError unless the session's user is registered.
    void requireKnownUser() const;

    void begin();
    void commit();
    void rollback();

private:
    DatabaseUrl m_url;
    SqlDialect m_dialect;
    QString m_userName;
    QString m_connection;
};
