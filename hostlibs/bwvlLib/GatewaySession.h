#pragma once

#include "BwvlLibGlobal.h"

#include <QString>

class Session;

// The session every business-service call of this process runs with. The host
// shell and bwctl open it at start.

// Whether opening may make the database. Only `bwctl init-db` (and tests) make one:
// a mistyped path then says so rather than giving an empty database.
enum class GatewayOpen { Existing, Create };

// Opens the database at `databaseUrl` for `userName`, applying the schema
// migrations, and makes it the current session. An empty name signs in as the role
// the PostgreSQL server authenticated, or on SQLite as the login name; on PostgreSQL
// a name that is not that role is refused. On failure answers false with the
// reason in `errorText` ("数据库文件不存在：PATH" for a SQLite file that is not
// there) and keeps the former session.
BWVLLIB_EXPORT bool OpenGatewaySession(const QString &databaseUrl, const QString &userName, QString *errorText,
                                       GatewayOpen open = GatewayOpen::Existing);
BWVLLIB_EXPORT void CloseGatewaySession();
// The current session; null when none is open. Not owned.
BWVLLIB_EXPORT Session *CurrentGatewaySession();

// The database to use: `explicitUrl` when not empty, else the environment variable
// BW_DATABASE, else URL in section [Database] of the host's ini file beside the
// executable, else a SQLite file in the user's data folder. A PostgreSQL URL
// without password takes it from BW_DATABASE_PASSWORD or the ini file's Password.
BWVLLIB_EXPORT QString ResolveDatabaseUrl(const QString &explicitUrl);
// The SQLite file used when nothing names a database.
BWVLLIB_EXPORT QString DefaultDatabaseFile();
// The login name of the user running the process: who signs in on SQLite when no
// name is given.
BWVLLIB_EXPORT QString DefaultUserName();
