/*
 * Reads a display format in two steps: split cuts it at the semicolons, and parse turns one piece
 * into counts of places, flags and the text around the digits. Both track quotes the same way, so
 * a quoted ';' or '0' is plain text. The pieces are views into the format, which must outlive
 * them.
 */
#include "DisplayFormatSection.h"

QList<QStringView> DisplayFormatSection::split(QStringView format)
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
    // Added even when empty: "0;" gives two sections, the second empty, which formatDigits treats
    // as absent.
    sections << format.mid(start);
    return sections;
}

DisplayFormatSection DisplayFormatSection::parse(QStringView text)
{
    DisplayFormatSection s;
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
                // A '0' makes the places before it mandatory too: "0.#0" needs two decimals,
                // "0.0#" only one.
                if (c == u'0')
                    s.minDecimals = s.maxDecimals;
            } else if (c == u'0' || s.minIntDigits > 0) {
                ++s.minIntDigits; // "0#" still shows both places
            }
        } else if (c == u'.' && !afterPoint) {
            afterPoint = true;
            seenDigit = true;
        } else if (c == u',') {
            s.thousands = true;
        } else {
            // A second point is text like any other.
            (seenDigit ? s.suffix : s.prefix) += c;
        }
    }
    return s;
}
