#pragma once

#include "ServicesGlobal.h"

#include <QList>
#include <QString>

#include <utility>

// Where the data lives: "sqlite:PATH" or "postgresql://user:pass@host:port/db", the
// latter optionally with the TLS settings of libpq as query items (?sslmode=verify-full
// &sslrootcert=PATH; also sslcert, sslkey, sslcrl).
struct SERVICES_EXPORT DatabaseUrl
{
    enum class Kind { Sqlite, Postgres };

    Kind kind = Kind::Sqlite;
    QString path; // SQLite file
    QString host; // PostgreSQL
    int port = 5432;
    QString user;
    QString password; // never written into messages
    QString database;
    QList<std::pair<QString, QString>> tls; // libpq's keyword and value, in the URL's order

    // Raises ServiceError for a text of another form, or a query item that is not one
    // of the TLS settings or has a value libpq would not take.
    static DatabaseUrl parse(const QString &text);
    static DatabaseUrl sqlite(const QString &path);

    // The URL with the password left out, for messages.
    QString redacted() const;
    // The TLS settings as libpq's connection options, "key='value'" joined by ';'.
    QString tlsOptions() const;

    // What a program says when `option`, a database address given on its command line,
    // holds a password, which every user of the machine can read in the process list;
    // empty otherwise.
    static QString passwordOnCommandLineWarning(const QString &option);
};
