#pragma once

#include "BwvlLibGlobal.h"

#include <QString>

// The host's current account book number as text; empty until the host sets one.
BWVLLIB_EXPORT QString CurrentAccountBook();
// Called by the host shell when the user changes books.
BWVLLIB_EXPORT void SetCurrentAccountBook(const QString &book);
