#pragma once

#include "DatabaseUrl.h"
#include "ServicesGlobal.h"
#include "SqlDialect.h"
#include "StatementCache.h"

#include <QDateTime>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

class ServiceError;
struct sqlite3;
struct pg_conn;

// One user working on one database: the connection the services run on. Opening
// applies the schema migrations. Lives on the thread that opened it.
class SERVICES_EXPORT Session
{
public:
    enum class Open {
        Existing, // the database must be there, with its schema (older steps are applied)
        Create,   // a missing SQLite file (and its folder) is made, and the schema in it
        Bare,     // as Create, but no schema step is applied (for the tests of the steps)
    };
    // Whether a transaction will write: on SQLite a writer takes the write lock when
    // it begins, so that a second writer waits for it instead of failing.
    enum class Access { Read, Write };

    // Who is signed in: on PostgreSQL the role the server authenticated, and a
    // `userName` that is not empty must be that role; on SQLite, a file of the desk's
    // own, `userName`, else the login name of the process.
    // Raises ServiceError when the database cannot be opened or migrated, or is not
    // there when it should be ("数据库文件不存在：PATH"), or the name is refused.
    // A SQLite file this process cannot write (no write permission, a read-only folder
    // or medium) is opened for reading only, as it is: nothing is migrated, and
    // writing transactions are refused. Made by Open::Create, the file is its owner's
    // alone (0600, and 0700 for the folders made for it), whatever the umask.
    Session(const DatabaseUrl &url, const QString &userName, Open open = Open::Existing);
    ~Session();
    Session(const Session &) = delete;
    Session &operator=(const Session &) = delete;

    const QString &userName() const { return m_userName; }
    // The login name of the user running the process.
    static QString loginName();
    const DatabaseUrl &url() const { return m_url; }
    const SqlDialect &dialect() const { return m_dialect; }
    QSqlDatabase database() const;
    // The connection's own handle when it is a SQLite database, for the bulk paths
    // that bypass Qt's per-value conversions; null otherwise. Not owned.
    sqlite3 *sqliteHandle() const;
    // The same for a PostgreSQL connection (libpq's PGconn), for the bulk paths.
    pg_conn *postgresHandle() const;

    // Whether the database is open for reading only, and why (empty when it is not).
    bool readOnly() const { return !m_readOnly.isEmpty(); }
    const QString &readOnlyReason() const { return m_readOnly; }

    // How long a writer waits for another's lock before it gives up with
    // "数据库正忙，请稍后重试"; 10 seconds unless set (PostgreSQL's lock_timeout).
    void setBusyTimeout(int milliseconds);
    // A forward-only query prepared with `sql`; raises ServiceError when it does not prepare.
    QSqlQuery prepare(const QString &sql) const;
    // The same, kept by the session for the next use of the same text (StatementCache):
    // for the statements each call runs. Held for as long as its rows are read, and
    // never beyond the session.
    StatementCache::Lease cached(const QString &sql) const;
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

    void begin(Access access = Access::Write);
    void commit();
    void rollback();

    // A writing transaction begins only, and commits only, while the SQLite file
    // opened is still the file at its path: one deleted, or replaced by a restore or
    // a sync tool, would take the change with it.

    // The error a failed database call raises: the database's reason in Chinese, or
    // the busy text when another writer held the lock longer than the busy timeout.
    static ServiceError failure(const QString &reason, bool busy);
    // The same for a SQLite call that failed on `db`, by its last result code.
    static ServiceError sqliteFailure(sqlite3 *db);
    // The same for a PostgreSQL call that failed with `sqlstate` (empty when the
    // server sent none) and `words`, on `connection`.
    static ServiceError postgresFailure(pg_conn *connection, const QString &sqlstate, const QString &words);

private:
    // The device and inode of the SQLite file when it was opened.
    struct FileIdentity
    {
        quint64 device = 0;
        quint64 inode = 0;
    };

    void openSqlite(QSqlDatabase &db, Open open);
    void rememberFile();
    // Raises ServiceError unless the SQLite file opened is still the one at its path.
    void requireSameFile() const;
    void signIn();
    // bw_user() and bw_now() on a SQLite connection, which the triggers read.
    void registerStampFunctions();
    // Runs BEGIN, COMMIT or ROLLBACK; `failed` is told of a failure (and may raise).
    bool control(const QString &sql, const std::function<void(const QSqlQuery &)> &failed) const;

    DatabaseUrl m_url;
    SqlDialect m_dialect;
    QString m_userName;
    QString m_connection;
    std::unique_ptr<StatementCache> m_statements;
    QString m_readOnly;                 // why the SQLite file cannot be written; empty when it can
    std::optional<FileIdentity> m_file; // SQLite, open for writing
    bool m_writing = false;             // a writing transaction is open

public:
    // What bw_user() and bw_now() answer on SQLite: the user signed in, and the local
    // time of the transaction's first stamp, kept until it ends (as PostgreSQL's
    // LOCALTIMESTAMP is the time its transaction began).
    struct Stamps
    {
        QByteArray user;
        QByteArray time;
    };

private:
    std::unique_ptr<Stamps> m_stamps;
};
