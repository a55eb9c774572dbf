#include "DisplayFormat.h"

#include "DateTime.h"

#include <QStringList>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>

using namespace Qt::StringLiterals;

namespace DisplayFormat {

namespace {

struct Section
{
    QString prefix;
    QString suffix;
    int minIntDigits = 0;
    int minDecimals = 0;
    int maxDecimals = 0;
    bool thousands = false;
    bool hasPlaceholder = false;
};

QList<QStringView> splitSections(QStringView format)
{
    QList<QStringView> sections;
    QChar quote;
    qsizetype start = 0;
    for (qsizetype i = 0; i < format.size(); ++i) {
        const QChar c = format[i];
        if (!quote.isNull()) {
            if (c == quote)
                quote = QChar();
        } else if (c == u'"' || c == u'\'') {
            quote = c;
        } else if (c == u';') {
            sections << format.mid(start, i - start);
            start = i + 1;
        }
    }
    sections << format.mid(start);
    return sections;
}

Section parseSection(QStringView text)
{
    Section s;
    bool afterPoint = false;
    bool seenDigit = false;
    QChar quote;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (!quote.isNull()) {
            if (c == quote)
                quote = QChar();
            else
                (seenDigit ? s.suffix : s.prefix) += c;
            continue;
        }
        if (c == u'"' || c == u'\'') {
            quote = c;
        } else if (c == u'0' || c == u'#') {
            seenDigit = true;
            s.hasPlaceholder = true;
            if (afterPoint) {
                ++s.maxDecimals;
                if (c == u'0')
                    s.minDecimals = s.maxDecimals;
            } else if (c == u'0') {
                ++s.minIntDigits;
            } else if (s.minIntDigits > 0) {
                ++s.minIntDigits; // "0#" still shows both places
            }
        } else if (c == u'.') {
            if (!afterPoint) {
                afterPoint = true;
                seenDigit = true;
            } else {
                (seenDigit ? s.suffix : s.prefix) += c;
            }
        } else if (c == u',') {
            s.thousands = true;
        } else {
            (seenDigit ? s.suffix : s.prefix) += c;
        }
    }
    return s;
}

// Decimal digits of |value| rounded half away from zero to `decimals` places,
// working on its 15 significant digits as the framework does.
void roundedDigits(double value, int decimals, QString &intPart, QString &fracPart)
{
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.14e", std::fabs(value));
    // buf: d.dddddddddddddde[+-]XX
    QByteArray digits;
    digits.append(buf[0]);
    digits.append(buf + 2, 14);
    int exponent = std::atoi(buf + 17);
    if (std::fabs(value) == 0)
        exponent = 0;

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

QString applySection(const Section &s, const QString &intDigits, QString fracDigits)
{
    QString integer = intDigits;
    while (integer.size() < s.minIntDigits)
        integer.prepend(u'0');
    if (s.thousands && integer.size() > 3) {
        QString grouped;
        const qsizetype n = integer.size();
        for (qsizetype i = 0; i < n; ++i) {
            grouped += integer[i];
            const qsizetype left = n - i - 1;
            if (left > 0 && left % 3 == 0)
                grouped += u',';
        }
        integer = grouped;
    }
    while (fracDigits.size() > s.minDecimals && fracDigits.endsWith(u'0'))
        fracDigits.chop(1);
    QString out = s.prefix + integer;
    if (!fracDigits.isEmpty())
        out += u'.' + fracDigits;
    return out + s.suffix;
}

} // namespace

QString formatFloat(QStringView format, double value)
{
    if (!std::isfinite(value))
        return generalText(value);
    if (format.isEmpty())
        return generalText(value);
    const QList<QStringView> texts = splitSections(format);
    const Section positive = parseSection(texts[0]);
    if (!positive.hasPlaceholder && texts.size() == 1)
        return positive.prefix + positive.suffix;

    QString intDigits;
    QString fracDigits;
    roundedDigits(value, positive.maxDecimals, intDigits, fracDigits);
    const bool zero =
        intDigits.isEmpty() && std::all_of(fracDigits.cbegin(), fracDigits.cend(), [](QChar c) { return c == u'0'; });

    if (zero) {
        if (texts.size() >= 3 && !texts[2].isEmpty()) {
            const Section s = parseSection(texts[2]);
            roundedDigits(0, s.maxDecimals, intDigits, fracDigits);
            return applySection(s, intDigits, fracDigits);
        }
        return applySection(positive, intDigits, fracDigits);
    }
    if (value < 0) {
        if (texts.size() >= 2 && !texts[1].isEmpty()) {
            const Section s = parseSection(texts[1]);
            roundedDigits(value, s.maxDecimals, intDigits, fracDigits);
            return applySection(s, intDigits, fracDigits);
        }
        return u'-' + applySection(positive, intDigits, fracDigits);
    }
    return applySection(positive, intDigits, fracDigits);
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

QString exactText(double value)
{
    if (value == 0 || !std::isfinite(value))
        return u"0"_s;
    char buffer[400]; // the longest fixed form of a double is 310 digits
    const auto [last, error] = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed);
    if (error != std::errc())
        return u"0"_s;
    return QString::fromLatin1(buffer, last - buffer);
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
