#pragma once

#include "FrameworkDataGlobal.h"
#include "DateTime.h"
#include "Decimal.h"

#include <QStringView>

#include <string>
#include <string_view>

// Text to a typed value, per field type, in the forms rowsets carry: the one set of
// rules for the rowset reader, the record-set builder and the filter criteria.
// Blanks around a value are ignored. Numbers have a '.' point, no grouping and an
// optional exponent; a whole-number type takes any form of a whole number ("1E3",
// "5.0"). Each parse answers Ok, or Invalid for text of the wrong form, or OutOfRange
// for a well-formed value the type cannot hold; the output is set only on Ok.
namespace ValueParser {

enum class Status { Ok, Invalid, OutOfRange };

// The text without the blanks (space, tab, CR, LF) around it.
FRAMEWORKDATA_EXPORT std::string_view trimmed(std::string_view text);

FRAMEWORKDATA_EXPORT Status parseInt32(std::string_view text, qint32 &value);
FRAMEWORKDATA_EXPORT Status parseInt64(std::string_view text, qint64 &value);
FRAMEWORKDATA_EXPORT Status parseUInt64(std::string_view text, quint64 &value);
// Currency in units of 1/10000, halves of the last unit away from zero; the range is
// exactly that of a signed 64-bit count of units (-922337203685477.5808 up to
// 922337203685477.5807).
FRAMEWORKDATA_EXPORT Status parseCurrency(std::string_view text, qint64 &units);
// Every digit kept, up to 38 significant digits.
FRAMEWORKDATA_EXPORT Status parseDecimal(std::string_view text, Decimal &value);
// The nearest double; a value beyond the double range is OutOfRange.
FRAMEWORKDATA_EXPORT Status parseDouble(std::string_view text, double &value);
// yyyy-mm-dd, yyyy-mm-ddThh:mm[:ss[.fraction]] (or a blank for the T), or a time of day
// alone (day 0), each with an optional zone (Z, +hh:mm, -hh:mm) that is dropped: the
// values are wall-clock times. Fractions keep milliseconds; 24:00:00 is the next day.
FRAMEWORKDATA_EXPORT Status parseDateTime(std::string_view text, DateTime &value);
// "true"/"false" in any case, "1", "-1" and "0".
FRAMEWORKDATA_EXPORT Status parseBoolean(std::string_view text, bool &value);
// Binary as hexadecimal digits, two per byte; white space inside is skipped (long
// values come wrapped over several lines). `digits` gets the digits alone.
FRAMEWORKDATA_EXPORT Status parseBinHex(std::string_view text, std::string &digits);
// Binary in base64 (white space skipped); `digits` gets it as lower-case hex digits.
FRAMEWORKDATA_EXPORT Status parseBase64(std::string_view text, std::string &digits);

// The same on UTF-16 text.
FRAMEWORKDATA_EXPORT Status parseInt32(QStringView text, qint32 &value);
FRAMEWORKDATA_EXPORT Status parseInt64(QStringView text, qint64 &value);
FRAMEWORKDATA_EXPORT Status parseUInt64(QStringView text, quint64 &value);
FRAMEWORKDATA_EXPORT Status parseCurrency(QStringView text, qint64 &units);
FRAMEWORKDATA_EXPORT Status parseDecimal(QStringView text, Decimal &value);
FRAMEWORKDATA_EXPORT Status parseDouble(QStringView text, double &value);
FRAMEWORKDATA_EXPORT Status parseDateTime(QStringView text, DateTime &value);
FRAMEWORKDATA_EXPORT Status parseBoolean(QStringView text, bool &value);

// Currency units of a double: its shortest decimal rounded to 1/10000, halves away
// from zero; OutOfRange beyond the range (and for NaN and infinities).
FRAMEWORKDATA_EXPORT Status currencyFromDouble(double value, qint64 &units);

} // namespace ValueParser
