#pragma once

#include "CommandLine.h"

#include <QString>
#include <QTextStream>

// --database URL and --user NAME, each at most once, of the commands that work on the
// database.
inline constexpr CommandLineOption kDatabaseOptions[] = {
    {u"database", CommandLineOption::ValueOnce},
    {u"user", CommandLineOption::ValueOnce},
};

struct DatabaseOptions
{
    QString databaseUrl; // resolved: option, BW_DATABASE, ini file, default file
    QString user;        // the option; empty: the database role (PostgreSQL), the login name (SQLite)

    static DatabaseOptions from(const CommandLine &line);

    // Opens the existing database as the gateway's session; false with "error: ..."
    // written to `err` when it cannot.
    bool openGateway(QTextStream &err) const;
};
