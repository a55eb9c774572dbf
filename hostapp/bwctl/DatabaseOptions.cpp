/*
 * Turns the --database and --user options into a resolved URL and a trimmed name, then opens the
 * gateway session with them.
 */
#include "DatabaseOptions.h"

#include "GatewaySession.h"

DatabaseOptions DatabaseOptions::from(const CommandLine &line)
{
    return DatabaseOptions{ResolveDatabaseUrl(line.value(u"database")), line.value(u"user").trimmed()};
}

bool DatabaseOptions::openGateway(QTextStream &err) const
{
    QString error;
    if (OpenGatewaySession(databaseUrl, user, &error))
        return true;
    err << "error: " << error << '\n';
    return false;
}
