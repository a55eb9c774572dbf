#pragma once

#include "ServicesGlobal.h"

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

} // namespace BookAccess
