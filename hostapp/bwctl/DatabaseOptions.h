#pragma once

#include <QString>
#include <QStringList>

// --database URL and --user NAME, shared by the commands that work on the database.
// Takes them out of `args`; answers the reason when one lacks its value.
struct DatabaseOptions
{
    QString databaseUrl; // resolved: option, BW_DATABASE, ini file, default file
    QString user;        // option, else the login name

    static QString take(QStringList &args, DatabaseOptions &options);
};
