#pragma once

#include "DateTime.h"

#include <QStringView>

#include <optional>

// Dates as workbooks store them: a serial day number in the 1900 or the 1904 date
// system, or (in .xlsx date cells) an ISO 8601 text.
namespace ExcelDate {

// The 1900 system counts 1900-02-29, a day that never was, so its serials below 60
// are one day off the framework's count.
DateTime fromSerial(double serial, bool date1904);

// "2014-03-03", "2014-03-03T10:30:00", "2014-03-03T10:30:00.250Z" or a time alone
// ("10:30:00"); nothing when the text is none of these.
std::optional<DateTime> fromIsoText(QStringView text);

} // namespace ExcelDate
