#pragma once

#include "FrameworkDataGlobal.h"

#include <QDate>
#include <QDateTime>
#include <QMetaType>

// The framework's date-time: a day count with the time of day as fraction,
// day 0 being 1899-12-30. Negative values count days before it, the fraction
// still being the time of day (-1.25 is 1899-12-29 06:00).
class FRAMEWORKDATA_EXPORT DateTime
{
public:
    constexpr DateTime() = default;
    constexpr explicit DateTime(double days)
        : m_days(days)
    {
    }

    static DateTime fromDate(QDate date);
    static DateTime fromDateTime(const QDateTime &dateTime); // wall-clock fields, zone ignored
    static DateTime fromParts(int year, int month, int day, int hour = 0, int minute = 0, int second = 0, int msec = 0);
    // A calendar day of the years 1 to 9999 (proleptic Gregorian, as QDate).
    static constexpr bool isValidDate(int year, int month, int day)
    {
        if (year < 1 || year > 9999 || month < 1 || month > 12 || day < 1)
            return false;
        constexpr int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
        const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
        return day <= days[month - 1] + (month == 2 && leap ? 1 : 0);
    }

    // fromParts for a valid date (isValidDate) and time of day, with no check: the
    // parsers' path, kept inline.
    static constexpr DateTime fromValidParts(int year, int month, int day, int hour, int minute, int second, int msec)
    {
        // Days from 1899-12-30 by civil-calendar arithmetic (proleptic Gregorian).
        const int y = year - (month <= 2 ? 1 : 0);
        const int era = y / 400;
        const int yearOfEra = y - era * 400;
        const int dayOfYear = (153 * (month + (month > 2 ? -3 : 9)) + 2) / 5 + day - 1;
        const int dayOfEra = yearOfEra * 365 + yearOfEra / 4 - yearOfEra / 100 + dayOfYear;
        const qint64 wholeDays = qint64(era) * 146097 + dayOfEra - 693899; // 693899: 0000-03-01 to the epoch
        const qint64 ms = ((hour * 60LL + minute) * 60LL + second) * 1000LL + msec;
        if (ms == 0) // midnight, the common case: no division
            return DateTime(double(wholeDays));
        const double fraction = double(ms) / 86400000.0;
        return DateTime(wholeDays < 0 ? double(wholeDays) - fraction : double(wholeDays) + fraction);
    }

    constexpr double days() const { return m_days; }
    QDate date() const;
    QTime time() const;
    QDateTime toQDateTime() const; // local wall-clock time

    // Whole day, truncated toward zero as the framework's Trunc does.
    DateTime truncated() const;
    bool hasTime() const;

    // Same day of the month `months` calendar months later (negative: earlier),
    // clamped to the last day of a shorter month; the time of day is kept.
    DateTime addMonths(int months) const;
    DateTime addDays(double days) const { return DateTime(m_days + days); }

    constexpr auto operator<=>(const DateTime &) const = default;

private:
    double m_days = 0;
};

Q_DECLARE_METATYPE(DateTime)
