#include "XmlEscapeAttr.h"

using namespace Qt::StringLiterals;

namespace {

bool special(QChar c)
{
    const char16_t u = c.unicode();
    return u == u'&' || u == u'<' || u == u'>' || u == u'"' || u < 0x20;
}

// Appends value[from..] escaped.
void appendEscaped(QString &out, QStringView value, qsizetype from)
{
    for (qsizetype i = from; i < value.size(); ++i) {
        const QChar c = value[i];
        switch (c.unicode()) {
        case u'&': out.append(u"&amp;"_s); break;
        case u'<': out.append(u"&lt;"_s); break;
        case u'>': out.append(u"&gt;"_s); break;
        case u'"': out.append(u"&quot;"_s); break;
        default:
            if (c.unicode() < 0x20)
                out.append(u"&#"_s + QString::number(c.unicode()) + u';');
            else
                out.append(c);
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
    out.append(value.left(plain));
    if (plain < value.size())
        appendEscaped(out, value, plain);
}
