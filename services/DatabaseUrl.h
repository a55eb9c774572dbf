#pragma once

#include "ServicesGlobal.h"

#include <QString>

// Where the data lives: "sqlite:PATH" or "postgresql://user:pass@host:port/db".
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

    // Raises ServiceError for a text of another form.
    static DatabaseUrl parse(const QString &text);
    static DatabaseUrl sqlite(const QString &path);

    // The URL with the password left out, for messages.
    QString redacted() const;
};
