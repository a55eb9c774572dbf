#include "ExcelDate.h"

#include <QTime>

#include <cmath>

namespace ExcelDate {

std::optional<DateTime> fromIsoText(QStringView text, bool date1904)
{
    QStringView rest = text.trimmed();
    if (rest.endsWith(u'Z'))
        rest.chop(1);
    const qsizetype t = rest.indexOf(u'T');
    QStringView datePart = t >= 0 ? rest.first(t) : rest;
    QStringView timePart = t >= 0 ? rest.sliced(t + 1) : QStringView();
    if (t < 0 && rest.contains(u':')) {
        datePart = {};
        timePart = rest;
    }
    QDate date(1899, 12, 30);
    QTime time(0, 0);
    if (!datePart.isEmpty()) {
        date = QDate::fromString(datePart.toString(), Qt::ISODate);
        if (!date.isValid())
            return std::nullopt;
        if (!date1904 && date == QDate(1899, 12, 31))
            date = QDate(1899, 12, 30);
    } else if (timePart.isEmpty()) {
        return std::nullopt;
    }
    if (!timePart.isEmpty()) {
        time = QTime::fromString(timePart.toString(), Qt::ISODateWithMs);
        if (!time.isValid())
            return std::nullopt;
    }
    return DateTime::fromParts(date.year(), date.month(), date.day(), time.hour(), time.minute(), time.second(),
                               time.msec());
}

std::optional<double> fromIsoDuration(QStringView text)
{
    QStringView rest = text.trimmed();
    bool negative = false;
    if (rest.startsWith(u'-')) {
        negative = true;
        rest = rest.sliced(1);
    }
    if (!rest.startsWith(u'P') || rest.size() < 2)
        return std::nullopt;
    rest = rest.sliced(1);
    double days = 0;
    bool inTime = false;
    bool any = false;
    while (!rest.isEmpty()) {
        if (rest.front() == u'T') {
            if (inTime)
                return std::nullopt;
            inTime = true;
            rest = rest.sliced(1);
            continue;
        }
        qsizetype n = 0;
        while (n < rest.size() && (rest[n].isDigit() || rest[n] == u'.' || rest[n] == u','))
            ++n;
        if (n == 0 || n == rest.size())
            return std::nullopt;
        bool ok = false;
        QString number = rest.first(n).toString();
        number.replace(u',', u'.');
        const double value = number.toDouble(&ok);
        if (!ok)
            return std::nullopt;
        const char16_t unit = rest[n].unicode();
        rest = rest.sliced(n + 1);
        any = true;
        if (!inTime && unit == u'W')
            days += value * 7;
        else if (!inTime && unit == u'D')
            days += value;
        else if (inTime && unit == u'H')
            days += value / 24;
        else if (inTime && unit == u'M')
            days += value / (24 * 60);
        else if (inTime && unit == u'S')
            days += value / (24 * 60 * 60);
        else
            return std::nullopt; // years, months, or a unit out of place
    }
    if (!any || !std::isfinite(days))
        return std::nullopt;
    return negative ? -days : days;
}

} // namespace ExcelDate
