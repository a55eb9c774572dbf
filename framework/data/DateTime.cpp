/*
 * Converts between calendar values and the day count with its time fraction. Reading goes through
 * split, which rounds to the millisecond, so date(), time(), hasTime() and addMonths() agree on
 * the day when rounding reaches midnight; combine is its inverse. truncated() works on the raw
 * number instead.
 */
#include "DateTime.h"

#include <cmath>

namespace {

const QDate kEpoch(1899, 12, 30);
constexpr double kMsecPerDay = 86400000.0;

// Day and milliseconds of the day, rounded to the millisecond so that values
// computed from fractions land on the intended time.
void split(double days, qint64 &wholeDays, qint64 &msec)
{
    double whole = std::trunc(days);
    double fraction = std::fabs(days - whole);
    msec = std::llround(fraction * kMsecPerDay);
    wholeDays = static_cast<qint64>(whole);
    // Rounding can fill the day: 1.999999999 gives 86400000 ms, which becomes day 2 at 00:00.
    // Negative values carry away from zero, to the next lower day number.
    if (msec >= static_cast<qint64>(kMsecPerDay)) {
        msec -= static_cast<qint64>(kMsecPerDay);
        wholeDays += days < 0 ? -1 : 1;
    }
}

double combine(qint64 wholeDays, qint64 msec)
{
    if (msec == 0) // midnight, the common case: no division
        return double(wholeDays);
    double fraction = msec / kMsecPerDay;
    // Before day 0 the time is subtracted, so day -1 at 06:00 is -1.25.
    return wholeDays < 0 ? wholeDays - fraction : wholeDays + fraction;
}

} // namespace

DateTime DateTime::fromDate(QDate date)
{
    return DateTime(static_cast<double>(kEpoch.daysTo(date)));
}

DateTime DateTime::fromDateTime(const QDateTime &dateTime)
{
    const qint64 day = kEpoch.daysTo(dateTime.date());
    return DateTime(combine(day, dateTime.time().msecsSinceStartOfDay()));
}

DateTime DateTime::fromParts(int year, int month, int day, int hour, int minute, int second, int msec)
{
    if (isValidDate(year, month, day))
        return fromValidParts(year, month, day, hour, minute, second, msec);
    // Dates outside isValidDate come here. QDate::daysTo answers 0 for an invalid date, so month
    // 13 yields day 0 plus the given time.
    const qint64 d = kEpoch.daysTo(QDate(year, month, day));
    const qint64 ms = ((hour * 60LL + minute) * 60LL + second) * 1000LL + msec;
    return DateTime(combine(d, ms));
}

QDate DateTime::date() const
{
    qint64 day = 0;
    qint64 msec = 0;
    split(m_days, day, msec);
    return kEpoch.addDays(day);
}

QTime DateTime::time() const
{
    qint64 day = 0;
    qint64 msec = 0;
    split(m_days, day, msec);
    return QTime::fromMSecsSinceStartOfDay(static_cast<int>(msec));
}

QDateTime DateTime::toQDateTime() const
{
    return QDateTime(date(), time());
}

DateTime DateTime::truncated() const
{
    return DateTime(std::trunc(m_days));
}

bool DateTime::hasTime() const
{
    qint64 day = 0;
    qint64 msec = 0;
    split(m_days, day, msec);
    return msec != 0;
}

DateTime DateTime::addMonths(int months) const
{
    qint64 day = 0;
    qint64 msec = 0;
    split(m_days, day, msec);
    // QDate::addMonths clamps to the last day of a shorter month.
    const QDate moved = kEpoch.addDays(day).addMonths(months);
    return DateTime(combine(kEpoch.daysTo(moved), msec));
}
