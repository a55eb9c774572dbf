#pragma once

#include "ZiRerGlobal.h"
#include "DateTime.h"

#include <QString>

// The date of a date-time as "yyyy-MM-dd", the form the services read back.
ZIRER_EXPORT QString bwDateToStr(DateTime value);
