#pragma once

#include "FrameworkDataGlobal.h"

#include <QString>
#include <QStringView>

// Number formats in the framework's float-format syntax: up to three sections
// "positive;negative;zero", '0' a digit always shown, '#' a digit shown when
// significant, '.' the decimal point, a ',' anywhere before it turns on thousands
// separators, text in quotes kept as it stands. With a negative section the value
// is written without its sign ("-,0.00" writes the minus itself). Halves round away
// from zero on the decimal digits of the value ("0.125" with "0.00" gives "0.13").
class Decimal;

namespace DisplayFormat {

FRAMEWORKDATA_EXPORT QString formatFloat(QStringView format, double value);
// The same on every digit of an exact value (no 15-digit limit); an empty format gives
// the plain decimal text.
FRAMEWORKDATA_EXPORT QString formatDecimal(QStringView format, const Decimal &value);
// The same with every decimal the value has, however few the format shows: for sums
// and values that must not be rounded on their way out.
FRAMEWORKDATA_EXPORT QString formatEveryDecimal(QStringView format, const Decimal &value);

// The framework's general float text (15 significant digits, no exponent for
// everyday magnitudes): the text of a numeric field without display format.
FRAMEWORKDATA_EXPORT QString generalText(double value);

// Dates as the system shows them: "yyyy-MM-dd", and " hh:mm:ss" when there is a time,
// with ".zzz" when it has milliseconds.
FRAMEWORKDATA_EXPORT QString dateTimeText(double days);

} // namespace DisplayFormat
