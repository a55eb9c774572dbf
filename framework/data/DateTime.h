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
