#include "DateFormatDetector.h"

bool DateFormatDetector::isDateFormat(int formatId, QStringView declaredCode)
{
    // The code outranks the number: 14 with "0.00" is not a date.
    if (!declaredCode.isEmpty())
        return isDateCode(declaredCode);
    return isBuiltInDateFormat(formatId);
}

bool DateFormatDetector::isBuiltInDateFormat(int formatId)
{
    return (formatId >= 14 && formatId <= 22) || (formatId >= 45 && formatId <= 47)
           || (formatId >= 27 && formatId <= 36) || (formatId >= 50 && formatId <= 58);
}

bool DateFormatDetector::isDateCode(QStringView code)
{
    const qsizetype n = code.size();
    for (qsizetype i = 0; i < n; ++i) {
        const char16_t c = code[i].unicode();
        switch (c) {
        case u'"': {
            const qsizetype close = code.indexOf(u'"', i + 1);
            if (close < 0)
                return false;
            i = close;
            break;
        }
        case u'\\':
        case u'_':
        case u'*':
            ++i; // the next character is shown or used as padding, not interpreted
            break;
        case u'[': {
            const qsizetype close = code.indexOf(u']', i + 1);
            if (close < 0)
                return false;
            // [h], [mm], [ss] are elapsed times; colours, locales, conditions are not codes.
            const QStringView inside = code.sliced(i + 1, close - i - 1);
            bool elapsed = !inside.isEmpty();
            for (QChar ch : inside) {
                const char16_t l = ch.toLower().unicode();
                if (l != u'h' && l != u'm' && l != u's')
                    elapsed = false;
            }
            if (elapsed)
                return true;
            i = close;
            break;
        }
        case u'G':
        case u'g':
            if (code.sliced(i).startsWith(u"general", Qt::CaseInsensitive))
                i += 6;
            break;
        case u'd':
        case u'D':
        case u'm':
        case u'M':
        case u'y':
        case u'Y':
        case u'h':
        case u'H':
        case u's':
        case u'S': return true;
        case u'e':
        case u'E':
            // E+ and E- are the exponent of a scientific format; e alone is the era year.
            if (i + 1 < n && (code[i + 1] == u'+' || code[i + 1] == u'-'))
                ++i;
            else
                return true;
            break;
        case u'a':
        case u'A':
            if (code.sliced(i).startsWith(u"am/pm", Qt::CaseInsensitive)
                || code.sliced(i).startsWith(u"a/p", Qt::CaseInsensitive))
                return true;
            break;
        case u'上':
            if (code.sliced(i).startsWith(u"上午/下午"))
                return true;
            break;
        default: break;
        }
    }
    return false;
}
