#pragma once

#include "ServicesGlobal.h"

#include <QString>

// What a failed database call tells its user: a Chinese account chosen by the
// database's own code, with the database's words after it in brackets, for support.
namespace DatabaseFailure {

// By SQLite's result code, extended or primary.
SERVICES_EXPORT QString sqliteReason(int code, const QString &words);
// Whether the code says another connection held the lock too long.
SERVICES_EXPORT bool sqliteBusy(int code);

// By PostgreSQL's SQLSTATE (empty when the server sent none); `connectionLost` when
// the connection to the server is gone.
SERVICES_EXPORT QString postgresReason(const QString &sqlstate, const QString &words, bool connectionLost);
// Whether the SQLSTATE says another connection's lock stood in the way.
SERVICES_EXPORT bool postgresBusy(const QString &sqlstate);
// Why a connection to the server could not be made, by the SQLSTATE when there is one.
SERVICES_EXPORT QString postgresConnectReason(const QString &sqlstate, const QString &words);

// Why a file or folder of the database could not be made, by the system's error number.
SERVICES_EXPORT QString fileReason(int error);

} // namespace DatabaseFailure
