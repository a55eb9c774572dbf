/*
 * Writes the day alone, zero-padded, whatever the time of day.
 */
#include "bwDateToStr.h"

using namespace Qt::StringLiterals;

QString bwDateToStr(DateTime value)
{
    return value.date().toString(u"yyyy-MM-dd"_s);
}
