#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

// A throw-away PostgreSQL server on 127.0.0.1 with one database, its files in a
// temporary folder; stopped when destroyed. Every statement it runs goes to its log.
class TemporaryPostgres
{
public:
    TemporaryPostgres() = default;
    ~TemporaryPostgres();
    TemporaryPostgres(const TemporaryPostgres &) = delete;
    TemporaryPostgres &operator=(const TemporaryPostgres &) = delete;

    // Starts the server and makes `database`; empty when it runs, otherwise why not.
    // The superuser "bw" and every other role sign in without a password, except the
    // members of the role "bw_password", whose passwords the server checks. With `tls`
    // the server also speaks TLS, with a certificate of its own for 127.0.0.1, and logs
    // each connection.
    QString start(const QString &database, bool tls = false);
    // The server's certificate (with `tls`), which is its own authority.
    QString certificate() const;

    // The address of `database` (else the one made at start) for `role`.
    QString url(const QString &role = QStringLiteral("bw"), const QString &database = QString()) const;
    int port() const { return m_port; }
    QByteArray log() const;

    // Runs SQL as "bw" in `database` (else the one made at start), handed to psql on
    // its standard input, so that nothing of it shows in the process list; empty when
    // it ran, otherwise why not.
    QString exec(const QString &sql, const QString &database = QString());

    // The grants the deployment gives the desks' group role bw_desk (scripts/desk-grants.sql).
    static QString deskGrants();

private:
    bool run(const QString &tool, const QStringList &args, QString &out, const QByteArray &input = QByteArray());

    QTemporaryDir m_dir;
    QString m_bin;
    QStringList m_prefix;
    QString m_database;
    int m_port = 0;
    bool m_running = false;
};
