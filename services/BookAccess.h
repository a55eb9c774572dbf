#pragma once

#include "ServicesGlobal.h"

#include <QString>
#include <QtGlobal>

class Session;

// The session user's grant on an account book, checked on the server side.
namespace BookAccess {

enum Bit { Write = 1, Delete = 2 };

// Raises ServiceError when the book does not exist, or when the user has no grant
// entry for it (reading) or lacks the bit.
SERVICES_EXPORT void requireRead(const Session &session, qint64 book);
SERVICES_EXPORT void requireWrite(const Session &session, qint64 book);
SERVICES_EXPORT void requireDelete(const Session &session, qint64 book);
// Raises ServiceError unless the user may write in at least one book; `what` names
// the work refused.
SERVICES_EXPORT void requireWriteOnAnyBook(const Session &session, const QString &what);

} // namespace BookAccess
