#pragma once

#include "BwCommonGlobal.h"

// The database's date and time as the framework's day count; the local clock when
// the database cannot be asked.
extern "C" BWCOMMON_EXPORT double GetDatabaseDate();
