#include "ExcelDate.h"

#include <QTime>

namespace ExcelDate {

DateTime fromSerial(double serial, bool date1904)
{
    // 1904-01-01 is day 1462 of the framework's count.
    if (date1904)
        return DateTime(serial + 1462);
    if (serial < 60)
        return DateTime(serial + 1);
    return DateTime(serial);
}

std::optional<DateTime> fromIsoText(QStringView text)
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

} // namespace ExcelDate
