#pragma once

#include "Decimal.h"

#include <QDate>
#include <QString>
#include <QStringView>
#include <QVariant>

#include <optional>

// How the import reads the cells of its workbook: the label tables, the stripping of
// texts, dates and the number texts of the request.

// The text without the characters up to U+0020 at both ends (blanks, tabs, line ends
// and other control characters). Ideographic and no-break spaces are kept.
QStringView StripBlanks(QStringView text);

// The label tables, answering codes of static storage. Labels are compared exactly;
// anything else gives the fallback named after each.
QStringView GetMarketCode(QStringView label);          // "-1"
QStringView GetBusinessTypeCode(QStringView label);    // "-1"
QStringView GetUnderwriterRoleCode(QStringView label); // "-1"
QStringView GetChannelCode(QStringView label);         // "3", off-exchange
QStringView GetSettlementCode(QStringView label);      // empty

// The business type of the item a row with both dates gives for its occurrence date:
// a fee received or paid becomes its accrual, every other type stays.
QStringView SecondItemBusinessType(QStringView code);

// The day a date cell names: a date-time cell's day (a time of day is dropped), or a
// text "2014-03-03", "2014/3/3", "2014.3.3" or "2014年3月3日", optionally followed by
// a time of day. Nothing for anything else: numbers, Booleans, other texts, a time of
// day alone.
std::optional<QDate> ImportDate(const QVariant &cell);

// The value of a number cell: the shortest decimal that reads back as it when that has
// at most four decimals, every digit kept (999999999999.9899); else to 15 significant
// digits, the precision a workbook shows (1234567.891234567 is 1234567.89123457, 0.1 + 0.2
// is 0.3).
// The request writes it as decimal text with every digit and no separators ("100",
// "0.25", "0"). Empty for NaN and infinities.
std::optional<Decimal> ImportNumber(double value);
