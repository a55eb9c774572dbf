/*
 * Turns numbers and dates into display text. A finite number with a non-empty format goes through
 * formatDigits, which splits the format into sections, calls a rounding function for the digits of
 * the magnitude, chooses the section from the sign and from whether the rounded digits are all
 * zero, and leaves the layout to applySection. Doubles are rounded by roundedDigits on 15
 * significant digits, Decimals by exactDigits on all of theirs. Both deliver digits without a sign
 * and without leading zeros in the integer part, so an integer part of zero is an empty string.
 */
#include "DisplayFormat.h"

#include "DateTime.h"
#include "Decimal.h"
#include "DisplayFormatSection.h"

#include <QStringList>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>

using namespace Qt::StringLiterals;

namespace DisplayFormat {

namespace {

// Decimal digits of |value| rounded half away from zero to `decimals` places,
// working on its 15 significant digits as the framework does.
void roundedDigits(double value, int decimals, QString &intPart, QString &fracPart)
{
    char buf[64];
    // The text has one digit, a point, 14 digits and then the exponent, hence the offsets 0, 2 and
    // 17 below. Rounding on these digits hides the binary error: 1.005 gives 1.00500000000000e+00
    // and becomes 1.01 at two places.
    std::snprintf(buf, sizeof buf, "%.14e", std::fabs(value));
    // buf: d.dddddddddddddde[+-]XX
    QByteArray digits;
    digits.append(buf[0]);
    digits.append(buf + 2, 14);
    int exponent = std::atoi(buf + 17);
    if (std::fabs(value) == 0)
        exponent = 0;

    // May be zero or negative for small values. At two places 0.004 has exponent -3 and keeps 0
    // digits, so its first digit alone decides the rounding; 0.0004 gives -1 and vanishes.
    int keep = exponent + 1 + decimals; // significant digits kept
    if (keep < 0) {
        digits = QByteArray();
    } else if (keep < digits.size()) {
        const bool up = digits[keep] >= '5';
        digits.truncate(keep);
        if (up) {
            qsizetype i = digits.size() - 1;
            while (i >= 0 && digits[i] == '9') {
                digits[i] = '0';
                --i;
            }
            // A carry out of the first digit adds a place: 9.99 at one place keeps "99", which
            // turns to "00" and then to "100" with exponent 1, read as 10.0. With no digit kept,
            // 0.006 at two places becomes "1" with exponent -2, read as 0.01.
            if (i >= 0) {
                digits[i] = static_cast<char>(digits[i] + 1);
            } else {
                digits.prepend('1');
                ++exponent;
                ++keep;
            }
        }
    }
    // Place the digits around the point.
    intPart.clear();
    fracPart.clear();
    // Zero or negative below 1. A negative index then supplies the zeros after the point, and an
    // index past the kept digits pads large values with zeros.
    const int intCount = exponent + 1;
    for (int i = 0; i < intCount; ++i)
        intPart += QLatin1Char(i < digits.size() ? digits[i] : '0');
    for (int i = 0; i < decimals; ++i) {
        const int index = intCount + i;
        fracPart += QLatin1Char(index >= 0 && index < digits.size() ? digits[index] : '0');
    }
    // Strip leading zeros of the integer part; the section decides how many to show.
    qsizetype lead = 0;
    while (lead < intPart.size() && intPart[lead] == u'0')
        ++lead;
    intPart = intPart.mid(lead);
}

QString applySection(const DisplayFormatSection &s, const QString &intDigits, QString fracDigits)
{
    QString integer = intDigits;
    // Padding comes before grouping so that the added zeros are grouped too: 12 with four places
    // becomes 0,012.
    while (integer.size() < s.minIntDigits)
        integer.prepend(u'0');
    if (s.thousands && integer.size() > 3) {
        QString grouped;
        const qsizetype n = integer.size();
        for (qsizetype i = 0; i < n; ++i) {
            grouped += integer[i];
            // Digits still to come; a separator goes in where a multiple of three remains, as in
            // 1,234,567.
            const qsizetype left = n - i - 1;
            if (left > 0 && left % 3 == 0)
                grouped += u',';
        }
        integer = grouped;
    }
    // Places past minDecimals show only when significant: 1.50 under "0.0#" becomes 1.5, while
    // 1.05 keeps its inner zero. When no decimals remain, the point goes as well.
    while (fracDigits.size() > s.minDecimals && fracDigits.endsWith(u'0'))
        fracDigits.chop(1);
    QString out = s.prefix + integer;
    if (!fracDigits.isEmpty())
        out += u'.' + fracDigits;
    return out + s.suffix;
}

// The section of `format` that shows a value of that sign, applied to its digits;
// `digits(decimals, intPart, fracPart)` rounds the value's magnitude to the places.
template <typename Digits>
QString formatDigits(QStringView format, bool negative, Digits &&digits)
{
    // split returns at least one piece, even for an empty format, so texts[0] exists.
    const QList<QStringView> texts = DisplayFormatSection::split(format);
    const DisplayFormatSection positive = DisplayFormatSection::parse(texts[0]);
    // A lone section without placeholders is fixed text, shown for any value and without a sign.
    if (!positive.hasPlaceholder && texts.size() == 1)
        return positive.prefix + positive.suffix;

    QString intDigits;
    QString fracDigits;
    // Zero is judged after rounding to the positive section's places and before the sign is
    // considered, so -0.001 under "0.00" shows 0.00 and not -0.00.
    digits(positive.maxDecimals, intDigits, fracDigits);
    const bool zero =
        intDigits.isEmpty() && std::all_of(fracDigits.cbegin(), fracDigits.cend(), [](QChar c) { return c == u'0'; });

    if (zero) {
        if (texts.size() >= 3 && !texts[2].isEmpty()) {
            const DisplayFormatSection s = DisplayFormatSection::parse(texts[2]);
            roundedDigits(0, s.maxDecimals, intDigits, fracDigits);
            return applySection(s, intDigits, fracDigits);
        }
        return applySection(positive, intDigits, fracDigits);
    }
    if (negative) {
        if (texts.size() >= 2 && !texts[1].isEmpty()) {
            const DisplayFormatSection s = DisplayFormatSection::parse(texts[1]);
            // Rounded afresh, as the negative section may show another number of places than the
            // positive one.
            digits(s.maxDecimals, intDigits, fracDigits);
            return applySection(s, intDigits, fracDigits);
        }
        // The sign goes before the prefix: -5 under "$0" gives -$5.
        return u'-' + applySection(positive, intDigits, fracDigits);
    }
    return applySection(positive, intDigits, fracDigits);
}

// Every digit of |value| rounded half away from zero to `decimals` places.
void exactDigits(const Decimal &value, int decimals, QString &intPart, QString &fracPart)
{
    QString digits = value.toString();
    if (digits.startsWith(u'-'))
        digits.remove(0, 1);
    const qsizetype point = digits.indexOf(u'.');
    intPart = point < 0 ? digits : digits.left(point);
    fracPart = point < 0 ? QString() : digits.mid(point + 1);
    const bool up = fracPart.size() > decimals && fracPart[decimals] >= u'5';
    fracPart = fracPart.left(decimals).leftJustified(decimals, u'0');
    if (up) {
        // The carry runs over the joined digits so that it can cross the point. For 9.99 at one
        // place, "99" becomes "100" and is split one digit from the right into "10" and "0".
        QString all = intPart + fracPart;
        qsizetype i = all.size() - 1;
        while (i >= 0 && all[i] == u'9')
            all[i--] = u'0';
        if (i >= 0)
            all[i] = QChar(all[i].unicode() + 1);
        else
            all.prepend(u'1');
        intPart = all.left(all.size() - decimals);
        fracPart = all.right(decimals);
    }
    qsizetype lead = 0;
    while (lead < intPart.size() && intPart[lead] == u'0')
        ++lead;
    intPart = intPart.mid(lead);
}

} // namespace

QString formatFloat(QStringView format, double value)
{
    if (!std::isfinite(value))
        return generalText(value);
    if (format.isEmpty())
        return generalText(value);
    return formatDigits(format, value < 0, [value](int decimals, QString &intPart, QString &fracPart) {
        roundedDigits(value, decimals, intPart, fracPart);
    });
}

QString formatDecimal(QStringView format, const Decimal &value)
{
    if (format.isEmpty())
        return value.toString();
    return formatDigits(format, value.isNegative(), [&value](int decimals, QString &intPart, QString &fracPart) {
        exactDigits(value, decimals, intPart, fracPart);
    });
}

QString formatEveryDecimal(QStringView format, const Decimal &value)
{
    if (format.isEmpty())
        return value.toString();
    // The value's own number of decimals: 1.2345 has exponent -4, so "0.00" still shows 1.2345. It
    // also enters the zero test, so a small value is not taken for zero.
    const int own = value.exponent() < 0 ? -value.exponent() : 0;
    return formatDigits(format, value.isNegative(), [&value, own](int decimals, QString &intPart, QString &fracPart) {
        exactDigits(value, std::max(decimals, own), intPart, fracPart);
    });
}

QString generalText(double value)
{
    if (std::isnan(value))
        return u"NAN"_s;
    if (std::isinf(value))
        return value > 0 ? u"INF"_s : u"-INF"_s;
    QString text = QString::number(value, 'g', 15);
    return text;
}

QString dateTimeText(double days)
{
    const DateTime dt(days);
    QString text = dt.date().toString(u"yyyy-MM-dd"_s);
    if (dt.hasTime()) {
        const QTime time = dt.time();
        text += u' ' + time.toString(time.msec() ? u"hh:mm:ss.zzz"_s : u"hh:mm:ss"_s);
    }
    return text;
}

} // namespace DisplayFormat
