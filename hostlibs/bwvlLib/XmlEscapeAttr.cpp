/*
 * Escapes text for a double-quoted XML attribute in two steps: plainPrefix measures the leading
 * run that needs no work, and appendEscaped goes through the rest one UTF-16 unit at a time. Both
 * entry points share these steps and differ only in whose string receives the result.
 */
#include "XmlEscapeAttr.h"

#include "DataError.h"

using namespace Qt::StringLiterals;

namespace {

bool special(QChar c)
{
    const char16_t u = c.unicode();
    // Every surrogate stops the plain run, even one of a valid pair; appendEscaped then checks the
    // pairing and copies good pairs unchanged.
    return u == u'&' || u == u'<' || u == u'>' || u == u'"' || u < 0x20 || (u >= 0xD800 && u <= 0xDFFF) || u >= 0xFFFE;
}

[[noreturn]] void refuse(QStringView value, qsizetype at)
{
    const QString code = QString::number(value[at].unicode(), 16).toUpper().rightJustified(4, u'0');
    qsizetype character = 1;
    // Low surrogates are not counted, so the position is in characters, from 1: in U+1F600
    // followed by U+0001 the bad unit is at index 2 but is reported as character 2, not 3.
    for (qsizetype i = 0; i < at; ++i)
        character += !value[i].isLowSurrogate();
    throw DataError(u"文本中有XML不能表示的字符U+%1（第%2个字符）"_s.arg(code).arg(character));
}

// Appends value[from..] escaped.
void appendEscaped(QString &out, QStringView value, qsizetype from)
{
    const qsizetype n = value.size();
    for (qsizetype i = from; i < n; ++i) {
        const QChar c = value[i];
        switch (c.unicode()) {
        case u'&': out.append(u"&amp;"_s); break;
        case u'<': out.append(u"&lt;"_s); break;
        case u'>': out.append(u"&gt;"_s); break;
        case u'"': out.append(u"&quot;"_s); break;
        case u'\t': out.append(u"&#9;"_s); break;
        case u'\n': out.append(u"&#10;"_s); break;
        case u'\r': out.append(u"&#13;"_s); break;
        default:
            if (c.isHighSurrogate() && i + 1 < n && value[i + 1].isLowSurrogate()) {
                out.append(c);
                // Steps over the low half, which would otherwise be refused as unpaired on the
                // next turn.
                out.append(value[++i]);
            } else if (c.unicode() < 0x20 || c.isSurrogate() || c.unicode() >= 0xFFFE) {
                refuse(value, i);
            } else {
                out.append(c);
            }
        }
    }
}

qsizetype plainPrefix(QStringView value)
{
    qsizetype i = 0;
    while (i < value.size() && !special(value[i]))
        ++i;
    return i;
}

} // namespace

QString XmlEscapeAttr(QStringView value)
{
    const qsizetype plain = plainPrefix(value);
    if (plain == value.size())
        return value.toString();
    QString out;
    out.reserve(value.size() + 16);
    out.append(value.left(plain));
    appendEscaped(out, value, plain);
    return out;
}

void AppendXmlEscapedAttr(QString &out, QStringView value)
{
    const qsizetype plain = plainPrefix(value);
    // Written before the rest is checked, so when a DataError is raised `out` already holds the
    // part before the refused character.
    out.append(value.left(plain));
    if (plain < value.size())
        appendEscaped(out, value, plain);
}
