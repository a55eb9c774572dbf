#pragma once

#include <QString>
#include <QStringList>
#include <QTextStream>

// --database URL and --user NAME, shared by the commands that work on the database.
// Takes them out of `args`; answers the reason when one lacks its value.
struct DatabaseOptions
{
    QString databaseUrl; // resolved: option, BW_DATABASE, ini file, default file
    QString user;        // the option; empty: the database role (PostgreSQL), the login name (SQLite)

    static QString take(QStringList &args, DatabaseOptions &options);

    // Opens the existing database as the gateway's session; false with "error: ..."
    // written to `err` when it cannot.
    bool openGateway(QTextStream &err) const;

    // The --database and --user options at the front of `args` (before the command),
    // taken out of it; `reason` tells what else stands there before the command.
    static QStringList takeLeading(QStringList &args, QString &reason);
};
