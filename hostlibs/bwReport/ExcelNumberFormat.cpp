#include "ExcelNumberFormat.h"

#include <QList>

using namespace Qt::StringLiterals;

namespace ExcelNumberFormat {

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

// The framework's sections: ';' outside quotes separates them.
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

// The same reading of a section as the framework's display of numbers.
Section parseSection(QStringView text)
{
    Section s;
    bool afterPoint = false;
    bool seenDigit = false;
    QChar quote;
    for (const QChar c : text) {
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
            } else if (c == u'0' || s.minIntDigits > 0) {
                ++s.minIntDigits;
            }
        } else if (c == u'.' && !afterPoint) {
            afterPoint = true;
            seenDigit = true;
        } else if (c == u',') {
            s.thousands = true;
        } else {
            (seenDigit ? s.suffix : s.prefix) += c;
        }
    }
    return s;
}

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

QString digits(const Section &s)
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

QString code(const Section &s)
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
    const QList<QStringView> texts = splitSections(format);
    const Section positive = parseSection(texts[0]);
    QString out = code(positive);
    const bool negative = texts.size() >= 2 && !texts[1].isEmpty();
    const bool zero = texts.size() >= 3 && !texts[2].isEmpty();
    if (negative || zero)
        out += u';' + (negative ? code(parseSection(texts[1])) : u'-' + code(positive));
    if (zero)
        out += u';' + code(parseSection(texts[2]));
    return out;
}

} // namespace ExcelNumberFormat
