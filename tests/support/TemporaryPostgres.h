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
    QString start(const QString &database);

    // The database's address for the user "bw", who needs no password.
    QString url() const;
    int port() const { return m_port; }
    QByteArray log() const;

private:
    bool run(const QString &tool, const QStringList &args, QString &out);

    QTemporaryDir m_dir;
    QString m_bin;
    QStringList m_prefix;
    QString m_database;
    int m_port = 0;
    bool m_running = false;
};
