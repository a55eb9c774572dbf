#pragma once

#include "hostlibs/ziRer/ZiRerGlobal.h"
#include "framework/data/DateTime.h"

#include <QString>

// The date of a date-time as "yyyy-MM-dd", the form the services read back.
ZIRER_EXPORT QString bwDateToStr(DateTime value);
