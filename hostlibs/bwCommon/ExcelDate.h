#pragma once

#include "DateTime.h"

#include <QStringView>

#include <optional>

// Dates as workbooks store them: a serial day number in the 1900 or the 1904 date
// system, or (in .xlsx date cells) an ISO 8601 text or duration.
namespace ExcelDate {

// The 1900 system counts 1900-02-29, a day that never was, so its serials from 1 to
// 59 are one day off the framework's count; below 1 is a time of day on the
// framework's day 0. Nothing for a serial no workbook shows as a date: negative, not
// a number, or past 9999-12-31.
inline std::optional<DateTime> fromSerial(double serial, bool date1904)
{
    // 9999-12-31 is serial 2958465 in the 1900 system; 1904-01-01 is day 1462 of the
    // framework's count.
    constexpr double LastSerial1900 = 2958466;
    constexpr double LastSerial1904 = LastSerial1900 - 1462;
    if (!(serial >= 0) || serial >= (date1904 ? LastSerial1904 : LastSerial1900))
        return std::nullopt;
    if (date1904)
        return DateTime(serial + 1462);
    if (serial >= 1 && serial < 60)
        return DateTime(serial + 1);
    return DateTime(serial);
}

// "2014-03-03", "2014-03-03T10:30:00", "2014-03-03T10:30:00.250Z" or a time alone
// ("10:30:00"); nothing when the text is none of these. In the 1900 system a
// spreadsheet program writes its day 0 as 1899-12-31, which reads as day 0.
std::optional<DateTime> fromIsoText(QStringView text, bool date1904);

// An ISO 8601 duration of days and time ("PT24H0M0.000S", "P1DT12H") in days;
// nothing for any other text, years and months included, which have no fixed length.
std::optional<double> fromIsoDuration(QStringView text);

} // namespace ExcelDate
