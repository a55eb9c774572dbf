#include "ExcelNumberFormat.h"

#include "DisplayFormatSection.h"

#include <QList>

using namespace Qt::StringLiterals;

namespace ExcelNumberFormat {

namespace {

// Literal text in a spreadsheet code: characters that could be read as a placeholder
// or a code are escaped; those that always stand for themselves are not.
QString literal(const QString &text)
{
    static const QString plain = u"$-+/():!^&'~{}<>= "_s;
    QString out;
    for (const QChar c : text) {
        if (!plain.contains(c))
            out += u'\\';
        out += c;
    }
    return out;
}

QString digits(const DisplayFormatSection &s)
{
    QString integer;
    if (s.thousands) {
        // Zeros from the right, grouped by three, padded with '#' to one group separator.
        const int places = std::max(s.minIntDigits, 4);
        for (int i = 0; i < places; ++i) {
            const int fromRight = places - 1 - i;
            integer += fromRight < s.minIntDigits ? u'0' : u'#';
            if (fromRight > 0 && fromRight % 3 == 0)
                integer += u',';
        }
    } else {
        integer = s.minIntDigits > 0 ? QString(s.minIntDigits, u'0') : u"#"_s;
    }
    if (s.maxDecimals > 0)
        integer += u'.' + QString(s.minDecimals, u'0') + QString(s.maxDecimals - s.minDecimals, u'#');
    return integer;
}

QString code(const DisplayFormatSection &s)
{
    if (!s.hasPlaceholder)
        return literal(s.prefix + s.suffix);
    return literal(s.prefix) + digits(s) + literal(s.suffix);
}

} // namespace

QString fromDisplayFormat(QStringView format)
{
    if (format.isEmpty())
        return QString();
    const QList<QStringView> texts = DisplayFormatSection::split(format);
    const DisplayFormatSection positive = DisplayFormatSection::parse(texts[0]);
    QString out = code(positive);
    const bool negative = texts.size() >= 2 && !texts[1].isEmpty();
    const bool zero = texts.size() >= 3 && !texts[2].isEmpty();
    if (negative || zero)
        out += u';' + (negative ? code(DisplayFormatSection::parse(texts[1])) : u'-' + code(positive));
    if (zero)
        out += u';' + code(DisplayFormatSection::parse(texts[2]));
    return out;
}

} // namespace ExcelNumberFormat
