#pragma once

#include "FrameworkDataGlobal.h"
#include "Decimal.h"

#include <QVariant>
#include <QVariantList>

// Variant conventions of the framework on QVariant. Null is an invalid QVariant,
// a variant array is a QVariantList, a date is a DateTime, an exact decimal (numeric
// and currency values) is a Decimal.
namespace Variant {

FRAMEWORKDATA_EXPORT QVariant null();
FRAMEWORKDATA_EXPORT bool isNull(const QVariant &v);
FRAMEWORKDATA_EXPORT QVariant array(const QVariantList &items);
FRAMEWORKDATA_EXPORT bool isArray(const QVariant &v);
FRAMEWORKDATA_EXPORT bool isNumber(const QVariant &v);
FRAMEWORKDATA_EXPORT bool isDateTime(const QVariant &v);

// Text of a value: Null is empty, numbers in their shortest exact decimal form
// (every digit of a Decimal),
// dates as "yyyy-MM-dd" (with " hh:mm:ss" when there is a time), Booleans as
// "True"/"False".
FRAMEWORKDATA_EXPORT QString toText(const QVariant &v);

// 32-bit integer with the framework's rules: integers as they are, floats and
// numeric texts rounded half to even, texts in decimal (not hexadecimal: "$1F" and
// "0x1F" are no numbers) with leading blanks allowed, Booleans as -1 and 0. Null, an empty text,
// a text that is not a number and a value outside the 32-bit range raise DataError.
FRAMEWORKDATA_EXPORT int toInt(const QVariant &v);
// The same, answering `fallback` instead of raising.
FRAMEWORKDATA_EXPORT int toIntDef(const QVariant &v, int fallback);

// Double; Null, texts that are not decimal numbers raise DataError. Dates give their
// day count.
FRAMEWORKDATA_EXPORT double toDouble(const QVariant &v);

// Exact decimal: integers and decimals as they are, a double by its shortest decimal,
// Booleans as -1 and 0, numeric texts by every digit. Null, other texts and values
// beyond 38 digits raise DataError.
FRAMEWORKDATA_EXPORT Decimal toDecimal(const QVariant &v);

// Boolean: numbers are true when not 0; texts "true"/"false" in any case or numbers.
FRAMEWORKDATA_EXPORT bool toBool(const QVariant &v);

// Equality of node IDs: Null equals only Null, arrays element by element, numbers
// by value whatever their type (integers and decimals exactly), texts exactly, a
// number and a numeric text by value.
FRAMEWORKDATA_EXPORT bool sameNodeId(const QVariant &a, const QVariant &b);

// Shortest decimal text that reads back as exactly `value` ("0.1", "1500000", "1e-07").
FRAMEWORKDATA_EXPORT QString shortestText(double value);

} // namespace Variant
